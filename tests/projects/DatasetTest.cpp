/*
 * Exercises Dataset, a cursor over one table or one SQL query run through a Database, using the
 * questionnaire database of a scratch folder. A dataset is set up with SetTableName, or with
 * SetSQL plus SetParam, and then Open. First, Next and Eof walk its rows, and Append or Edit, then
 * SetField, then Post or Cancel change them. The tests pin down that :Name parameters are bound as
 * data and that rows keep their insertion order. They also check that moving on posts a pending
 * change, which datasets may be changed, how fields convert, and that auto-numbers are not reused.
 */
#include "common/TempDir.h"
#include "projects/BlankDatabases.h"
#include "platform/Database.h"
#include "platform/Dataset.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {
// A questionnaire database in a scratch folder, open.
class DatasetTest : public ::testing::Test
{
protected:
    // Creates the three blank databases and opens the questionnaire one, so every test starts from
    // empty tables.
    void SetUp() override
    {
        QString error;
        BlankDatabases::CreateMissing(dir.path(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        db.SetDatabaseFile(dir.file(BlankDatabases::QuestionnaireDatabase));
        db.Open();
    }

    // Appends one Questionnaires row through a table dataset, so each call also exercises Append,
    // SetField and Post.
    void addQuestionnaire(const QVariant &name, const QString &standard = QString())
    {
        Dataset ds(&db);
        ds.SetTableName(QStringLiteral("Questionnaires"));
        ds.Open();
        ds.Append();
        ds.SetField(QStringLiteral("Name"), name);
        ds.SetField(QStringLiteral("Standard"), standard);
        ds.Post();
    }

    // The Standard of every row the query finds for the name.
    QStringList standardsOf(const QVariant &name)
    {
        // The SQL is given as a list of lines that ends in a semicolon, and the name goes in
        // through :NameParam.
        Dataset ds(&db);
        ds.SetSQL(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM Questionnaires"),
                              QStringLiteral("WHERE Name = :NameParam;")});
        ds.SetParam(QStringLiteral("NameParam"), name);
        ds.Open();
        QStringList found;
        for (ds.First(); !ds.Eof(); ds.Next())
            found.append(ds.FieldAsString(QStringLiteral("Standard")));
        return found;
    }

    qint64 count(const QString &table)
    {
        return db.QueryValue(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
    }

    // The scratch folder is declared before the database, so it is built first and destroyed last.
    TempDir dir;
    Database db;
};
} // namespace

TEST_F(DatasetTest, ParameterValuesStayData)
{
    // Values holding quotes, colons, semicolons, comment markers, a bare ? and text shaped like
    // SQL; each must be stored and found as the literal string it is.
    const QString values[] = {
        QStringLiteral("O'Brien's site"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("a:b"),
        QStringLiteral("one; two"),
        QStringLiteral("name -- comment"),
        QStringLiteral(":Other"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("'; DROP TABLE Questionnaires; --"),
        QStringLiteral("?"),
    };
    // Value i gets the standard std<i>, so each lookup shows that it found only its own row.
    int n = 0;
    for (const QString &v : values)
        addQuestionnaire(v, QStringLiteral("std%1").arg(n++));
    addQuestionnaire(QStringLiteral("plain"), QStringLiteral("plain"));

    n = 0;
    for (const QString &v : values) {
        SCOPED_TRACE(v.toStdString());
        EXPECT_EQ(standardsOf(v), QStringList{QStringLiteral("std%1").arg(n++)});
    }
    // Nine values plus the plain row make 10, which shows the table is intact after all the
    // lookups.
    EXPECT_EQ(count(QStringLiteral("Questionnaires")), qint64(std::size(values)) + 1);

    // A value that looks like another parameter is not replaced in its turn.
    Dataset ds(&db);
    ds.SetSQL(QStringLiteral("SELECT * FROM Questionnaires WHERE Name = :NameParam OR Standard = :Other"));
    ds.SetParam(QStringLiteral("NameParam"), QStringLiteral(":Other"));
    ds.SetParam(QStringLiteral("Other"), QStringLiteral("plain"));
    ds.Open();
    // Two rows match: the one literally named ':Other' through NameParam and the 'plain' row
    // through Other.
    EXPECT_EQ(ds.RecordCount(), 2);

    // A :Name inside a quoted literal of the SQL text is text, not a parameter.
    Dataset literal(&db);
    literal.SetSQL(QStringLiteral("SELECT * FROM Questionnaires WHERE Name = ':Other' AND Standard <> :Std"));
    literal.SetParam(QStringLiteral("Std"), QStringLiteral("none"));
    literal.Open();
    // Only the row named ':Other' matches; values[5] is that name, so its standard is std5, which
    // differs from 'none'.
    ASSERT_EQ(literal.RecordCount(), 1);
    EXPECT_EQ(literal.FieldAsString(QStringLiteral("Standard")), QStringLiteral("std5"));
}

TEST_F(DatasetTest, MissingParameterIsAnError)
{
    Dataset ds(&db);
    ds.SetSQL(QStringLiteral("SELECT * FROM Questionnaires WHERE Name = :NameParam"));
    // Open throws when a :Name in the SQL has no value set, and it leaves the dataset inactive.
    EXPECT_THROW(ds.Open(), DatabaseError);
    EXPECT_FALSE(ds.Active());
}

TEST_F(DatasetTest, EmptyTextParameterMatchesNoRow)
{
    addQuestionnaire(QStringLiteral(""), QStringLiteral("empty name"));
    addQuestionnaire(QVariant(), QStringLiteral("no name"));
    addQuestionnaire(QStringLiteral("A"), QStringLiteral("a"));
    // Neither empty text nor a null value finds a row, though one row was stored with an empty
    // name and one with no name.
    EXPECT_TRUE(standardsOf(QStringLiteral("")).isEmpty());
    EXPECT_TRUE(standardsOf(QVariant()).isEmpty());
    EXPECT_EQ(standardsOf(QStringLiteral("A")), QStringList{QStringLiteral("a")});
}

TEST_F(DatasetTest, NamesAreComparedExactly)
{
    addQuestionnaire(QStringLiteral("Abc"), QStringLiteral("upper"));
    addQuestionnaire(QStringLiteral("abc"), QStringLiteral("lower"));
    addQuestionnaire(QStringLiteral("abc "), QStringLiteral("blank"));
    addQuestionnaire(QStringLiteral("\u00e9t\u00e9"), QStringLiteral("accent"));
    // Matching is exact: case, a trailing blank and accented letters all count.
    EXPECT_EQ(standardsOf(QStringLiteral("Abc")), QStringList{QStringLiteral("upper")});
    EXPECT_EQ(standardsOf(QStringLiteral("abc")), QStringList{QStringLiteral("lower")});
    EXPECT_EQ(standardsOf(QStringLiteral("abc ")), QStringList{QStringLiteral("blank")});
    EXPECT_EQ(standardsOf(QStringLiteral("ABC")), QStringList());
    EXPECT_EQ(standardsOf(QStringLiteral("\u00c9T\u00c9")), QStringList());
    EXPECT_EQ(standardsOf(QStringLiteral("\u00e9t\u00e9")), QStringList{QStringLiteral("accent")});
}

TEST_F(DatasetTest, RowsComeBackInInsertionOrder)
{
    // Out of key order, and indexed on (Name, QuestionNum): an index walk
    // would give them sorted.
    const int order[] = {5, 1, 4, 2, 3, 0};
    {
        Dataset ds(&db);
        ds.SetTableName(QStringLiteral("Questions"));
        ds.Open();
        for (int q : order) {
            ds.Append();
            ds.SetField(QStringLiteral("Name"), QStringLiteral("Q"));
            ds.SetField(QStringLiteral("QuestionNum"), q);
            ds.SetField(QStringLiteral("Question"), QStringLiteral("question %1").arg(q));
            ds.Post();
        }
        // Another questionnaire's rows in between must not disturb it.
        ds.Append();
        ds.SetField(QStringLiteral("Name"), QStringLiteral("Other"));
        ds.SetField(QStringLiteral("QuestionNum"), 0);
        ds.Post();
    }
    // Collects QuestionNum of the 'Q' rows in the order the dataset walks them, skipping the
    // 'Other' row that the table dataset also returns.
    auto numbers = [](Dataset &ds) {
        std::vector<int> seen;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldAsString(QStringLiteral("Name")) == QLatin1String("Q"))
                seen.push_back(ds.FieldAsInteger(QStringLiteral("QuestionNum")));
        return seen;
    };
    const std::vector<int> expected(std::begin(order), std::end(order));

    Dataset table(&db);
    table.SetTableName(QStringLiteral("Questions"));
    table.Open();
    EXPECT_EQ(numbers(table), expected);

    Dataset query(&db);
    query.SetSQL(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM Questions"),
                             QStringLiteral("WHERE Name = :NameParam;")});
    query.SetParam(QStringLiteral("NameParam"), QStringLiteral("Q"));
    query.Open();
    // The query finds the six 'Q' rows and not the other one.
    EXPECT_EQ(query.RecordCount(), 6);
    EXPECT_EQ(numbers(query), expected);

    // Read-only queries of one table too, though an index covers them.
    for (const char *sql : {"SELECT Name, QuestionNum FROM Questions WHERE Name = :NameParam;",
                            "select QuestionNum,Name\nfrom Questions\nwhere Name = :NameParam -- ours\n",
                            "SELECT Name, QuestionNum FROM Questions"}) {
        SCOPED_TRACE(sql);
        // The texts differ in column lists, case, line breaks, a trailing comment and a missing
        // WHERE; setting NameParam where the text has no such parameter is not an error.
        Dataset readOnly(&db);
        readOnly.SetSQL(QString::fromUtf8(sql));
        readOnly.SetParam(QStringLiteral("NameParam"), QStringLiteral("Q"));
        readOnly.Open();
        EXPECT_EQ(numbers(readOnly), expected);
    }
    // A query that orders its rows itself keeps its order.
    Dataset sorted(&db);
    sorted.SetSQL(QStringLiteral("SELECT Name, QuestionNum FROM Questions WHERE Name = :NameParam ORDER BY QuestionNum DESC"));
    sorted.SetParam(QStringLiteral("NameParam"), QStringLiteral("Q"));
    sorted.Open();
    EXPECT_EQ(numbers(sorted), (std::vector<int>{5, 4, 3, 2, 1, 0}));

    // An edited row keeps its place.
    query.First();
    query.Next();
    query.Edit();
    query.SetField(QStringLiteral("Question"), QStringLiteral("changed"));
    query.Post();
    query.Close();
    query.Open();
    EXPECT_EQ(numbers(query), expected);
    query.First();
    query.Next();
    EXPECT_EQ(query.FieldAsString(QStringLiteral("Question")), QStringLiteral("changed"));
}

TEST_F(DatasetTest, AppendEditPostDelete)
{
    Dataset ds(&db);
    ds.SetTableName(QStringLiteral("Sections"));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 0);
    // An empty table dataset is at Eof right after Open.
    EXPECT_TRUE(ds.Eof());
    for (int i = 0; i < 4; ++i) {
        ds.Append();
        ds.SetField(QStringLiteral("Name"), QStringLiteral("Q"));
        ds.SetField(QStringLiteral("SectionNum"), i);
        ds.SetField(QStringLiteral("Section"), QStringLiteral("Section %1").arg(i));
        ds.Post();
        // The new row is the current one, and visible with its values.
        EXPECT_EQ(ds.FieldAsInteger(QStringLiteral("SectionNum")), i);
    }
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(count(QStringLiteral("Sections")), 4);

