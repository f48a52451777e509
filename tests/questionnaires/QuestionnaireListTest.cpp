/*
 * Tests QuestionnaireList. In memory, it checks the byte-order sort and add, update and remove,
 * along with QuestionnaireName's rules for names that can be file names. Against the fixture's
 * database, it checks the save-and-load round trip and the rule that a list is never written after
 * a failed load or into a database other than the one it was loaded from. It also checks that a
 * failed table read keeps the entries, and that DeleteQuestionnaire clears one name's rows from
 * all six tables.
 */
#include "questionnaires/QuestionnaireSchema.h"
#include "QuestionnaireFixture.h"
#include "questionnaires/QuestionnaireDatabase.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/QuestionnaireName.h"

#include <QFile>

namespace {
SQList entry(const QString &name, int questions = 0)
{
    SQList e;
    e.Name = name;
    e.Standard = QStringLiteral("ASTM");
    e.ReportTemplate = QStringLiteral("c:\\t.doc");
    e.NumberOfQuestions = questions;
    return e;
}

QStringList names(const QuestionnaireList &list)
{
    QStringList out;
    for (const SQList &e : list.QuestionnaireEntries)
        out.append(e.Name);
    return out;
}
} // namespace

TEST(QuestionnaireListSort, OrdinalByteOrder)
{
    QuestionnaireList list;
    for (const char *n : {"alpha", "Zeta", "a b", "ab", "Site", "Site Survey", "1st", "\xc3\xa9t\xc3\xa9", "beta"})
        list.QuestionnaireEntries.push_back(entry(QString::fromUtf8(n)));
    list.Sort();
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("1st"), QStringLiteral("Site"), QStringLiteral("Site Survey"),
                                        QStringLiteral("Zeta"), QStringLiteral("a b"), QStringLiteral("ab"),
                                        QStringLiteral("alpha"), QStringLiteral("beta"), QString::fromUtf8("\xc3\xa9t\xc3\xa9")}));
    // Bytes, not UTF-16 units: U+FF21 (EF BC A1) sorts before U+1F600 (F0 9F 98 80).
    EXPECT_TRUE(QuestionnaireList::NameLess(QString(QChar(0xFF21)), QString::fromUtf8("\xf0\x9f\x98\x80")));
    // NameLess is strict: equal names are not less than each other.
    EXPECT_FALSE(QuestionnaireList::NameLess(QStringLiteral("a"), QStringLiteral("a")));
}

TEST(QuestionnaireListEdit, AddUpdateRemove)
{
    QuestionnaireList list;
    // AddOrUpdate returns the entry's index. A new name is appended at the end, while an existing
    // name has its standard, template and question count replaced in place.
    EXPECT_EQ(list.AddOrUpdate(QStringLiteral("B"), QStringLiteral("s"), QStringLiteral("t"), 3), 0);
    list.QuestionnaireEntries[0].FileName = QStringLiteral("b.qtn");
    EXPECT_EQ(list.AddOrUpdate(QStringLiteral("A"), QStringLiteral("s"), QStringLiteral("t"), 1), 1);
    EXPECT_EQ(list.AddOrUpdate(QStringLiteral("B"), QStringLiteral("s2"), QStringLiteral("t2"), 4), 0);
    EXPECT_EQ(list.QuestionnaireEntries[0].FileName, QStringLiteral("b.qtn")); // stays
    EXPECT_EQ(list.QuestionnaireEntries[0].NumberOfQuestions, 4);
    // Find matches case-sensitively, so "b" does not find "B".
    EXPECT_EQ(list.Find(QStringLiteral("b")), -1); // exact
    list.AddOrUpdate(QStringLiteral("C"), {}, {}, 0);
    // Removing index 0 of [B, A, C] moves the last entry into the gap, giving [C, A].
    EXPECT_TRUE(list.Remove(0)); // the last takes its place
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("C"), QStringLiteral("A")}));
    EXPECT_FALSE(list.Remove(2));
    EXPECT_FALSE(list.Remove(-1));
    EXPECT_TRUE(list.Remove(1));
    EXPECT_EQ(list.QuestionnaireCount(), 1);
}

