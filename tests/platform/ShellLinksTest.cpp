/*
 * Checks that ShellLinks hands only web and mail links to the desktop, and that HelpSystem opens
 * its help file and logs topics, without opening anything real. Each scoped opener swaps in a
 * lambda that forwards to a FakeDesktop, which records the URLs and answers as told, and it
 * restores the earlier opener when it goes. The desktop layer reports failure through an Outcome
 * with a fixed message and never shows a box itself. The help test moves the working directory
 * into a temporary one so it can read the trace log written there.
 */
#include "common/TempDir.h"
#include "platform/AppLog.h"
#include "platform/HelpSystem.h"
#include "testing/ScriptedPromptService.h"
#include "platform/ShellLinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Records what would have been handed to the desktop.
struct FakeDesktop {
    // Every URL the opener was given, in order; each case makes a fresh desktop, so the count
    // covers that case alone.
    QList<QUrl> opened;
    // What each call answers; set to false to act as a desktop that cannot open the link.
    bool succeeds = true;
    bool operator()(const QUrl &url)
    {
        opened.append(url);
        return succeeds;
    }
};

class ScopedShellOpener
{
public:
    // The lambda holds the desktop by reference, so the desktop must outlive this object; each
    // test declares the desktop first, so it is destroyed after the opener.
    explicit ScopedShellOpener(FakeDesktop &desktop)
        : m_previous(ShellLinks::InstallOpener([&desktop](const QUrl &url) { return desktop(url); })) {}
    // Puts the earlier opener back, so one case's fake never reaches the next case or test.
    ~ScopedShellOpener() { ShellLinks::InstallOpener(std::move(m_previous)); }

private:
    ShellLinks::Opener m_previous;
};

// Does for the help system's separate opener what ScopedShellOpener does for links.
class ScopedHelpOpener
{
public:
    explicit ScopedHelpOpener(FakeDesktop &desktop)
        : m_previous(HelpSystem::InstallOpener([&desktop](const QUrl &url) { return desktop(url); })) {}
    ~ScopedHelpOpener() { HelpSystem::InstallOpener(std::move(m_previous)); }

private:
    HelpSystem::Opener m_previous;
};
} // namespace