    // Edit and Post change the row in the table.
    ds.First();
    ds.Next();
    ds.Edit();
    ds.SetField(QStringLiteral("Section"), QStringLiteral("Renamed"));
    // SetField shows the new value at once, before Post.
    EXPECT_EQ(ds.FieldAsString(QStringLiteral("Section")), QStringLiteral("Renamed"));
    ds.Post();
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT Section FROM Sections WHERE SectionNum = 1")).toString(),
              QStringLiteral("Renamed"));

    // Cancel forgets an edit.
    ds.Edit();
    ds.SetField(QStringLiteral("Section"), QStringLiteral("Forgotten"));
    ds.Cancel();
    EXPECT_EQ(ds.FieldAsString(QStringLiteral("Section")), QStringLiteral("Renamed"));

    // Moving on posts a pending edit, as the old datasets did.
    ds.First();
    // SetField without Edit starts an edit on the current row, and Next then posts it.
    ds.SetField(QStringLiteral("Section"), QStringLiteral("Posted by Next"));
    ds.Next();
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT Section FROM Sections WHERE SectionNum = 0")).toString(),
              QStringLiteral("Posted by Next"));
    // ... and so does going back to the first row.
    ds.Append();
    ds.SetField(QStringLiteral("Name"), QStringLiteral("Q"));
    ds.SetField(QStringLiteral("SectionNum"), 9);
    ds.First();
    EXPECT_EQ(count(QStringLiteral("Sections")), 5);

    // Delete the current row: the next one becomes current.
    ds.First();
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.FieldAsInteger(QStringLiteral("SectionNum")), 1);

    // The delete-until-empty loop of the table rewrites.
    int deleted = 0;
    // Delete leaves the next row current, so this loop reaches Eof after 4 deletes; the ASSERT_LE
    // stops a loop that never gets there.
    ds.First();
    while (!ds.Eof()) {
        ds.Delete();
        ++deleted;
        ASSERT_LE(deleted, 4);
    }
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(count(QStringLiteral("Sections")), 0);
    // On an empty dataset, Delete and field reads throw.
    EXPECT_THROW(ds.Delete(), DatabaseError);
    EXPECT_THROW(ds.FieldAsString(QStringLiteral("Section")), DatabaseError);
}

