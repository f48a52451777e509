/*
 * Drives TMainForm through its handlers and actions, on top of the fixture's blank databases and
 * settings file. Each test builds a form with makeForm, which gives it fake questionnaire, project
 * and exchange commands that log every call as a string. Most tests then run FormCreate before
 * exercising menus, toolbars, recent lists, preferences, closing, import, export and help.
 * Messages and file dialogs go through a scripted prompt service: answers are queued beforehand
 * and consumed in the order the questions come, and everything shown is recorded for the checks.
 * Closed children leave through deferred deletion, so tests call processEvents before checking
 * that they are gone.
 */
#include "app/forms/TMainForm.h"

#include "MainFormFakes.h"
#include "MenuHintKeys.h"
#include "ProgramFoldersFixture.h"
#include "RecordingServices.h"
#include "app/DesktopServices.h"
#include "platform/HelpSystem.h"
#include "projects/BlankDatabases.h"
#include "projects/DatabaseLocations.h"
#include "platform/forms/DirectoryEdit.h"
#include "platform/forms/ProgramPictures.h"
#include "app/forms/TAboutBox.h"
#include "app/forms/TPreferencesForm.h"
#include "app/forms/StartupWarmUp.h"
#include "app/forms/TSplash.h"
#include "exchange/ImportThread.h"
#include "exchange/RapiBinding.h"
#include "platform/RegIniFile.h"
#include "testing/ScriptedPromptService.h"

#include "common/ForkedChild.h"
#include "common/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <QTreeWidget>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

namespace {
// Menu contents as text: separators "-", submenus "Title>".
QStringList describe(const QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions()) {
        // A submenu's action text is its title, so "Projects>" marks a submenu. Plain entries keep
        // their ampersands, as in "E&xit".
        if (action->isSeparator())
            items << QStringLiteral("-");
        else if (action->menu())
            items << action->text() + QLatin1Char('>');
        else
            items << action->text();
    }
    return items;
}

// Matches the exact title, ampersands included, and returns null when no submenu has that title.
QMenu *submenu(const QMenu *menu, const QString &title)
{
    for (const QAction *action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// Delivers posted events, then the deferred deletes that processEvents does not deliver from here,
// then runs once more for anything those deletions posted. After this, children removed with
// deleteLater are gone.
void processEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Adds the fakes and the prompt service to the program folders. Every test gets a fresh settings
// file and fresh databases.
class MainFormTest : public ProgramFoldersFixture
{
protected:
    // Opens the settings file in INI format and reads one key. A missing key comes back as an
    // empty string.
    QString stored(const QString &key) const { return QSettings(settingsFile(), QSettings::IniFormat).value(key).toString(); }

    // A folder "jobs" holding the project "Smith" as a blank project
    // database; empty when it could not be made.
    QString smithProjectFolder()
    {
        const QString jobs = dir.file(QStringLiteral("jobs"));
        QDir().mkpath(jobs);
        // QFile::copy does not overwrite, so a second call within one test finds the file already
        // there and returns empty.
        if (!QFile::copy(DatabaseLocations::InFolder(data, BlankDatabases::BlankProjectDatabase),
                         jobs + QStringLiteral("/SmithzizudOprj.mdb")))
            return QString();
        return jobs;
    }

    // With withCommands false the three command interfaces stay unset. This is how one test sees
    // which commands the form disables when nothing implements them.
    std::unique_ptr<TMainForm> makeForm(bool withCommands = true)
    {
        auto form = std::make_unique<TMainForm>(TMainForm::Environment{settingsFile(), programFolder});
        if (withCommands) {
            form->SetQuestionnaireCommands(&questionnaires);
            form->SetProjectCommands(&projects);
            form->SetExchangeCommands(&exchange);
        }
        return form;
    }

    template <typename Window>
    Window *addChild(TMainForm &form, const QString &name)
    {
        // Window is built from its name alone and then handed to the form. Tests that close
        // children hold them in QPointer to see them go.
        auto *child = new Window(name);
        form.AddChild(child);
        return child;
    }

    // Declared first, so it is destroyed after the fakes.
    ScopedPrompts prompts;
    // Each fake appends strings such as "load", "save" or "open Alpha" to calls. Fields such as
    // loads, stored, projects, broken, throwing and exportChoice steer what the fake answers.
    FakeQuestionnaires questionnaires;
    FakeProjects projects;
    FakeExchange exchange;
};
} // namespace

TEST_F(MainFormTest, MenusToolbarsAndHintsAreThoseOfTheProgram)
{
    auto form = makeForm();
    form->FormCreate();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sitelark"));

    // Each top-level entry becomes text|statusTip, so an entry with no tip, such as Resources,
    // ends in a bare bar.
    QStringList top;
    for (const QAction *action : form->menuBar()->actions())
        top << action->text() + QLatin1Char('|') + action->statusTip();
    EXPECT_EQ(top, (QStringList{QStringLiteral("&File|File related commands"), QStringLiteral("Resources|"),
                                QStringLiteral("&Window|Window related commands such as Tile and Cascade"),
                                QStringLiteral("&Help|Help topics")}));

    // File is found at position 0, Window at 2 and Help at 3. Resources at 1 is filled from the
    // settings and is checked by other tests.
    const QMenu *file = form->menuBar()->actions().at(0)->menu();
    EXPECT_EQ(describe(file), (QStringList{"Projects>", "Questionnaires>", "-", "Recent Templates>", "Recent Projects>", "-",
                                           "Edit Macros", "-", "Preferences", "-", "E&xit"}));
    EXPECT_EQ(describe(submenu(file, QStringLiteral("Projects"))),
              (QStringList{"New", "-", "Open", "Delete", "-", "Import", "Export", "-", "&Merge"}));
    EXPECT_EQ(describe(submenu(file, QStringLiteral("Questionnaires"))),
              (QStringList{"&New", "-", "&Open", "&Save", "Save &As", "-", "&Delete", "-", "&Import", "Export",
                           "Export to Pocket"}));
    EXPECT_EQ(describe(form->menuBar()->actions().at(2)->menu()),
              (QStringList{"&Cascade", "&Tile", "&Arrange Icons", "&Minimize All"}));
    EXPECT_EQ(describe(form->menuBar()->actions().at(3)->menu()),
              (QStringList{"Contents", "Search for Help on ..", "-", "Email Technical Support", "Check for Update",
                           "Velmora's Web Site", "-", "About"}));

    // Actions are identified by object name, not text. Action() returns null for an unknown name,
    // so the ASSERT guards the dereference on the next line.
    const struct {
        const char *component;
        const char *hint;
    } hints[] = {
        {"FileOpenProject1", "Open an Existing Project"},
        {"ESAMerge", "Merge Responses with Survey Template"},
        {"FileNewItem1", "Create a new file"},
        {"FileOpenItem1", "Open an existing file"},
        {"FileExitItem1", "Exit the application"},
        {"WindowCascadeItem1", "Arrange windows to overlap"},
        {"WindowTileItem1", "Arrange windows without overlap"},
        {"WindowArrangeItem1", "Arrange window icons at bottom of main window"},
        {"WindowMinimizeItem1", "Minimize all windows"},
    };
    for (const auto &h : hints) {
        ASSERT_NE(form->Action(QString::fromLatin1(h.component)), nullptr) << h.component;
        EXPECT_EQ(form->Action(QString::fromLatin1(h.component))->statusTip(), QString::fromLatin1(h.hint)) << h.component;
    }

    auto toolbar = [&](const char *name) { return form->findChild<QToolBar *>(QString::fromLatin1(name)); };
    // Reads a toolbar entry in one of three ways: a label widget gives "label <text>", a tool
    // button gives its default action's tool tip, and anything else gives the action's own tool
    // tip. "label P" and "label Q" are the letters that head two toolbars.
    auto tips = [](const QToolBar *bar) {
        QStringList list;
        for (QAction *action : bar->actions()) {
            if (QWidget *widget = bar->widgetForAction(action); auto *label = qobject_cast<QLabel *>(widget))
                list << QStringLiteral("label ") + label->text();
            else if (auto *button = qobject_cast<QToolButton *>(widget); button && button->defaultAction())
                list << button->defaultAction()->toolTip();
            else
                list << action->toolTip();
        }
        return list;
    };
    ASSERT_NE(toolbar("ProjectDocumentToolbar"), nullptr);
    EXPECT_EQ(toolbar("ProjectDocumentToolbar")->windowTitle(), QStringLiteral("Project"));
    EXPECT_EQ(tips(toolbar("ProjectDocumentToolbar")),
              (QStringList{"label P", "Create a New Project", "Open an Existing Project", "Close the Current Project",
                           "Merge Responses with Survey Template", "Edit Text Macros", "Import Responses From Pocket PC", "Exit"}));
    EXPECT_EQ(toolbar("HelpToolbar")->windowTitle(), QStringLiteral("Help"));
    EXPECT_EQ(tips(toolbar("HelpToolbar")), (QStringList{"About", "Help Contents"}));
    EXPECT_EQ(toolbar("QuestionnaireToolBar")->windowTitle(), QStringLiteral("Questionnaire"));
    EXPECT_EQ(tips(toolbar("QuestionnaireToolBar")),
              (QStringList{"label Q", "Create a new survey questionnaire", "Open an existing survey questionnaire",
                           "Close the currently selected survey questionnaire", "Save the currently selected survey questionnaire",
                           "Save As", "Export to Pocket PC"}));
    EXPECT_EQ(tips(toolbar("ProjectSideToolbar")),
              (QStringList{"Import Responses from Pocket PC", "Merge Responses with Survey Template",
                           "Create a New Survey Response", "Delete a Phase I ESA Survey From the Project"}));
    // The Open button's drop-down must be the form's SurveyRecent menu itself.
    EXPECT_EQ(form->findChild<QToolButton *>(QStringLiteral("OpenBtn"))->menu(), form->SurveyRecent);
    // Every button shows a picture of the program's own, the same on every desktop.
    for (const char *name : {"ProjectDocumentToolbar", "HelpToolbar", "QuestionnaireToolBar", "ProjectSideToolbar"}) {
        // Separators and labels carry no picture. Every other entry must be a QToolButton whose
        // icon offers exactly the sizes 16, 22, 24 and 32, so an icon offering any other set of
        // sizes fails.
        for (QAction *action : toolbar(name)->actions()) {
            if (action->isSeparator() || qobject_cast<QLabel *>(toolbar(name)->widgetForAction(action)))
                continue;
            const auto *button = qobject_cast<QToolButton *>(toolbar(name)->widgetForAction(action));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->icon().availableSizes(), (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}}))
                << name << " " << action->toolTip().toStdString();
        }
    }
    // Equal cache keys mean the merge action holds the very pixmap that ProgramPictures returns
    // for that standard pixmap id.
    EXPECT_EQ(form->Action(QStringLiteral("ESAMerge"))->icon().cacheKey(),
              ProgramPictures::Get(QStyle::SP_FileDialogContentsView).cacheKey());

    // The popups have their own wording, apart from the File menu: "New Project" against "New",
    // for example.
    EXPECT_EQ(describe(form->MainPopup), (QStringList{"Projects>", "Questionnaires>", "-", "Exit"}));
    EXPECT_EQ(describe(submenu(form->MainPopup, QStringLiteral("Projects"))),
              (QStringList{"New Project", "Open Project", "Export Project", "Import Project"}));
    EXPECT_EQ(describe(submenu(form->MainPopup, QStringLiteral("Questionnaires"))),
              (QStringList{"New Questionnaire", "Open Questionnaire", "Import Questionnaire", "Export Questionnaire"}));
    EXPECT_EQ(describe(form->ProjectPopup),
              (QStringList{"Import Survey", "New Survey", "Merge Survey", "Delete Survey", "-", "Close Project"}));

    // No keyboard shortcuts anywhere.
    for (const QAction *action : form->findChildren<QAction *>())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->objectName().toStdString();
}