TEST(ShellLinks, OnlyWebAndMailLinksAreHandedOn)
{
    struct Case {
        const char *link;
        const char *expected; // the URL handed on; null = refused
    };
    const Case cases[] = {
        {"http://www.example.com/", "http://www.example.com/"},
        {"https://www.example.com/page?q=1", "https://www.example.com/page?q=1"},
        {"HTTPS://Example.com", "https://example.com"},
        {"mailto:support@example.com", "mailto:support@example.com"},
        {"mailto:support@example.com?subject=Sitelark", "mailto:support@example.com?subject=Sitelark"},
        {"  www.epa.gov  ", "http://www.epa.gov"},
        {"https://example.com/a b", "https://example.com/a%20b"},
        {"file:///etc/passwd", nullptr},
        {"C:\\Windows\\notepad.exe", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"../../secret.doc", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.com/", nullptr},
        {"smb://server/share", nullptr},
        {"mailto:", nullptr},
        {"http://", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        FakeDesktop desktop;
        ScopedShellOpener opener(desktop);
        const bool accepted = c.expected != nullptr;
        // Open's answer and the desktop's record must agree: a refused link never reaches the
        // desktop.
        EXPECT_EQ(ShellLinks::Open(QString::fromUtf8(c.link)), accepted);
        if (accepted) {
            ASSERT_EQ(desktop.opened.size(), 1);
            EXPECT_EQ(desktop.opened.first(), QUrl(QString::fromUtf8(c.expected)));
        } else {
            EXPECT_TRUE(desktop.opened.isEmpty());
        }
    }
}

TEST(ShellLinks, FailureCarriesTheMessageOfItsCase)
{
    struct Case {
        const char *name;
        bool mail;
        const char *link;
        bool desktopSucceeds;
        const char *expectedMessage; // null = opened, nothing to tell
    };
    // The message depends only on which function was called, not on why it failed: a refused link
    // and a desktop answering false give the same text.
    const Case cases[] = {
        {"mail opened", true, "mailto:support@example.com", true, nullptr},
        {"no mail client", true, "mailto:support@example.com", false, "Cannot open default mail client."},
        {"mail link refused", true, "file:///bin/sh", true, "Cannot open default mail client."},
        {"browser opened", false, "https://www.example.com", true, nullptr},
        {"no browser", false, "https://www.example.com", false, "Cannot open default browser."},
        {"web link refused", false, "file:///bin/sh", true, "Cannot open default browser."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedPrompts prompts;
        FakeDesktop desktop;
        desktop.succeeds = c.desktopSucceeds;
        ScopedShellOpener opener(desktop);
        const QString link = QString::fromUtf8(c.link);
        const Outcome opened = c.mail ? ShellLinks::OpenMailClient(link) : ShellLinks::OpenBrowser(link);
        EXPECT_EQ(opened.Ok(), c.expectedMessage == nullptr);
        if (c.expectedMessage) {
            EXPECT_EQ(opened.Text(), QString::fromUtf8(c.expectedMessage));
            EXPECT_EQ(opened.Caption(), QStringLiteral("Error"));
            EXPECT_EQ(opened.MessageIcon(), Outcome::ErrorIcon);
        } else {
            EXPECT_FALSE(opened.HasMessage());
        }
        // The desktop layer itself never shows a box.
        EXPECT_TRUE(prompts.service.shown().isEmpty());
    }
}

TEST(HelpSystem, OpensTheHelpFileBesideTheProgram)
{
    // The help file is expected in the program's own directory, not in the working directory that
    // the test changes below.
    const QString expectedPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Sitelark.chm"));
    EXPECT_EQ(HelpSystem::HelpFilePath(), expectedPath);

    TempDir dir;
    const QString previous = QDir::currentPath();
    // The trace log is read from the working directory, so the test moves it to an empty temporary
    // one.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        ScopedPrompts prompts;
        FakeDesktop desktop;
        ScopedHelpOpener opener(desktop);
        EXPECT_TRUE(HelpSystem::ShowContents());
        EXPECT_TRUE(HelpSystem::ShowIndex());
        EXPECT_TRUE(HelpSystem::ShowTopic(HelpSystem::SurveyWindow));
        // A raw context number is accepted as well as a named topic; all four calls must hand the
        // same local file URL to the desktop.
        EXPECT_TRUE(HelpSystem::ShowTopic(616));
        ASSERT_EQ(desktop.opened.size(), 4);
        for (const QUrl &url : desktop.opened)
            EXPECT_EQ(url, QUrl::fromLocalFile(expectedPath));

        // The topics asked for are in the trace log, one line each.
        QFile log(dir.file(QString::fromLatin1(AppLog::FileName)));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().split('\n');
        // Only the two ShowTopic calls write a line: two lines that each end in a newline split
        // into three pieces, the last one empty.
        ASSERT_EQ(lines.size(), 3);
        // Each line starts with the source file and function and ends with the context number that
        // was asked for.
        EXPECT_TRUE(lines[0].startsWith("\\HelpSystem.cpp [ShowTopic():")) << lines[0].constData();
        EXPECT_TRUE(lines[0].endsWith("] Help context 600")) << lines[0].constData();
        EXPECT_TRUE(lines[1].endsWith("] Help context 616")) << lines[1].constData();
        EXPECT_TRUE(lines[2].isEmpty());

        // The help file is not there: the program itself shows nothing.
        desktop.succeeds = false;
        // A desktop that cannot open the file makes ShowTopic answer false, and still no box is
        // shown.
        EXPECT_FALSE(HelpSystem::ShowTopic(HelpSystem::Merge));
        EXPECT_TRUE(prompts.service.shown().isEmpty());
    }
    QDir::setCurrent(previous);
}