TEST_F(DatasetTest, DeleteLoopOnAQueryLeavesOtherRows)
{
    for (const char *name : {"A", "B", "A", "B", "A"})
        addQuestionnaire(QString::fromLatin1(name));
    Dataset ds(&db);
    ds.SetSQL(QStringLiteral("SELECT * FROM Questionnaires WHERE Name = :NameParam"));
    ds.SetParam(QStringLiteral("NameParam"), QStringLiteral("A"));
    ds.Open();
    // Three of the five rows are named A. Each Delete lowers RecordCount, which ends the loop, and
    // the two B rows stay.
    EXPECT_EQ(ds.RecordCount(), 3);
    while (ds.RecordCount() > 0) {
        ds.First();
        ds.Delete();
    }
    EXPECT_EQ(count(QStringLiteral("Questionnaires")), 2);
    EXPECT_TRUE(standardsOf(QStringLiteral("A")).isEmpty());
}

TEST_F(DatasetTest, FieldConversions)
{
    // The row has a null ID, a QuestionNum wider than 16 bits, text with blanks around 12, a
    // negative Type, a null and the text '0'.
    db.Execute(QStringLiteral("INSERT INTO Questions (ID, Name, QuestionNum, Question, Type, QuestionSection, ReportSection) "
                              "VALUES (NULL, 'N', 65538, ' 12 ', -7, NULL, '0')"));
    Dataset ds(&db);
    ds.SetTableName(QStringLiteral("Questions"));
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldAsInteger(QStringLiteral("QuestionNum")), 65538);
    EXPECT_EQ(ds.FieldAsInteger(QStringLiteral("Type")), -7);
    // FieldAsInteger reads ' 12 ' as 12, and a null reads as 0 and as empty text.
    EXPECT_EQ(ds.FieldAsInteger(QStringLiteral("Question")), 12);
    EXPECT_EQ(ds.FieldAsInteger(QStringLiteral("ID")), 0);
    EXPECT_EQ(ds.FieldAsString(QStringLiteral("ID")), QString());
    EXPECT_EQ(ds.FieldAsString(QStringLiteral("QuestionNum")), QStringLiteral("65538"));
    // FieldAsBoolean treats null and '0' as false and -7 as true; HasField matches names including
    // case, and an unknown name throws.
    EXPECT_FALSE(ds.FieldAsBoolean(QStringLiteral("QuestionSection")));
    EXPECT_TRUE(ds.FieldAsBoolean(QStringLiteral("Type")));
    EXPECT_FALSE(ds.FieldAsBoolean(QStringLiteral("ReportSection")));
    EXPECT_TRUE(ds.HasField(QStringLiteral("ReportSection")));
    EXPECT_FALSE(ds.HasField(QStringLiteral("reportsection")));
    EXPECT_THROW(ds.FieldAsString(QStringLiteral("NoSuchField")), DatabaseError);
}