TEST_F(MainFormTest, FirstStartWithoutDatabasesComesUpEmptyAndSaysWhy)
{
    // Clearing the file drops the fixture's directories. Both database folders then point at a
    // path that does not exist, and the Project and Report directories stay unset.
    QSettings(settingsFile(), QSettings::IniFormat).clear();
    QSettings(settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("Directories/Question Directory"), dir.file(QStringLiteral("none")));
    QSettings(settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("Directories/Main Database Directory"), dir.file(QStringLiteral("none")));
    auto form = makeForm();
    form->FormCreate();

    // The questionnaire database is reported before the main one. The fakes see no load, because
    // neither list has a database to be read from.
    ASSERT_EQ(prompts.service.shown().size(), 2);
    EXPECT_EQ(prompts.service.shown().at(0).text,
              QStringLiteral("Cannot open Questionnaire database file. Check directory where the file ZizudOQuestionnaires.mdb "
                             "is located in Preferences."));
    EXPECT_EQ(prompts.service.shown().at(0).caption, QStringLiteral("Error Cannot Locate Questionnaires"));
    EXPECT_EQ(prompts.service.shown().at(0).icon, PromptService::NoIcon);
    EXPECT_EQ(prompts.service.shown().at(1).text,
              QStringLiteral("Cannot open Main Database file. Check directory where the file ZizudODatabase.mdb is located in "
                             "Preferences."));
    EXPECT_EQ(prompts.service.shown().at(1).caption, QStringLiteral("Error Cannot Locate Main Database"));
    EXPECT_TRUE(questionnaires.calls.isEmpty());
    EXPECT_TRUE(projects.calls.isEmpty());

    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sitelark"));
    // With nothing stored, the section header takes its default text.
    EXPECT_EQ(form->Settings.SectionHeaderName, QStringLiteral("Phase 1 ESA"));
    // Each recent list shows one disabled "Empty" entry in its first slot and hides its second
    // slot. The second slot's name is built by replacing One with Two, as in ProjectOptionOne and
    // ProjectOptionTwo.
    for (const char *name : {"TemplateOptionOne", "PopupRecentOne", "ProjectOptionOne"}) {
        EXPECT_EQ(form->Action(QString::fromLatin1(name))->text(), QStringLiteral("Empty"));
        EXPECT_FALSE(form->Action(QString::fromLatin1(name))->isEnabled());
        EXPECT_FALSE(form->Action(QString::fromLatin1(name).replace(QStringLiteral("One"), QStringLiteral("Two")))->isVisible());
    }
    EXPECT_TRUE(form->ProjectDocumentWindow->isHidden());
    EXPECT_FALSE(form->CloseProject->isEnabled());
    EXPECT_FALSE(form->ESAMerge->isEnabled());
    // Ten default resource links appear even though the settings file was cleared. Only the first
    // and the last are checked by text.
    ASSERT_EQ(form->ResourcesMenu->actions().size(), 10);
    EXPECT_EQ(form->ResourcesMenu->actions().at(0)->text(), QStringLiteral("US EPA Envirofacts"));
    EXPECT_EQ(form->ResourcesMenu->actions().at(9)->text(), QStringLiteral("National Wetlands Inventory"));

    // Nothing was loaded, so nothing is written back at close.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(questionnaires.calls.isEmpty());
    EXPECT_TRUE(projects.calls.isEmpty());
}

