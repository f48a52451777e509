/*
 * Checks the reader of the binary survey response file and the import that turns its contents into
 * survey rows. Fixture builds a one-answer file from little-endian helpers. Parse is checked
 * against the file's fields, and ImportSurveyResponses against the exact rows it writes. Damaged,
 * truncated or unreadable inputs must leave the database unchanged. Imports replace the survey's
 * rows and join the caller's transaction when one is open.
 */
#include "ProjectStoreFixture.h"

#include "projects/ResponseClass.h"
#include "projects/SurveyResponseFile.h"

#include "common/TestFiles.h"

#include <QtEndian>

namespace {
// Returns the four bytes of v, least significant first, the byte order in which the file stores
// every count and integer.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}
// A string record: count N (units plus a terminating zero), the units, the zero.
QByteArray wide(const char *latin)
{
    // Each Latin-1 character becomes a two-byte unit with a zero high byte, so wide("x") is 02 00
    // 00 00, 'x' 00, 00 00: eight bytes in all.
    const QByteArray text(latin);
    QByteArray b = le32(quint32(text.size() + 1));
    for (char c : text)
        b += QByteArray(1, c) + QByteArray(1, '\0');
    return b + QByteArray(2, '\0');
}
// Raw single bytes, used for the flags and the Visited mark; the 2 in the fixture shows that any
// non-zero byte reads as true.
QByteArray flags(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int v : bytes)
        b += char(v);
    return b;
}

// One answer with one instance, written out byte by byte:
//   path "\q\é.qtn" in Windows-1252, an unused string record, A = 1;
//   answer 0: strings "x", "", "", "", "yz"; integers 7, -5, 0, 0, 0;
//   flags 2 (true), then nine 0; Visited 1; m = 1;
//   instance 0: strings "", "i", "", "", ""; integers 0, 0, 0, 0, 9;
//   flags nine 0, then 1.
struct Fixture
{
    // The path length is 8, followed by its 8 bytes with no terminator, then the unused string
    // record and the answer count.
    QByteArray header = le32(8) + QByteArray("\\q\\\xe9.qtn", 8) + wide("unused") + le32(1);
    // The final le32 of the answer is its instance count, which the damaged-file cases patch.
    QByteArray answer = wide("x") + wide("") + wide("") + wide("") + wide("yz")
        + le32(7) + le32(quint32(-5)) + le32(0) + le32(0) + le32(0)
        + flags({2, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + flags({1}) + le32(1);
    QByteArray instance = wide("") + wide("i") + wide("") + wide("") + wide("")
        + le32(0) + le32(0) + le32(0) + le32(0) + le32(9)
        + flags({0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    // The whole file in order; other tests truncate or patch these bytes to make damaged copies.
    QByteArray bytes() const { return header + answer + instance; }
};
} // namespace

// Sets up a one-question questionnaire and an empty survey named Imported, which every import
// targets.
class SurveyResponseFileTest : public ProjectStoreFixture
{
protected:
    void SetUp() override
    {
        ProjectStoreFixture::SetUp();
        addQuestionnaire(QStringLiteral("Q"), 1);
        createProject();
        id = addSurvey(QStringLiteral("Imported"));
    }
    qint32 id = 0;
};

TEST_F(SurveyResponseFileTest, ParsesTheHandWrittenFile)
{
    SurveyResponseFile::Contents contents;
    QString error;
    // Parse takes the bytes alone and fills error when it fails.
    ASSERT_TRUE(SurveyResponseFile::Parse(Fixture().bytes(), contents, &error)) << error.toStdString();
    EXPECT_EQ(contents.QuestionnairePath, QStringLiteral("\\q\\\u00e9.qtn"));
    ASSERT_EQ(contents.Answers.size(), 1u);
    const SAnswer &a = contents.Answers[0];
    EXPECT_EQ(a.Strings[4], QStringLiteral("yz"));
    EXPECT_EQ(a.Ints[1], -5);
    EXPECT_TRUE(a.Bools[0]);
    EXPECT_TRUE(a.Visited);
    ASSERT_EQ(a.InstanceCount, 1);
    EXPECT_EQ(a.Instances[0].Ints[4], 9);
}

TEST_F(SurveyResponseFileTest, ImportWritesExactlyTheseRows)
{
    // The import writes strings only when non-empty but writes every integer and flag: slots 0 to
    // 4 or 0 to 9 for the answer, and 0x01000000 plus the field for instance 0.
    ASSERT_TRUE(project->ImportSurveyResponses(Fixture().bytes(), id).Ok());
    const QString s = QString::number(id) + QStringLiteral("|0|");
    QStringList ints, bools;
    for (int j = 0; j < 5; ++j)
        ints << s + QString::number(j) + QLatin1Char('|') + QString::number(j == 0 ? 7 : j == 1 ? -5 : 0);
    for (int j = 0; j < 5; ++j)
        ints << s + QString::number(0x01000000 + j) + QLatin1Char('|') + QString::number(j == 4 ? 9 : 0);
    for (int j = 0; j < 10; ++j)
        bools << s + QString::number(j) + QLatin1Char('|') + QString::number(j == 0 ? 1 : 0);
    for (int j = 0; j < 10; ++j)
        bools << s + QString::number(0x01000000 + j) + QLatin1Char('|') + QString::number(j == 9 ? 1 : 0);
    EXPECT_EQ(rows(QStringLiteral("SurveyStrings"), id), (QStringList{s + "0|x", s + "4|yz", s + "16777217|i"}));
    EXPECT_EQ(rows(QStringLiteral("SurveyInts"), id), ints);
    EXPECT_EQ(rows(QStringLiteral("SurveyBools"), id), bools);
    EXPECT_EQ(rows(QStringLiteral("Visited"), id), QStringList{QString::number(id) + QStringLiteral("|0|1")});
    EXPECT_TRUE(bools.contains(s + QStringLiteral("16777225|1"))); // slot 0x01000009

    // Twice gives one set of rows; the survey loads what the file held.
    const QStringList once = allRows(id);
    ASSERT_TRUE(project->ImportSurveyResponses(Fixture().bytes(), id).Ok());
    EXPECT_EQ(allRows(id), once);
    SurveyResponseFile::Contents contents;
    SurveyResponseFile::Parse(Fixture().bytes(), contents);
    ResponseClass survey(dataDB, questionDB);
    ASSERT_TRUE(survey.GetResponsesFromFile(id).Ok());
    EXPECT_EQ(survey.AnswerAt(0), contents.Answers[0]);

    // A file of no answers leaves none.
    Fixture empty;
    // A path length of 0, an empty unused string and no answers make a valid file that clears the
    // survey's rows.
    empty.header = le32(0) + wide("") + le32(0);
    ASSERT_TRUE(project->ImportSurveyResponses(empty.header, id).Ok());
    EXPECT_TRUE(rows(QStringLiteral("SurveyStrings"), id).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SurveyInts"), id).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SurveyBools"), id).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("Visited"), id).isEmpty());
}

