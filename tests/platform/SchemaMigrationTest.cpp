/*
 * Tests how Database upgrades a file's schema on Open. makeDatabase creates data.mdb with a
 * Surveys table and sets SQLite's user_version to the given number, which SchemaVersion reports.
 * stepsTo3 gives steps to versions 2 and 3 that count their runs. The last test covers statements
 * made by Query.
 */
#include "common/TempDir.h"
#include "platform/Database.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString makeDatabase(const TempDir &dir, int version)
{
    const QString path = dir.file(QStringLiteral("data.mdb"));
    QString error;
    const bool made = Database::CreateFromScript(
        path, QStringLiteral("CREATE TABLE Surveys (SurveyID INTEGER, Name TEXT); PRAGMA user_version = %1;").arg(version),
        &error);
    EXPECT_TRUE(made) << error.toStdString();
    return path;
}

// Each step is a target version paired with a function run on the open database; applied is
// incremented before the step's SQL runs.
std::vector<Database::SchemaStep> stepsTo3(int *applied)
{
    return {
        {2, [applied](Database &db) { ++*applied; db.Execute(QStringLiteral("CREATE TABLE Extra (Id INTEGER)")); }},
        {3, [applied](Database &db) { ++*applied; db.Execute(QStringLiteral("CREATE INDEX ExtraId ON Extra (Id)")); }},
    };
}

} // namespace

TEST(SchemaMigration, EachMissingStepIsAppliedOnceInOrder)
{
    struct Case {
        int fileVersion;
        int expectedApplied;
    };
    // Each pair is a file version and the number of steps expected to run: files at 0 or 1 need
    // both steps, version 2 needs only step 3, and version 3 needs none.
    for (const Case &c : {Case{0, 2}, Case{1, 2}, Case{2, 1}, Case{3, 0}}) {
        TempDir dir;
        const QString path = makeDatabase(dir, c.fileVersion);
        // A file already at version 2 or 3 must have the Extra table that step 2 would have made,
        // because step 3 indexes it and HasTable checks for it.
        if (c.fileVersion >= 2) {
            Database raw;
            raw.SetDatabaseFile(path);
            raw.Execute(QStringLiteral("CREATE TABLE Extra (Id INTEGER)"));
            raw.Close();
        }
        int applied = 0;
        Database db;
        db.SetSchemaSteps(stepsTo3(&applied));
        db.SetDatabaseFile(path);
        db.Open();
        EXPECT_EQ(applied, c.expectedApplied) << "file version " << c.fileVersion;
        EXPECT_EQ(db.SchemaVersion(), 3);
        EXPECT_TRUE(db.HasTable(QStringLiteral("Extra")));
        db.Close();
        // Opening again finds nothing left to do.
        applied = 0;
        db.Open();
        EXPECT_EQ(applied, 0);
    }
}

TEST(SchemaMigration, ACurrentFileWithoutStepsIsLeftAsItIs)
{
    TempDir dir;
    const QString path = makeDatabase(dir, Database::BaseSchemaVersion);
    const QByteArray before = bytesOf(path);
    Database db;
    db.SetDatabaseFile(path);
    db.Open();
    EXPECT_EQ(db.SchemaVersion(), 1);
    db.Close();
    // With no steps and a current version, Open leaves every byte of the file as it was.
    EXPECT_EQ(bytesOf(path), before);
}

TEST(SchemaMigration, AFailingStepRollsBackToTheLastCompleteVersion)
{
    TempDir dir;
    const QString path = makeDatabase(dir, 1);
    Database db;
    db.SetSchemaSteps({
        {2, [](Database &d) { d.Execute(QStringLiteral("CREATE TABLE Extra (Id INTEGER)")); }},
        {3, [](Database &d) {
             d.Execute(QStringLiteral("CREATE TABLE Half (Id INTEGER)"));
             d.Execute(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
         }},
    });
    db.SetDatabaseFile(path);
    // Step 3 fails at its insert into a missing table, so Open throws and the database stays
    // closed.
    EXPECT_THROW(db.Open(), DatabaseError);
    EXPECT_FALSE(db.IsOpen());

    Database check;
    check.SetDatabaseFile(path);
    check.Open();
    // The file stays at version 2, with Extra but without Half: step 2's work remained committed,
    // and step 3's table went away with its failure.
    EXPECT_EQ(check.SchemaVersion(), 2);
    EXPECT_TRUE(check.HasTable(QStringLiteral("Extra")));
    EXPECT_FALSE(check.HasTable(QStringLiteral("Half")));
}

TEST(SchemaMigration, AFileOfANewerVersionIsRefusedAndNotAltered)
{
    TempDir dir;
    const QString path = makeDatabase(dir, 7);
    const QByteArray before = bytesOf(path);
    int applied = 0;
    Database db;
    db.SetSchemaSteps(stepsTo3(&applied));
    db.SetDatabaseFile(path);
    try {
        db.Open();
        FAIL() << "a newer file was opened";
    } catch (const DatabaseError &e) {
        // The message names the file and says a newer version of the program is needed.
        EXPECT_TRUE(e.message().contains(QStringLiteral("newer version of the program"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(path));
    }
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(applied, 0);
    // Neither step ran, and the file's bytes are unchanged.
    EXPECT_EQ(bytesOf(path), before);
}

TEST(Statement, ResetsWhenItGoesOutOfScopeAndNestsOnOneText)
{
    TempDir dir;
    const QString path = makeDatabase(dir, 1);
    Database db;
    db.SetDatabaseFile(path);
    {
        auto insert = db.Query(QStringLiteral("INSERT INTO Surveys (SurveyID, Name) VALUES (?, ?)"));
        for (int i = 1; i <= 3; ++i)
            insert.Add(i).Add(QStringLiteral("S%1").arg(i)).Run();
    }
    const QString select = QStringLiteral("SELECT SurveyID, Name FROM Surveys WHERE SurveyID >= ? ORDER BY SurveyID");
    {
        auto outer = db.Query(select, {2});
        ASSERT_TRUE(outer.Next());
        EXPECT_EQ(outer.Int(0), 2);
        // The same text again while the first is half-way: a statement of its own.
        auto inner = db.Query(select, {1});
        int count = 0;
        while (inner.Next())
            ++count;
        EXPECT_EQ(count, 3);
        ASSERT_TRUE(outer.Next());
        EXPECT_EQ(outer.Text(1), QStringLiteral("S3"));
    }
    // Left half-way, then reset: a new query starts from the first row and
    // the file is not kept locked by a pending read.
    {
        auto q = db.Query(select, {1});
        ASSERT_TRUE(q.Next());
    }
    auto again = db.Query(select, {1});
    ASSERT_TRUE(again.Next());
    EXPECT_EQ(again.Int(0), 1);
    // Binding more values than the text has placeholders throws at Query, and so does text that
    // does not compile.
    EXPECT_THROW(db.Query(select, {1, 2}), DatabaseError);
    EXPECT_THROW(db.Query(QStringLiteral("SELECT nothing FROM nowhere")), DatabaseError);
}
