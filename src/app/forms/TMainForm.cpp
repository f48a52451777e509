// The main window: construction, menus and toolbars, start and close.
// Its commands are in TMainFormCommands.cpp.
#include "TMainForm.h"

#include "settings/DatabaseFiles.h"
#include "projects/BlankDatabases.h"
#include "questionnaires/QuestionnaireSchema.h"

#include "platform/forms/CommandBoundary.h"
#include "platform/forms/MdiChild.h"
#include "platform/forms/ProgramPictures.h"
#include "questionnaires/forms/QuestionnaireChild.h"
#include "Artwork.h"
#include "StartupWarmUp.h"
#include "TAboutBox.h"
#include "TPreferencesForm.h"
#include "TSelectDirForm.h"
#include "projects/DatabaseLocations.h"
#include "exchange/forms/ExchangeCommands.h"
#include "projects/forms/ProjectCommands.h"
#include "questionnaires/forms/QuestionnaireCommands.h"
#include "platform/IniFileReader.h"
#include "platform/PromptService.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/ToolBarHints.h"
#include "platform/RegIniFile.h"
#include "settings/SettingsDefaults.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Section and key in the settings store that hold the toolbar and dock layout as Base64 text.
const QString LayoutSection = QStringLiteral("Toolbar Layout");
const QString LayoutIdent = QStringLiteral("State");
// Passed to both saveState and restoreState; Qt's restoreState refuses a layout saved under
// another number.
constexpr int LayoutVersion = 1;

// Name suffixes for the recent-list actions, one per slot, so slot 0 gives names such as
// TemplateOptionOne and ProjectOptionOne.
const char *const positionNames[RecentLists::MaxEntries] = {"One", "Two", "Three", "Four", "Five",
                                                             "Six", "Seven", "Eight", "Nine"};

} // namespace

// Delegates with a default Environment.
TMainForm::TMainForm() : TMainForm(Environment())
{
}

TMainForm::TMainForm(const Environment &environment, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    m_jobs = new TransferJobs(this);
    // Each database knows its schema's history: older files are brought up
    // to date when opened, newer ones are refused untouched. A project's
    // database is given its history as the project opens (ProjectStore).
    ProjectDB.SetSchemaSteps(BlankDatabases::SchemaSteps(BlankDatabases::MainDatabase));
    QuestionDB.SetSchemaSteps(QuestionnaireSchema::Steps());
    // An empty file name uses the store's default location; otherwise the given settings file is
    // used.
    m_store = environment.settingsFile.isEmpty() ? std::make_unique<RegIniFile>()
                                                 : std::make_unique<RegIniFile>(environment.settingsFile);

    const QString programFolder = environment.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                      : environment.programFolder;
    HelpFilePath = QDir(programFolder).filePath(QString::fromLatin1(SettingsDefaults::HelpFile));
    // The program name comes from the ini file in the program folder; when that file or key is
    // absent the built-in default name is used.
    ProgramName = IniFileReader(QDir(programFolder).filePath(QString::fromLatin1(SettingsDefaults::ProgramIniFile)))
                      .ReadString(QString::fromLatin1(SettingsDefaults::ProgramIniSection),
                                  QString::fromLatin1(SettingsDefaults::ProgramIniKey),
                                  QString::fromLatin1(SettingsDefaults::ProgramName));
    setWindowTitle(ProgramName);
    setWindowIcon(Artwork::ProgramIcon());

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(MdiArea);
    // Menu items follow whichever child window becomes active.
    CommandBoundary::Connect(MdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::UpdateMenuItems);
    // Right-clicking the empty work area pops up whichever menu is current; nothing shows while it
    // is null.
    CommandBoundary::Connect(MdiArea, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        if (m_currentPopup)
            m_currentPopup->popup(MdiArea->mapToGlobal(position));
    });

    // Order matters: buildToolbars adds actions to ProjectSideToolbar, made by buildProjectWindow,
    // and reuses ESAMerge and SurveyRecent, made by buildMenus. RebuildResourcesMenu then needs
    // ResourcesMenu from buildMenus.
    buildProjectWindow();
    buildMenus();
    buildToolbars();
    buildPopups();
    // The work area's context menu starts as the main popup.
    m_currentPopup = MainPopup;

    // Kept for the about box, which is made on first use and looks for its picture here.
    m_programFolder = programFolder;

    // The settings and the recent lists are not read until FormCreate, so these first passes use
    // what the members hold now; FormCreate rebuilds both after reading.
    RebuildResourcesMenu();
    RebuildRecentMenus();
    // This runs again each time a command owner is set, so the enabled states catch up with the
    // owners given later.
    UpdateCommandAvailability();

    // When the environment defers the status bar, FormCreate makes it.
    if (environment.statusBarAtOnce)
        makeStatusBar();
}

void TMainForm::makeStatusBar()
{
    // At most one status bar: the constructor and FormCreate may both come here, and the object
    // name marks the one already made.
    if (findChild<QStatusBar *>(QStringLiteral("StatusBar"), Qt::FindDirectChildrenOnly))
        return;
    // The status bar measures its font as it is made: the first use of a
    // font, after everything before it that needs none.
    StartupWarmUp::WaitForFonts();
    // Qt's statusBar() makes the bar on its first call.
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
}