TEST_F(DatasetTest, AutoNumbersAreNeverReused)
{
    addQuestionnaire(QStringLiteral("one"));
    addQuestionnaire(QStringLiteral("two"));
    addQuestionnaire(QStringLiteral("three"));
    // The three appends number the IDs 1, 2 and 3.
    const qint64 highest = db.QueryValue(QStringLiteral("SELECT max(ID) FROM Questionnaires")).toLongLong();
    EXPECT_EQ(highest, 3);

    // Delete the newest row (the one a plain rowid would hand out again).
    db.Execute(QStringLiteral("DELETE FROM Questionnaires WHERE ID = ?"), {highest});
    // ... and reopen, so nothing in memory remembers it.
    db.Close();
    db.Open();

    Dataset ds(&db);
    ds.SetTableName(QStringLiteral("Questionnaires"));
    // The newest row was deleted and the connection reopened, yet the next ID is still 4, not 3
    // again, and Post puts it in the dataset at once.
    ds.Open();
    ds.Append();
    ds.SetField(QStringLiteral("Name"), QStringLiteral("four"));
    ds.Post();
    // The new ID is visible in the dataset right after Post.
    EXPECT_EQ(ds.FieldAsInteger(QStringLiteral("ID")), highest + 1);

    // Even with the table empty, the next ID is 5.
    db.Execute(QStringLiteral("DELETE FROM Questionnaires"));
    addQuestionnaire(QStringLiteral("five"));
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT ID FROM Questionnaires")).toLongLong(), highest + 2);
}