TEST_F(MainFormTest, CaptionComesFromProgramIni)
{
    {
        // The value holds a comma and a backslash, which the QSettings INI format would read as a
        // list separator and an escape. The expected title keeps both as written, so the value
        // must be taken verbatim from the line.
        QFile ini(QDir(programFolder).filePath(QStringLiteral("program.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Preferences]\nProgramName=Acme, Inc. \\ Site Reports\n");
    }
    auto form = makeForm();
    form->FormCreate();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Acme, Inc. \\ Site Reports"));
    // Queued before the call, so the timer fires inside the about box's own loop and accepts it,
    // letting HelpAboutItemClick return.
    QTimer::singleShot(0, form->AboutBox(), &QDialog::accept);
    form->HelpAboutItemClick();
    EXPECT_EQ(form->AboutBox()->ProgramLabel->text(), QStringLiteral("Acme, Inc. \\ Site Reports"));
    EXPECT_EQ(form->AboutBox()->Version->text(), QStringLiteral("Version 1.06"));
    EXPECT_EQ(form->AboutBox()->windowTitle(), QStringLiteral("About"));
}

TEST_F(MainFormTest, CommandsWithoutAnImplementationStayDisabled)
{
    // Nothing implements the commands, so every command that depends on one stays disabled.
    // Preferences, Exit, Contents and About, which the form handles itself, stay enabled.
    auto form = makeForm(false);
    form->FormCreate();
    for (const char *name : {"FileNewProject1", "FileOpenProject1", "ImportProjectMenuItem", "FileNewItem1", "OpenBtn",
                             "ExporttoPocketMenuItem1", "ImportFromPocket", "EditMacros1", "NewProject", "AutoUpdateMenuItem"})
        EXPECT_FALSE(form->Action(QString::fromLatin1(name))->isEnabled()) << name;
    for (const char *name : {"PreferencesMenuItem1", "FileExitItem1", "Contents1", "HelpAboutItem1"})
        EXPECT_TRUE(form->Action(QString::fromLatin1(name))->isEnabled()) << name;

    // The recent entry is numbered and shown without project commands, but stays disabled until
    // something can open it.
    form->AddRecentItem(QStringLiteral("Smith"), RecentLists::ProjectKind, QString());
    EXPECT_EQ(form->Action(QStringLiteral("ProjectOptionOne"))->text(), QStringLiteral("&1 Smith"));
    EXPECT_FALSE(form->Action(QStringLiteral("ProjectOptionOne"))->isEnabled());

    // Supplying project commands after FormCreate enables their actions at once. Questionnaire
    // commands and the update check stay off.
    form->SetProjectCommands(&projects);
    EXPECT_TRUE(form->Action(QStringLiteral("FileNewProject1"))->isEnabled());
    EXPECT_TRUE(form->Action(QStringLiteral("ProjectOptionOne"))->isEnabled());
    EXPECT_FALSE(form->Action(QStringLiteral("FileNewItem1"))->isEnabled());
    EXPECT_FALSE(form->Action(QStringLiteral("AutoUpdateMenuItem"))->isEnabled());
    form->Action(QStringLiteral("FileNewProject1"))->trigger();
    // EditMacro also reaches the project commands and is logged as "macros".
    form->Action(QStringLiteral("EditMacro"))->trigger();
    EXPECT_EQ(projects.calls, (QStringList{"new", "macros"}));
}

TEST_F(MainFormTest, CancelInAnyChildKeepsEveryChildOpenAndNothingWritten)
{
    auto form = makeForm();
    form->FormCreate();
    auto *first = addChild<FakeQuestionnaireWindow>(*form, QStringLiteral("First"));
    auto *second = addChild<FakeSurveyWindow>(*form, QStringLiteral("Second"));
    auto *third = addChild<FakeQuestionnaireWindow>(*form, QStringLiteral("Third"));
    // Drops the load that FormCreate logged, so the checks below see only what the closes do.
    questionnaires.calls.clear();

    // Only two answers are queued because the round stops at Second's Cancel.
    prompts.service.AnswerMessage(PromptService::IdNo);     // First: discard
    prompts.service.AnswerMessage(PromptService::IdCancel); // Second: stay
    // A refused close returns false and keeps the window.
    EXPECT_FALSE(form->close());
    processEvents();
    EXPECT_EQ(form->Children().size(), 3);
    EXPECT_EQ(first->asked, 1);
    EXPECT_EQ(second->asked, 1);
    EXPECT_EQ(third->asked, 0); // never asked: one refusal ends the round
    // Agreement given during a refused round is not kept, so First counts as not agreed.
    EXPECT_FALSE(first->CloseAgreed());
    // Passes when either no settings file exists or it holds no toolbar state: nothing of the
    // refused close reached the file.
    EXPECT_FALSE(QFileInfo::exists(settingsFile()) && !stored(QStringLiteral("Toolbar Layout/State")).isEmpty());
    EXPECT_TRUE(questionnaires.calls.isEmpty());

    // First's earlier "No" was forgotten: closing it alone asks again.
    prompts.service.AnswerMessage(PromptService::IdCancel);
    form->FileCloseItemClick(); // the active child is Third
    processEvents();
    EXPECT_EQ(third->asked, 1);
    // A child's parent widget is its QMdiSubWindow. Activating it makes the next close ask First.
    form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(first->parentWidget()));
    prompts.service.AnswerMessage(PromptService::IdCancel);
    form->FileCloseItemClick();
    processEvents();
    EXPECT_EQ(first->asked, 2);
    EXPECT_EQ(form->Children().size(), 3);

    // Now every child agrees: the program closes, each asked once more.
    prompts.service.AnswerMessage(PromptService::IdYes);
    prompts.service.AnswerMessage(PromptService::IdNo);
    prompts.service.AnswerMessage(PromptService::IdNo);
    EXPECT_TRUE(form->close());
    processEvents();
    EXPECT_TRUE(form->Children().isEmpty());
    EXPECT_FALSE(stored(QStringLiteral("Toolbar Layout/State")).isEmpty());
    // The questionnaire list is written back exactly once, by the close that went through.
    EXPECT_EQ(questionnaires.calls, QStringList{QStringLiteral("save")});
}

TEST_F(MainFormTest, ClosingEndsTheTransferJobsThatStillWaitForTheHandheld)
{
    // Static, so the library is bound once for the whole test program. RD_RAPI_LIBRARY names it at
    // build time.
    static const RapiBinding link(QStringList{QStringLiteral(RD_RAPI_LIBRARY)});
    ASSERT_TRUE(link.IsUsable()) << link.Problem().toStdString();
    auto form = makeForm();
    form->FormCreate();
    // No handheld folder: the listing waits for the device.
    auto job = std::make_shared<ImportThread>(
        link, ImportThread::Settings{nullptr, tmListProjects, -1, dir.file(QStringLiteral("no-handheld")), {}});
    // Start accepts the job while the form is open. close() must end it, leaving no jobs and a
    // finished thread. After the close, Start refuses a new job even for a folder that exists.
    ASSERT_TRUE(form->Jobs().Start(job));
    EXPECT_TRUE(form->close());
    EXPECT_EQ(form->Jobs().Count(), 0);
    EXPECT_TRUE(job->IsFinished());
    EXPECT_FALSE(form->Jobs().Start(
        std::make_shared<ImportThread>(link, ImportThread::Settings{nullptr, tmListProjects, -1, data, {}})));
}

TEST_F(MainFormTest, AgreedChildrenCloseWithoutAskingTwice)
{
    auto form = makeForm();
    form->FormCreate();
    QPointer<FakeQuestionnaireWindow> edited = addChild<FakeQuestionnaireWindow>(*form, QStringLiteral("Edited"));
    QPointer<FakeSurveyWindow> clean = addChild<FakeSurveyWindow>(*form, QStringLiteral("Clean"));
    // An unmodified child is never asked, so only Edited prompts, and its Yes saves it once.
    clean->modified = false;
    prompts.service.AnswerMessage(PromptService::IdYes);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(edited->saved, 1);
    // Both children leave through deferred deletion and are null only after the events run.
    processEvents();
    EXPECT_TRUE(edited.isNull());
    EXPECT_TRUE(clean.isNull());
}

TEST_F(MainFormTest, CloseWritesRecentListsLayoutAndListsAndDeletesTheLog)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path())); // the log lives in the current folder
    {
        // One line is enough content: the close must delete the log whatever it holds.
        QFile log(QStringLiteral("ReportdeskLog.log"));
        ASSERT_TRUE(log.open(QIODevice::Append));
        log.write("x\n");
    }
    auto form = makeForm();
    form->FormCreate();
    // FormCreate reads each list once from its database.
    EXPECT_EQ(questionnaires.calls, QStringList{QStringLiteral("load")});
    EXPECT_EQ(projects.calls, QStringList{QStringLiteral("load")});
    // The questionnaire list remembers the database it came from, which is where the close writes
    // it back.
    EXPECT_EQ(form->QuestionnaireListSource(), DatabaseLocations::InFolder(data, BlankDatabases::QuestionnaireDatabase));
    // New entries go to the front. After Smith and then Jones, Jones is Recent1 and Smith is
    // Recent2.
    form->AddRecentItem(QStringLiteral("Smith"), RecentLists::ProjectKind, QString());
    form->AddRecentItem(QStringLiteral("Jones"), RecentLists::ProjectKind, QString());
    // A template entry is stored as its name and its second value joined by a comma, here "Phase
    // I,Phase I".
    form->AddRecentItem(QStringLiteral("Phase I"), RecentLists::QuestionnaireKind, QStringLiteral("Phase I"));
    QToolBar *help = form->findChild<QToolBar *>(QStringLiteral("HelpToolbar"));
    // Moving Help to the bottom gives a layout that differs from the default, so restoring it can
    // be seen below.
    form->addToolBar(Qt::BottomToolBarArea, help);

    EXPECT_TRUE(form->close());
    EXPECT_EQ(stored(QStringLiteral("Recent/Recent Projects/Recent1")), QStringLiteral("Jones"));
    EXPECT_EQ(stored(QStringLiteral("Recent/Recent Projects/Recent2")), QStringLiteral("Smith"));
    EXPECT_EQ(stored(QStringLiteral("Recent/Recent Templates/Recent1")), QStringLiteral("Phase I,Phase I"));
    EXPECT_EQ(questionnaires.calls, (QStringList{"load", "save"}));
    EXPECT_EQ(projects.calls, (QStringList{"load", "save"}));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("ReportdeskLog.log")));
    QDir::setCurrent(previous);

    // The next start restores lists and toolbar layout.
    auto next = makeForm();
    next->FormCreate();
    EXPECT_EQ(next->RecentProjects(), (QStringList{"Jones", "Smith"}));
    // The order Jones, Smith survives, so Smith is in the second slot with access key 2.
    EXPECT_EQ(next->Action(QStringLiteral("ProjectOptionTwo"))->text(), QStringLiteral("&2 Smith"));
    EXPECT_EQ(next->Action(QStringLiteral("TemplateOptionOne"))->text(), QStringLiteral("&1 Phase I"));
    // A template shows both in the File menu's recent templates and in the popup's recent list.
    EXPECT_EQ(next->Action(QStringLiteral("PopupRecentOne"))->text(), QStringLiteral("&1 Phase I"));
    EXPECT_EQ(next->toolBarArea(next->findChild<QToolBar *>(QStringLiteral("HelpToolbar"))), Qt::BottomToolBarArea);
    // No project is reopened at start.
    EXPECT_TRUE(next->ProjectDocumentWindow->isHidden());
}

