#include "documents/AtomicFile.h"
#include "documents/ReadableFile.h"
#include "documents/WordEngineError.h"

#include "common/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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
        EXPECT_EQ(ReadableFile::Open(c.path, opened), problem) << c.path.toStdString();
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

    if (::geteuid() != 0) { // root reads everything
        const QString locked = dir.file(QStringLiteral("locked.jpg"));
        writeFile(locked, "x");
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        EXPECT_TRUE(ReadableFile::Problem(locked).contains(QStringLiteral("cannot be read")));
    }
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

    if (::geteuid() != 0) {
        // A folder that refuses new files: the old document stays as it was.
        writeFile(report, "{\\rtf1 kept}");
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(AtomicFile::Write(report, "{\\rtf1 lost?}", &error));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(readFile(report), QByteArray("{\\rtf1 kept}"));
    }
}
