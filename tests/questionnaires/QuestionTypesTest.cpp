/*
 * Checks the question-type tables and helpers against fixed expectations. It covers each known
 * code's display name, list position, reverse lookup and choice count, and the two readings of a
 * stored Type value. It also covers which stored values pass validation, the per-row response name
 * lists, and merge field lookup by index and by name. Finally it checks the default values of the
 * question and list records. Most tests are table-driven, with SCOPED_TRACE naming the code or
 * value under test so a failure points at its row.
 */
#include "questionnaires/QuestionTypes.h"
#include "questionnaires/QuestionnaireModel.h"

#include <gtest/gtest.h>

TEST(QuestionTypes, DisplayNamesPositionsAndMultipleChoiceCounts)
{
    // code is the type code, position its place in the type list and choices the number of
    // multiple-choice answers, nonzero only for codes 3, 12 and 13.
    struct Row { int code; const char *name; int position; int choices; };
    const Row rows[] = {
        {1, "Yes/No", 0, 0},
        {2, "Yes/No for Subject Property/Surrounding Property/Adjoining Property", 6, 0},
        {3, "Multiple Choice (5 Responses)", 9, 5},
        {4, "Yes/No Suspected", 2, 0},
        {5, "Numerical Spin Control", 10, 0},
        {6, "Storage Tanks", 16, 0},
        {7, "Yes/No Suspected. If yes explain", 3, 0},
        {8, "Description", 11, 0},
        {9, "Wells", 17, 0},
        {11, "PCBs", 18, 0},
        {12, "Multiple Choice (3 Responses)", 7, 3},
        {13, "Multiple Choice (4 Responses)", 8, 4},
        {14, "Yes/No/Unkown/NA", 1, 0},
        {15, "Property Use", 12, 0},
        {16, "Buildings", 15, 0},
        {17, "Size of Property", 14, 0},
        {19, "Yes/No. If yes describe", 4, 0},
        {20, "Yes/No/Unknown for Subject Property/Adjoining Property", 5, 0},
        {21, "Property Use and Adjoining Property Use", 13, 0},
    };
    // Position and code must map to each other both ways, so the 19 rows between them use each
    // position 0 to 18 exactly once.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_TRUE(IsQuestionTypeCode(r.code));
        EXPECT_EQ(QuestionTypeName(r.code), QString::fromLatin1(r.name));
        EXPECT_EQ(QuestionTypePosition(r.code), r.position);
        EXPECT_EQ(QuestionTypeCodeAt(r.position), r.code);
        EXPECT_EQ(MultipleChoiceCount(r.code), r.choices);
        // Adding SectionReplacementFlag to the value must leave the choice count as it was.
        EXPECT_EQ(MultipleChoiceCount(r.code | SectionReplacementFlag), r.choices);
    }
    // These are the gaps 10 and 18, the bounds 0 and 22 around the table, a negative value and
    // 255; each reads as unknown, with no name and no responses.
    for (int code : {0, 10, 18, 22, -1, 255}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(IsQuestionTypeCode(code));
        EXPECT_TRUE(QuestionTypeName(code).isEmpty());
        EXPECT_EQ(QuestionTypePosition(code), 0); // shows as "Yes/No"
        EXPECT_EQ(ResponseCount(code), 0);
    }
    // A position outside 0..18 gives code 0, which IsQuestionTypeCode rejects.
    EXPECT_EQ(QuestionTypeCodeAt(-1), 0);
    EXPECT_EQ(QuestionTypeCodeAt(19), 0);
}