TMainForm::~TMainForm()
{
    // Child windows go first: they may still reach the databases and lists.
    // Closed ones still waiting for deletion too, while this is a TMainForm.
    qDeleteAll(MdiArea->findChildren<QMdiSubWindow *>());
}

// Each setter re-applies the enabled states for the new owner; null disables the commands that
// need it, as the ProgramWindows destructor does on the way out.
void TMainForm::SetQuestionnaireCommands(QuestionnaireCommands *commands)
{
    m_questionnaires = commands;
    UpdateCommandAvailability();
}

void TMainForm::SetProjectCommands(ProjectCommands *commands)
{
    m_projects = commands;
    UpdateCommandAvailability();
}

void TMainForm::SetExchangeCommands(ExchangeCommands *commands)
{
    m_exchange = commands;
    UpdateCommandAvailability();
}

void TMainForm::SetSplash(QWidget *splash)
{
    // The splash is hidden before any start-up message and deleted on the main window's first
    // show.
    m_splash = splash;
}

// Each dialog is made on first call, as a child of the main window, and the same one is returned
// afterwards.
TAboutBox *TMainForm::AboutBox()
{
    if (!m_aboutBox)
        m_aboutBox = new TAboutBox(m_programFolder, this);
    return m_aboutBox;
}

TPreferencesForm *TMainForm::PreferencesForm()
{
    if (!m_preferencesForm)
        m_preferencesForm = new TPreferencesForm(this);
    return m_preferencesForm;
}

TSelectDirForm *TMainForm::SelectDirForm()
{
    if (!m_selectDirForm)
        m_selectDirForm = new TSelectDirForm(this);
    return m_selectDirForm;
}

QAction *TMainForm::Action(const QString &name) const
{
    // Looks up an action by object name; null for a name never made.
    return m_actions.value(name);
}

