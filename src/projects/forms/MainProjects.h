#pragma once

#include "ProjectAccess.h"
#include "ProjectCommands.h"
#include "ProjectTreeView.h"
#include "TOpenProjectForm.h"
#include "projects/ProjectList.h"
#include "projects/UserProject.h"

#include <QList>
#include <QPointer>
#include <functional>

class Database;
class MdiChild;
class ProgramSettings;
class QTreeWidget;
class QWidget;
class QuestionnaireList;
class SurveyChild;
class TNewSurveyForm;
class TMacroEditor;
class TProjectForm;

// The main window's project side: the project list, the open project and its
// tree, and the project and survey commands with their dialogs. Survey
// windows belong to the open project: before it closes or another opens,
// they close through their own question, and Cancel in one keeps everything.
class MainProjects : public ProjectCommands, public ProjectAccess
{
public:
    // What the commands need of the main window.
    struct Host {
        QWidget *Window = nullptr; // owner of the dialogs
        QTreeWidget *Tree = nullptr;
        ProjectTreeView::Controls Controls;
        std::function<void(MdiChild *)> AddChild;
        std::function<QList<MdiChild *>()> Children;
        std::function<void(MdiChild *)> ActivateChild;
        std::function<void(const QString &name)> AddRecentProject;
        TOpenProjectForm::SelectDirectory SelectDirectory;
        const QuestionnaireList *Questionnaires = nullptr;
        // A survey window for a survey of the open project, made but not
        // yet shown, with the macro editor its Insert Macro picks from; then
        // loaded once it is a child window (false: it could not be loaded
        // and closes itself).
        std::function<SurveyChild *(const QString &name, qint32 surveyID, TMacroEditor *macros)> MakeSurveyWindow;
        std::function<bool(SurveyChild *)> LoadSurveyWindow;
    };

    MainProjects(Database &projectDB, Database &dataDB, const ProgramSettings &settings, Host host);
    ~MainProjects() override;

    ProjectList List;
    UserProject CurrentProject;

    // The dialogs, each made when first used and then reused; the text-macro
    // editor works on the main database.
    TProjectForm *ProjectForm();
    TOpenProjectForm *OpenProjectForm();
    TNewSurveyForm *NewSurveyForm();
    TMacroEditor *MacroEditor();
    ProjectTreeView &View() { return m_view; }

    // ProjectCommands
    bool LoadProjectList() override;
    void SaveProjectList() override;
    bool HasProject(const QString &name) const override;
    void AddProjectEntry(const QString &name, const QString &directory) override;
    bool IsProjectOpen() const override;
    OpenResult OpenRecentProject(const QString &name) override;
    std::optional<Location> SelectProjectForExport() override;
    void NewProject() override;
    void OpenProject() override;
    void CloseProject() override;
    void DeleteProject() override;
    void NewSurvey() override;
    void DeleteSurvey() override;
    void OpenSelectedSurvey() override;
    void EditMacros() override;

    // ProjectAccess
    UserProject &Project() override { return CurrentProject; }
    bool CreateProject(const QString &proposedName) override;
    void AddRecentProject(const QString &name) override;

    // The survey windows open now, and the one showing a survey of the open project.
    QList<SurveyChild *> SurveyWindows() const;
    SurveyChild *FindSurveyWindow(qint32 surveyID) const;
    // Closes every survey window through its own question; false (and all
    // of them still open) when one refused.
    bool CloseSurveyWindows();

private:
    bool loadProject(const QString &name, const QString &directory);
    void forgetProject();
    void saveListIfLoaded();
    SurveyChild *openSurveyWindow(const QString &name, qint32 surveyID);
    void deleteDatabaseFile(const SPList &entry);

    Database &m_projectDB;
    const ProgramSettings &m_settings;
    Host m_host;
    ProjectTreeView m_view;
    // Made on first use.
    QPointer<TProjectForm> m_projectForm;
    QPointer<TOpenProjectForm> m_openForm;
    QPointer<TNewSurveyForm> m_newSurveyForm;
    QPointer<TMacroEditor> m_macroEditor;
};