TEST_F(MainFormTest, AListIsWrittenOnlyIntoTheFileItWasLoadedFrom)
{
    // The fake fails to read, which leaves the questionnaire list with no source file.
    questionnaires.loads = false; // the list could not be read
    auto form = makeForm();
    form->FormCreate();
    EXPECT_TRUE(form->QuestionnaireListSource().isEmpty());
    EXPECT_FALSE(form->ProjectListSource().isEmpty());

    // The main database moves to another folder whose list cannot be read.
    const QString other = dir.file(QStringLiteral("other"));
    ASSERT_FALSE(BlankDatabases::CreateMissing(other).isEmpty());
    // ApplyPreferences takes a whole ProgramSettings. Copying the current one and changing one
    // folder switches only the main database.
    ProgramSettings moved = form->Settings;
    moved.MainDatabaseDirectory = other;
    projects.loads = false;
    form->ApplyPreferences(moved);
    // The list read at start went back to its own file before the switch.
    EXPECT_EQ(projects.calls, (QStringList{"load", "save", "load"}));
    // The failed read in the new folder leaves no source, so the close saves nothing into that
    // folder.
    EXPECT_TRUE(form->ProjectListSource().isEmpty());

    EXPECT_TRUE(form->close());
    // A list that never loaded is never saved, so its file is left as it was.
    EXPECT_FALSE(questionnaires.calls.contains(QStringLiteral("save")));
    EXPECT_EQ(projects.calls, (QStringList{"load", "save", "load"}));
}

TEST_F(MainFormTest, PreferencesApplyWholeOrNotAtAll)
{
    auto form = makeForm();
    form->FormCreate();
    // The whole settings value is compared after the refused attempt.
    const ProgramSettings before = form->Settings;
    questionnaires.calls.clear();

    // A missing questionnaire folder is refused; the dialog stays up and is cancelled.
    QTimer::singleShot(0, form.get(), [&] {
        form->PreferencesForm()->SectionHeader->setText(QStringLiteral("Changed"));
        form->PreferencesForm()->QuestionDir->setText(dir.file(QStringLiteral("missing")));
        form->PreferencesForm()->OkBtnClick();
        EXPECT_TRUE(form->PreferencesForm()->isVisible());
        form->PreferencesForm()->reject();
    });
    // The dialog runs its own loop here, and the lambda queued just above drives it from inside
    // that loop. The missing folder makes OkBtnClick refuse with one message and keep the dialog
    // open; reject then ends it with nothing applied.
    form->PreferencesMenuItemClick();
    EXPECT_EQ(form->Settings, before);
    // The key is still empty, so nothing from the refused dialog was written.
    EXPECT_TRUE(stored(QStringLiteral("Directories/Section Header Name")).isEmpty());
    EXPECT_TRUE(questionnaires.calls.isEmpty());
    ASSERT_EQ(prompts.service.shown().size(), 1);

    // A sound change is written and applied at once: menu, databases, lists.
    const QString other = dir.file(QStringLiteral("other"));
    ASSERT_FALSE(BlankDatabases::CreateMissing(other).isEmpty());
    QTimer::singleShot(0, form.get(), [&] {
        form->PreferencesForm()->SectionHeader->setText(QStringLiteral("Changed"));
        form->PreferencesForm()->QuestionDir->setText(other);
        form->PreferencesForm()->ContentsEdit->setText(QStringLiteral("Diesel"));
        // Takes the text of ContentsEdit into the tank contents, after which the stored list is
        // just Diesel.
        form->PreferencesForm()->Button2Click();
        // One grid row leaves one resource: the Resources menu gets one entry and Resources/Number
        // is 1.
        form->PreferencesForm()->ResourceGrid->setRowCount(1);
        form->PreferencesForm()->OkBtnClick();
    });
    form->PreferencesMenuItemClick();
    EXPECT_EQ(form->Settings.SectionHeaderName, QStringLiteral("Changed"));
    EXPECT_EQ(form->Settings.QuestionDirectory, other);
    EXPECT_EQ(form->Settings.StorageTankContents, QStringList{QStringLiteral("Diesel")});
    EXPECT_EQ(form->QuestionDB.DatabaseFile(), DatabaseLocations::InFolder(other, BlankDatabases::QuestionnaireDatabase));
    EXPECT_EQ(form->QuestionnaireListSource(), form->QuestionDB.DatabaseFile());
    // Changing the questionnaire folder saves the list to the old database, then loads it from the
    // new one. The source follows the new database file.
    EXPECT_EQ(questionnaires.calls, (QStringList{"save", "load"}));
    EXPECT_EQ(form->ResourcesMenu->actions().size(), 1);
    EXPECT_EQ(stored(QStringLiteral("Directories/Section Header Name")), QStringLiteral("Changed"));
    // Tank contents are stored as numbered keys, starting from 0.
    EXPECT_EQ(stored(QStringLiteral("Storage Tank Contents/0")), QStringLiteral("Diesel"));
    EXPECT_EQ(stored(QStringLiteral("Resources/Number")), QStringLiteral("1"));
}

