#include "app/forms/ProgramWindows.h"

#include "MenuHintKeys.h"
#include "ProgramFoldersFixture.h"

#include "app/forms/StartupWarmUp.h"
#include "app/forms/TSplash.h"
#include "projects/BlankDatabases.h"
#include "settings/DatabaseFiles.h"
#include "testing/ScriptedPromptService.h"

#include "common/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {
// Notes, for each message, whether the splash window was still showing.
class SplashWatchingPrompts : public ScriptedPromptService
{
public:
    QPointer<QWidget> splash;
    QList<bool> splashShowing;

    Result Message(QObject *owner, const QString &text, const QString &caption, Buttons buttons, Icon icon) override
    {
        splashShowing << (splash && splash->isVisible());
        return ScriptedPromptService::Message(owner, text, caption, buttons, icon);
    }
};

class ProgramWindowsTest : public ProgramFoldersFixture
{
protected:
    void SetUp() override
    {
        ProgramFoldersFixture::SetUp();
        if (HasFatalFailure())
            return;
        previous = PromptService::Install(&prompts);
    }
    void TearDown() override { PromptService::Install(previous); }

    SplashWatchingPrompts prompts;
    PromptService *previous = nullptr;
};

// The program's start, with the font configuration read on the warm-up's
// thread or not: the settings and lists are read before the status bar is
// made, so a missing database is reported first (the splash out of the way,
// questionnaires before the main database), and the window still comes up
// with its one status bar, which shows the hints of the menus walked by keys.
TEST_F(ProgramWindowsTest, StartsWithTheMessagesInOrderAndOneStatusBar)
{
    const QString questionnaires = QDir(data).filePath(DatabaseFiles::Questionnaires());
    const QString main = QDir(data).filePath(DatabaseFiles::Main());
    struct Case {
        const char *name;
        bool warmUp;
        QStringList missing;
        QStringList captions;
    };
    const Case cases[] = {
        {"all there, warm-up", true, {}, {}},
        {"all there, no warm-up", false, {}, {}},
        {"questionnaires missing", true, {questionnaires}, {DatabaseFiles::QuestionnairesMissingCaption()}},
        {"main missing", true, {main}, {DatabaseFiles::MainMissingCaption()}},
        {"both missing, no warm-up", false, {questionnaires, main},
         {DatabaseFiles::QuestionnairesMissingCaption(), DatabaseFiles::MainMissingCaption()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &file : c.missing)
            ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
        prompts.clear();
        prompts.splashShowing.clear();
        {
            std::optional<StartupWarmUp> warmUp;
            if (c.warmUp)
                warmUp.emplace();
            QPointer<TSplash> splash = new TSplash;
            splash->show();
            prompts.splash = splash;
            ProgramWindows windows(environment());
            windows.Show(splash);
            TMainForm &form = windows.MainForm();

            QStringList captions;
            for (const ScriptedPromptService::Shown &shown : prompts.shown())
                captions << shown.caption;
            EXPECT_EQ(captions, c.captions);
            EXPECT_FALSE(prompts.splashShowing.contains(true));
            EXPECT_TRUE(splash.isNull());
            EXPECT_TRUE(form.isVisible());
            EXPECT_TRUE(form.isMaximized());

            const QList<QStatusBar *> bars = form.findChildren<QStatusBar *>();
            ASSERT_EQ(bars.size(), 1);
            EXPECT_EQ(bars.first()->objectName(), QStringLiteral("StatusBar"));
            EXPECT_EQ(form.statusBar(), bars.first());

            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            ExpectFileMenuHintsByKeys(form);
            if (HasFatalFailure())
                return;
        }
        for (const QString &file : c.missing)
            ASSERT_TRUE(QFile::rename(file + QStringLiteral(".away"), file));
    }
}

// The toolbar layout left by one session comes back in the next, restored
// now that the status bar is made after the lists are read: the Help
// toolbar moved to the bottom stays there, and the window closes by Exit.
TEST_F(ProgramWindowsTest, TheToolbarLayoutOfTheLastSessionComesBack)
{
    {
        ProgramWindows windows(environment());
        windows.Show(nullptr);
        TMainForm &form = windows.MainForm();
        auto *help = form.findChild<QToolBar *>(QStringLiteral("HelpToolbar"));
        ASSERT_NE(help, nullptr);
        form.addToolBar(Qt::BottomToolBarArea, help);
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        auto *file = form.findChild<QMenu *>(QStringLiteral("File1"));
        QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }));
        QTest::keyClick(file, Qt::Key_X);
        ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); }));
    }
    ProgramWindows windows(environment());
    windows.Show(nullptr);
    TMainForm &form = windows.MainForm();
    auto *help = form.findChild<QToolBar *>(QStringLiteral("HelpToolbar"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(form.toolBarArea(help), Qt::BottomToolBarArea);
    auto *projects = form.findChild<QToolBar *>(QStringLiteral("ProjectDocumentToolbar"));
    ASSERT_NE(projects, nullptr);
    EXPECT_EQ(form.toolBarArea(projects), Qt::TopToolBarArea);
    EXPECT_NE(form.findChild<QStatusBar *>(QStringLiteral("StatusBar")), nullptr);
}
} // namespace