// Every action goes through here. It gets its hint as status tip, and as tool tip only when the
// hint is not empty. It is connected to the handler when there is one and recorded under its name
// and its need. A later action with the same name replaces the earlier one in the name lookup, but
// both stay in m_needs.
QAction *TMainForm::makeAction(const char *name, const char *caption, const char *hint, Needs needs,
                               const std::function<void()> &handler)
{
    auto *action = new QAction(QString::fromLatin1(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    const QString tip = QString::fromLatin1(hint);
    action->setStatusTip(tip);
    if (!tip.isEmpty())
        action->setToolTip(tip);
    if (handler)
        CommandBoundary::Connect(action, &QAction::triggered, this, handler);
    m_actions.insert(action->objectName(), action);
    m_needs.insert(action, needs);
    return action;
}

// Wraps a questionnaire command: it does nothing while no owner is set, and otherwise runs through
// CommandBoundary::Run with the window as parent.
std::function<void()> TMainForm::questionnaireCommand(const std::function<void(QuestionnaireCommands &)> &command)
{
    return [this, command] {
        if (m_questionnaires)
            CommandBoundary::Run([&] { command(*m_questionnaires); }, this);
    };
}

// Unlike the questionnaire wrapper, this one refreshes the project commands after every attempt,
// whether the command ran, failed or had no owner.
std::function<void()> TMainForm::projectCommand(const std::function<void(ProjectCommands &)> &command)
{
    return [this, command] {
        if (m_projects)
            CommandBoundary::Run([&] { command(*m_projects); }, this);
        UpdateProjectCommands();
    };
}

// Handheld commands refresh the project commands afterwards, the same way project commands do.
std::function<void()> TMainForm::exchangeCommand(const std::function<void(ExchangeCommands &)> &command)
{
    return [this, command] {
        if (m_exchange)
            CommandBoundary::Run([&] { command(*m_exchange); }, this);
        UpdateProjectCommands();
    };
}

void TMainForm::buildMenus()
{
    // Every top menu refreshes the save commands as it is about to open, so their states match the
    // active child at that moment.
    auto topMenu = [this](const char *name, const char *caption, const char *hint) {
        QMenu *menu = menuBar()->addMenu(QString::fromLatin1(caption));
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setStatusTip(QString::fromLatin1(hint));
        // Before any menu opens the save commands follow the active child.
        CommandBoundary::Connect(menu, &QMenu::aboutToShow, this, &TMainForm::UpdateSaveCommands);
        return menu;
    };

    // ESAMerge is one action shared by the Projects menu, the project toolbar and the side
    // toolbar, so enabling or disabling it changes all three.
    ESAMerge = makeAction("ESAMerge", "&Merge", "Merge Responses with Survey Template", Needs::Nothing,
                          [this] { ESAMergeExecute(); });
    ESAMerge->setIcon(ProgramPictures::Get(QStyle::SP_FileDialogContentsView));

    QMenu *file = topMenu("File1", "&File", "File related commands");
    QMenu *projects = file->addMenu(QStringLiteral("Projects"));
    projects->setObjectName(QStringLiteral("SurveyProject1"));
    projects->addAction(makeAction("FileNewProject1", "New", "", Needs::Projects, projectCommand(&ProjectCommands::NewProject)));
    projects->addSeparator();
    projects->addAction(makeAction("FileOpenProject1", "Open", "Open an Existing Project", Needs::Projects,
                                   projectCommand(&ProjectCommands::OpenProject)));
    projects->addAction(makeAction("DeleteProjectMenuItem", "Delete", "", Needs::Projects,
                                   projectCommand(&ProjectCommands::DeleteProject)));
    projects->addSeparator();
    projects->addAction(makeAction("ImportProjectMenuItem", "Import", "", Needs::Projects, [this] { ImportProjectMenuItemClick(); }));
    projects->addAction(makeAction("ExportProjectMenuItem", "Export", "", Needs::Projects, [this] { ExportProjectMenuItemClick(); }));
    projects->addSeparator();
    projects->addAction(ESAMerge);

    QMenu *questionnaires = file->addMenu(QStringLiteral("Questionnaires"));
    questionnaires->setObjectName(QStringLiteral("QuestionnaireMenu"));
    questionnaires->addAction(makeAction("FileNewItem1", "&New", "Create a new file", Needs::Questionnaires,
                                         questionnaireCommand(&QuestionnaireCommands::NewQuestionnaire)));
    questionnaires->addSeparator();
    questionnaires->addAction(makeAction("FileOpenItem1", "&Open", "Open an existing file", Needs::Questionnaires,
                                         questionnaireCommand(&QuestionnaireCommands::OpenQuestionnaire)));
    // Needs::Nothing leaves an action's enabled state to other code; the save commands are
    // gathered in m_saveCommands, which UpdateSaveCommands is connected to refresh.
    m_saveCommands << makeAction("SaveTemplate1", "&Save", "", Needs::Nothing, [this] { FileSaveItemClick(); });
    m_saveCommands << makeAction("TemplateSaveAs1", "Save &As", "", Needs::Nothing, [this] { FileSaveAsItemClick(); });
    questionnaires->addActions(m_saveCommands);
    questionnaires->addSeparator();
    questionnaires->addAction(makeAction("DeleteQuestionnaireMenuItem1", "&Delete", "", Needs::Questionnaires,
                                         questionnaireCommand(&QuestionnaireCommands::DeleteQuestionnaire)));
    questionnaires->addSeparator();
    questionnaires->addAction(makeAction("ImportQuestionnaireMenuItem1", "&Import", "", Needs::Questionnaires,
                                         questionnaireCommand(&QuestionnaireCommands::ImportQuestionnaire)));
    questionnaires->addAction(makeAction("ExportMenuItem1", "Export", "", Needs::Questionnaires,
                                         questionnaireCommand(&QuestionnaireCommands::ExportQuestionnaire)));
    questionnaires->addAction(makeAction("ExporttoPocketMenuItem1", "Export to Pocket", "", Needs::HandheldExport,
                                         exchangeCommand(&ExchangeCommands::ExportToHandheld)));
    file->addSeparator();

    QMenu *recentTemplates = file->addMenu(QStringLiteral("Recent Templates"));
    recentTemplates->setObjectName(QStringLiteral("RecentTemplates1"));
    QMenu *recentProjects = file->addMenu(QStringLiteral("Recent Projects"));
    recentProjects->setObjectName(QStringLiteral("RecentProjects1"));
    SurveyRecent = new QMenu(this);
    SurveyRecent->setObjectName(QStringLiteral("SurveyRecent"));
    // For slot r, three actions are made: a Recent Templates item, its twin on the open button's
    // drop-down, and a Recent Projects item. Both template items open slot r, and
    // RebuildRecentMenus sets their captions and visibility.
    for (int r = 0; r < RecentLists::MaxEntries; ++r) {
        const QByteArray templateName = QByteArray("TemplateOption") + positionNames[r];
        const QByteArray popupName = QByteArray("PopupRecent") + positionNames[r];
        const QByteArray projectName = QByteArray("ProjectOption") + positionNames[r];
        m_templateItems[r] = makeAction(templateName.constData(), "", "", Needs::Nothing, [this, r] { TemplateOptionOneClick(r); });
        m_popupRecentItems[r] = makeAction(popupName.constData(), "", "", Needs::Nothing, [this, r] { TemplateOptionOneClick(r); });
        m_projectItems[r] = makeAction(projectName.constData(), "", "", Needs::Nothing, [this, r] { ProjectOptionOneClick(r); });
        // The slot number is also kept as each action's data.
        for (QAction *item : {m_templateItems[r], m_popupRecentItems[r], m_projectItems[r]})
            item->setData(r);
        recentTemplates->addAction(m_templateItems[r]);
        SurveyRecent->addAction(m_popupRecentItems[r]);
        recentProjects->addAction(m_projectItems[r]);
    }
    file->addSeparator();
    file->addAction(makeAction("EditMacros1", "Edit Macros", "", Needs::Projects, projectCommand(&ProjectCommands::EditMacros)));
    file->addSeparator();
    file->addAction(makeAction("PreferencesMenuItem1", "Preferences", "", Needs::Nothing, [this] { PreferencesMenuItemClick(); }));
    file->addSeparator();
    file->addAction(makeAction("FileExitItem1", "E&xit", "Exit the application", Needs::Nothing, [this] { FileExitItemClick(); }));

    // Emptied and refilled from the settings by RebuildResourcesMenu.
    ResourcesMenu = topMenu("ResourcesMenu", "Resources", "");

    QMenu *window = topMenu("Window1", "&Window", "Window related commands such as Tile and Cascade");
    m_windowItems << makeAction("WindowCascadeItem1", "&Cascade", "Arrange windows to overlap", Needs::Nothing,
                                [this] { WindowCascadeItemClick(); });
    m_windowItems << makeAction("WindowTileItem1", "&Tile", "Arrange windows without overlap", Needs::Nothing,
                                [this] { WindowTileItemClick(); });
    m_windowItems << makeAction("WindowArrangeItem1", "&Arrange Icons", "Arrange window icons at bottom of main window",
                                Needs::Nothing, [this] { WindowArrangeItemClick(); });
    m_windowItems << makeAction("WindowMinimizeItem1", "&Minimize All", "Minimize all windows", Needs::Nothing,
                                [this] { WindowMinimizeItemClick(); });
    window->addActions(m_windowItems);
    m_windowMenu = window;
    // Being made by topMenu, the Window menu refreshes both the save commands and the window list
    // each time it opens.
    CommandBoundary::Connect(window, &QMenu::aboutToShow, this, &TMainForm::RebuildWindowList);

    QMenu *help = topMenu("Help1", "&Help", "Help topics");
    help->addAction(makeAction("Contents1", "Contents", "", Needs::Nothing, [this] { Contents1Click(); }));
    help->addAction(makeAction("SearchforHelpon1", "Search for Help on ..", "", Needs::Nothing, [this] { SearchforHelpon1Click(); }));
    help->addSeparator();
    help->addAction(makeAction("EmailTechnicalSupportMenuItem", "Email Technical Support", "", Needs::Nothing,
                               [this] { EmailTechnicalSupportMenuItemClick(); }));
    // Nothing checks for updates; the item stays for its place in the menu.
    help->addAction(makeAction("AutoUpdateMenuItem", "Check for Update", "", Needs::Never, nullptr));
    help->addAction(makeAction("VelmorasWebSite1", "Velmora's Web Site", "", Needs::Nothing, [this] { VelmorasWebSite1Click(); }));
    help->addSeparator();
    help->addAction(makeAction("HelpAboutItem1", "About", "", Needs::Nothing, [this] { HelpAboutItemClick(); }));
}

void TMainForm::buildToolbars()
{
    auto icon = [](QStyle::StandardPixmap pixmap) { return ProgramPictures::Get(pixmap); };
    auto button = [](QAction *action, QIcon glyph) {
        action->setIcon(glyph);
        // Buttons show glyphs only; the hint is their text for tool tips and readers.
        if (action->text().isEmpty())
            action->setText(action->statusTip());
        return action;
    };
    // Each toolbar is added to the main window, and its object name is what saveState and
    // restoreState know it by.
    auto toolbar = [this](const char *name, const char *caption) {
        QToolBar *bar = addToolBar(QString::fromLatin1(caption));
        bar->setObjectName(QString::fromLatin1(name));
        // Icon only, so the text button() gives an action shows as its tool tip, not beside the
        // glyph.
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return bar;
    };
    // A one-letter label at the start of a toolbar, with small side margins.
    auto label = [](const char *text, QToolBar *bar) {
        auto *l = new QLabel(QString::fromLatin1(text), bar);
        l->setContentsMargins(4, 0, 4, 0);
        bar->addWidget(l);
    };

    QToolBar *projects = toolbar("ProjectDocumentToolbar", "Project");
    label("P", projects);
    NewProject = makeAction("NewProject", "", "Create a New Project", Needs::Projects, projectCommand(&ProjectCommands::NewProject));
    projects->addAction(button(NewProject, icon(QStyle::SP_FileDialogNewFolder)));
    projects->addAction(button(makeAction("OpenProjectBtn", "", "Open an Existing Project", Needs::Projects,
                                          projectCommand(&ProjectCommands::OpenProject)),
                               icon(QStyle::SP_DirOpenIcon)));
    // Close Project needs no owner; it is gathered with the popup's Close Project item in
    // m_closeProjectCommands.
    CloseProject = makeAction("CloseProject", "", "Close the Current Project", Needs::Nothing,
                              projectCommand(&ProjectCommands::CloseProject));
    m_closeProjectCommands << CloseProject;
    projects->addAction(button(CloseProject, icon(QStyle::SP_DirClosedIcon)));
    projects->addAction(ESAMerge);
    // widgetForAction gives the button Qt made for the shared action on this toolbar; the object
    // name tells it apart from the side toolbar's button.
    projects->widgetForAction(ESAMerge)->setObjectName(QStringLiteral("Merge"));
    projects->addAction(button(makeAction("EditMacro", "", "Edit Text Macros", Needs::Projects, projectCommand(&ProjectCommands::EditMacros)),
                               icon(QStyle::SP_FileDialogDetailedView)));
    projects->addAction(button(makeAction("ImportFromPocket", "", "Import Responses From Pocket PC", Needs::HandheldImport,
                                          exchangeCommand(&ExchangeCommands::ImportFromHandheld)),
                               icon(QStyle::SP_ArrowDown)));
    projects->addAction(button(makeAction("ExitBtn", "", "Exit", Needs::Nothing, [this] { FileExitItemClick(); }),
                               icon(QStyle::SP_TitleBarCloseButton)));

    QToolBar *help = toolbar("HelpToolbar", "Help");
    help->addAction(button(makeAction("ToolbarButton973", "", "About", Needs::Nothing, [this] { HelpAboutItemClick(); }),
                           icon(QStyle::SP_MessageBoxInformation)));
    help->addAction(button(makeAction("HelpContents", "", "Help Contents", Needs::Nothing, [this] { Contents1Click(); }),
                           icon(QStyle::SP_DialogHelpButton)));

    QToolBar *questionnaires = toolbar("QuestionnaireToolBar", "Questionnaire");
    questionnaires->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea | Qt::LeftToolBarArea);
    label("Q", questionnaires);
    questionnaires->addAction(button(makeAction("NewQuestionnaireBtn", "", "Create a new survey questionnaire",
                                                Needs::Questionnaires, questionnaireCommand(&QuestionnaireCommands::NewQuestionnaire)),
                                     icon(QStyle::SP_FileIcon)));
    // The open action sits on a tool button of its own so the recent templates can hang beside it:
    // the main part opens a questionnaire, and the arrow shows SurveyRecent.
    QAction *open = button(makeAction("OpenBtn", "", "Open an existing survey questionnaire", Needs::Questionnaires,
                                      questionnaireCommand(&QuestionnaireCommands::OpenQuestionnaire)),
                           icon(QStyle::SP_DialogOpenButton));
    m_openButton = new QToolButton(questionnaires);
    m_openButton->setObjectName(QStringLiteral("OpenBtn"));
    m_openButton->setDefaultAction(open);
    m_openButton->setMenu(SurveyRecent);
    m_openButton->setPopupMode(QToolButton::MenuButtonPopup);
    questionnaires->addWidget(m_openButton);
    QAction *close = button(makeAction("CloseBtn", "", "Close the currently selected survey questionnaire", Needs::Nothing,
                                       [this] { FileCloseItemClick(); }),
                            icon(QStyle::SP_DialogCloseButton));
    QAction *save = button(makeAction("SaveBtn", "", "Save the currently selected survey questionnaire", Needs::Nothing,
                                      [this] { FileSaveItemClick(); }),
                           icon(QStyle::SP_DialogSaveButton));
    QAction *saveAs = button(makeAction("SaveAsBtn", "", "Save As", Needs::Nothing, [this] { FileSaveAsItemClick(); }),
                             icon(QStyle::SP_DriveFDIcon));
    // Close, Save and Save As join the menu's Save and Save As in m_saveCommands, five actions
    // kept together.
    m_saveCommands << close << save << saveAs;
    questionnaires->addActions({close, save, saveAs});
    questionnaires->addAction(button(makeAction("ExportToPocketPCBtn", "", "Export to Pocket PC", Needs::HandheldExport,
                                                exchangeCommand(&ExchangeCommands::ExportToHandheld)),
                                     icon(QStyle::SP_ArrowUp)));

    // The side toolbar was made by buildProjectWindow inside the dock window, so it shows and
    // hides with it.
    ProjectSideToolbar->addAction(button(makeAction("ImportResponse", "", "Import Responses from Pocket PC", Needs::HandheldImport,
                                                    exchangeCommand(&ExchangeCommands::ImportFromHandheld)),
                                         icon(QStyle::SP_ArrowDown)));
    ProjectSideToolbar->addAction(ESAMerge);
    ProjectSideToolbar->widgetForAction(ESAMerge)->setObjectName(QStringLiteral("MergeProject"));
    // Adding and deleting surveys need no owner; they are gathered in m_surveyCommands with the
    // popup and tree items.
    AddSurveyBtn = makeAction("AddSurveyBtn", "", "Create a New Survey Response", Needs::Nothing, projectCommand(&ProjectCommands::NewSurvey));
    DeleteSurveyBtn = makeAction("DeleteSurveyBtn", "", "Delete a Phase I ESA Survey From the Project", Needs::Nothing,
                                 projectCommand(&ProjectCommands::DeleteSurvey));
    m_surveyCommands << AddSurveyBtn << DeleteSurveyBtn;
    ProjectSideToolbar->addAction(button(AddSurveyBtn, icon(QStyle::SP_FileIcon)));
    ProjectSideToolbar->addAction(button(DeleteSurveyBtn, icon(QStyle::SP_TrashIcon)));
    // All four toolbars, the side toolbar included, get the same leave handling.
    for (QToolBar *bar : {projects, help, questionnaires, ProjectSideToolbar})
        ToolBarHints::ClearOnLeave(bar);
}

void TMainForm::buildProjectWindow()
{
    // Movable and floatable but with no close feature; it is hidden here and again in FormCreate,
    // and the project commands show it through ShowProjectWindow.
    ProjectDocumentWindow = new QDockWidget(QStringLiteral("Project"), this);
    ProjectDocumentWindow->setObjectName(QStringLiteral("ProjectDocumentWindow"));
    ProjectDocumentWindow->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    ProjectDocumentWindow->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    auto *inner = new QWidget(ProjectDocumentWindow);
    ProjectSideToolbar = new QToolBar(QStringLiteral("Project"), inner);
    ProjectSideToolbar->setObjectName(QStringLiteral("ProjectSideToolbar"));
    ProjectSideToolbar->setMovable(false);
    ProjectSideToolbar->setFloatable(false);
    ProjectTree = new QTreeWidget(inner);
    ProjectTree->setObjectName(QStringLiteral("ProjectTree"));
    ProjectTree->setHeaderHidden(true);
    ProjectTree->setRootIsDecorated(false);
    // Nodes are not renamed in place.
    ProjectTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CommandBoundary::Connect(ProjectTree, &QTreeWidget::currentItemChanged, this, &TMainForm::ProjectTreeChange);
    // Double-clicking a node goes through the project wrapper, so it does nothing without a
    // project owner and refreshes the project commands afterwards.
    CommandBoundary::Connect(ProjectTree, &QTreeWidget::itemDoubleClicked, this,
                             projectCommand(&ProjectCommands::OpenSelectedSurvey));
    ProjectTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Right-clicks on the tree go to ProjectTreeMouseUp rather than the work area's popup.
    CommandBoundary::Connect(ProjectTree, &QWidget::customContextMenuRequested, this, &TMainForm::ProjectTreeMouseUp);

    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ProjectSideToolbar);
    layout->addWidget(ProjectTree);
    ProjectDocumentWindow->setWidget(inner);
    addDockWidget(Qt::LeftDockWidgetArea, ProjectDocumentWindow);
    ProjectDocumentWindow->hide();
}