TEST_F(MainFormTest, SaveCommandsFollowTheActiveChild)
{
    auto form = makeForm();
    form->FormCreate();
    // The save commands span the menu and the toolbar. The lambda counts how many names in a list
    // are enabled.
    const QStringList saveCommands{"SaveTemplate1", "TemplateSaveAs1", "CloseBtn", "SaveBtn", "SaveAsBtn"};
    const QStringList windowItems{"WindowCascadeItem1", "WindowTileItem1", "WindowArrangeItem1", "WindowMinimizeItem1"};
    auto enabled = [&](const QStringList &names) {
        int count = 0;
        for (const QString &name : names)
            count += form->Action(name)->isEnabled() ? 1 : 0;
        return count;
    };
    // With no child, all these commands are off and the save handlers return without effect.
    EXPECT_EQ(enabled(saveCommands), 0);
    EXPECT_EQ(enabled(windowItems), 0);
    form->FileSaveItemClick();   // nothing to save, nothing happens
    form->FileSaveAsItemClick();

    auto *questionnaire = addChild<FakeQuestionnaireWindow>(*form, QStringLiteral("Q"));
    // A questionnaire child turns on all five save commands and all four window items.
    EXPECT_EQ(enabled(saveCommands), 5);
    EXPECT_EQ(enabled(windowItems), 4);
    form->Action(QStringLiteral("SaveBtn"))->trigger();
    form->Action(QStringLiteral("TemplateSaveAs1"))->trigger();
    EXPECT_EQ(questionnaire->saved, 1);
    EXPECT_EQ(questionnaire->savedAs, 1);

    // The survey is now active. It takes none of the five questionnaire save commands, yet
    // FileSaveItemClick still saves it.
    auto *survey = addChild<FakeSurveyWindow>(*form, QStringLiteral("S"));
    EXPECT_EQ(enabled(saveCommands), 0);
    form->FileSaveItemClick();   // a survey saves its answers
    form->FileSaveAsItemClick(); // but has no Save As
    EXPECT_EQ(survey->saved, 1);
    // savedAs stays at 1: Save As reaches neither the survey nor the questionnaire behind it.
    EXPECT_EQ(questionnaire->savedAs, 1);

    form->WindowMinimizeItemClick();
    for (QMdiSubWindow *window : form->MdiArea->subWindowList())
        EXPECT_TRUE(window->isMinimized());
    // Arranging icons runs while every child is minimized.
    form->WindowArrangeItemClick();

    // Close closes whichever child is active; the menus follow once it is gone.
    form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(survey->parentWidget()));
    form->FileCloseItemClick();
    processEvents();
    EXPECT_EQ(form->Children(), QList<MdiChild *>{questionnaire});
    // Unmodified, the questionnaire closes without asking, so no answer needs to be queued.
    questionnaire->modified = false;
    form->FileCloseItemClick();
    processEvents();
    EXPECT_TRUE(form->Children().isEmpty());
    EXPECT_EQ(enabled(windowItems), 0);
    EXPECT_EQ(enabled(saveCommands), 0);
}

TEST_F(MainFormTest, MergeFieldCommandsReachTheActiveQuestionnaireWindow)
{
    auto form = makeForm();
    // No FormCreate: routing these commands needs only the child.
    auto *questionnaire = addChild<FakeQuestionnaireWindow>(*form, QStringLiteral("Q"));
    // Commands 1000 to 1034 reach the active questionnaire as field numbers counted from 1000, so
    // 1000 gives 0 and 1034 gives 34. 999, 1035 and 273 fall outside that range and are dropped.
    for (int command : {999, 1000, 1034, 1035, 273})
        form->WMCommand(command);
    EXPECT_EQ(questionnaire->fields, (QList<int>{0, 34}));
    // Once a survey is active, 1001 goes nowhere, because only a questionnaire window takes
    // fields.
    addChild<FakeSurveyWindow>(*form, QStringLiteral("S"));
    form->WMCommand(1001);
    EXPECT_EQ(questionnaire->fields, (QList<int>{0, 34}));
}

TEST_F(MainFormTest, RecentQuestionnairesOpenByTheirPosition)
{
    auto form = makeForm();
    form->FormCreate();
    // Each addition goes to the front, so the list reads Delta, "Beta, Gamma", Alpha and slot
    // three holds Alpha.
    for (const char *name : {"Alpha", "Beta, Gamma", "Delta"})
        form->AddRecentItem(QString::fromLatin1(name), RecentLists::QuestionnaireKind, QString::fromLatin1(name));
    // Delta is left out of the fake's store.
    questionnaires.stored = QStringList{"Alpha", "Beta, Gamma"};
    EXPECT_EQ(form->Action(QStringLiteral("TemplateOptionTwo"))->text(), QStringLiteral("&2 Beta, Gamma"));
    EXPECT_EQ(form->Action(QStringLiteral("PopupRecentThree"))->text(), QStringLiteral("&3 Alpha"));
    EXPECT_TRUE(form->Action(QStringLiteral("PopupRecentThree"))->isEnabled());

    // Opening Alpha moves it to the front, stored as "Alpha,Alpha". The list is now Alpha, Delta,
    // "Beta, Gamma", so slot three holds "Beta, Gamma".
    form->Action(QStringLiteral("PopupRecentThree"))->trigger();
    EXPECT_EQ(questionnaires.calls.last(), QStringLiteral("open Alpha"));
    // The entry is found by its slot, not by splitting at commas, which is why "Beta, Gamma" opens
    // whole below.
    EXPECT_EQ(form->RecentTemplates().first(), QStringLiteral("Alpha,Alpha"));

    form->Action(QStringLiteral("TemplateOptionThree"))->trigger();
    EXPECT_EQ(questionnaires.calls.last(), QStringLiteral("open Beta, Gamma"));
    EXPECT_TRUE(prompts.service.shown().isEmpty());

    form->Action(QStringLiteral("TemplateOptionThree"))->trigger(); // Delta is no longer stored
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown().last().text, QStringLiteral("Can not find questionnaire database entry."));
    EXPECT_EQ(prompts.service.shown().last().caption, QStringLiteral("Error"));
    EXPECT_EQ(prompts.service.shown().last().icon, PromptService::Error);
    // After "Beta, Gamma" moved up the list is "Beta, Gamma", Alpha, Delta. The failed open leaves
    // Delta last instead of moving it.
    EXPECT_EQ(form->RecentTemplates().last(), QStringLiteral("Delta,Delta"));
}

