#pragma once

#include "app/forms/TMainForm.h"
#include "exchange/forms/HandheldExchange.h"
#include "projects/forms/MainProjects.h"
#include "questionnaires/forms/MainQuestions.h"

#include <memory>

// The main window and the owners of its commands (questionnaires, projects,
// the handheld exchange), wired to each other as the program runs them. The
// program makes one; the start-up benchmark makes them again and again.
class ProgramWindows
{
public:
    explicit ProgramWindows(const TMainForm::Environment &environment = TMainForm::Environment());
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    // Reads the settings and the lists and shows the main window maximized;
    // the splash window (when given) goes once the main window shows.
    void Show(QWidget *splash);
    TMainForm &MainForm() { return m_mainForm; }

private:
    TMainForm m_mainForm;
    MainQuestions m_questionnaires;
    MainProjects m_projects;
    std::unique_ptr<HandheldExchange> m_exchange;
};