void TMainForm::buildPopups()
{
    // Popup items are made through makeAction too, so their needs are honoured like the menus' and
    // toolbars'.
    auto item = [this](QMenu *menu, const char *name, const char *caption, Needs needs, std::function<void()> handler) {
        QAction *action = makeAction(name, caption, "", needs, std::move(handler));
        menu->addAction(action);
        return action;
    };

    MainPopup = new QMenu(this);
    MainPopup->setObjectName(QStringLiteral("MainPopup"));
    QMenu *projects = MainPopup->addMenu(QStringLiteral("Projects"));
    projects->setObjectName(QStringLiteral("PopupProjects1"));
    item(projects, "NewProject1", "New Project", Needs::Projects, projectCommand(&ProjectCommands::NewProject));
    item(projects, "OpenProject1", "Open Project", Needs::Projects, projectCommand(&ProjectCommands::OpenProject));
    item(projects, "ExportProject1", "Export Project", Needs::Projects, [this] { ExportProjectMenuItemClick(); });
    item(projects, "ImportProject1", "Import Project", Needs::Projects, [this] { ImportProjectMenuItemClick(); });
    QMenu *questionnaires = MainPopup->addMenu(QStringLiteral("Questionnaires"));
    questionnaires->setObjectName(QStringLiteral("PopupQuestionnaires1"));
    item(questionnaires, "NewQuestionnaire1", "New Questionnaire", Needs::Questionnaires,
         questionnaireCommand(&QuestionnaireCommands::NewQuestionnaire));
    item(questionnaires, "OpenQuestionnaire1", "Open Questionnaire", Needs::Questionnaires,
         questionnaireCommand(&QuestionnaireCommands::OpenQuestionnaire));
    item(questionnaires, "ImportQuestionnaire1", "Import Questionnaire", Needs::Questionnaires,
         questionnaireCommand(&QuestionnaireCommands::ImportQuestionnaire));
    item(questionnaires, "ExportQuestionnaire1", "Export Questionnaire", Needs::Questionnaires,
         questionnaireCommand(&QuestionnaireCommands::ExportQuestionnaire));
    MainPopup->addSeparator();
    item(MainPopup, "Exit1", "Exit", Needs::Nothing, [this] { FileExitItemClick(); });

    ProjectPopup = new QMenu(this);
    ProjectPopup->setObjectName(QStringLiteral("ProjectPopup"));
    // Importing a survey is enabled only while the exchange owner provides handheld import.
    item(ProjectPopup, "ImportSurvey1", "Import Survey", Needs::HandheldImport, exchangeCommand(&ExchangeCommands::ImportFromHandheld));
    m_newSurveyItem = item(ProjectPopup, "NewSurvey1", "New Survey", Needs::Nothing, projectCommand(&ProjectCommands::NewSurvey));
    m_surveyCommands << m_newSurveyItem;
    m_mergeSurveyItem = item(ProjectPopup, "MergeSurvey1", "Merge Survey", Needs::Nothing, [this] { ESAMergeExecute(); });
    m_deleteSurveyItem = item(ProjectPopup, "DeleteSurvey1", "Delete Survey", Needs::Nothing, projectCommand(&ProjectCommands::DeleteSurvey));
    m_surveyCommands << m_deleteSurveyItem;
    ProjectPopup->addSeparator();
    m_closeProjectItem = item(ProjectPopup, "CloseProject1", "Close Project", Needs::Nothing,
                              projectCommand(&ProjectCommands::CloseProject));
    m_closeProjectCommands << m_closeProjectItem;

    // The tree's own menu offers the commands above for the node clicked.
    ProjectTreePopup = new QMenu(this);
    ProjectTreePopup->setObjectName(QStringLiteral("ProjectTreePopup"));
    // Open Survey is kept in m_openSurveyItem and joins the survey commands.
    m_openSurveyItem = makeAction("OpenSurvey1", "Open Survey", "", Needs::Nothing,
                                  projectCommand(&ProjectCommands::OpenSelectedSurvey));
    m_surveyCommands << m_openSurveyItem;
}