TEST_F(MainFormTest, RecentProjectsOpenOrLeaveEverythingAsItWas)
{
    auto form = makeForm();
    form->FormCreate();
    // Maps each project name to its folder. Broken is listed but fails to open.
    projects.projects = {{"Smith", "/jobs"}, {"Broken", "/jobs"}, {"Open", "/jobs"}};
    projects.broken = QStringList{"Broken"};
    // Added in this order, the list reads Open, Smith, Broken, Gone. ProjectOptionOneClick takes a
    // position counted from 0, so 0 is Open.
    for (const char *name : {"Gone", "Broken", "Smith", "Open"})
        form->AddRecentItem(QString::fromLatin1(name), RecentLists::ProjectKind, QString());
    form->ProjectOptionOneClick(0); // "Open"
    EXPECT_TRUE(form->CloseProject->isEnabled());
    EXPECT_FALSE(form->ProjectDocumentWindow->isHidden());
    const QStringList order = form->RecentProjects();

    // Not in the project list: a message, and nothing else changes.
    form->ProjectOptionOneClick(3); // "Gone"
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown().last().text, QStringLiteral("Can not find project database directory."));
    EXPECT_EQ(prompts.service.shown().last().caption, QStringLiteral("Error"));
    // The open project and the order stay as they were.
    EXPECT_EQ(projects.openProject, QStringLiteral("Open"));
    EXPECT_EQ(form->RecentProjects(), order);
    EXPECT_TRUE(form->CloseProject->isEnabled());

    // Listed but its database fails: the message, the name moves up, no project stays open.
    form->ProjectOptionOneClick(2); // "Broken"
    ASSERT_EQ(prompts.service.shown().size(), 2);
    EXPECT_EQ(prompts.service.shown().last().text, QStringLiteral("Project 'Broken' could not be opened."));
    EXPECT_EQ(prompts.service.shown().last().caption, QString());
    // The list is now Broken, Open, Smith, Gone, so position 2 below is Smith.
    EXPECT_EQ(form->RecentProjects().first(), QStringLiteral("Broken"));
    EXPECT_FALSE(form->CloseProject->isEnabled());
    EXPECT_TRUE(form->ProjectDocumentWindow->isHidden());

    form->ProjectOptionOneClick(2); // "Smith"
    EXPECT_EQ(projects.openProject, QStringLiteral("Smith"));
    EXPECT_EQ(form->RecentProjects().first(), QStringLiteral("Smith"));
    EXPECT_TRUE(form->CloseProject->isEnabled());
    // Opening a project enables its commands on the toolbar and in the popup together.
    EXPECT_TRUE(form->AddSurveyBtn->isEnabled());
    EXPECT_TRUE(form->Action(QStringLiteral("CloseProject1"))->isEnabled());

    // Closing through the action turns them all off and hides the document window.
    form->CloseProject->trigger();
    EXPECT_FALSE(form->CloseProject->isEnabled());
    EXPECT_FALSE(form->AddSurveyBtn->isEnabled());
    EXPECT_TRUE(form->ProjectDocumentWindow->isHidden());
}

TEST_F(MainFormTest, ARecentProjectThatFailsToLoadShowsOneMessage)
{
    auto form = makeForm();
    form->FormCreate();
    projects.projects = {{"Damaged", "/jobs"}};
    // The fake throws while opening. The form turns the exception into the single message, with
    // its reason after a blank line.
    projects.throwing = QStringList{"Damaged"};
    form->AddRecentItem(QStringLiteral("Damaged"), RecentLists::ProjectKind, QString());
    form->Action(QStringLiteral("ProjectOptionOne"))->trigger();

    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown().first().text,
              QStringLiteral("Project 'Damaged' could not be opened.\n\nThe project database of 'Damaged' is damaged."));
    EXPECT_EQ(prompts.service.shown().first().caption, QString());
    EXPECT_EQ(prompts.service.shown().first().icon, PromptService::Error);
    // As with a quiet failure, the name still moves to the front.
    EXPECT_EQ(form->RecentProjects().first(), QStringLiteral("Damaged"));
    EXPECT_FALSE(form->CloseProject->isEnabled());
}

TEST_F(MainFormTest, ALongRecentProjectCaptionKeepsOnlyItsNumberAsAccessKey)
{
    auto form = makeForm();
    form->FormCreate();
    // The ampersand sits where the caption is cut.
    const QString name = QString(43, QLatin1Char('a')) + QLatin1Char('&') + QString(20, QLatin1Char('b'));
    form->AddRecentItem(name, RecentLists::ProjectKind, QString());
    const QString caption = form->Action(QStringLiteral("ProjectOptionOne"))->text();
    EXPECT_EQ(caption, QStringLiteral("&1 ") + QString(43, QLatin1Char('a')) + QStringLiteral("&&..."));
    QString withoutLiterals = caption;
    withoutLiterals.remove(QStringLiteral("&&"));
    // Removing every doubled pair must leave only the ampersand of "&1".
    EXPECT_EQ(withoutLiterals.count(QLatin1Char('&')), 1) << caption.toStdString();
}

TEST_F(MainFormTest, ASettingsFileThatCannotBeWrittenIsReportedOnceAndTheProgramStillCloses)
{
    auto form = makeForm();
    form->FormCreate();
    form->AddRecentItem(QStringLiteral("Smith"), RecentLists::ProjectKind, QString());
    // Something else took the settings file's place.
    ASSERT_TRUE(QFile::remove(settingsFile()));
    ASSERT_TRUE(QDir().mkpath(settingsFile()));

    // The window still hides, and the failure shows as one Error message that names the path.
    form->Action(QStringLiteral("FileExitItem1"))->trigger();
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(prompts.service.shown().size(), 1);
    const auto &shown = prompts.service.shown().first();
    EXPECT_EQ(shown.caption, QStringLiteral("Error"));
    EXPECT_EQ(shown.icon, PromptService::Error);
    EXPECT_EQ(shown.text, QStringLiteral("The settings could not be saved to '%1': a folder of that name is in the way. "
                                         "The recent lists and the toolbar layout of this session are lost.")
                              .arg(settingsFile()));
    // The rest of the close went on.
    EXPECT_EQ(projects.calls, (QStringList{"load", "save"}));
    EXPECT_EQ(questionnaires.calls, (QStringList{"load", "save"}));
}

