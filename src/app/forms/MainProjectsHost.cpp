/*
 * Fills the project commands' host with lambdas that reach into the main window: its tree, the
 * project dock window, child windows, the recent list and the one directory picker. It also
 * supplies the questionnaire list and a factory for survey response windows. Every lambda captures
 * the main form by reference, so the host must not be used after that window is gone.
 */
#include "MainProjectsHost.h"

#include "TMainForm.h"
#include "TSelectDirForm.h"
#include "app/RecentLists.h"
#include "platform/forms/DialogRunner.h"
#include "projects/forms/SurveyWindowContext.h"
#include "projects/forms/TResponseForm.h"
#include "questionnaires/forms/MainQuestions.h"

#include <QDockWidget>

MainProjects::Host MainProjectsHost::For(TMainForm &mainForm, const MainQuestions *questionnaires)
{
    MainProjects::Host host;
    host.Window = &mainForm;
    host.Tree = mainForm.ProjectTree;
    // Showing or hiding the project command area shows or hides the whole project dock window.
    host.Controls.ShowProjectWindow = [&mainForm](bool shown) { mainForm.ProjectDocumentWindow->setVisible(shown); };
    // The buttons follow the open project once the command returns
    // (UpdateProjectCommands); a command that fails midway leaves them there too.
    host.AddChild = [&mainForm](MdiChild *child) { mainForm.AddChild(child); };
    host.Children = [&mainForm] { return mainForm.Children(); };
    host.ActivateChild = [&mainForm](MdiChild *child) { mainForm.ActivateChild(child); };
    host.AddRecentProject = [&mainForm](const QString &name) {
        // Projects go on the recent list with an empty caption, unlike questionnaires, which pass
        // their name as caption too.
        mainForm.AddRecentItem(name, RecentLists::ProjectKind, QString());
    };
    // Reuses the main window's single directory picker, made on first use. It starts at the given
    // directory and yields no value when the dialog is not accepted.
    host.SelectDirectory = [&mainForm](const QString &start) -> std::optional<QString> {
        TSelectDirForm &picker = *mainForm.SelectDirForm();
        picker.SetCurrentDir(start);
        if (DialogRunner::Exec(picker) != QDialog::Accepted)
            return std::nullopt;
        return picker.CurrentDirectory();
    };
    // Without a questionnaire owner the host gets a null list.
    host.Questionnaires = questionnaires ? &questionnaires->List : nullptr;
    // The window is made here but not loaded; LoadSurveyWindow loads it afterwards, so the caller
    // can add it first.
    host.MakeSurveyWindow = [&mainForm](const QString &name, qint32 surveyID, TMacroEditor *macros) -> SurveyChild * {
        SurveyWindowContext context;
        context.MacroEditor = macros;
        context.DataDB = &mainForm.DataDB;
        context.QuestionDB = &mainForm.QuestionDB;
        context.Settings = &mainForm.Settings;
        context.Log = &mainForm.ProgramLog;
        auto *window = new TResponseForm(context);
        window->SurveyName = name;
        window->SurveyID = surveyID;
        return window;
    };
    // A survey that cannot be loaded has been reported; its window closes itself.
    host.LoadSurveyWindow = [](SurveyChild *window) {
        // A window that is not a TResponseForm counts as not loaded.
        auto *survey = qobject_cast<TResponseForm *>(window);
        return survey && survey->LoadSurvey();
    };
    return host;
}