QMenu *TMainForm::createPopupMenu()
{
    // Toolbars and the project window have no close button, so the frame
    // offers no menu to hide them either.
    return nullptr;
}

// Enables each recorded action by what it needs. Nothing leaves it as other code set it,
// Questionnaires and Projects need that owner, and the handheld needs also ask the exchange owner
// whether it provides the command. Never always disables. The recent menus, menu items and project
// commands are refreshed afterwards.
void TMainForm::UpdateCommandAvailability()
{
    for (auto it = m_needs.cbegin(); it != m_needs.cend(); ++it) {
        switch (it.value()) {
        case Needs::Nothing:
            break;
        case Needs::Questionnaires:
            it.key()->setEnabled(m_questionnaires != nullptr);
            break;
        case Needs::Projects:
            it.key()->setEnabled(m_projects != nullptr);
            break;
        case Needs::HandheldImport:
            it.key()->setEnabled(m_exchange && m_exchange->Provides(ExchangeCommands::Command::ImportFromHandheld));
            break;
        case Needs::HandheldExport:
            it.key()->setEnabled(m_exchange && m_exchange->Provides(ExchangeCommands::Command::ExportToHandheld));
            break;
        case Needs::Never:
            it.key()->setEnabled(false);
            break;
        }
    }
    RebuildRecentMenus();
    UpdateMenuItems();
    UpdateProjectCommands();
}