// Refused are the empty name, "." and "..", names with either path separator, and names with
// control characters or U+2028.
TEST(QuestionnaireNameCheck, RefusesWhatCannotBeAFileName)
{
    for (const char *ok : {"Phase I", "Site-2 (copy)", "a.b", "\xc3\xa9t\xc3\xa9"})
        EXPECT_TRUE(QuestionnaireName::IsValid(QString::fromUtf8(ok))) << ok;
    for (const char *bad : {"", ".", "..", "a/b", "a\\b", "..\\..\\x", "tab\there", "line\nbreak", "nul\x01"})
        EXPECT_FALSE(QuestionnaireName::IsValid(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(QuestionnaireName::IsValid(QStringLiteral("a") + QChar(0x2028)));
}

using QuestionnaireListDb = QuestionnaireFixture;

// A save writes the rows and leaves a backup file in the given folder. A load returns the entries
// sorted, with counts and file names as stored. Saving an empty list deletes every row. No prompt
// is shown in any of these steps.
TEST_F(QuestionnaireListDb, SaveThenLoadGivesTheSameSortedList)
{
    QuestionnaireList list;
    ASSERT_TRUE(list.LoadQuestionnaireList(db));
    EXPECT_EQ(list.QuestionnaireCount(), 0);
    list.QuestionnaireEntries = {entry(QStringLiteral("zeta"), 12), entry(QStringLiteral("Alpha"), 3)};
    list.QuestionnaireEntries[0].FileName = QStringLiteral("c:\\in\\zeta.qtn");
    ASSERT_TRUE(list.SaveQuestionnaireList(db, dir.path()));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Questionnaires")), 2);
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("ZizudOQuestionnaires.bak"))));

    QuestionnaireList again;
    ASSERT_TRUE(again.LoadQuestionnaireList(db));
    EXPECT_EQ(names(again), (QStringList{QStringLiteral("Alpha"), QStringLiteral("zeta")}));
    EXPECT_EQ(again.QuestionnaireEntries[1].NumberOfQuestions, 12);
    EXPECT_EQ(again.QuestionnaireEntries[1].FileName, QStringLiteral("c:\\in\\zeta.qtn"));

    again.QuestionnaireEntries.clear();
    ASSERT_TRUE(again.SaveQuestionnaireList(db, dir.path()));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Questionnaires")), 0);
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}