TEST_F(MainFormTest, ImportingAProjectDatabaseChecksTheFileFirst)
{
    auto form = makeForm();
    form->FormCreate();
    const QString jobs = dir.file(QStringLiteral("jobs"));
    QDir().mkpath(jobs);
    const QString blank = DatabaseLocations::InFolder(data, BlankDatabases::BlankProjectDatabase);
    // Makes parent folders first, so a file can sit inside a folder whose name looks like a
    // database.
    auto copyBlank = [&](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(QFile::copy(blank, path)) << path.toStdString();
    };
    copyBlank(jobs + QStringLiteral("/SmithzizudOprj.mdb"));
    copyBlank(jobs + QStringLiteral("/lowerzizudoprj.mdb"));
    copyBlank(jobs + QStringLiteral("/zizudOprj.mdb"));
    copyBlank(jobs + QStringLiteral("/JoneszizudOprj.mdb"));
    copyBlank(jobs + QStringLiteral("/FolderzizudOprj.mdb/notes.mdb"));
    copyBlank(jobs + QStringLiteral("/Main") + DatabaseLocations::ProjectDatabaseSuffix);
    QFile::remove(jobs + QStringLiteral("/Main") + DatabaseLocations::ProjectDatabaseSuffix);
    ASSERT_TRUE(QFile::copy(DatabaseLocations::InFolder(data, BlankDatabases::MainDatabase),
                            jobs + QStringLiteral("/MainzizudOprj.mdb")));
    {
        QFile text(jobs + QStringLiteral("/TextzizudOprj.mdb"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("plain text");
    }
    // Jones is already listed with another folder, so importing a Jones file clashes by name.
    projects.projects.insert(QStringLiteral("Jones"), QStringLiteral("/elsewhere"));

    // Each refused file gives one Error message. The lower-case variant, a valid blank copy, is
    // refused, so the name suffix must match in case. The text file and the main database copy are
    // refused by their content.
    const struct {
        const char *file;
        const char *message;
    } refused[] = {
        {"/missingzizudOprj.mdb", "Can not open project file."},
        {"/lowerzizudoprj.mdb", "File is not a valid project database."},
        {"/FolderzizudOprj.mdb/notes.mdb", "File is not a valid project database."},
        {"/zizudOprj.mdb", "'' is not a valid project name."},
        {"/JoneszizudOprj.mdb", "A project named 'Jones' is already in the project list."},
        {"/TextzizudOprj.mdb", "File is not a valid project database."},
        {"/MainzizudOprj.mdb", "File is not a valid project database."},
    };
    for (const auto &c : refused) {
        // One file answer is used per trigger. The file dialog itself is recorded in shown(), so
        // each trigger adds the dialog and then the message.
        prompts.service.AnswerFile(jobs + QString::fromLatin1(c.file));
        form->Action(QStringLiteral("ImportProjectMenuItem"))->trigger();
        EXPECT_EQ(prompts.service.shown().last().text, QString::fromLatin1(c.message)) << c.file;
        EXPECT_EQ(prompts.service.shown().last().caption, QStringLiteral("Error"));
    }
    EXPECT_FALSE(projects.calls.contains(QStringLiteral("add Smith")));
    // The first entry recorded is the first file dialog.
    EXPECT_EQ(prompts.service.shown().first().dialog.caption, QStringLiteral("Select Project to Import"));

    // A good file adds only its dialog to shown(), with no message after it.
    const int shown = int(prompts.service.shown().size());
    prompts.service.AnswerFile(jobs + QStringLiteral("/SmithzizudOprj.mdb"));
    form->ImportProjectMenuItemClick();
    EXPECT_EQ(prompts.service.shown().size(), shown + 1); // only the file dialog
    // Smith joins the list with the folder its file came from.
    EXPECT_EQ(projects.projects.value(QStringLiteral("Smith")), jobs);
}

TEST_F(MainFormTest, ExportingAProjectNeverOverwritesAFile)
{
    auto form = makeForm();
    form->FormCreate();
    const QString jobs = smithProjectFolder();
    ASSERT_FALSE(jobs.isEmpty());
    const QString existing = dir.file(QStringLiteral("existing.mdb"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }

    // The fake's project choice. Missing has no database file in jobs, so the export stops with a
    // message.
    projects.exportChoice = ProjectCommands::Location{QStringLiteral("Missing"), jobs};
    form->ExportProjectMenuItemClick();
    EXPECT_EQ(prompts.service.shown().last().text, QStringLiteral("Can not find project database file."));

    projects.exportChoice = ProjectCommands::Location{QStringLiteral("Smith"), jobs};
    // The export refuses a target that exists instead of overwriting it, and the file keeps its
    // bytes.
    prompts.service.AnswerFile(existing);
    form->ExportProjectMenuItemClick();
    EXPECT_EQ(prompts.service.shown().last().text, QStringLiteral("Can not copy project database file to exported file."));
    EXPECT_EQ(prompts.service.shown().last().icon, PromptService::NoIcon);
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));

    prompts.service.AnswerFile(dir.file(QStringLiteral("copy.mdb")));
    form->ExportProjectMenuItemClick();
    // The last entry is this export's file dialog, since no message followed it.
    const PromptService::FileDialog &dialog = prompts.service.shown().last().dialog;
    EXPECT_EQ(dialog.caption, QStringLiteral("Specify File for Exported Project"));
    EXPECT_EQ(dialog.filter, QStringLiteral("Projects|*.mdb"));
    // The copy must be a real database file.
    EXPECT_TRUE(Database::IsDatabaseFile(dir.file(QStringLiteral("copy.mdb"))));

    // Without a choice the export ends before any dialog, so shown() does not grow.
    projects.exportChoice.reset(); // cancelled
    const qsizetype shown = prompts.service.shown().size();
    form->ExportProjectMenuItemClick();
    EXPECT_EQ(prompts.service.shown().size(), shown);
}

// A copy that fails on the way gives the system's reason under the message.
TEST_F(MainFormTest, ExportingToAFullDiskSaysWhy)
{
    auto form = makeForm();
    form->FormCreate();
    const QString jobs = smithProjectFolder();
    ASSERT_FALSE(jobs.isEmpty());
    const QString exports = dir.file(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(exports));
    projects.exportChoice = ProjectCommands::Location{QStringLiteral("Smith"), jobs};
    // The lambda runs in a forked child on a small disk at exports, and its returned bytes come
    // back as child.output. The full disk stays within the child.
    const ForkedChild::Result child = ForkedChild::WithSmallDisk(exports, 64 * 1024, [&] {
        // If the disk cannot be filled, the child returns this text instead, and the two-line
        // check below then fails on it.
        if (!ForkedChild::FillDisk(exports, QStringLiteral("filler"), 0))
            return QByteArray("the disk could not be prepared");
        // Drops whatever was recorded before the child started, so only this export's messages are
        // returned.
        prompts.service.clear();
        prompts.service.AnswerFile(QDir(exports).filePath(QStringLiteral("copy.mdb")));
        form->Action(QStringLiteral("ExportProjectMenuItem"))->trigger();
        // Messages are joined with a unit separator, so the newline split below breaks only inside
        // a message. Two lines mean one message with the system's reason under it.
        return prompts.service.messageTexts().join(QLatin1Char('\x1f')).toUtf8();
    });
    ASSERT_TRUE(child.ran) << child.problem.toStdString();
    const QStringList lines = QString::fromUtf8(child.output).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << child.output.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Can not copy project database file to exported file."));
    // The reason's wording comes from the system's error text for a full disk.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("No space left on device"))) << lines[1].toStdString();
}

TEST_F(MainFormTest, MergeFollowsTheProjectTreeSelection)
{
    auto form = makeForm();
    form->FormCreate();
    // With nothing selected in the tree, merging shows one message and does nothing else.
    form->ESAMergeExecute();
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown().last().text, QStringLiteral("Select a survey to merge."));
    EXPECT_EQ(prompts.service.shown().last().caption, QStringLiteral("Error No Survey Selected"));

    // The root carries no id under Qt::UserRole, so selecting it leaves merge disabled and a
    // direct call reaches no exchange.
    auto *root = new QTreeWidgetItem(form->ProjectTree, QStringList{QStringLiteral("Phase I ESA Surveys")});
    form->ProjectTree->setCurrentItem(root);
    EXPECT_FALSE(form->ESAMerge->isEnabled());
    form->ESAMergeExecute();
    EXPECT_TRUE(exchange.calls.isEmpty());

    auto *survey = new QTreeWidgetItem(root, QStringList{QStringLiteral("Main Street")});
    // A survey item carries its id under Qt::UserRole. Selecting it enables both merge actions.
    survey->setData(0, Qt::UserRole, 7);
    form->ProjectTree->setCurrentItem(survey);
    EXPECT_TRUE(form->ESAMerge->isEnabled());
    EXPECT_TRUE(form->Action(QStringLiteral("MergeSurvey1"))->isEnabled());
    form->ESAMerge->trigger();
    // After a merge, selecting the root leaves both actions enabled and the menu merge still goes
    // through, so the exchange logs two merges.
    form->ProjectTree->setCurrentItem(root);
    EXPECT_TRUE(form->ESAMerge->isEnabled());
    form->Action(QStringLiteral("MergeSurvey1"))->trigger();
    EXPECT_EQ(exchange.calls, (QStringList{"merge", "merge"}));
}

TEST_F(MainFormTest, HelpMailAndWebLinks)
{
    // Installed for the rest of the test and removed when it goes out of scope.
    RecordingServices services;
    auto form = makeForm();
    form->FormCreate();
    form->Action(QStringLiteral("Contents1"))->trigger();
    form->Action(QStringLiteral("HelpContents"))->trigger();
    form->Action(QStringLiteral("SearchforHelpon1"))->trigger();
    form->Action(QStringLiteral("EmailTechnicalSupportMenuItem"))->trigger();
    form->Action(QStringLiteral("VelmorasWebSite1"))->trigger();
    form->ResourcesMenu->actions().at(0)->trigger();
    // Contents1 and HelpContents both open the contents, the search opens the index, and the first
    // resource opens its web address.
    EXPECT_EQ(services.calls, (QStringList{"contents", "contents", "index", "mail support@velmora.com",
                                           "web http://www.velmora.com/", "web http://www.epa.gov/enviro/"}));
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    // The help file is looked for in the program folder.
    EXPECT_TRUE(form->HelpFilePath.endsWith(QStringLiteral("/program/Sitelark.chm")));

    // With links failing, mail and web each show their own message.
    services.linksWork = false;
    form->EmailTechnicalSupportMenuItemClick();
    form->VelmorasWebSite1Click();
    ASSERT_EQ(prompts.service.shown().size(), 2);
    EXPECT_EQ(prompts.service.shown().at(0).text, QStringLiteral("Cannot open default mail client."));
    EXPECT_EQ(prompts.service.shown().at(1).text, QStringLiteral("Cannot open default browser."));
    EXPECT_EQ(prompts.service.shown().at(1).caption, QStringLiteral("Error"));

    // Only web pages are handed on.
    services.linksWork = true;
    services.calls.clear();
    form->Settings.ResourceURLs = QStringList{"file:///etc/passwd", "www.usgs.gov", "javascript:alert(1)"};
    form->SelectResourceClick(0);
    form->SelectResourceClick(1);
    form->SelectResourceClick(2);
    form->SelectResourceClick(9);
    EXPECT_EQ(services.calls, QStringList{QStringLiteral("web http://www.usgs.gov")});
    EXPECT_EQ(prompts.service.shown().size(), 5);
}

