#pragma once

#include "platform/AppLog.h"
#include "app/RecentLists.h"
#include "platform/Database.h"
#include "settings/ProgramSettings.h"
#include "exchange/TransferJobs.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStyle>
#include <array>
#include <functional>
#include <memory>

class ExchangeCommands;
class MdiChild;
class ProjectCommands;
class QDockWidget;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QuestionnaireCommands;
class RegIniFile;
class TAboutBox;
class TPreferencesForm;
class TSelectDirForm;

// The program's main window: the frame of the questionnaire and survey
// windows, its menus, toolbars and project side window, and the holder of
// what every part of the program shares (settings, databases, recent lists,
// trace log). The questionnaire, project and exchange commands are reached
// through the interfaces installed with the Set...Commands calls; while one
// is missing its commands stay disabled.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    struct Environment {
        QString settingsFile;  // empty: the user's own settings
        QString programFolder; // empty: the folder of the program file
        // False: the status bar, the window's first use of a font, is made by
        // FormCreate once the settings and lists (which need none) are read.
        bool statusBarAtOnce = true;
    };

    // Merge fields chosen in a question editor arrive as command numbers.
    static constexpr int MergeFieldCommandBase = 1000;
    static constexpr int MergeFieldCount = 35;

    TMainForm();
    explicit TMainForm(const Environment &environment, QWidget *parent = nullptr);

    ~TMainForm() override;

    void SetQuestionnaireCommands(QuestionnaireCommands *commands);
    void SetProjectCommands(ProjectCommands *commands);
    void SetExchangeCommands(ExchangeCommands *commands);
    // The splash window, removed when the main window first shows.
    void SetSplash(QWidget *splash);

    // Reads the settings and recent lists, restores the toolbar layout,
    // points the databases at their files and loads both lists. Call once,
    // after the command interfaces are installed.
    void FormCreate();

    // Shared with the rest of the program.
    ProgramSettings Settings;
    Database ProjectDB;  // the main database
    Database QuestionDB; // the questionnaire database
    Database DataDB;     // the open project's database
    AppLog ProgramLog;
    QString ProgramName;
    QString HelpFilePath;

    QMdiArea *MdiArea;
    QTreeWidget *ProjectTree;
    QDockWidget *ProjectDocumentWindow;
    QToolBar *ProjectSideToolbar;
    QAction *ESAMerge;
    QAction *CloseProject;
    QAction *NewProject;
    QAction *AddSurveyBtn;
    QAction *DeleteSurveyBtn;
    QMenu *ResourcesMenu;
    QMenu *MainPopup;
    QMenu *ProjectPopup;
    QMenu *SurveyRecent;
    // The project tree's right-click menu, made up for the node under the pointer.
    QMenu *ProjectTreePopup;
    // Dialogs made when first opened: few sessions open them, and each
    // costs its widgets at start.
    TAboutBox *AboutBox();
    TPreferencesForm *PreferencesForm();
    TSelectDirForm *SelectDirForm();

    // A menu item or toolbar button by its component name.
    QAction *Action(const QString &name) const;

    // Recent lists: put an entry on top and rebuild the recent menus.
    void AddRecentItem(const QString &entry, int kind, const QString &caption);
    const QStringList &RecentTemplates() const { return m_recent.Templates(); }
    const QStringList &RecentProjects() const { return m_recent.Projects(); }
    // The handheld transfer jobs of the run; closing the window ends them.
    TransferJobs &Jobs() { return *m_jobs; }

    // Child windows.
    void AddChild(MdiChild *child);
    MdiChild *ActiveChild() const;
    // Brings a child window to the front.
    void ActivateChild(MdiChild *child);
    QList<MdiChild *> Children() const;

    // The database file each list was loaded from; empty when it was not
    // loaded (and so is not written back).
    QString QuestionnaireListSource() const { return m_questionnaireListSource; }
    QString ProjectListSource() const { return m_projectListSource; }
    // Reloads both lists from the databases the settings name.
    void LoadLists();

    void UpdateSaveCommands();
    void UpdateMenuItems();
    // Brings the project window, the project buttons and the pop-up menu in
    // line with whether a project is open.
    void UpdateProjectCommands();
    // Applies confirmed preferences: settings, resources menu, databases, lists.
    void ApplyPreferences(const ProgramSettings &settings);

