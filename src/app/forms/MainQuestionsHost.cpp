/*
 * Fills the questionnaire commands' host with lambdas that capture the main window by reference:
 * child windows, the recent questionnaire list and command dispatch.
 */
#include "MainQuestionsHost.h"

#include "TMainForm.h"
#include "app/RecentLists.h"

MainQuestions::Host MainQuestionsHost::For(TMainForm &mainForm)
{
    MainQuestions::Host host;
    host.Window = &mainForm;
    host.AddChild = [&mainForm](MdiChild *child) { mainForm.AddChild(child); };
    host.Children = [&mainForm] { return mainForm.Children(); };
    host.ActivateChild = [&mainForm](MdiChild *child) { mainForm.ActivateChild(child); };
    host.AddRecentQuestionnaire = [&mainForm](const QString &name) {
        // A questionnaire's name serves both as the recent entry and as its caption.
        mainForm.AddRecentItem(name, RecentLists::QuestionnaireKind, name);
    };
    // The question editor's insert-field menu goes through the main window.
    host.SendCommand = [&mainForm](int command) { mainForm.WMCommand(command); };
    return host;
}
