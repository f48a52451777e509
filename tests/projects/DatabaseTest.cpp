/*
 * Exercises Database, a SQLite-backed connection, on files made by BlankDatabases in a scratch
 * folder. The tests check that missing or non-database files are refused without being created or
 * changed, and that a text with several statements is refused. They check that Transaction guards
 * roll back unless committed and nest by depth, that Close rolls back, and what BackupTo does.
 * Several checks use a Database that was given a file but never opened, so Query, Execute and
 * QueryValue open it when needed.
 */
#include "common/TempDir.h"
#include "projects/BlankDatabases.h"
#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// Creates all three blank databases in the folder, failing the test on any error, and returns the
// path of the named one, the questionnaire database by default.
QString blankDatabase(const TempDir &dir, const QString &name = BlankDatabases::QuestionnaireDatabase)
{
    QString error;
    BlankDatabases::CreateMissing(dir.path(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return dir.file(name);
}

// Returns the file's bytes, or an empty array when the file cannot be opened.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

qint64 rowCount(Database &db, const QString &table)
{
    return db.QueryValue(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
}
} // namespace

TEST(Database, MissingFileIsReportedAndNeverCreated)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("nothing.mdb"));
    Database db;
    db.SetDatabaseFile(path);
    // Open must throw a DatabaseError whose message includes the path, and the file must not be
    // created along the way.
    try {
        db.Open();
        FAIL() << "a missing database opened";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(QFileInfo::exists(path));

    // Every way in goes through the same check.
    EXPECT_THROW(db.Query(QStringLiteral("SELECT * FROM Questionnaires")), DatabaseError);
    EXPECT_THROW(db.Execute(QStringLiteral("CREATE TABLE T (A)")), DatabaseError);
    EXPECT_FALSE(db.BackupTo(dir.file(QStringLiteral("copy.bak"))));
    EXPECT_FALSE(QFileInfo::exists(path));

    // A Database with no file set also refuses to open.
    Database none;
    EXPECT_THROW(none.Open(), DatabaseError);
    // A folder is not a database file either.
    none.SetDatabaseFile(dir.path());
    EXPECT_THROW(none.Open(), DatabaseError);
}

TEST(Database, FileThatIsNotADatabaseIsRefusedAndLeftAlone)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // The 16-byte header that begins a database file; followed by junk bytes, the file must still
    // be refused.
    QByteArray header("SQLite format 3\0", 16);
    const Case cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("Name,Standard\nA,B\n")},
        {"short header", QByteArray("SQLite form")},
        {"header then garbage", header + QByteArray(4096, '\xA5')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.file(QStringLiteral("broken.mdb"));
        writeFile(path, c.bytes);
        Database db;
        db.SetDatabaseFile(path);
        EXPECT_THROW(db.Open(), DatabaseError);
        EXPECT_FALSE(db.IsOpen());
        // The refusal leaves the bytes on disk exactly as they were written.
        EXPECT_EQ(contents(path), c.bytes);
    }
}

TEST(Database, OpensTheBlankDatabases)
{
    TempDir dir;
    blankDatabase(dir);
    for (const QString &name : BlankDatabases::FileNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(Database::IsDatabaseFile(dir.file(name)));
        Database db;
        db.SetDatabaseFile(dir.file(name));
        EXPECT_NO_THROW(db.Open());
        EXPECT_TRUE(db.IsOpen());
    }
}

TEST(Database, RefusesSeveralStatementsInOneText)
{
    // Only the first would run, and the rest would be lost without a word.
    TempDir dir;
    Database db;
    db.SetDatabaseFile(blankDatabase(dir));
    // The text holds two statements, so the whole text is refused; the row count of 0 shows that
    // even the first one did not run.
    EXPECT_THROW(db.Execute(QStringLiteral("INSERT INTO Sections (Name) VALUES ('a'); DELETE FROM Questionnaires")),
                 DatabaseError);
    EXPECT_EQ(rowCount(db, QStringLiteral("Sections")), 0);
    // A closing semicolon, blanks and comments are no second statement.
    EXPECT_NO_THROW(db.Execute(QStringLiteral("INSERT INTO Sections (Name) VALUES ('a');  \n-- done\n")));
    EXPECT_EQ(rowCount(db, QStringLiteral("Sections")), 1);
}