// Applies each slot's caption, visibility and enabled state. An item is enabled only when the list
// enables it and the owner that opens it is set, so with no project owner every Recent Projects
// item is disabled.
void TMainForm::RebuildRecentMenus()
{
    const RecentLists::Menu templates = m_recent.TemplateMenu();
    const RecentLists::Menu projects = m_recent.ProjectMenu();
    auto apply = [](QAction *action, const RecentLists::MenuItem &item, bool available) {
        action->setText(item.caption);
        action->setVisible(item.visible);
        action->setEnabled(item.enabled && available);
    };
    for (int r = 0; r < RecentLists::MaxEntries; ++r) {
        apply(m_templateItems[r], templates[r], m_questionnaires != nullptr);
        apply(m_popupRecentItems[r], templates[r], m_questionnaires != nullptr);
        apply(m_projectItems[r], projects[r], m_projects != nullptr);
    }
}

void TMainForm::RebuildResourcesMenu()
{
    ResourcesMenu->clear();
    // Names and addresses are paired by index, and only as many items are made as the shorter list
    // holds; three names with two addresses give two items.
    const int count = int(std::min(Settings.ResourceNames.size(), Settings.ResourceURLs.size()));
    for (int tag = 0; tag < count; ++tag) {
        QString caption = Settings.ResourceNames.at(tag);
        // A single & would mark a shortcut letter; doubled it shows as written, so a name 'R&D'
        // appears as 'R&D'.
        QAction *item = ResourcesMenu->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(tag);
        // The tag is the index into the settings' name and address lists that SelectResourceClick
        // receives.
        CommandBoundary::Connect(item, &QAction::triggered, this, [this, tag] { SelectResourceClick(tag); });
    }
}

