#include "documents/AtomicFile.h"
#include "documents/ReadableFile.h"
#include "documents/WordEngineError.h"

#include "common/ForkedChild.h"
#include "common/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A folder anyone may read and enter and only root may write in; the saves
// into it run as a user that is not root.
constexpr QFileDevice::Permissions ReadOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                    | QFileDevice::ReadOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions WritableFolder = ReadOnlyFolder | QFileDevice::WriteOwner;

} // namespace

TEST(ReadableFile, AcceptsOnlyReadableRegularFilesByFullPath)
{
    TempDir dir;
    const QString photo = dir.file(QStringLiteral("tank1.jpg"));
    writeFile(photo, "jpeg");
    const QString pipe = dir.file(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(photo, dir.file(QStringLiteral("link.jpg"))));
    ASSERT_TRUE(QFile::link(dir.path(), dir.file(QStringLiteral("folderlink"))));

    const struct {
        QString path;
        QString problemContains; // empty: no problem
    } cases[] = {
        {photo, QString()},
        {dir.file(QStringLiteral("link.jpg")), QString()},
        {QString(), QStringLiteral("No file name")},
        {QStringLiteral("   "), QStringLiteral("No file name")},
        {QStringLiteral("tank1.jpg"), QStringLiteral("full path")},
        {dir.file(QStringLiteral("missing.jpg")), QStringLiteral("does not exist")},
        {dir.path(), QStringLiteral("is a folder")},
        {dir.file(QStringLiteral("folderlink")), QStringLiteral("is a folder")},
        {pipe, QStringLiteral("not a regular file")},
        {QStringLiteral("/dev/zero"), QStringLiteral("not a regular file")},
    };
    for (const auto &c : cases) {
        const QString problem = ReadableFile::Problem(c.path);
        // Open tells the same and leaves only a good file open, ready to read.
        QFile opened;
        qint64 size = -2;
        EXPECT_EQ(ReadableFile::Open(c.path, opened, &size), problem) << c.path.toStdString();
        // The size it was checked with, for the reader's one read.
        EXPECT_EQ(size, c.problemContains.isEmpty() ? 4 : -1) << c.path.toStdString();
        if (c.problemContains.isEmpty()) {
            EXPECT_TRUE(problem.isEmpty()) << c.path.toStdString() << ": " << problem.toStdString();
            EXPECT_NO_THROW(ReadableFile::Require(c.path));
            EXPECT_TRUE(opened.isOpen() && opened.isReadable()) << c.path.toStdString();
            EXPECT_EQ(opened.readAll(), QByteArray("jpeg")) << c.path.toStdString();
        } else {
            EXPECT_TRUE(problem.contains(c.problemContains)) << c.path.toStdString() << ": " << problem.toStdString();
            EXPECT_THROW(ReadableFile::Require(c.path), WordEngineError) << c.path.toStdString();
            EXPECT_FALSE(opened.isOpen()) << c.path.toStdString();
        }
    }

    // A file its owner may not read, looked at by a user other than root
    // (who reads everything).
    const QString locked = dir.file(QStringLiteral("locked.jpg"));
    writeFile(locked, "x");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), WritableFolder));
    const ForkedChild::Result looked =
        ForkedChild::AsUserThatCannotWrite([&] { return ReadableFile::Problem(locked).toUtf8(); });
    ASSERT_TRUE(looked.ran) << looked.problem.toStdString();
    EXPECT_EQ(looked.output, QStringLiteral("The file '%1' cannot be read.").arg(locked).toUtf8());
}

TEST(AtomicFile, ReplacesTheTargetWholeOrNotAtAll)
{
    TempDir dir;
    const QString report = dir.file(QStringLiteral("Report.rtf"));

    QString error;
    ASSERT_TRUE(AtomicFile::Write(report, "{\\rtf1 first}", &error)) << error.toStdString();
    EXPECT_EQ(readFile(report), QByteArray("{\\rtf1 first}"));
    ASSERT_TRUE(AtomicFile::Write(report, "{\\rtf1 second}", &error));
    EXPECT_EQ(readFile(report), QByteArray("{\\rtf1 second}"));
    ASSERT_TRUE(AtomicFile::Write(report, QByteArray(), &error));
    EXPECT_EQ(readFile(report), QByteArray());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Report.rtf")})
        << "no temporary file is left behind";

    error.clear();
    EXPECT_FALSE(AtomicFile::Write(dir.file(QStringLiteral("no/such/folder/Report.rtf")), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("could not be saved"))) << error.toStdString();
    error.clear();
    EXPECT_FALSE(AtomicFile::Write(dir.path(), "x", &error)) << "a folder is no target";
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(AtomicFile::Write(QString(), "x"));
    EXPECT_THROW(AtomicFile::WriteOrThrow(dir.path(), "x"), WordEngineError);

    // A folder that refuses new files: the old document stays as it was.
    writeFile(report, "{\\rtf1 kept}");
    ASSERT_TRUE(QFile::setPermissions(dir.path(), ReadOnlyFolder));
    const ForkedChild::Result refused = ForkedChild::AsUserThatCannotWrite([&] {
        QString why;
        return QByteArray(AtomicFile::Write(report, "{\\rtf1 lost?}", &why) ? "saved" : "refused");
    });
    QFile::setPermissions(dir.path(), WritableFolder);
    ASSERT_TRUE(refused.ran) << refused.problem.toStdString();
    EXPECT_EQ(refused.output, QByteArray("refused"));
    EXPECT_EQ(readFile(report), QByteArray("{\\rtf1 kept}"));
}

