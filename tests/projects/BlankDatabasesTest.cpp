/*
 * Checks that BlankDatabases creates the three empty SQLite database files, each holding exactly
 * its listed tables. It must never replace a file that is already there and must refuse names it
 * does not own. Each test works in a fresh TempDir and opens the results through Database.
 */
#include "common/TempDir.h"
#include "projects/BlankDatabases.h"
#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(BlankDatabases, CreatesTheThreeDatabasesWithTheirTables)
{
    TempDir dir;
    // The nested folder does not exist yet, so CreateMissing has to make it, because no error is
    // expected.
    const QString folder = dir.file(QStringLiteral("Velmora/Database"));
    QString error;
    const QStringList created = BlankDatabases::CreateMissing(folder, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // With nothing present, every name in FileNames is created, in the same order.
    EXPECT_EQ(created, BlankDatabases::FileNames());

    struct Case {
        QString file;
        QStringList tables;
    };
    const Case cases[] = {
        {QStringLiteral("ZizudODatabase.mdb"),
         {QStringLiteral("Projects"), QStringLiteral("MacroSections"), QStringLiteral("MacroText")}},
        {QStringLiteral("ZizudOQuestionnaires.mdb"),
         {QStringLiteral("Questionnaires"), QStringLiteral("Questions"), QStringLiteral("MultipleAnswers"),
          QStringLiteral("Reports"), QStringLiteral("Sections"), QStringLiteral("Subsections")}},
        {QStringLiteral("ZizudOprjBlank.mdb"),
         {QStringLiteral("Surveys"), QStringLiteral("SurveyStrings"), QStringLiteral("SurveyInts"),
          QStringLiteral("SurveyBools"), QStringLiteral("Visited")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        Database db;
        db.SetDatabaseFile(QDir(folder).filePath(c.file));
        ASSERT_NO_THROW(db.Open());
        for (const QString &table : c.tables) {
            EXPECT_TRUE(db.HasTable(table)) << table.toStdString();
            EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong(), 0);
        }
        // Counts every table except SQLite's internal ones, so a database with an extra table
        // fails the check.
        EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                               "AND name NOT LIKE 'sqlite%'")).toLongLong(),
                  c.tables.size());
    }
    // No work files left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    // A second call finds all three files present and creates nothing.
    EXPECT_EQ(BlankDatabases::CreateMissing(folder, &error), QStringList());
}

TEST(BlankDatabases, NeverOverwritesAnExistingFile)
{
    TempDir dir;
    const QString kept = dir.file(BlankDatabases::QuestionnaireDatabase);
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    QString error;
    // Create refuses to touch the existing file and reports why.
    EXPECT_FALSE(BlankDatabases::Create(dir.path(), BlankDatabases::QuestionnaireDatabase, &error));
    EXPECT_FALSE(error.isEmpty());

    error.clear();
    const QStringList created = BlankDatabases::CreateMissing(dir.path(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // CreateMissing skips the existing file without an error and returns only the two files it
    // made, in this order.
    EXPECT_EQ(created, (QStringList{BlankDatabases::MainDatabase, BlankDatabases::BlankProjectDatabase}));
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's own file"));
}

TEST(BlankDatabases, RefusesNamesThatAreNotItsOwn)
{
    TempDir dir;
    QString error;
    // A name that leads out of the folder is refused, Schema has nothing for an unknown name, and
    // no file appears.
    EXPECT_FALSE(BlankDatabases::Create(dir.path(), QStringLiteral("../elsewhere.mdb"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(BlankDatabases::Schema(QStringLiteral("Other.mdb")).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}