TEST_F(MainFormTest, SplashGoesWhenTheWindowFirstShowsAndPicturesComeFromTheirFolders)
{
    const QString previous = QDir::currentPath();
    const QString current = dir.file(QStringLiteral("current"));
    QDir().mkpath(current);
    // The splash looks for image.bmp in the current folder.
    ASSERT_TRUE(QDir::setCurrent(current));
    QImage small(20, 10, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(QStringLiteral("image.bmp"), "BMP"));

    QPointer<TSplash> splash = new TSplash;
    splash->show();
    EXPECT_EQ(splash->Image1->pixmap().size(), QSize(20, 10)); // from the current folder

    auto form = makeForm();
    // The form removes the splash on its first show, not during FormCreate. QPointer turns null
    // once the splash is deleted.
    form->SetSplash(splash);
    form->FormCreate();
    EXPECT_FALSE(splash.isNull());
    form->show();
    EXPECT_TRUE(splash.isNull());

    // The about box looks beside the program only.
    form->AboutBox()->FormActivate();
    // With no image beside the program, the about box keeps its own 361 by 273 picture. Once one
    // is there, FormActivate reloads from it.
    EXPECT_EQ(form->AboutBox()->Image1->pixmap().size(), QSize(361, 273));
    QImage other(30, 15, QImage::Format_RGB32);
    other.fill(Qt::blue);
    ASSERT_TRUE(other.save(QDir(programFolder).filePath(QStringLiteral("image.bmp")), "BMP"));
    form->AboutBox()->FormActivate();
    EXPECT_EQ(form->AboutBox()->Image1->pixmap().size(), QSize(30, 15));
    QDir::setCurrent(previous);
}

// Built while the font configuration is read on the warm-up's thread, the
// splash and the main window come up as they always do: the status bar is
// there from the start and shows the hint of the toolbar button under the
// mouse, the splash's labels fit their text.
TEST_F(MainFormTest, WindowsBuiltWhileFontsAreReadComeUpWhole)
{
    // Lives for the whole test, so both windows are built while it runs.
    StartupWarmUp warmUp;
    QPointer<TSplash> splash = new TSplash;
    const QList<QLabel *> labels = splash->findChildren<QLabel *>();
    int texts = 0;
    // Only labels with text are checked. Each must be exactly its size hint, and there must be two
    // of them.
    for (const QLabel *label : labels) {
        if (label->text().isEmpty())
            continue;
        ++texts;
        EXPECT_EQ(label->size(), label->sizeHint()) << label->text().toStdString();
    }
    EXPECT_EQ(texts, 2);

    auto form = makeForm();
    // The bar exists right after construction, before FormCreate, and is the one statusBar()
    // returns.
    auto *bar = form->findChild<QStatusBar *>(QStringLiteral("StatusBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(form->statusBar(), bar);
    form->SetSplash(splash);
    form->FormCreate();
    form->show();
    EXPECT_TRUE(splash.isNull());

    QAction *save = form->Action(QStringLiteral("SaveBtn"));
    QToolButton *button = nullptr;
    // The button for SaveBtn is found among the action's associated objects.
    for (QObject *object : save->associatedObjects()) {
        if (auto *b = qobject_cast<QToolButton *>(object))
            button = b;
    }
    ASSERT_NE(button, nullptr);
    // Enter events sent first to the toolbar and then to the button stand for the mouse moving
    // onto it. The button then posts the action's status tip to the bar.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(button->parentWidget(), &enter);
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(bar->currentMessage(), save->statusTip());
}

// Driven by keys, the window built while the warm-up runs shows each menu
// command's hint in the status bar made last: Alt+F opens the File menu,
// Down walks it, Escape closes it.
TEST_F(MainFormTest, MenuHintsFollowTheKeysIntoTheStatusBar)
{
    // The form must be shown and active before the key walk, or Alt+F would not reach its menu
    // bar.
    StartupWarmUp warmUp;
    auto form = makeForm();
    form->FormCreate();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ExpectFileMenuHintsByKeys(*form);
}

// The window the warm-up helps paint is the window painted without it, pixel
// for pixel.
TEST_F(MainFormTest, AWindowBuiltWhileTheWarmUpRunsLooksTheSame)
{
    // The warm-up lives only for one grab and ends when the lambda returns. Both windows get the
    // same 900 by 500 size, so the images can be compared.
    auto grab = [this](bool warm) {
        std::optional<StartupWarmUp> warmUp;
        if (warm) {
            warmUp.emplace();
        }
        auto form = makeForm();
        form->FormCreate();
        form->resize(900, 500);
        form->show();
        // Lets layout and deferred deletions settle before the grab.
        processEvents();
        return form->grab().toImage();
    };
    const QImage warm = grab(true);
    const QImage plain = grab(false);
    EXPECT_EQ(warm.size(), QSize(900, 500));
    // QImage equality compares format, size and every pixel.
    EXPECT_TRUE(warm == plain);
}

// Help > Contents with no help file hands the file to the desktop all the
// same, through the desktop's own services: the viewer reports what is
// missing, the program shows nothing, whether or not a viewer took it.
TEST_F(MainFormTest, HelpWithoutItsFileIsLeftToTheViewer)
{
    auto form = makeForm();
    form->FormCreate();
    // Precondition: no file exists at the path HelpSystem gives.
    ASSERT_FALSE(QFileInfo::exists(HelpSystem::HelpFilePath()));
    for (const bool viewerTakesIt : {true, false}) {
        SCOPED_TRACE(viewerTakesIt ? "a viewer takes it" : "no viewer");
        QList<QUrl> handed;
        // Stands in for the desktop: records each URL and reports whether a viewer took it. The
        // previous opener is restored after each pass.
        const HelpSystem::Opener previousOpener = HelpSystem::InstallOpener([&](const QUrl &url) {
            handed << url;
            return viewerTakesIt;
        });
        // The desktop services send help through HelpSystem's opener. The previous services are
        // put back before the checks.
        DesktopServices desktop;
        AppServices *previous = AppServices::Install(&desktop);
        form->Action(QStringLiteral("Contents1"))->trigger();
        form->Action(QStringLiteral("HelpContents"))->trigger();
        form->Action(QStringLiteral("SearchforHelpon1"))->trigger();
        AppServices::Install(previous);
        HelpSystem::InstallOpener(previousOpener);
        // Three actions give three identical URLs to the missing file, whatever the opener
        // answered.
        EXPECT_EQ(handed, QList<QUrl>(3, QUrl::fromLocalFile(HelpSystem::HelpFilePath())));
        EXPECT_TRUE(prompts.service.shown().isEmpty());
    }

    // What the services do tell is shown.
    RecordingServices services;
    // Unlike the desktop services, these answer help with a failed Outcome, and its text is what
    // the single message shows.
    services.help = Outcome::Failed(QStringLiteral("No program on this computer could open the file 'Sitelark.chm'."),
                                    QStringLiteral("Error"), Outcome::ErrorIcon);
    prompts.service.clear();
    form->Action(QStringLiteral("SearchforHelpon1"))->trigger();
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown().front().text, services.help.Text());
}