TEST_F(QuestionnaireListDb, NeverWrittenBackAfterAFailedLoadOrIntoAnotherFile)
{
    QuestionnaireList list;
    list.QuestionnaireEntries = {entry(QStringLiteral("Stored"))};
    ASSERT_TRUE(list.LoadQuestionnaireList(db));
    list.QuestionnaireEntries = {entry(QStringLiteral("Stored"))};
    ASSERT_TRUE(list.SaveQuestionnaireList(db, dir.path()));

    // The preferences point at a folder without the database: the load
    // fails with the message and the list keeps its entries, but it must not
    // be written anywhere now.
    Database missing;
    missing.SetDatabaseFile(dir.file(QStringLiteral("nowhere/ZizudOQuestionnaires.mdb")));
    // A load from a missing file reports through the returned Outcome, with this text, caption and
    // no icon, rather than a prompt. The list keeps its entries.
    const Outcome loaded = list.LoadQuestionnaireList(missing);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(loaded.Text(), QuestionnaireList::MissingDatabaseText);
    EXPECT_EQ(loaded.Caption(), QStringLiteral("Error Cannot Locate Questionnaires"));
    EXPECT_EQ(loaded.MessageIcon(), Outcome::NoIcon);
    // Save gives back the same failed Outcome as the load, and even the original database is
    // refused until a load succeeds.
    EXPECT_EQ(list.SaveQuestionnaireList(missing, dir.path()), loaded);
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    EXPECT_EQ(names(list), QStringList{QStringLiteral("Stored")});
    EXPECT_FALSE(list.SaveQuestionnaireList(db, dir.path()));

    // A second database file: a list loaded from the first never goes there.
    TempDir other;
    QuestionnaireSchema::CreateBlank(other.file(QuestionnaireSchema::FileName()));
    Database second;
    second.SetDatabaseFile(other.file(QuestionnaireSchema::FileName()));
    // After a good load from db, saving into the second file is refused and that file's table
    // stays empty.
    ASSERT_TRUE(list.LoadQuestionnaireList(db));
    EXPECT_FALSE(list.SaveQuestionnaireList(second, other.path()));
    EXPECT_EQ(second.QueryValue(QStringLiteral("SELECT count(*) FROM Questionnaires")).toInt(), 0);

    // A file that is no database: the load fails and the table keeps its rows.
    const QString broken = dir.file(QStringLiteral("broken.mdb"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    Database bad;
    bad.SetDatabaseFile(broken);
    // After a failed load, even an empty list is not written, so the one row in the table
    // survives.
    EXPECT_FALSE(list.LoadQuestionnaireList(bad));
    list.QuestionnaireEntries.clear();
    EXPECT_FALSE(list.SaveQuestionnaireList(db, dir.path()));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Questionnaires")), 1);
}

TEST_F(QuestionnaireListDb, FailedTableReadKeepsTheList)
{
    // With the table gone, the read fails with caption "Error" and the error icon, the entries
    // stay as they were, and LoadedFrom stays empty.
    db.Execute(QStringLiteral("DROP TABLE Questionnaires"));
    QuestionnaireList list;
    list.QuestionnaireEntries = {entry(QStringLiteral("Kept"))};
    const Outcome loaded = list.LoadQuestionnaireList(db);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(loaded.Text().isEmpty());
    EXPECT_EQ(loaded.Caption(), QStringLiteral("Error"));
    EXPECT_EQ(loaded.MessageIcon(), Outcome::ErrorIcon);
    EXPECT_EQ(names(list), QStringList{QStringLiteral("Kept")});
    EXPECT_TRUE(list.LoadedFrom().isEmpty());
}

TEST_F(QuestionnaireListDb, DeleteQuestionnaireRemovesEveryRowOfTheName)
{
    // Both names get one row in each of the six tables, so the counts below show that only
    // "Gone"'s rows were deleted.
    for (const char *n : {"Gone", "Kept"}) {
        const QString name = QLatin1String(n);
        db.Execute(QStringLiteral("INSERT INTO Questionnaires (Name) VALUES (?)"), {name});
        db.Execute(QStringLiteral("INSERT INTO Questions (Name, QuestionNum) VALUES (?, 0)"), {name});
        db.Execute(QStringLiteral("INSERT INTO MultipleAnswers (Name, QuestionNum) VALUES (?, 0)"), {name});
        db.Execute(QStringLiteral("INSERT INTO Reports (Name, QuestionNum) VALUES (?, 0)"), {name});
        db.Execute(QStringLiteral("INSERT INTO Sections (Name, SectionNum) VALUES (?, 0)"), {name});
        db.Execute(QStringLiteral("INSERT INTO Subsections (Name, SectionNum) VALUES (?, 0)"), {name});
    }
    QuestionnaireDatabase::DeleteQuestionnaire(db, dir.path(), QStringLiteral("Gone"));
    for (const char *t : {"Questionnaires", "Questions", "MultipleAnswers", "Reports", "Sections", "Subsections"}) {
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE Name = 'Gone'").arg(QLatin1String(t))), 0) << t;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE Name = 'Kept'").arg(QLatin1String(t))), 1) << t;
    }
}