TEST(AtomicFile, FailedSavesKeepWhatWasThere)
{
    // A save that fails half-way (the disk fills up, the file system
    // refuses a file larger than a few bytes) or before it starts (a folder
    // that refuses new files, to root too), with and without a document
    // there: the old document stays as it was, no new or temporary file
    // appears, and the message gives the system's reason.
    enum Failure { FullDisk, SizeLimit, LockedFolder };
    const struct {
        const char *name;
        const char *before; // null: no file
        Failure failure;
        const char *reason;
    } cases[] = {
        {"replacing a document, disk full", "{\\rtf1 kept}", FullDisk, "No space left on device"},
        {"a new document, disk full", nullptr, FullDisk, "No space left on device"},
        {"replacing a document, file too large", "{\\rtf1 kept}", SizeLimit, "File too large"},
        {"a new document, file too large", nullptr, SizeLimit, "File too large"},
        {"replacing an empty document, file too large", "", SizeLimit, "File too large"},
        {"replacing a document, folder locked", "{\\rtf1 kept}", LockedFolder, "Permission denied"},
        {"a new document, folder locked", nullptr, LockedFolder, "Permission denied"},
    };
    // More than the page a full disk has left, so the first write stops short.
    const QByteArray large(64 * 1024, 'x');
    for (const auto &c : cases) {
        TempDir dir;
        const QString report = dir.file(QStringLiteral("Report.rtf"));
        // What the save said, what the folder then holds and what the
        // document then reads.
        const auto attempt = [&] {
            QString error;
            const bool saved = AtomicFile::Write(report, large, &error);
            QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            entries.removeAll(QStringLiteral("filler"));
            return (saved ? QByteArray("saved") : error.toUtf8()) + '\0' + entries.join(QLatin1Char('/')).toUtf8()
                   + '\0' + readFile(report);
        };
        ForkedChild::Result result;
        switch (c.failure) {
        case FullDisk:
            result = ForkedChild::WithSmallDisk(dir.path(), 256 * 1024, [&] {
                if (c.before)
                    writeFile(report, c.before);
                if (!ForkedChild::FillDisk(dir.path(), QStringLiteral("filler"), 4096))
                    return QByteArray("the disk could not be filled");
                return attempt();
            });
            break;
        case SizeLimit:
            if (c.before)
                writeFile(report, c.before);
            result = ForkedChild::Run([&] {
                // Past the limit a write fails instead of the process being stopped.
                ::signal(SIGXFSZ, SIG_IGN);
                rlimit small {};
                ::getrlimit(RLIMIT_FSIZE, &small);
                small.rlim_cur = 100;
                ::setrlimit(RLIMIT_FSIZE, &small);
                return attempt();
            });
            break;
        case LockedFolder:
            // The document itself is open to all: only the folder refuses.
            if (c.before) {
                writeFile(report, c.before);
                ASSERT_TRUE(QFile::setPermissions(report, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                              | QFileDevice::ReadOther | QFileDevice::WriteOther));
            }
            ASSERT_TRUE(QFile::setPermissions(dir.path(), ReadOnlyFolder));
            result = ForkedChild::AsUserThatCannotWrite(attempt);
            QFile::setPermissions(dir.path(), WritableFolder);
            break;
        }
        ASSERT_TRUE(result.ran) << c.name << ": " << result.problem.toStdString();
        const QList<QByteArray> parts = result.output.split('\0');
        ASSERT_EQ(parts.size(), 3) << c.name << ": " << result.output.toStdString();
        const QString error = QString::fromUtf8(parts[0]);
        EXPECT_TRUE(error.startsWith(QStringLiteral("The document '") + QDir::toNativeSeparators(report)
                                     + QStringLiteral("' could not be saved: ")))
            << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
        EXPECT_EQ(parts[1], c.before ? QByteArray("Report.rtf") : QByteArray()) << c.name;
        if (c.before) {
            EXPECT_EQ(parts[2], QByteArray(c.before)) << c.name;
        }
    }
}

