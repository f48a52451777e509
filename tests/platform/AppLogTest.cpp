/*
 * Tests AppLog's line format and its log file, which lives in the current directory under
 * AppLog::FileName. InScratchFolder points the current directory at a TempDir for one test, and
 * readAll returns empty bytes when the file cannot be opened. Writes must append, a blocked file
 * must be passed over without an exception, and deleting the file lets the next write start
 * afresh.
 */
#include "common/TempDir.h"
#include "platform/AppLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// Runs the test inside a scratch folder as the current directory, so the
// log never lands in the folder the tests were started from.
class InScratchFolder
{
public:
    // m_dir is declared first, so the scratch folder exists before the current path is recorded
    // and changed into it.
    InScratchFolder() : m_previous(QDir::currentPath()) { EXPECT_TRUE(QDir::setCurrent(m_dir.path())); }
    // The destructor body runs before m_dir is destroyed, so the process has left the folder by
    // the time m_dir goes.
    ~InScratchFolder() { QDir::setCurrent(m_previous); }
    QString logPath() const { return m_dir.file(QString::fromLatin1(AppLog::FileName)); }
    TempDir &dir() { return m_dir; }

private:
    TempDir m_dir;
    QString m_previous;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(AppLog, LineFormat)
{
    struct Case {
        const char *source;
        const char *label;
        const char *text;
        qint32 line;
        const char *expected;
    };
    // Only what follows the source's last slash or backslash is kept, with a backslash in front:
    // "/home/dev/src/Sections" gives "\Sections". With no separator, as in "Sections" or an empty
    // source, nothing comes before the space. The label, line number and text are copied
    // unchanged, including brackets, negatives and the largest qint32.
    const Case cases[] = {
        {"C:\\src\\Sections", "Save()", "FileSaved", 123, "\\Sections [Save():123] FileSaved"},
        {"/home/dev/src/Sections", "Save()", "FileSaved", 123, "\\Sections [Save():123] FileSaved"},
        {"C:\\src/mixed\\Sections.cpp", "Save()", "FileSaved", 123, "\\Sections.cpp [Save():123] FileSaved"},
        {"Sections", "Save()", "FileSaved", 123, " [Save():123] FileSaved"},
        {"", "Survey name read", "Site 4", 0, " [Survey name read:0] Site 4"},
        {"C:\\src\\", "x", "", -17, "\\ [x:-17] "},
        {"\\Responses", "Load", "a [b] c", 2147483647, "\\Responses [Load:2147483647] a [b] c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(AppLog::FormatLine(QString::fromUtf8(c.source), QString::fromUtf8(c.label),
                                     QString::fromUtf8(c.text), c.line),
                  QByteArray(c.expected));
    }
}

TEST(AppLog, LinesAreAppendedInOrderWithLineFeedsOnly)
{
    InScratchFolder here;
    const AppLog log;
    log.WriteLogLine(QStringLiteral("C:\\src\\Sections"), QStringLiteral("Save()"), QStringLiteral("FileSaved"), 123);
    // Both lines arrive in call order, each ended by a bare "\n" and no carriage return.
    log.WriteLogLine(QStringLiteral("/src/Responses"), QStringLiteral("Survey name read"), QStringLiteral("Site"), 7);
    EXPECT_EQ(readAll(here.logPath()),
              QByteArray("\\Sections [Save():123] FileSaved\n\\Responses [Survey name read:7] Site\n"));
}

TEST(AppLog, AppendsToTheLogOfAnEarlierRun)
{
    InScratchFolder here;
    {
        QFile f(here.logPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier\n");
    }
    // A fresh AppLog keeps what an earlier run left and adds its line after it.
    AppLog().WriteLogLine(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), 1);
    EXPECT_EQ(readAll(here.logPath()), QByteArray("earlier\n [B:1] C\n"));
}

TEST(AppLog, UnwritableLogIsDroppedSilently)
{
    {
        // The log's name taken by a folder: the file cannot be opened.
        InScratchFolder here;
        // A folder under the log's name makes the open fail. The test expects no exception and
        // expects the folder to be left untouched.
        ASSERT_TRUE(QDir().mkdir(here.logPath()));
        EXPECT_NO_THROW(AppLog().WriteLogLine(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("T"), 1));
        EXPECT_TRUE(QFileInfo(here.logPath()).isDir());
        // Deleting does not take the folder with it and raises nothing.
        EXPECT_NO_THROW(AppLog().DeleteLogFile());
        EXPECT_TRUE(QFileInfo(here.logPath()).isDir());
    }
    {
        // The current directory itself gone.
        InScratchFolder here;
        const QString gone = here.dir().file(QStringLiteral("gone"));
        ASSERT_TRUE(QDir().mkdir(gone));
        // Entering the folder and then removing it leaves the process with a current directory
        // that no longer exists.
        ASSERT_TRUE(QDir::setCurrent(gone));
        ASSERT_TRUE(QDir().rmdir(gone));
        EXPECT_NO_THROW(AppLog().WriteLogLine(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("T"), 1));
        EXPECT_NO_THROW(AppLog().DeleteLogFile());
        EXPECT_FALSE(QFileInfo::exists(gone));
    }
}

TEST(AppLog, DeleteLogFile)
{
    InScratchFolder here;
    const AppLog log;
    // Nothing to delete yet: no error.
    EXPECT_NO_THROW(log.DeleteLogFile());
    log.WriteLogLine(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("T"), 1);
    ASSERT_TRUE(QFileInfo::exists(here.logPath()));
    log.DeleteLogFile();
    EXPECT_FALSE(QFileInfo::exists(here.logPath()));
    // Deleting twice in a row is allowed; the second call finds nothing and raises nothing.
    EXPECT_NO_THROW(log.DeleteLogFile());
    // A new run starts a new file.
    log.WriteLogLine(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("again"), 2);
    EXPECT_EQ(readAll(here.logPath()), QByteArray(" [L:2] again\n"));
}
