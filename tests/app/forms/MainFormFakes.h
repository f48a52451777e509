/*
 * Fakes of the questionnaire, project and exchange command interfaces and of the document windows,
 * for driving the main window in tests. Each fake appends a short word for every call to its calls
 * list. It answers from public fields the test sets beforehand, such as loads, stored, projects,
 * broken, throwing and exportChoice. FakeChild wraps a document window base with a save counter
 * and a close check that asks Yes/No/Cancel through MessageBox while modified is set.
 */
#pragma once

#include "exchange/forms/ExchangeCommands.h"
#include "projects/forms/ProjectCommands.h"
#include "questionnaires/forms/QuestionnaireCommands.h"
#include "questionnaires/forms/QuestionnaireChild.h"
#include "projects/forms/SurveyChild.h"
#include "platform/Error.h"
#include "platform/PromptService.h"

#include <QMap>
#include <QStringList>

// Stand-ins for the questionnaire, project and exchange sides: they record
// what the main window asks of them.
class FakeQuestionnaires : public QuestionnaireCommands
{
public:
    // Returns loads, true unless a test sets it false to make loading fail.
    bool LoadQuestionnaireList() override
    {
        calls << QStringLiteral("load");
        return loads;
    }
    void SaveQuestionnaireList() override { calls << QStringLiteral("save"); }
    // Succeeds only for names in stored.
    bool OpenStoredQuestionnaire(const QString &name) override
    {
        calls << QStringLiteral("open ") + name;
        return stored.contains(name);
    }
    void NewQuestionnaire() override { calls << QStringLiteral("new"); }
    void OpenQuestionnaire() override { calls << QStringLiteral("open"); }
    void DeleteQuestionnaire() override { calls << QStringLiteral("delete"); }
    void ImportQuestionnaire() override { calls << QStringLiteral("import"); }
    void ExportQuestionnaire() override { calls << QStringLiteral("export"); }

    QStringList calls;
    QStringList stored;
    bool loads = true;
};

class FakeProjects : public ProjectCommands
{
public:
    bool LoadProjectList() override
    {
        calls << QStringLiteral("load");
        return loads;
    }
    void SaveProjectList() override { calls << QStringLiteral("save"); }
    // Looks the name up without recording a call.
    bool HasProject(const QString &name) const override { return projects.contains(name); }
    void AddProjectEntry(const QString &name, const QString &directory) override
    {
        calls << QStringLiteral("add ") + name;
        projects.insert(name, directory);
    }
    bool IsProjectOpen() const override { return !openProject.isEmpty(); }
    // Checks go in order. An unknown name gives NotFound and leaves the open project as it was. A
    // name in throwing clears it and throws Error, even if also in broken. A name in broken clears
    // it and gives Failed. Any other name becomes the open project.
    OpenResult OpenRecentProject(const QString &name) override
    {
        calls << QStringLiteral("open ") + name;
        if (!projects.contains(name))
            return OpenResult::NotFound;
        if (throwing.contains(name)) {
            openProject.clear();
            throw Error(QStringLiteral("The project database of '%1' is damaged.").arg(name));
        }
        if (broken.contains(name)) {
            openProject.clear(); // a failed load closes the open project
            return OpenResult::Failed;
        }
        openProject = name;
        return OpenResult::Opened;
    }
    // Gives exportChoice, empty unless a test sets a Location.
    std::optional<Location> SelectProjectForExport() override { return exportChoice; }
    void NewProject() override { calls << QStringLiteral("new"); }
    void OpenProject() override { calls << QStringLiteral("open"); }
    void CloseProject() override
    {
        calls << QStringLiteral("close");
        openProject.clear();
    }
    void DeleteProject() override { calls << QStringLiteral("delete"); }
    void NewSurvey() override { calls << QStringLiteral("new survey"); }
    void DeleteSurvey() override { calls << QStringLiteral("delete survey"); }
    void OpenSelectedSurvey() override { calls << QStringLiteral("open survey"); }
    void EditMacros() override { calls << QStringLiteral("macros"); }

    QStringList calls;
    // Maps each project name to its directory; adding a name again replaces its directory.
    QMap<QString, QString> projects;
    QStringList broken;
    QStringList throwing; // their open throws
    QString openProject;
    std::optional<Location> exportChoice;
    bool loads = true;
};

class FakeExchange : public ExchangeCommands
{
public:
    void ImportFromHandheld() override { calls << QStringLiteral("import"); }
    void ExportToHandheld() override { calls << QStringLiteral("export"); }
    void MergeSelection() override { calls << QStringLiteral("merge"); }
    QStringList calls;
};

// A document window that asks Yes/No/Cancel through the prompt service
// while it holds changes.
template <typename Base>
class FakeChild : public Base
{
public:
    // The object name stands for the document in the close prompt.
    explicit FakeChild(const QString &name) { this->setObjectName(name); }

    void Save() override
    {
        ++saved;
        modified = false;
    }
    int saved = 0;
    int asked = 0;
    bool modified = true;

protected:
    // An unmodified window closes without asking. Otherwise asked counts the prompt. Yes saves,
    // which clears modified, and closes; No closes without saving; Cancel or any other answer
    // keeps the window open.
    bool AskToClose() override
    {
        if (!modified)
            return true;
        ++asked;
        const PromptService::Result answer =
            MessageBox(this, QStringLiteral("Save changes to '%1'?").arg(this->objectName()), QStringLiteral("Confirm"),
                       PromptService::YesNoCancel, PromptService::Question);
        if (answer == PromptService::IdYes) {
            Save();
            return true;
        }
        return answer == PromptService::IdNo;
    }
};

class FakeQuestionnaireWindow : public FakeChild<QuestionnaireChild>
{
public:
    using FakeChild::FakeChild;
    void SaveAs() override { ++savedAs; }
    // Keeps each requested field index in order.
    void InsertMergeField(int index) override { fields << index; }
    int savedAs = 0;
    QList<int> fields;
};

class FakeSurveyWindow : public FakeChild<SurveyChild>
{
public:
    using FakeChild::FakeChild;
};
