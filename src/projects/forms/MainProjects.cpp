/*
 * Carries out the main window's project and survey commands. It owns the open project and the
 * project list, and makes each dialog the first time it is needed. It reaches the window, the tree
 * and the MDI children only through the callbacks in Host, checking any callback for emptiness
 * before calling it. Commands that close or replace the open project first pass through
 * CloseSurveyWindows and stop when a window refuses. Survey windows are matched to surveys by ID
 * and database path, which keeps each survey to one window. The list is written back after a
 * project opens from the dialog, and only when it was loaded.
 */
#include "MainProjects.h"

#include "ProjectTreeNode.h"
#include "SurveyChild.h"
#include "TMacroEditor.h"
#include "TNewSurveyForm.h"
#include "TProjectForm.h"
#include "settings/ProgramSettings.h"
#include "platform/PromptService.h"
#include "platform/forms/DialogRunner.h"
#include "platform/forms/DirectoryEdit.h"
#include "projects/DatabaseLocations.h"
#include "projects/ProjectDatabaseTransfer.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/forms/TOpenQuestionnaireForm.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>

namespace {
// Two spellings of one file compare equal. The canonical path resolves links and "..", but it is
// empty for a file that does not exist, so the absolute path is used then.
QString fileKey(const QString &file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace

MainProjects::MainProjects(Database &projectDB, Database &dataDB, const ProgramSettings &settings, Host host)
    : CurrentProject(dataDB), m_projectDB(projectDB), m_settings(settings), m_host(std::move(host)),
      m_view(m_host.Tree, m_host.Controls)
{
    // Without a tree, the view follows no project signals.
    if (m_host.Tree)
        m_view.Observe(&CurrentProject);
    // The dialogs are made when first needed: the main window shows sooner.
}

MainProjects::~MainProjects()
{
    // The view stops observing the project before the dialogs are deleted.
    m_view.Observe(nullptr);
    // Deleting a null pointer does nothing, so a dialog that was never made is skipped.
    delete m_projectForm.data();
    delete m_openForm.data();
    delete m_newSurveyForm.data();
    delete m_macroEditor.data();
}

TProjectForm *MainProjects::ProjectForm()
{
    if (!m_projectForm) {
        m_projectForm = new TProjectForm(m_host.Window);
        // The form asks the live list whether a name is already taken.
        m_projectForm->SetIsListed([this](const QString &name) { return List.Contains(name); });
    }
    return m_projectForm.data();
}

TOpenProjectForm *MainProjects::OpenProjectForm()
{
    if (!m_openForm)
        m_openForm = new TOpenProjectForm(List, m_host.SelectDirectory, m_host.Window);
    return m_openForm.data();
}

TNewSurveyForm *MainProjects::NewSurveyForm()
{
    if (!m_newSurveyForm)
        m_newSurveyForm = new TNewSurveyForm(m_host.Window);
    return m_newSurveyForm.data();
}

TMacroEditor *MainProjects::MacroEditor()
{
    if (!m_macroEditor)
        m_macroEditor = new TMacroEditor(m_projectDB, m_host.Window);
    return m_macroEditor.data();
}

bool MainProjects::LoadProjectList()
{
    // The error is shown here, and the result still goes back to the caller.
    const Outcome result = List.LoadProjectList(m_projectDB);
    if (!result)
        ShowOutcome(m_host.Window, result);
    return bool(result);
}

void MainProjects::SaveProjectList()
{
    const Outcome result = List.SaveProjectList(m_projectDB, m_settings.ProjectDirectory);
    if (!result)
        ShowOutcome(m_host.Window, result);
}

void MainProjects::saveListIfLoaded()
{
    // A list that was never read is not written over the stored one.
    if (!List.LoadedFrom().isEmpty())
        SaveProjectList();
}

bool MainProjects::HasProject(const QString &name) const
{
    return List.Contains(name);
}

void MainProjects::AddProjectEntry(const QString &name, const QString &directory)
{
    List.Add(SPList{name, DatabaseLocations::ProjectDatabaseFile(directory, name), directory});
}

bool MainProjects::IsProjectOpen() const
{
    return CurrentProject.IsOpen();
}

void MainProjects::AddRecentProject(const QString &name)
{
    if (m_host.AddRecentProject)
        m_host.AddRecentProject(name);
}

void MainProjects::forgetProject()
{
    CurrentProject.UnloadProject();
}

bool MainProjects::loadProject(const QString &name, const QString &directory)
{
    bool opened = false;
    try {
        // Whether LoadProject returns false or throws, the project is unloaded again before this
        // returns or rethrows.
        opened = CurrentProject.LoadProject(name, directory);
    } catch (...) {
        forgetProject();
        throw;
    }
    if (!opened)
        forgetProject();
    return opened;
}

QList<SurveyChild *> MainProjects::SurveyWindows() const
{
    QList<SurveyChild *> windows;
    if (!m_host.Children)
        return windows;
    // Without a Children callback there are no survey windows to find, so commands close nothing.
    const QList<MdiChild *> children = m_host.Children();
    for (MdiChild *child : children) {
        if (auto *survey = qobject_cast<SurveyChild *>(child))
            windows.append(survey);
    }
    return windows;
}

SurveyChild *MainProjects::FindSurveyWindow(qint32 surveyID) const
{
    const QList<SurveyChild *> windows = SurveyWindows();
    for (SurveyChild *window : windows) {
        if (window->Shows(surveyID, CurrentProject.DatabasePath()))
            return window;
    }
    return nullptr;
}

bool MainProjects::CloseSurveyWindows()
{
    // Every survey window works on the open project's database, so all of
    // them go with it. Each is asked before any closes.
    const QList<SurveyChild *> windows = SurveyWindows();
    for (SurveyChild *window : windows) {
        // On the first refusal, ForgetCloseAnswer is called on every window, including those
        // already asked. Then nothing closes.
        if (!window->QueryClose()) {
            for (SurveyChild *other : windows)
                other->ForgetCloseAnswer();
            return false;
        }
    }
    bool closed = true;
    for (SurveyChild *window : windows)
        closed = window->CloseWithoutAsking() && closed;
    return closed;
}

ProjectCommands::OpenResult MainProjects::OpenRecentProject(const QString &name)
{
    // The lookup comes first, so an unknown name closes no window.
    const int entry = List.Find(name);
    if (entry < 0)
        return OpenResult::NotFound;
    if (!CloseSurveyWindows())
        return OpenResult::Cancelled;
    // The directory is read before loading, from the entry Find returned.
    const QString directory = List.ProjectEntries[size_t(entry)].Directory;
    return loadProject(name, directory) ? OpenResult::Opened : OpenResult::Failed;
}

std::optional<ProjectCommands::Location> MainProjects::SelectProjectForExport()
{
    // One form serves open, export and delete, so the mode is set before each Pick. A negative
    // entry means nothing was picked.
    OpenProjectForm()->SetMode(TOpenProjectForm::Mode::Export);
    const int entry = OpenProjectForm()->Pick();
    if (entry < 0)
        return std::nullopt;
    const SPList &chosen = List.ProjectEntries[size_t(entry)];
    return Location{chosen.ProjectName, chosen.Directory};
}

bool MainProjects::CreateProject(const QString &proposedName)
{
    ProjectForm()->Prepare(proposedName, m_settings.ProjectDirectory);
    // Checked again: the dialog may have been closed other than by its OK.
    if (DialogRunner::Exec(*ProjectForm()) != QDialog::Accepted || !ProjectForm()->CheckEntries())
        return false;
    // Survey windows are asked only after the dialog was accepted, so a cancel leaves them open.
    if (!CloseSurveyWindows())
        return false;
    const QString name = ProjectForm()->ProjectName->text();
    const Outcome result = CurrentProject.CreateProject(name, ProjectForm()->ProjectLocation->text(),
                                                              m_settings.MainDatabaseDirectory, List);
    // A failure is shown and adds no recent entry.
    if (!result) {
        ShowOutcome(m_host.Window, result);
        return false;
    }
    AddRecentProject(name);
    return true;
}

void MainProjects::NewProject()
{
    CreateProject(QString());
}

void MainProjects::OpenProject()
{
    OpenProjectForm()->SetMode(TOpenProjectForm::Mode::Open);
    const int entry = OpenProjectForm()->Pick();
    if (entry < 0)
        return;
    // Copied, so `chosen` keeps the listed directory even after SetDirectory changes the entry.
    const SPList chosen = List.ProjectEntries[size_t(entry)];
    if (!CloseSurveyWindows())
        return;
    bool opened = loadProject(chosen.ProjectName, chosen.Directory);
    if (!opened
        && MessageBox(m_host.Window,
                      QStringLiteral("Project '") + chosen.ProjectName
                          + QStringLiteral("' could not be opened. Select a different directory?"),
                      QStringLiteral("Cannot find Project Database"), PromptService::YesNo, PromptService::Error)
               == PromptService::IdYes) {
        // An empty SelectDirectory callback counts as a declined choice.
        const std::optional<QString> folder =
            m_host.SelectDirectory ? m_host.SelectDirectory(chosen.Directory) : std::nullopt;
        if (folder && !folder->isEmpty()) {
            opened = loadProject(chosen.ProjectName, *folder);
            // The listed directory changes only when the project actually opened from the new one.
            if (opened)
                List.SetDirectory(entry, *folder);
        }
    }
    if (!opened)
        return;
    // Saved after an open, so a directory chosen above is kept in the stored list.
    saveListIfLoaded();
    AddRecentProject(chosen.ProjectName);
}

void MainProjects::CloseProject()
{
    if (!CloseSurveyWindows())
        return;
    forgetProject();
}

void MainProjects::deleteDatabaseFile(const SPList &entry)
{
    const QString file = DatabaseLocations::ProjectDatabaseFile(entry.Directory, entry.ProjectName);
    // exists() follows links and is false for a dangling link. Checking isSymLink as well lets
    // such a link count as present and reach the refusal below instead of the missing-file
    // message.
    const QFileInfo info(file);
    // A name that could lead out of its folder names no file of the project.
    if (!ProjectDatabaseTransfer::IsValidProjectName(entry.ProjectName) || (!info.exists() && !info.isSymLink())) {
        MessageBox(m_host.Window, QStringLiteral("Project file does not exist. Unable to delete file."),
                   QStringLiteral("Error - Project File Does Not Exist"), PromptService::Ok, PromptService::Error);
        return;
    }
    // Only the database itself: never a folder, nor what a link points at.
    if (info.isSymLink() || !info.isFile() || !QFile::remove(file))
        MessageBox(m_host.Window, QStringLiteral("Unable to delete Project file."),
                   QStringLiteral("Error - Cannot delete file"), PromptService::Ok, PromptService::Error);
}

void MainProjects::DeleteProject()
{
    OpenProjectForm()->SetMode(TOpenProjectForm::Mode::Delete);
    const int entry = OpenProjectForm()->Pick();
    if (entry < 0)
        return;
    const SPList chosen = List.ProjectEntries[size_t(entry)];
    if (MessageBox(m_host.Window, QStringLiteral("Delete project ") + chosen.ProjectName + QStringLiteral("?"),
                   QStringLiteral("Delete Project?"), PromptService::YesNo, PromptService::Exclamation)
        != PromptService::IdYes)
        return;
    // The open project closes only when it is this very database.
    const QString file = DatabaseLocations::ProjectDatabaseFile(chosen.Directory, chosen.ProjectName);
    // A matching name alone is not enough. fileKey compares the resolved files, so a project of
    // the same name in another folder stays open.
    if (CurrentProject.IsOpen() && CurrentProject.ProjectName() == chosen.ProjectName
        && fileKey(CurrentProject.DatabasePath()) == fileKey(file)) {
        if (!CloseSurveyWindows())
            return;
        forgetProject();
    }
    // The list entry is removed after the attempt to delete the file; a failed delete was reported
    // in a message.
    deleteDatabaseFile(chosen);
    List.Remove(entry);
}

SurveyChild *MainProjects::openSurveyWindow(const QString &name, qint32 surveyID)
{
    if (!m_host.MakeSurveyWindow)
        return nullptr;
    // MacroEditor() makes the editor here if it does not yet exist.
    SurveyChild *window = m_host.MakeSurveyWindow(name, surveyID, MacroEditor());
    if (!window)
        return nullptr;
    // The identity lets FindSurveyWindow match this window to the survey later.
    window->SetSurveyIdentity(surveyID, CurrentProject.DatabasePath());
    if (m_host.AddChild) {
        m_host.AddChild(window);
    } else {
        // Without an AddChild callback, the window stands on its own and deletes itself when
        // closed.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    // A failed load returns nullptr.
    if (m_host.LoadSurveyWindow && !m_host.LoadSurveyWindow(window))
        return nullptr;
    return window;
}

void MainProjects::NewSurvey()
{
    if (!CurrentProject.IsOpen() || !m_host.Questionnaires)
        return;
    int entry = -1;
    {
        // The picker is a local dialog, destroyed at the end of the block once ChosenEntry has
        // been read.
        TOpenQuestionnaireForm picker(*m_host.Questionnaires, m_host.Window);
        picker.setWindowTitle(QStringLiteral("Select Questionnaire"));
        picker.FormActivate();
        // An empty list has been reported; there is nothing to pick.
        if (m_host.Questionnaires->QuestionnaireCount() == 0 || DialogRunner::Exec(picker) != QDialog::Accepted)
            return;
        entry = picker.ChosenEntry();
    }
    if (entry < 0)
        return;
    // The entry is copied before the next dialog runs.
    const SQList questionnaire = m_host.Questionnaires->QuestionnaireEntries[size_t(entry)];

    // The name dialog is reused, so its field is cleared each time.
    NewSurveyForm()->Name->clear();
    NewSurveyForm()->Name->setFocus();
    if (DialogRunner::Exec(*NewSurveyForm()) != QDialog::Accepted)
        return;
    const QString name = NewSurveyForm()->Name->text();
    // A name that is only whitespace is refused. Any other name is stored as typed, blanks
    // included.
    if (name.trimmed().isEmpty())
        return;

    // AddSurvey throws DatabaseError when the write fails; it is not caught here, and no window
    // opens.
    const qint32 surveyID = CurrentProject.AddSurvey(name, questionnaire);
    openSurveyWindow(name, surveyID);
}

void MainProjects::DeleteSurvey()
{
    if (!m_host.Tree || !CurrentProject.IsOpen())
        return;
    const QTreeWidgetItem *node = m_host.Tree->currentItem();
    // No survey ID means the current node is not a survey, so nothing is deleted.
    const std::optional<qint32> surveyID = ProjectTreeNode::SurveyID(node);
    if (!surveyID)
        return;
    const QString caption = node->text(0);
    if (MessageBox(m_host.Window, QStringLiteral("Delete survey ") + caption + QStringLiteral("?"),
                   QStringLiteral("Delete Phase I Survey?"), PromptService::YesNo, PromptService::Exclamation)
        != PromptService::IdYes)
        return;
    // The user gave the survey up: its windows close unsaved, so no later
    // save brings its answers back.
    while (SurveyChild *window = FindSurveyWindow(*surveyID)) {
        // The lookup runs again after each close, until no window shows this survey. A close that
        // fails stops before the survey's rows are deleted.
        if (!window->CloseWithoutAsking()) {
            MessageBox(m_host.Window,
                       QStringLiteral("The window of survey '%1' could not be closed. The survey was not deleted.").arg(caption),
                       QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
            return;
        }
    }
    // The rows are deleted only once no window of the survey is left to save over them.
    CurrentProject.DeleteSurvey(*surveyID);
}

void MainProjects::OpenSelectedSurvey()
{
    if (!m_host.Tree || !CurrentProject.IsOpen())
        return;
    const QTreeWidgetItem *node = m_host.Tree->currentItem();
    const std::optional<qint32> surveyID = ProjectTreeNode::SurveyID(node);
    if (!surveyID)
        return;
    // One window per survey: a second one's later save would undo the first's.
    if (SurveyChild *open = FindSurveyWindow(*surveyID)) {
        // The existing window comes forward when there is an ActivateChild callback. Either way no
        // second window opens.
        if (m_host.ActivateChild)
            m_host.ActivateChild(open);
        return;
    }
    // The tree caption becomes the window's name.
    openSurveyWindow(node->text(0), *surveyID);
}

void MainProjects::EditMacros()
{
    // The folder is set again before each show, so the editor uses the current setting.
    MacroEditor()->QuestionDirectory = m_settings.QuestionDirectory;
    MacroEditor()->ShowModal(TMacroEditor::Mode::Editor);
}