// The two readings of a Type value: the low byte for the tables and the
// answer's rules, the low 16 bits for the stored choices. They part only on
// a value with bits 8 to 15 set.
TEST(QuestionTypes, CodesAndTheirGroups)
{
    // code is the low-byte reading, bits the low 16 bits, choice and repeated are judged from
    // code, and storedChoices is what MultipleChoiceCount gives for the whole value.
    const struct Case {
        qint32 type;
        int code;
        int bits;
        bool choice;   // by the code
        bool repeated; // by the code
        int storedChoices;
    } cases[] = {
        {3, 3, 3, true, false, 5},
        {12 | SectionReplacementFlag, 12, 12, true, false, 3},
        {13, 13, 13, true, false, 4},
        {6, 6, 6, false, true, 0},
        {11 | SectionReplacementFlag, 11, 11, false, true, 0},
        {16, 16, 16, false, true, 0},
        {1, 1, 1, false, false, 0},
        {15, 15, 15, false, false, 0},
        {0x103, 3, 0x103, true, false, 0},
        {0x106, 6, 0x106, false, true, 0},
        {0, 0, 0, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(QuestionTypeCode(c.type), c.code);
        EXPECT_EQ(QuestionTypeBits(c.type), c.bits);
        EXPECT_EQ(IsMultipleChoiceCode(QuestionTypeCode(c.type)), c.choice);
        EXPECT_EQ(IsRepeatedGroupCode(QuestionTypeCode(c.type)), c.repeated);
        // MultipleChoiceCount takes the whole Type value, not just the code.
        EXPECT_EQ(MultipleChoiceCount(c.type), c.storedChoices);
        // The stored-choice count follows the 16-bit reading: for 0x103 the code 3 is multiple
        // choice, but 0x103 itself is not, so the count is 0.
        EXPECT_EQ(IsMultipleChoiceCode(QuestionTypeBits(c.type)), c.storedChoices != 0);
    }
}

// A known code passes, with or without the 0x10000 bit; 0x20003 (another high bit), 0x103 (bits 8
// to 15 set), codes outside the table and negative values fail.
TEST(QuestionTypes, StoredTypeValuesAreChecked)
{
    EXPECT_TRUE(IsValidQuestionType(3));
    EXPECT_TRUE(IsValidQuestionType(0x10003));
    EXPECT_TRUE(IsValidQuestionType(0x10008));
    for (qint32 bad : {0, 10, 18, 22, 0x20003, 0x103, -1, qint32(0x80000001)})
        EXPECT_FALSE(IsValidQuestionType(bad)) << bad;
}

// GetResponseNames takes a row, and here row n holds the names for code n + 1: row 0 is Yes/No
// (code 1), row 2 has five placeholders (code 3), row 19 is code 20, and rows 9 and 17 fall on the
// missing codes 10 and 18 and are empty.
TEST(QuestionTypes, ResponseNamesPerRow)
{
    EXPECT_EQ(GetResponseNames(0), QStringLiteral("Yes,No,"));
    EXPECT_EQ(GetResponseNames(2), QStringLiteral("*,*,*,*,*,"));
    EXPECT_EQ(GetResponseNames(1), QStringLiteral("Subject Property - Yes,Subject Property - No,Adjoining Property - Yes,"
                                                  "Adjoining Property - No,Surrounding Property - Yes,Surrounding Property - No,"));
    const QString code20 = GetResponseNames(19);
    EXPECT_EQ(code20, QStringLiteral("Subject Property - Yes,Subject Property - No,Subject Property - Unknown,"
                                     "Adjoining Property - Yes,Adjoining Property - No,Adjoining Property - Unknown,"));
    // At 150 characters, code 20's list is the longest; every row must stay within 259, which the
    // loop below checks.
    EXPECT_EQ(code20.size(), 150); // the longest
    EXPECT_EQ(GetResponseNames(13), QStringLiteral("Yes,No,Unknown,N/A,"));
    EXPECT_EQ(GetResponseNames(4), QStringLiteral("General,"));
    for (int row : {9, 17, -1, 21, 1000})
        EXPECT_TRUE(GetResponseNames(row).isEmpty()) << row;
    for (int row = 0; row < QuestionTypeRowCount; ++row)
        EXPECT_LE(GetResponseNames(row).size(), 259);
    // ResponseName reads the code from the whole value: 0x10001 is code 1, whose answer 1 is "No";
    // answer 2 is past code 1's two answers and -1 is before them, so both are empty.
    EXPECT_EQ(ResponseName(0x10001, 1), QStringLiteral("No"));
    EXPECT_TRUE(ResponseName(1, 2).isEmpty());
    EXPECT_TRUE(ResponseName(1, -1).isEmpty());
}

// There are 35 merge fields. Index lookup fails outside 0..34, and name lookup ignores case but
// must otherwise match exactly. A failed lookup of either kind leaves the out argument untouched.
TEST(QuestionTypes, MergeFieldLookupBothWays)
{
    EXPECT_EQ(MergeFieldCount, 35);
    QString name;
    ASSERT_TRUE(LookupMergeField(0, name));
    EXPECT_EQ(name, QStringLiteral("Additional Information"));
    ASSERT_TRUE(LookupMergeField(34, name));
    EXPECT_EQ(name, QStringLiteral("Property Use List"));
    ASSERT_TRUE(LookupMergeField(23, name));
    EXPECT_EQ(name, QStringLiteral("Age"));
    name = QStringLiteral("kept");
    EXPECT_FALSE(LookupMergeField(35, name));
    EXPECT_FALSE(LookupMergeField(-1, name));
    EXPECT_EQ(name, QStringLiteral("kept"));

    struct Case { const char *name; int index; };
    // Entries 4 and 23 are both named "Age", and name lookup gives 4, the lower index.
    const Case cases[] = {{"Age", 4}, {"aGE", 4}, {"AGE", 4}, {"-", 26}, {"property use list", 34},
                          {"Serial Number [Off-site]", 33}, {"number of tanks", 22}};
    for (const Case &c : cases) {
        int index = -7;
        EXPECT_TRUE(LookupMergeField(QString::fromLatin1(c.name), index)) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    int untouched = -7;
    EXPECT_FALSE(LookupMergeField(QStringLiteral("Empty"), untouched));
    // The trailing space shows that names are not trimmed before matching.
    EXPECT_FALSE(LookupMergeField(QStringLiteral("Age "), untouched));
    EXPECT_EQ(untouched, -7);
    // Every merge field name must be at most 49 characters and every response name at most 29.
    for (const char *n : MergeFieldNameTable)
        EXPECT_LE(qstrlen(n), 49u);
    for (const char *n : ResponseNameTable)
        EXPECT_LE(qstrlen(n), 29u);
}

// Each row starts with a count, followed by that many indexes: insert-field rows hold up to 9
// indexes into the merge field table (row 8 uses all 9), and response rows hold up to 6 into the
// response name table.
TEST(QuestionTypes, InsertFieldListsIndexTheNameTable)
{
    EXPECT_EQ(QuestionTypeFields[8][0], 9);
    for (const auto &row : QuestionTypeFields) {
        ASSERT_LE(row[0], 9);
        for (int i = 1; i <= row[0]; ++i)
            EXPECT_LT(row[size_t(i)], MergeFieldCount);
    }
    for (const auto &row : QuestionTypeResponses) {
        ASSERT_LE(row[0], 6);
        for (int i = 1; i <= row[0]; ++i)
            EXPECT_LT(row[size_t(i)], ResponseNameCount);
    }
}

// A default record is a Yes/No question (Type 1) with report section text "0", while NewQuestion
// is a Description question (code 8) with the 0x10000 bit set. PackQuestionSection keeps the
// section in the low 16 bits and shifts the subsection up by 16, so (3, 2) packs to 0x20003.
TEST(QuestionTypes, RecordDefaults)
{
    const tagRQuestion q;
    EXPECT_EQ(q.Type, 1);
    EXPECT_EQ(q.QuestionSection, 0);
    EXPECT_EQ(q.ReportSection, QStringLiteral("0"));
    EXPECT_TRUE(q.Question.isEmpty());
    const tagRQuestion added = tagRQuestion::NewQuestion();
    EXPECT_EQ(added.Type, 0x10008);
    EXPECT_EQ(added.Question, QStringLiteral("New Question"));
    const SQList entry;
    EXPECT_EQ(entry.ID, 0);
    EXPECT_EQ(entry.NumberOfQuestions, 0);
    EXPECT_EQ(PackQuestionSection(3, 2), 0x20003);
    EXPECT_EQ(SectionIndexOf(0x20003), 3);
    EXPECT_EQ(SubsectionIndexOf(0x20003), 2);
}