void TMainForm::AddRecentItem(const QString &entry, int kind, const QString &caption)
{
    // The list is updated, then the menus, so the new entry shows at once.
    m_recent.AddRecentItem(entry, kind, caption);
    RebuildRecentMenus();
}

void TMainForm::FormCreate()
{
    // The settings, the databases and the lists need no font: they are read
    // first, while the font configuration may still be being read.
    Settings.Read(*m_store);
    RebuildResourcesMenu();
    m_recent.Read(*m_store);
    RebuildRecentMenus();
    // The database paths come from the settings just read, and the lists are then loaded from
    // those files.
    ProjectDB.SetDatabaseFile(DatabaseLocations::MainDatabaseFile(Settings));
    QuestionDB.SetDatabaseFile(DatabaseLocations::QuestionnaireDatabaseFile(Settings));
    LoadLists();

    makeStatusBar();
    // Restoring the layout measures the toolbars' texts.
    const QByteArray layout = QByteArray::fromBase64(m_store->ReadString(LayoutSection, LayoutIdent, QString()).toLatin1());
    if (!layout.isEmpty())
        restoreState(layout, LayoutVersion);

    // The dock window is hidden again whatever the restored layout says.
    ProjectDocumentWindow->hide();
    UpdateSaveCommands();
    UpdateProjectCommands();
}

void TMainForm::hideSplashForMessage()
{
    // A message must not sit behind the splash window; it is also the
    // first use of a font when it comes before the status bar.
    if (m_splash)
        m_splash->hide();
    // Also waits for the font warm-up, so a message box is the first to use a font only after the
    // configuration is read.
    StartupWarmUp::WaitForFonts();
}

