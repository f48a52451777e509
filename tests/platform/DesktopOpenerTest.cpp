/*
 * Tests DesktopOpener::OpenFile against FakeXdgOpen. FakeXdgOpen answers with a chosen exit status
 * and error text and records the files it was given.
 */
#include "platform/DesktopOpener.h"

#include "common/FakeXdgOpen.h"
#include "common/TempDir.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// What the desktop's opener answers decides the outcome: a failure told only
// on its error output and exit status reaches the user, naming the file.
TEST(DesktopOpener, TellsWhatTheDesktopCouldNotOpen)
{
    TempDir dir;
    const QString report = TestFiles::Write(dir.file(QStringLiteral("Phase I template.rtf")), "{\\rtf1 x}");
    ASSERT_TRUE(QFileInfo(report).isFile());

    struct Case {
        int exitCode;
        bool opened;
    };
    // Exit status 0 counts as opened. Statuses 3 and 4 must fail with an error icon and a message
    // that holds the native path and the opener's error text.
    for (const Case c : {Case{0, true}, Case{3, false}, Case{4, false}}) {
        FakeXdgOpen desktop(c.exitCode, QStringLiteral("xdg-open: no method available for opening the file"));
        const Outcome outcome = DesktopOpener::OpenFile(report);
        EXPECT_EQ(outcome.Ok(), c.opened) << c.exitCode;
        EXPECT_EQ(desktop.Opened(), QStringList{report}) << c.exitCode;
        if (!c.opened) {
            EXPECT_TRUE(outcome.Text().contains(QDir::toNativeSeparators(report))) << outcome.Text().toStdString();
            EXPECT_TRUE(outcome.Text().contains(QStringLiteral("no method available"))) << outcome.Text().toStdString();
            EXPECT_EQ(outcome.MessageIcon(), Outcome::ErrorIcon);
        }
    }

    FakeXdgOpen desktop(0, QString());
    const QString gone = dir.file(QStringLiteral("gone.chm"));
    // A file that does not exist fails before the opener is called, so the opener records nothing.
    const Outcome missing = DesktopOpener::OpenFile(gone);
    EXPECT_FALSE(missing.Ok());
    EXPECT_TRUE(missing.Text().contains(QDir::toNativeSeparators(gone))) << missing.Text().toStdString();
    EXPECT_TRUE(desktop.Opened().isEmpty());
}