TEST_F(SurveyResponseFileTest, DamagedFilesLeaveTheRowsAsTheyWere)
{
    ASSERT_TRUE(project->ImportSurveyResponses(Fixture().bytes(), id).Ok());
    const QStringList before = allRows(id);
    const QByteArray whole = Fixture().bytes();
    // Every proper prefix of the file, from empty to one byte short, must fail with a message and
    // change nothing.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        const Outcome result = project->ImportSurveyResponses(whole.left(n), id);
        EXPECT_FALSE(result.Ok()) << n;
        EXPECT_FALSE(result.Text().isEmpty()) << n;
    }
    EXPECT_EQ(allRows(id), before);

    const Fixture f;
    // afterPath is the offset of the unused string's count, after the 4-byte length and the 8 path
    // bytes; countAt is the answer count at the end of the header.
    const qsizetype afterPath = 4 + 8;
    const qsizetype countAt = f.header.size() - 4;
    auto patched = [&](qsizetype at, quint32 value) {
        QByteArray b = whole;
        b.replace(at, 4, le32(value));
        return b;
    };
    const struct {
        const char *name;
        QByteArray bytes;
        const char *reason; // part of the message
    } cases[] = {
        {"path of 300 bytes", patched(0, 300), "300 bytes"},
        {"negative path length", patched(0, 0xFFFFFFFF), "questionnaire path"},
        {"string count 255001", patched(afterPath, 255001), "255001"},
        {"string count 0xFFFFFFFF", patched(afterPath, 0xFFFFFFFF), "4294967295"},
        {"string count past the end", patched(afterPath, 100000), "ends before"},
        {"answer count 0x7FFFFFFF", patched(countAt, 0x7FFFFFFF), "2147483647 answers"},
        {"128 entries", patched(f.header.size() + f.answer.size() - 4, 128), "128 entries"},
        {"entries past the end", patched(f.header.size() + f.answer.size() - 4, 2), "entries of answer 1"},
        // A count read smaller than the records present must not drop the rest.
        {"answer count 0", patched(countAt, 0), "follow its last answer"},
        {"bytes after the last answer", whole + QByteArray("more"), "4 bytes follow its last answer"},
    };
    // Each message must name its cause, often the patched count itself, and the rows must still be
    // those of the first import.
    for (const auto &c : cases) {
        const Outcome result = project->ImportSurveyResponses(c.bytes, id);
        EXPECT_FALSE(result.Ok()) << c.name;
        EXPECT_TRUE(result.Text().contains(QLatin1String(c.reason))) << c.name << ": " << result.Text().toStdString();
        EXPECT_EQ(allRows(id), before) << c.name;
    }

    // A failed write is undone too.
    for (int n : {1, 3, 20}) {
        failNthInsert(n);
        EXPECT_FALSE(project->ImportSurveyResponses(whole, id).Ok()) << n;
        removeFailure();
        EXPECT_EQ(allRows(id), before) << n;
    }
    // So is a file that cannot be read.
    EXPECT_FALSE(project->ImportSurveyResponses(dir.file(QStringLiteral("missing.esa")), id).Ok());
    EXPECT_EQ(allRows(id), before);
}

TEST_F(SurveyResponseFileTest, ImportsFromAPathInsideTheCallersTransaction)
{
    const QString path = TestFiles::Write(dir.file(QStringLiteral("importfile.tmp")), Fixture().bytes());
    qint32 added = 0;
    {
        // Registering and importing as one unit: undone together.
        Transaction unit(dataDB);
        added = addSurvey(QStringLiteral("From handheld"));
        ASSERT_TRUE(project->ImportSurveyResponses(path, added).Ok());
        EXPECT_EQ(rows(QStringLiteral("Visited"), added).size(), 1);
    }
    // The transaction went out of scope without Commit, which rolls back both the registered
    // survey and its imported rows, so the import did not commit on its own.
    for (const QString &table : allRows(added))
        EXPECT_TRUE(table.endsWith(QLatin1Char(':'))) << table.toStdString();
    {
        Transaction unit(dataDB);
        added = addSurvey(QStringLiteral("From handheld"));
        ASSERT_TRUE(project->ImportSurveyResponses(path, added).Ok());
        unit.Commit();
    }
    // Once committed, the import keeps the fixture's three non-empty strings.
    EXPECT_EQ(rows(QStringLiteral("SurveyStrings"), added).size(), 3);
}