TEST_F(DatasetTest, OnlyPlainTablesAndSelectAllQueriesCanBeChanged)
{
    // SetTableName itself refuses a name with a statement separator and an empty name.
    EXPECT_THROW(Dataset(&db).SetTableName(QStringLiteral("Questionnaires; DROP TABLE Questions")), DatabaseError);
    EXPECT_THROW(Dataset(&db).SetTableName(QStringLiteral("")), DatabaseError);

    addQuestionnaire(QStringLiteral("A"));
    Dataset ds(&db);
    // A query that names its columns can be read but not changed: Append, Edit and Delete throw,
    // and the row stays.
    ds.SetSQL(QStringLiteral("SELECT Name, Standard FROM Questionnaires WHERE Name = :NameParam"));
    ds.SetParam(QStringLiteral("NameParam"), QStringLiteral("A"));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_THROW(ds.Append(), DatabaseError);
    EXPECT_THROW(ds.Edit(), DatabaseError);
    EXPECT_THROW(ds.Delete(), DatabaseError);
    EXPECT_EQ(count(QStringLiteral("Questionnaires")), 1);
}

TEST_F(DatasetTest, ExecuteBindsItsParameters)
{
    addQuestionnaire(QStringLiteral("keep"));
    addQuestionnaire(QStringLiteral("x' OR '1'='1"));
    Dataset ds(&db);
    ds.SetSQL(QStringLiteral("DELETE FROM Questionnaires WHERE Name = :NameParam"));
    ds.SetParam(QStringLiteral("NameParam"), QStringLiteral("x' OR '1'='1"));
    // The value looks like SQL that would match every row; bound as data it removes only its own
    // row and leaves 'keep'.
    ds.Execute();
    EXPECT_EQ(standardsOf(QStringLiteral("keep")).size(), 1);
    EXPECT_EQ(count(QStringLiteral("Questionnaires")), 1);

    // The project load's data-definition statement.
    Database project;
    // project is given the blank project database but never opened, so Execute opens it.
    project.SetDatabaseFile(dir.file(BlankDatabases::BlankProjectDatabase));
    project.Execute(QStringLiteral("DROP TABLE Visited"));
    Dataset ddl(&project);
    // The column types LONG and YESNO and a named primary key must be accepted, so that the table
    // can be made again.
    ddl.SetSQL(QStringLiteral("CREATE TABLE Visited (SurveyID LONG, Answer LONG, Visited YESNO, "
                              "CONSTRAINT PrimaryKey PRIMARY KEY (SurveyID, Answer) )"));
    ddl.Execute();
    EXPECT_TRUE(project.HasTable(QStringLiteral("Visited")));
}

