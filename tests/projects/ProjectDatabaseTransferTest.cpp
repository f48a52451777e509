/*
 * Tests the rules for moving a project's database file in and out. Names must be usable as file
 * names. An import reads the project name and folder from the file's path. An export copies to a
 * new path only and reports the system's reason only when a copy was actually tried.
 */
#include "projects/ProjectDatabaseTransfer.h"

#include "projects/BlankDatabases.h"
#include "projects/DatabaseLocations.h"

#include "common/TempDir.h"
#include "common/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(ProjectDatabaseTransfer, ProjectNamesMustBeUsableInFileNames)
{
    const struct {
        const char *name;
        bool valid;
    } cases[] = {
        {"Smith", true}, {"Main Street 12-B", true}, {"", false}, {"  ", false}, {"a:b", false},
        {"a\\b", false}, {"a/b", false}, {"what?", false}, {"#1", false}, {"say \"hi\"", false}, {"tab\there", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProjectDatabaseTransfer::IsValidProjectName(QString::fromLatin1(c.name)), c.valid) << c.name;
}

TEST(ProjectDatabaseTransfer, ImportTakesNameAndFolderFromTheFile)
{
    TempDir dir;
    ASSERT_FALSE(BlankDatabases::CreateMissing(dir.path()).isEmpty());
    // The project name comes from the part of the file name before the fixed suffix, which gives
    // "Smith" here.
    const QString file = dir.file(QStringLiteral("SmithzizudOprj.mdb"));
    ASSERT_TRUE(QFile::copy(dir.file(BlankDatabases::BlankProjectDatabase), file));
    // The callback answers false for every name it is given.
    const auto check = ProjectDatabaseTransfer::CheckImport(file, [](const QString &) { return false; });
    ASSERT_TRUE(check.ok) << check.message.toStdString();
    EXPECT_EQ(check.projectName, QStringLiteral("Smith"));
    EXPECT_EQ(check.directory, dir.path());
    // Building the path back from the name and folder gives the imported file again, so import and
    // naming agree.
    EXPECT_EQ(DatabaseLocations::ProjectDatabaseFile(check.directory, check.projectName), file);
}

TEST(ProjectDatabaseTransfer, ExportRefusesAnExistingTarget)
{
    TempDir dir;
    const QString source = TestFiles::Write(dir.file(QStringLiteral("source.mdb")), "data");
    ASSERT_TRUE(QFileInfo(source).isFile());
    // Export refuses a target equal to the source and an empty target.
    EXPECT_FALSE(ProjectDatabaseTransfer::Export(source, source));
    EXPECT_FALSE(ProjectDatabaseTransfer::Export(source, QString()));
    EXPECT_TRUE(ProjectDatabaseTransfer::Export(source, dir.file(QStringLiteral("copy.mdb"))));
    // A second export to the same path fails because the first one created the file.
    EXPECT_FALSE(ProjectDatabaseTransfer::Export(source, dir.file(QStringLiteral("copy.mdb"))));
    EXPECT_FALSE(ProjectDatabaseTransfer::Export(dir.file(QStringLiteral("none.mdb")), dir.file(QStringLiteral("other.mdb"))));
}

// The system's reason comes back only for a copy that was tried.
TEST(ProjectDatabaseTransfer, AFailedExportGivesTheReasonOfTheCopy)
{
    TempDir dir;
    const QString source = TestFiles::Write(dir.file(QStringLiteral("source.mdb")), "data");
    ASSERT_TRUE(QFileInfo(source).isFile());
    const struct {
        const char *what;
        QString source;
        QString target;
        bool reasonGiven;
    } cases[] = {
        {"refused: the target exists", source, source, false},
        {"refused: no target", source, QString(), false},
        {"the source is gone", dir.file(QStringLiteral("none.mdb")), dir.file(QStringLiteral("other.mdb")), true},
        {"the target's folder is gone", source, dir.file(QStringLiteral("gone/copy.mdb")), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString reason;
        EXPECT_FALSE(ProjectDatabaseTransfer::Export(c.source, c.target, &reason));
        // The refused cases leave the reason empty; the missing source and the missing target
        // folder both come back with a reason.
        EXPECT_EQ(!reason.isEmpty(), c.reasonGiven) << reason.toStdString();
    }
}