void TMainForm::LoadLists()
{
    // Each source is cleared first and set only when the file exists, the owner is set, the load
    // ran without failing and it reported success. SaveLists writes a list back only to that
    // recorded file.
    m_questionnaireListSource.clear();
    const QString questionnaireFile = QuestionDB.DatabaseFile();
    // A missing questionnaire database shows its message with no parent window, once the splash is
    // out of the way; the list is then left unread.
    if (!Database::IsDatabaseFile(questionnaireFile)) {
        hideSplashForMessage();
        MessageBox(nullptr, DatabaseFiles::QuestionnairesMissingText(), DatabaseFiles::QuestionnairesMissingCaption());
    } else if (m_questionnaires) {
        bool loaded = false;
        if (CommandBoundary::Run([&] { loaded = m_questionnaires->LoadQuestionnaireList(); }, this) && loaded)
            m_questionnaireListSource = questionnaireFile;
    }

    m_projectListSource.clear();
    const QString mainFile = ProjectDB.DatabaseFile();
    // The main database is checked the same way, independently, so one missing file does not keep
    // the other list from loading.
    if (!Database::IsDatabaseFile(mainFile)) {
        hideSplashForMessage();
        MessageBox(nullptr, DatabaseFiles::MainMissingText(), DatabaseFiles::MainMissingCaption());
    } else if (m_projects) {
        bool loaded = false;
        if (CommandBoundary::Run([&] { loaded = m_projects->LoadProjectList(); }, this) && loaded)
            m_projectListSource = mainFile;
    }
}

void TMainForm::SaveLists()
{
    // A list goes back only into the file it came from, and only when it was read.
    if (m_questionnaires && !m_questionnaireListSource.isEmpty() && m_questionnaireListSource == QuestionDB.DatabaseFile()) {
        // The file may have gone since it was read; it is reported rather than written.
        if (!Database::IsDatabaseFile(m_questionnaireListSource))
            MessageBox(nullptr, DatabaseFiles::QuestionnairesMissingText(), DatabaseFiles::QuestionnairesMissingCaption());
        else
            CommandBoundary::Run([this] { m_questionnaires->SaveQuestionnaireList(); }, this);
    }
    if (m_projects && !m_projectListSource.isEmpty() && m_projectListSource == ProjectDB.DatabaseFile()) {
        if (!Database::IsDatabaseFile(m_projectListSource))
            MessageBox(nullptr, DatabaseFiles::MainMissingText(), DatabaseFiles::MainMissingCaption());
        else
            CommandBoundary::Run([this] { m_projects->SaveProjectList(); }, this);
    }
}

void TMainForm::ApplyPreferences(const ProgramSettings &settings)
{
    // The lists are read again below; what changed in them since the start
    // (an imported project, say) goes back to its own database first.
    SaveLists();
    // The settings are replaced before the paths are derived, so LoadLists reads from the new
    // directories; a list whose file did not change is read again too.
    Settings = settings;
    RebuildResourcesMenu();
    ProjectDB.SetDatabaseFile(DatabaseLocations::MainDatabaseFile(Settings));
    QuestionDB.SetDatabaseFile(DatabaseLocations::QuestionnaireDatabaseFile(Settings));
    LoadLists();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show deletes the splash; later shows leave it, and deleting a null pointer
    // does nothing when none was given.
    if (!m_shown) {
        m_shown = true;
        delete m_splash.data();
    }
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Every child is asked before any closes; one refusal keeps them all,
    // and the others forget their answers so their next close asks again.
    // A question that fails counts as a refusal: the program stays open.
    const QList<MdiChild *> children = Children();
    for (MdiChild *child : children) {
        bool agreed = false;
        // A child whose QueryClose fails inside the boundary counts like one that said no.
        if (!CommandBoundary::Run([&] { agreed = child->QueryClose(); }, this) || !agreed) {
            for (MdiChild *other : children)
                other->ForgetCloseAnswer();
            event->ignore();
            return;
        }
    }
    // The window's own close step runs only once every child agreed; it too must run without
    // failing and return true, or the window stays open.
    bool closing = false;
    if (CommandBoundary::Run([&] { closing = FormCloseQuery(); }, this) && closing)
        event->accept();
    else
        event->ignore();
}

bool TMainForm::FormCloseQuery()
{
    // The layout and the recent lists are written and synced before the child windows close, so
    // they are saved even if a child then refuses.
    m_store->WriteString(LayoutSection, LayoutIdent, QString::fromLatin1(saveState(LayoutVersion).toBase64()));
    m_recent.Write(*m_store);
    if (!m_store->Sync()) {
        // Said once; the program still closes.
        MessageBox(this,
                   QStringLiteral("The settings could not be saved to '%1': %2. The recent lists and the toolbar layout "
                                  "of this session are lost.")
                       .arg(m_store->FileName(), m_store->SyncError()),
                   QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
    }

    // Each child agreed already and closes without asking again.
    for (QMdiSubWindow *window : MdiArea->subWindowList()) {
        // Hidden subwindows are skipped; a visible one that refuses to close stops the rest and
        // keeps the program open.
        if (!window->isHidden() && !window->close())
            return false;
    }

    // No job may outlive the window or wait on a hand-over it cannot get.
    m_jobs->CancelAll();
    // The lists are saved after the jobs are cancelled, then the log file is deleted as the last
    // step before the window may close.
    SaveLists();
    ProgramLog.DeleteLogFile();
    return true;
}
