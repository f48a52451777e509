#pragma once

#include "QuestionnaireWindowHooks.h"
#include "settings/WindowServices.h"

#include <QString>
#include <functional>

class QWidget;
class QuestionnaireList;

// What a questionnaire window reaches outside itself: besides the
// questionnaire database, the settings (folders and the section-header
// style) and the trace log, the stored-questionnaire list and the main
// window's services.
struct QuestionnaireWindowContext : WindowServices
{
    QuestionnaireList *List = nullptr;
    // The main window: its menu bar takes the window's Edit menu while the
    // window is active.
    QWidget *MainWindow = nullptr;
    // Puts a questionnaire at the top of the recent list (name as key and caption).
    std::function<void(const QString &name)> AddRecentQuestionnaire;
    // The main window's command dispatch: the question editor's insert-field
    // menu sends 1000 + the merge field's index through it. Without it the
    // editor inserts the field itself.
    std::function<void(int command)> SendCommand;
    QuestionnaireWindowHooks Hooks;
};