TEST(AtomicFile, NewFilesAndLinksAreSavedAsBefore)
{
    TempDir dir;
    // A new file gets what the umask leaves of read and write for all.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const QString report = dir.file(QStringLiteral("New.rtf"));
    ASSERT_TRUE(AtomicFile::Write(report, "{\\rtf1 new}"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(report).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(readFile(report), QByteArray("{\\rtf1 new}"));

    // Saved through a link, the file it points to takes the text and the
    // link stays a link; a replaced file keeps its permissions.
    const QString linked = dir.file(QStringLiteral("Linked.rtf"));
    ASSERT_TRUE(QFile::link(report, linked));
    ASSERT_TRUE(QFile::setPermissions(report, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(AtomicFile::Write(linked, "{\\rtf1 through the link}"));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(readFile(report), QByteArray("{\\rtf1 through the link}"));
    ASSERT_EQ(::stat(QFile::encodeName(report).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("Linked.rtf"), QStringLiteral("New.rtf")}));
}

TEST(AtomicFile, OnlyTheFilesOwnLeftoverSavesAreRemoved)
{
    TempDir dir;
    const struct
    {
        QString name;
        bool removed;
    } files[] = {
        {QStringLiteral("Site [1].doc.Ab3dE9"), true}, // what a save leaves before its rename
        {QStringLiteral("Site [1].doc.000000"), true},
        {QStringLiteral("Site [1].doc"), false}, // the report itself
        {QStringLiteral("Site 1.doc.Ab3dE9"), false}, // the brackets are letters of the name, not a pattern
        {QStringLiteral("site [1].doc.Ab3dE9"), false}, // another name in another letter case
        {QStringLiteral("Site [1].doc.Ab3dE"), false},
        {QStringLiteral("Site [1].doc.Ab3dE9x"), false},
        {QStringLiteral("Site [1].doc.Ab-dE9"), false},
        {QStringLiteral("Site [1].doc.Ab3d\u00e99"), false},
        {QStringLiteral("Site [1].docxAb3dE9"), false},
    };
    for (const auto &f : files)
        writeFile(dir.file(f.name), "left over");
    // A link with a save's name and a folder with one stay, as does what the link points to.
    const QString target = dir.file(QStringLiteral("elsewhere.doc"));
    writeFile(target, "kept");
    ASSERT_TRUE(QFile::link(target, dir.file(QStringLiteral("Site [1].doc.Link01"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Site [1].doc.Dir001")));

    AtomicFile::RemoveLeftovers(dir.file(QStringLiteral("Site [1].doc")));
    for (const auto &f : files)
        EXPECT_EQ(QFileInfo::exists(dir.file(f.name)), !f.removed) << f.name.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("Site [1].doc.Link01"))).isSymLink());
    EXPECT_EQ(readFile(target), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("Site [1].doc.Dir001"))).isDir());

    // A folder that does not exist, and no name at all, are nothing to clean.
    AtomicFile::RemoveLeftovers(dir.file(QStringLiteral("none/Report.doc")));
    AtomicFile::RemoveLeftovers(QString());
}

// A failed save is said to be for an open file only where LibreOffice or
// Word left its lock file beside it; the reason follows on its own line.
TEST(AtomicFile, AFailedSaveIsForAnOpenFileOnlyWhereItsLockFileIsBesideIt)
{
    const QString open = QStringLiteral("Not saved since the file is already open");
    const QString notSaved = QStringLiteral("Not saved");
    const struct {
        const char *what;
        QString lockFile; // empty: none
        bool lockIsFolder;
        QString reason;
        QString told;
    } cases[] = {
        {"nothing beside it", QString(), false, QStringLiteral("No space left on device"),
         notSaved + QStringLiteral("\nNo space left on device")},
        {"LibreOffice's lock", QStringLiteral(".~lock.Report.doc#"), false, QStringLiteral("why"),
         open + QStringLiteral("\nwhy")},
        {"Word's owner file of a long name", QStringLiteral("~$port.doc"), false, QStringLiteral("why"),
         open + QStringLiteral("\nwhy")},
        {"Word's owner file of a short name", QStringLiteral("~$Report.doc"), false, QStringLiteral("why"),
         open + QStringLiteral("\nwhy")},
        {"another document's lock", QStringLiteral(".~lock.Other.doc#"), false, QStringLiteral("why"),
         notSaved + QStringLiteral("\nwhy")},
        {"a folder of the lock's name", QStringLiteral(".~lock.Report.doc#"), true, QStringLiteral("why"),
         notSaved + QStringLiteral("\nwhy")},
        {"no reason given", QString(), false, QString(), notSaved},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.lockIsFolder)
            ASSERT_TRUE(QDir().mkpath(dir.file(c.lockFile)));
        else if (!c.lockFile.isEmpty())
            writeFile(dir.file(c.lockFile), "someone");
        EXPECT_EQ(AtomicFile::SaveFailedText(dir.file(QStringLiteral("Report.doc")), notSaved, c.reason).toStdString(),
                  c.told.toStdString());
    }
}