TEST_F(DatasetTest, PendingChangeWhenMovingOn)
{
    // Each case starts from one row, appends a new row, may set a field, then makes one move;
    // expectedRows shows whether the new row reached the table.
    struct Case {
        const char *name;
        bool setField;             // a field of the new row was set
        std::function<void(Dataset &)> move;
        qint64 expectedRows;       // in the table afterwards (one was there)
    };
    const Case cases[] = {
        {"Next posts a new row", true, [](Dataset &ds) { ds.Next(); }, 2},
        {"First posts a new row", true, [](Dataset &ds) { ds.First(); }, 2},
        {"Append posts the row before", true, [](Dataset &ds) { ds.Append(); ds.Cancel(); }, 2},
        {"explicit Edit keeps the new row", true, [](Dataset &ds) { ds.Edit(); ds.Post(); }, 2},
        {"Close drops it", true, [](Dataset &ds) { ds.Close(); }, 1},
        {"Cancel drops it", true, [](Dataset &ds) { ds.Cancel(); }, 1},
        {"Delete drops it", true, [](Dataset &ds) { ds.Delete(); }, 1},
        {"an untouched new row is not written by Next", false, [](Dataset &ds) { ds.Next(); }, 1},
        {"an untouched new row is not written by First", false, [](Dataset &ds) { ds.First(); }, 1},
        {"but Post writes it", false, [](Dataset &ds) { ds.Post(); }, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.Execute(QStringLiteral("DELETE FROM Sections"));
        db.Execute(QStringLiteral("INSERT INTO Sections (Name) VALUES ('first')"));
        Dataset ds(&db);
        ds.SetTableName(QStringLiteral("Sections"));
        ds.Open();
        ds.Append();
        if (c.setField)
            ds.SetField(QStringLiteral("Name"), QStringLiteral("new"));
        // Next, First and a second Append post a new row that has a field set, while Close, Cancel
        // and Delete drop it. An untouched new row is written only by an explicit Post.
        c.move(ds);
        EXPECT_EQ(count(QStringLiteral("Sections")), c.expectedRows);
        // Where the new row was written, exactly one row must carry its name.
        if (c.expectedRows == 2 && c.setField) {
            EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT count(*) FROM Sections WHERE Name = 'new'")).toLongLong(), 1);
        }
    }
}