TEST(Database, UncommittedTransactionLeavesTheTableAsItWas)
{
    TempDir dir;
    Database db;
    db.SetDatabaseFile(blankDatabase(dir));
    // One row with Section 'Site' is the state each later block must return to.
    db.Execute(QStringLiteral("INSERT INTO Sections (Name, SectionNum, Section) VALUES (?, ?, ?)"),
               {QStringLiteral("Q"), 0, QStringLiteral("Site")});

    {
        // The guard goes out of scope without Commit, so both the delete and the insert are undone
        // and the depth drops back to 0.
        Transaction t(db);
        db.Execute(QStringLiteral("DELETE FROM Sections"));
        db.Execute(QStringLiteral("INSERT INTO Sections (Name) VALUES ('other')"));
        // no Commit
    }
    EXPECT_EQ(db.TransactionDepth(), 0);
    EXPECT_EQ(rowCount(db, QStringLiteral("Sections")), 1);
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT Section FROM Sections")).toString(), QStringLiteral("Site"));

    // An error midway through a rewrite undoes its first half.
    try {
        // The third statement names an unknown field and throws before Commit. Unwinding destroys
        // the guard, which rolls back the delete and the insert that came before.
        Transaction t(db);
        db.Execute(QStringLiteral("DELETE FROM Sections"));
        db.Query(QStringLiteral("INSERT INTO Sections (Name) VALUES (?)")).Add(QStringLiteral("Q")).Run();
        db.Execute(QStringLiteral("INSERT INTO Sections (NoSuchField) VALUES (1)"));
        t.Commit();
        FAIL() << "an unknown field was accepted";
    } catch (const DatabaseError &) {
    }
    EXPECT_EQ(db.TransactionDepth(), 0);
    EXPECT_EQ(rowCount(db, QStringLiteral("Sections")), 1);
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT Section FROM Sections")).toString(), QStringLiteral("Site"));

    // Any exception, not only the database's own.
    try {
        // A plain exception unwinds the guard in the same way.
        Transaction t(db);
        db.Execute(QStringLiteral("DELETE FROM Sections"));
        throw std::runtime_error("stop");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(rowCount(db, QStringLiteral("Sections")), 1);

    // What was committed is on disk for the next connection.
    {
        Transaction t(db);
        db.Execute(QStringLiteral("INSERT INTO Sections (Name) VALUES ('kept')"));
        t.Commit();
    }
    // Closing and then reading through a second connection shows the committed row reached the
    // file: 'Site' plus 'kept' makes 2.
    db.Close();
    Database again;
    again.SetDatabaseFile(db.DatabaseFile());
    EXPECT_EQ(rowCount(again, QStringLiteral("Sections")), 2);
}

TEST(Database, NestedTransactions)
{
    // Each case inserts one row at each level, and the inner guard raises the depth to 2. Rolling
    // back the inner level keeps the outer row. Rolling back the outer level drops both rows, even
    // one the inner level committed.
    struct Case {
        const char *name;
        bool commitInner;
        bool commitOuter;
        qint64 expectedRows; // of the two inserted, one per level
    };
    const Case cases[] = {
        {"both committed", true, true, 2},
        {"inner rolled back", false, true, 1},
        {"outer rolled back", true, false, 0},
        {"neither", false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Database db;
        db.SetDatabaseFile(blankDatabase(dir));
        {
            Transaction outer(db);
            db.Execute(QStringLiteral("INSERT INTO Sections (Name) VALUES ('outer')"));
            {
                Transaction inner(db);
                EXPECT_EQ(db.TransactionDepth(), 2);
                db.Execute(QStringLiteral("INSERT INTO Sections (Name) VALUES ('inner')"));
                if (c.commitInner)
                    inner.Commit();
            }
            EXPECT_EQ(db.TransactionDepth(), 1);
            if (c.commitOuter)
                outer.Commit();
        }
        EXPECT_EQ(db.TransactionDepth(), 0);
        EXPECT_EQ(rowCount(db, QStringLiteral("Sections")), c.expectedRows);
        // When one row is left, it must be the outer one.
        if (c.expectedRows == 1) {
            EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT Name FROM Sections")).toString(), QStringLiteral("outer"));
        }
    }
}

TEST(Database, CommitOrRollbackWithoutTransactionIsAnError)
{
    TempDir dir;
    Database db;
    db.SetDatabaseFile(blankDatabase(dir));
    // At depth 0, Commit and Rollback throw rather than doing nothing.
    EXPECT_THROW(db.Commit(), DatabaseError);
    EXPECT_THROW(db.Rollback(), DatabaseError);
}

TEST(Database, ClosingRollsBackAnOpenTransaction)
{
    TempDir dir;
    const QString path = blankDatabase(dir);
    {
        Database db;
        db.SetDatabaseFile(path);
        // Begin is called without a guard; Close must roll it back and reset the depth, so a fresh
        // connection sees no row.
        db.Begin();
        db.Execute(QStringLiteral("INSERT INTO Sections (Name) VALUES ('x')"));
        db.Close();
        EXPECT_EQ(db.TransactionDepth(), 0);
    }
    Database db;
    db.SetDatabaseFile(path);
    EXPECT_EQ(rowCount(db, QStringLiteral("Sections")), 0);
}

TEST(Database, BackupMakesAReadableCopyAndReplacesTheOldOne)
{
    TempDir dir;
    Database db;
    db.SetDatabaseFile(blankDatabase(dir));
    db.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard) VALUES (?, ?)"),
               {QStringLiteral("Phase I"), QStringLiteral("E1527")});

    // The backup sits in the same folder as the source file.
    const QString backup = dir.file(QStringLiteral("ZizudOQuestionnaires.bak"));
    struct Case {
        const char *name;
        QByteArray previous; // what was at the backup's place before; null = nothing
    };
    const Case cases[] = {
        {"no previous copy", QByteArray()},
        {"previous copy is not a database", QByteArray("old junk, not a database")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(backup);
        if (!c.previous.isNull())
            writeFile(backup, c.previous);
        // The copy must open as a database with the inserted row and every table, whether or not a
        // file stood there before, even one that is not a database.
        ASSERT_TRUE(db.BackupTo(backup));
        Database copy;
        copy.SetDatabaseFile(backup);
        ASSERT_NO_THROW(copy.Open());
        EXPECT_EQ(copy.QueryValue(QStringLiteral("SELECT Standard FROM Questionnaires WHERE Name = ?"),
                                  {QStringLiteral("Phase I")}).toString(),
                  QStringLiteral("E1527"));
        EXPECT_TRUE(copy.HasTable(QStringLiteral("Subsections")));
    }

    // A later backup replaces the previous copy.
    db.Execute(QStringLiteral("DELETE FROM Questionnaires"));
    // After every questionnaire is deleted, a new backup over the old copy holds none.
    ASSERT_TRUE(db.BackupTo(backup));
    Database copy;
    copy.SetDatabaseFile(backup);
    EXPECT_EQ(rowCount(copy, QStringLiteral("Questionnaires")), 0);
    // The original is still usable after a backup.
    EXPECT_NO_THROW(db.Execute(QStringLiteral("INSERT INTO Sections (Name) VALUES ('x')")));
}

TEST(Database, BackupRefusals)
{
    TempDir dir;
    Database db;
    const QString path = blankDatabase(dir);
    db.SetDatabaseFile(path);
    db.Execute(QStringLiteral("INSERT INTO Sections (Name) VALUES ('x')"));
    // A destination in a folder that does not exist fails.
    EXPECT_FALSE(db.BackupTo(dir.file(QStringLiteral("no/such/folder/copy.bak"))));
    // Onto its own file.
    EXPECT_FALSE(db.BackupTo(path));
    // The source file reached through a ./ path is still seen as the source and refused, and its
    // row stays.
    EXPECT_FALSE(db.BackupTo(dir.file(QStringLiteral("./ZizudOQuestionnaires.mdb"))));
    EXPECT_EQ(rowCount(db, QStringLiteral("Sections")), 1);
    // No work file left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}
