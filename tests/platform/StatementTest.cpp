#include "common/TempDir.h"
#include "platform/Database.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {
const QString Select = QStringLiteral("SELECT v FROM T WHERE id = ?");

// Three rows: one with id 1, two with id 3.
struct SmallDatabase
{
    TempDir dir;
    Database db;
    SmallDatabase()
    {
        const QString path = dir.file(QStringLiteral("small.db"));
        QString error;
        EXPECT_TRUE(Database::CreateFromScript(path,
                                               QStringLiteral("CREATE TABLE T (id INTEGER, v TEXT);"
                                                              "INSERT INTO T VALUES (1, 'one');"
                                                              "INSERT INTO T VALUES (3, 'three');"
                                                              "INSERT INTO T VALUES (3, 'another three');"),
                                               &error))
            << error.toStdString();
        db.SetDatabaseFile(path);
        db.Open();
    }
};
} // namespace

// A statement being stepped keeps its row and values whatever else runs the
// same text in the meantime: the outer loop reads every row of its own value,
// in order, and no row of the value the other call bound.
TEST(Statement, AnotherCallWithTheSameTextLeavesASteppedStatementAlone)
{
    const struct
    {
        const char *name;
        std::function<void(Database &)> interfere;
    } cases[] = {
        {"QueryValue", [](Database &db) { EXPECT_EQ(db.QueryValue(Select, {1}).toString(), QStringLiteral("one")); }},
        {"Execute", [](Database &db) { db.Execute(Select, {1}); }},
        {"a second Query stepped to its end", [](Database &db) {
             auto q = db.Query(Select, {1});
             int rows = 0;
             while (q.Next())
                 ++rows;
             EXPECT_EQ(rows, 1);
         }},
        {"a second Query left half-way", [](Database &db) {
             auto q = db.Query(Select, {3});
             EXPECT_TRUE(q.Next());
         }},
        {"a second Query bound by Add", [](Database &db) {
             auto q = db.Query(Select);
             q.Add(1);
             EXPECT_TRUE(q.Next());
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SmallDatabase small;
        QStringList seen;
        auto q = small.db.Query(Select, {3});
        // A bound on the loop so the fault shows as a failure, not a hang.
        while (seen.size() < 10 && q.Next()) {
            seen.append(q.Text(0));
            c.interfere(small.db);
        }
        EXPECT_EQ(seen.join(QStringLiteral(" | ")).toStdString(), "three | another three");
    }
}

TEST(Statement, CloseIsRefusedWhileAStatementIsAliveAndTheStatementGoesOn)
{
    SmallDatabase small;
    {
        auto q = small.db.Query(QStringLiteral("SELECT v FROM T ORDER BY rowid"));
        ASSERT_TRUE(q.Next());
        EXPECT_EQ(small.db.LiveStatements(), 1);
        EXPECT_THROW(small.db.Close(), DatabaseError);
        EXPECT_THROW(small.db.SetDatabaseFile(small.dir.file(QStringLiteral("other.db"))), DatabaseError);
        EXPECT_TRUE(small.db.IsOpen());
        EXPECT_EQ(small.db.DatabaseFile(), small.dir.file(QStringLiteral("small.db")));
        ASSERT_TRUE(q.Next());
        EXPECT_EQ(q.Text(0), QStringLiteral("three"));
    }
    EXPECT_EQ(small.db.LiveStatements(), 0);
    small.db.Close();
    EXPECT_FALSE(small.db.IsOpen());
}

// A statement moved out of a function is still the one alive, counted once.
TEST(Statement, AMovedStatementIsCountedOnce)
{
    SmallDatabase small;
    auto make = [&] { return small.db.Query(Select, {3}); };
    {
        Statement q = make();
        EXPECT_EQ(small.db.LiveStatements(), 1);
        ASSERT_TRUE(q.Next());
        EXPECT_THROW(small.db.Close(), DatabaseError);
    }
    EXPECT_EQ(small.db.LiveStatements(), 0);
    EXPECT_NO_THROW(small.db.Close());
}

TEST(Statement, ValuesMustMatchThePlaceholders)
{
    SmallDatabase small;
    const struct
    {
        const char *name;
        std::function<void(Database &)> call;
    } cases[] = {
        {"Execute with too few", [](Database &db) { db.Execute(Select); }},
        {"Execute with too many", [](Database &db) { db.Execute(Select, {1, 2}); }},
        {"QueryValue with too few", [](Database &db) { db.QueryValue(Select); }},
        {"Query with too many", [](Database &db) { db.Query(Select, {1, 2}); }},
        {"Add past the last", [](Database &db) { db.Query(Select).Add(1).Add(2); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.call(small.db), DatabaseError);
        // A refused call leaves no statement behind.
        EXPECT_EQ(small.db.LiveStatements(), 0);
    }
    EXPECT_EQ(small.db.QueryValue(Select, {1}).toString(), QStringLiteral("one"));
}

// A cached statement comes back clean: no row and no value of its last use.
TEST(Statement, ACachedStatementStartsAfreshEachTime)
{
    SmallDatabase small;
    {
        auto q = small.db.Query(Select, {3});
        ASSERT_TRUE(q.Next());
    }
    auto q = small.db.Query(Select);
    q.Add(1);
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Text(0), QStringLiteral("one"));
    EXPECT_FALSE(q.Next());
    small.db.Execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {7, QStringLiteral("seven")});
    EXPECT_EQ(small.db.QueryValue(Select, {7}).toString(), QStringLiteral("seven"));
    EXPECT_TRUE(small.db.QueryValue(Select, {8}).isNull());
}