public Q_SLOTS:
    void WMCommand(int command);
    void FileCloseItemClick();
    void FileSaveItemClick();
    void FileSaveAsItemClick();
    void FileExitItemClick();
    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void WindowArrangeItemClick();
    void WindowMinimizeItemClick();
    void HelpAboutItemClick();
    void Contents1Click();
    void SearchforHelpon1Click();
    void EmailTechnicalSupportMenuItemClick();
    void VelmorasWebSite1Click();
    void PreferencesMenuItemClick();
    void TemplateOptionOneClick(int tag);
    void ProjectOptionOneClick(int tag);
    void SelectResourceClick(int tag);
    void ImportProjectMenuItemClick();
    void ExportProjectMenuItemClick();
    void ESAMergeExecute();
    void ProjectTreeChange();
    // Right button released over the tree at `position` (viewport coordinates).
    void ProjectTreeMouseUp(const QPoint &position);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    QMenu *createPopupMenu() override;

private:
    enum class Needs { Nothing, Questionnaires, Projects, HandheldImport, HandheldExport, Never };

    QAction *makeAction(const char *name, const char *caption, const char *hint, Needs needs,
                        const std::function<void()> &handler);
    // A command of another part: disabled while the part is missing, its
    // errors shown; project and exchange commands then update the project controls.
    std::function<void()> questionnaireCommand(const std::function<void(QuestionnaireCommands &)> &command);
    std::function<void()> projectCommand(const std::function<void(ProjectCommands &)> &command);
    std::function<void()> exchangeCommand(const std::function<void(ExchangeCommands &)> &command);
    void buildMenus();
    void buildToolbars();
    void buildProjectWindow();
    void buildPopups();
    void RebuildRecentMenus();
    void RebuildResourcesMenu();
    // The open windows at the end of the Window menu, the active one checked.
    void RebuildWindowList();
    // How far cascaded and newly opened windows stand apart.
    int cascadeStep() const;
    void UpdateCommandAvailability();
    bool FormCloseQuery();
    void SaveLists();
    void hideSplashForMessage();
    void makeStatusBar();
    static bool IsMergeable(const QTreeWidgetItem *node);

    std::unique_ptr<RegIniFile> m_store;
    RecentLists m_recent;
    TransferJobs *m_jobs = nullptr; // a child: destroyed (and its jobs joined) with the window
    QuestionnaireCommands *m_questionnaires = nullptr;
    ProjectCommands *m_projects = nullptr;
    ExchangeCommands *m_exchange = nullptr;
    QPointer<QWidget> m_splash;
    bool m_shown = false;
    bool m_projectWindowSized = false;
    QString m_questionnaireListSource;
    QString m_projectListSource;

    QHash<QString, QAction *> m_actions;
    QHash<QAction *, Needs> m_needs;
    std::array<QAction *, RecentLists::MaxEntries> m_templateItems{};
    std::array<QAction *, RecentLists::MaxEntries> m_popupRecentItems{};
    std::array<QAction *, RecentLists::MaxEntries> m_projectItems{};
    QList<QAction *> m_windowItems;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowListItems;
    QList<QAction *> m_saveCommands;
    QList<QAction *> m_surveyCommands;
    QList<QAction *> m_closeProjectCommands;
    QAction *m_mergeSurveyItem = nullptr;
    QAction *m_openSurveyItem = nullptr;
    QAction *m_newSurveyItem = nullptr;
    QAction *m_deleteSurveyItem = nullptr;
    QAction *m_closeProjectItem = nullptr;
    QMenu *m_currentPopup = nullptr;
    QString m_programFolder;
    TAboutBox *m_aboutBox = nullptr;             // children of the window, made on demand
    TPreferencesForm *m_preferencesForm = nullptr;
    TSelectDirForm *m_selectDirForm = nullptr;
    QToolButton *m_openButton = nullptr;
};
