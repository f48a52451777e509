/*
 * Tests how merge fields are found in report RTF, how their names are matched to the name table,
 * and which answer slot each field index reads. The usual path is FindMergeField to get the
 * field's group and byte range, ExtractMergeFieldName to read its name, MatchMergeFieldName to
 * turn the name into an index, and FormatMergeValue to get the value for one answer row. The last
 * test runs that whole path over a report text. It replaces each field in place and then parses
 * the result to check that the document's structure survived.
 */
#include "projects/MergeFieldValues.h"

#include "documents/MergeField.h"
#include "documents/RtfReader.h"
#include "documents/RtfText.h"
#include "projects/ResponseClass.h"
#include "questionnaires/QuestionTypes.h"

#include <gtest/gtest.h>

namespace {
// A merge field group as report texts hold it: a field instruction naming the field, followed by
// display text between two escaped bytes.
const QByteArray kAgeGroup = "{\\field{\\*\\fldinst{MERGEFIELD Age }}#\\'abAge\\'bb}";
// The same shape with a quoted name that contains spaces, so the search has to strip the quotes.
const QByteArray kTanksGroup = "{\\field{\\*\\fldinst{MERGEFIELD \"Number of Tanks\" }}#\\'abNumber of Tanks\\'bb}";

QByteArray reportText(const QByteArray &body)
{
    // Wraps a body in a small RTF document with a font table and a paragraph. Tests therefore find
    // offsets with indexOf rather than counting them.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\pard\\plain\\f0\\fs22 " + body + "\\par\r\n}";
}

// An answer row and its question, for FormatMergeValue.
struct Row {
    SQuestion question;
    SAnswer answer;
    // The response points into this Row's own members, so a Row has to outlive every view taken
    // from it.
    SurveyResponse view() { return SurveyResponse{&answer, &question, 1}; }
};
} // namespace

TEST(FindMergeField, FindsTheStoredGroupInsideALongerText)
{
    const QByteArray text = reportText("The building is " + kAgeGroup + " years old.");
    // Both outputs start at -5 so the test can see that a successful search writes both of them.
    qsizetype start = -5, length = -5;
    const QByteArray group = MergeFieldValues::FindMergeField(text, start, length);
    EXPECT_EQ(start, text.indexOf(kAgeGroup));
    EXPECT_EQ(length, kAgeGroup.size());
    // The returned group ends just before the field's final closing brace, while length covers the
    // whole group, so length is group.size() + 1 here.
    EXPECT_EQ(group, kAgeGroup.chopped(1));
    EXPECT_EQ(MergeFieldValues::ExtractMergeFieldName(group), "Age");
    EXPECT_EQ(MergeFieldValues::MatchMergeFieldName("Age"), 4);
}

TEST(FindMergeField, TheEditorsOwnStoredFormIsFound)
{
    // The names include spaces, brackets and a hyphen, so quoting in the stored form has to
    // round-trip.
    for (const QString &name : {QStringLiteral("Age"), QStringLiteral("Number of Tanks"), QStringLiteral("PCB [Off-site]")}) {
        const QByteArray stored = MergeField::StoredForm(name);
        const QByteArray text = reportText("x " + stored + " y");
        qsizetype start = 0, length = 0;
        const QByteArray group = MergeFieldValues::FindMergeField(text, start, length);
        // The byte range found is exactly the editor's stored form, with none of the surrounding "
        // y" or "x " text.
        EXPECT_EQ(text.mid(start, length), stored) << name.toStdString();
        EXPECT_EQ(MergeFieldValues::ExtractMergeFieldName(group), name);
    }
}

TEST(FindMergeField, EdgeCases)
{
    // Untouched means start and length keep the caller's values; Zero means both are set to 0, as
    // when a group or an instruction never closes.
    enum FindResult { Found, Untouched, Zero };
    struct Case {
        const char *what;
        QByteArray text;
        FindResult outcome;
        QByteArray group; // the whole group when found
        QByteArray name;
    };
    // The escaped braces and the escaped backslash must not open or close groups, and MERGEFIELD
    // outside a field instruction is plain text.
    const QByteArray escaped = "a \\} b \\{ \\\\ MERGEFIELD c ";
    // This field has extra blanks, a switch and a result group; the name is still Size, and the
    // range covers the whole field, result included.
    const QByteArray withResult = "{\\field{\\*\\fldinst { MERGEFIELD  Size \\\\* MERGEFORMAT }}{\\fldrslt 12}}";
    const Case cases[] = {
        {"no field leaves start and length", reportText("plain words"), Untouched, "", ""},
        {"a group that never closes gives 0 and 0", "{\\rtf1 x {\\field{\\*\\fldinst{MERGEFIELD Age }}#\\'abAge", Zero, "", ""},
        {"an instruction that never closes gives 0 and 0", "{\\rtf1 {\\field{\\*\\fldinst{MERGEFIELD Age ", Zero, "", ""},
        {"quoted names lose their quotes", reportText(kTanksGroup), Found, kTanksGroup, "Number of Tanks"},
        {"escaped braces and MERGEFIELD in text are text", reportText(escaped + kAgeGroup), Found, kAgeGroup, "Age"},
        {"other fields are passed over", reportText("{\\field{\\*\\fldinst PAGE }{\\fldrslt 1}}" + kAgeGroup), Found,
         kAgeGroup, "Age"},
        {"a field with a result and switches", reportText(withResult), Found, withResult, "Size"},
        {"MERGEFIELD only as text is no field", reportText("MERGEFIELD Age }}}}"), Untouched, "", ""},
        {"a field whose instruction is another word", reportText("{\\field{\\*\\fldinst{MERGEFIELDX Age }}#}"), Untouched,
         "", ""},
        {"an escaped backslash before field is text", reportText("\\\\field{\\*\\fldinst{MERGEFIELD Age }}#"), Untouched,
         "", ""},
        {"an instruction spelt with an escaped byte", reportText("{\\field{\\*\\fldinst{\\'4dERGEFIELD Age }}#}"),
         Found, "{\\field{\\*\\fldinst{\\'4dERGEFIELD Age }}#}", "Age"},
    };
    for (const Case &c : cases) {
        // The outputs start at -1 so the Untouched cases can be told apart from the Zero cases.
        qsizetype start = -1, length = -1;
        const QByteArray group = MergeFieldValues::FindMergeField(c.text, start, length);
        EXPECT_EQ(MergeFieldValues::ExtractMergeFieldName(group), QString::fromLatin1(c.name)) << c.what;
        // The name read in the same pass as the search is the same name.
        qsizetype namedStart = -1, namedLength = -1;
        // Starting from "stale" checks that the name output is overwritten even when nothing is
        // found; it then reads as empty.
        QString name = QStringLiteral("stale");
        // This overload searches from offset 0 and reads the name in the same pass; its group,
        // range and name must all match the two-step path.
        EXPECT_EQ(MergeFieldValues::FindMergeField(c.text, namedStart, namedLength, 0, name), group) << c.what;
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.what;
        EXPECT_EQ(namedStart, start) << c.what;
        EXPECT_EQ(namedLength, length) << c.what;
        switch (c.outcome) {
        case Found:
            EXPECT_EQ(start, c.text.indexOf(c.group)) << c.what;
            EXPECT_EQ(length, c.group.size()) << c.what;
            EXPECT_EQ(group, c.group.chopped(1)) << c.what;
            break;
        case Untouched:
        case Zero:
            EXPECT_TRUE(group.isEmpty()) << c.what;
            // Neither failure returns a group. Only the unclosed cases reset the range to 0; the
            // others keep the -1 sentinels.
            EXPECT_EQ(start, c.outcome == Zero ? 0 : -1) << c.what;
            EXPECT_EQ(length, c.outcome == Zero ? 0 : -1) << c.what;
            break;
        }
    }
}

TEST(FindMergeField, SearchesFromTheGivenOffset)
{
    // The " and " between the groups is five bytes, which is what the start offset of the second
    // field depends on.
    const QByteArray text = reportText(kAgeGroup + " and " + kTanksGroup);
    qsizetype start = 0, length = 0;
    MergeFieldValues::FindMergeField(text, start, length);
    const qsizetype first = start;
    // Searching from just past the first group's end skips it; here start + length is the offset
    // right after kAgeGroup.
    const QByteArray second = MergeFieldValues::FindMergeField(text, start, length, start + length);
    // Worked example: the second group starts at first + kAgeGroup.size() + 5, because five bytes
    // of " and " lie between the two groups.
    EXPECT_EQ(start, first + kAgeGroup.size() + 5);
    EXPECT_EQ(MergeFieldValues::ExtractMergeFieldName(second), "Number of Tanks");
    const qsizetype before = start;
    // There is no third field. A search with no match returns an empty group and leaves start
    // where the second search put it.
    EXPECT_TRUE(MergeFieldValues::FindMergeField(text, start, length, start + length).isEmpty());
    EXPECT_EQ(start, before);
}

TEST(MatchMergeFieldName, TolerantPositionWiseComparison)
{
    // From these cases, a 22-character name still matches with one character missing or wrong but
    // not with two missing. The lowercase "age" and the shorter "Ag" show that a three-letter name
    // gets no such slack.
    const struct {
        QString name;
        int index;
    } cases[] = {
        {QStringLiteral("Additional Information"), 0},
        {QStringLiteral("Additional Informatio"), 0},  // 21 of 22
        {QStringLiteral("Additional Informatiox"), 0}, // one mismatch in 22
        {QStringLiteral("Additional Informati"), -1},  // 20 of 22
        {QStringLiteral("Age"), 4},                    // never 23
        {QStringLiteral("age"), -1},
        {QStringLiteral("Ag"), -1},
        {QStringLiteral("Descriptions"), 2},
        {QStringLiteral("Description"), 2},
        {QStringLiteral("Number of Tanks"), 22},
        {QStringLiteral("Numberof Tanks"), -1}, // a removed character shifts the rest
        {QStringLiteral("Property Use List"), 34},
        {QStringLiteral("Serial Number [Off-site]"), 33},
        {QStringLiteral("-"), 26},
        {QString(), -1},
        {QStringLiteral("Unknown Field"), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MergeFieldValues::MatchMergeFieldName(c.name), c.index) << c.name.toStdString();
    // Every table name finds its own first occurrence.
    for (int i = 0; i < MergeFieldCount; ++i) {
        const QString name = QString::fromLatin1(MergeFieldNameTable[size_t(i)]);
        // Index 23 holds the same name as index 4, so a lookup returns the first occurrence; every
        // other entry maps back to its own index.
        EXPECT_EQ(MergeFieldValues::MatchMergeFieldName(name), i == 23 ? 4 : i) << name.toStdString();
    }
}

TEST(FormatMergeValue, EveryIndexTakesItsSlot)
{
    Row r;
    // Type 5 is not one of the types that need an instance count, so every index can be read
    // without setting InstanceCount.
    r.question.Type = 5;
    r.answer.Strings = {"s0", "s1", "s2", "s3", "s4"};
    r.answer.Ints = {-10, 11, -12, 13, 14};
    // Each expected value names the slot it came from: "sN" is Strings[N], and a number is the
    // Ints entry that holds it. Index 26 gives empty text, and the final nullptr is never read
    // because index 34 gives RTF.
    const char *expected[MergeFieldCount] = {
        "s0", "s0", "s0", "-10", "11", "11", "s0", "s1", "-10", "-10", "s1", "s1", "s0", "s1", "s2", "s3", "s4",
        "-10", "11", "-12", "13", "s4", "-10", "-12", "s2", "s2", "", "s3", "s0", "s1", "s2", "s3", "s3", "s2", nullptr,
    };
    // The loop stops before the last index, which is checked on its own below.
    for (int i = 0; i < MergeFieldCount - 1; ++i) {
        const MergeValue v = MergeFieldValues::FormatMergeValue(r.view(), i);
        EXPECT_EQ(v.kind(), MergeValue::Text) << i;
        EXPECT_EQ(v.text(), QString::fromLatin1(expected[i])) << i;
    }
    // Index 34 is the property use list and is the only index tested here whose value is RTF
    // rather than text.
    EXPECT_TRUE(MergeFieldValues::FormatMergeValue(r.view(), 34).IsRtf());
    // Indices below 0 or past 34 give an empty value rather than reading outside the row.
    for (int i : {-1, 35, 1000})
        EXPECT_TRUE(MergeFieldValues::FormatMergeValue(r.view(), i).IsEmpty()) << i;
}

TEST(FormatMergeValue, AgeDependsOnTheType)
{
    Row r;
    // Three distinct values make it visible which Ints slot field 4 reads for each type.
    r.answer.Ints = {1, 22, 333, 0, 0};
    // A count of 1 is needed because types 6, 16 and 11 give empty values without one.
    r.answer.InstanceCount = 1;
    const struct {
        qint32 type;
        const char *age;
    } cases[] = {{16, "333"}, {6, "22"}, {11, "22"}, {5, "22"}, {0x10000 | 16, "333"}};
    for (const auto &c : cases) {
        r.question.Type = c.type;
        EXPECT_EQ(MergeFieldValues::FormatMergeValue(r.view(), 4).text(), QString::fromLatin1(c.age)) << c.type;
        // Field 23 reads Ints[2] for every type in the list.
        EXPECT_EQ(MergeFieldValues::FormatMergeValue(r.view(), 23).text(), "333") << c.type;
    }
}

TEST(FormatMergeValue, RepeatedGroupRowsWithoutCountAreEmpty)
{
    for (qint32 type : {6, 16, 11}) {
        Row r;
        r.question.Type = type;
        r.answer.Strings = {"a", "b", "c", "d", "e"};
        r.answer.Ints = {1, 2, 3, 4, 5};
        r.answer.Bools[1] = true;
        // With InstanceCount left at its default, every index gives an empty value for these three
        // types, even with all slots filled.
        for (int i = 0; i < MergeFieldCount; ++i)
            EXPECT_TRUE(MergeFieldValues::FormatMergeValue(r.view(), i).IsEmpty()) << type << " " << i;
        r.answer.InstanceCount = 2; // the group's count handed over by the writers
        EXPECT_EQ(MergeFieldValues::FormatMergeValue(r.view(), 0).text(), "a");
    }
    // Other types do not look at the count.
    Row plain;
    plain.question.Type = 5;
    plain.answer.Strings[0] = QStringLiteral("x");
    EXPECT_EQ(MergeFieldValues::FormatMergeValue(plain.view(), 0).text(), "x");
    // A default-constructed response also gives an empty value.
    EXPECT_TRUE(MergeFieldValues::FormatMergeValue(SurveyResponse{}, 0).IsEmpty());
}

TEST(FormatMergeValue, PropertyUseListNumbersTheCheckedUses)
{
    Row r;
    r.question.Type = 15;
    r.answer.Bools[1] = true;
    // Uses 1 and 8 are checked; the list numbers them 1 and 2, because only checked uses get a
    // number.
    r.answer.Bools[8] = true;
    const MergeValue v = MergeFieldValues::FormatMergeValue(r.view(), 34);
    ASSERT_TRUE(v.IsRtf());
    EXPECT_EQ(v.rtf(),
              "\\endnhere\\sectdefaultcl{\\pard{"
              "\\pard\\ql\\li360\\fi-360\\ri0\\sb0\\sa0 1.\\tab Light Industrial\\par\r\n"
              "\\pard\\ql\\li360\\fi-360\\ri0\\sb0\\sa0 2.\\tab Retail\\par\r\n"
              "}}");
    // With no use checked, only the wrapper and its two empty groups remain.
    EXPECT_EQ(MergeFieldValues::PropertyUseList({}), "\\endnhere\\sectdefaultcl{\\pard{}}");
    // Each list closes exactly the groups it opens, so the text around it
    // goes on after it.
    for (const auto &flags : {std::array<bool, 10>{}, r.answer.Bools, std::array<bool, 10>{true}}) {
        // The list is placed between words of a document. The parse succeeding and the text ending
        // in "after" shows that the list left no group open and closed none of the document's.
        const QByteArray text = "{\\rtf1\\ansi before " + MergeFieldValues::PropertyUseList(flags) + " after\\par}";
        QString error;
        const auto doc = RtfReader::Parse(text, &error);
        ASSERT_TRUE(doc.has_value()) << error.toStdString();
        EXPECT_TRUE(doc->PlainText().endsWith(QStringLiteral("after\r\n"))) << doc->PlainText().toStdString();
    }
}

TEST(MergeValue, ValuesGoIntoAReportTextWithoutChangingItsStructure)
{
    Row r;
    r.question.Type = 15;
    // The value holds braces, a backslash, a non-ASCII letter, the word MERGEFIELD and line ends;
    // none of them may change the report's structure once escaped.
    r.answer.Strings[0] = QStringLiteral("{\\} caf\u00e9 MERGEFIELD Age 7\r\nsecond line\r\n");
    // Uses 0, 3, 6 and 9 are checked, so the list is longer than one entry.
    for (int j = 0; j < 10; ++j)
        r.answer.Bools[size_t(j)] = j % 3 == 0;
    // Three fields, with bold toggled around two of them, to check that replacement keeps the
    // formatting words around each field intact.
    const QByteArray original = reportText("A " + kAgeGroup + "\\b B " + MergeField::StoredForm("Property Use List")
                                           + " C " + MergeField::StoredForm("Property") + "\\b0 end");
    QByteArray text = original;
    qsizetype start = 0, length = 0, from = 0;
    int fields = 0;
    for (;;) {
        const QByteArray group = MergeFieldValues::FindMergeField(text, start, length, from);
        if (group.isEmpty())
            break;
        ++fields;
        const int index = MergeFieldValues::MatchMergeFieldName(MergeFieldValues::ExtractMergeFieldName(group));
        // The Age field (index 4) is given index 0 so that it receives the awkward Strings[0]
        // text.
        const QByteArray value = MergeFieldValues::FormatMergeValue(r.view(), index == 4 ? 0 : index).ToRtf();
        text.replace(start, length, value);
        // The next search starts right after the inserted value, so the value's own text is never
        // searched during the loop.
        from = start + value.size();
    }
    EXPECT_EQ(fields, 3);
    QString error;
    const auto doc = RtfReader::Parse(text, &error);
    ASSERT_TRUE(doc.has_value()) << error.toStdString() << "\n" << text.toStdString();
    const QString plain = doc->PlainText();
    EXPECT_TRUE(plain.contains(QStringLiteral("{\\} caf\u00e9 MERGEFIELD Age 7\r\nsecond line"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Residential"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Shopping Center"))) << plain.toStdString();
    EXPECT_TRUE(plain.endsWith(QStringLiteral("end\r\n"))) << plain.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(doc->MergeFieldNames().isEmpty());
    qsizetype s = -1, l = -1;
    // A fresh search from offset 0 finds no field, which shows that the escaped value does not
    // look like one.
    EXPECT_TRUE(MergeFieldValues::FindMergeField(text, s, l).isEmpty());
}

// A choice's fields read the strings of the report text's own response; the
// other types' fields do not depend on it.
TEST(FormatMergeValue, ChoiceFieldsReadTheirResponsesStrings)
{
    SAnswer row;
    row.Strings = {"a0", "a1", "a2", "a3", "a4"};
    const int description = MergeFieldValues::MatchMergeFieldName(QStringLiteral("Description"));
    const struct {
        qint32 type;
        int response;
        const char *value;
    } cases[] = {{3, 0, "a0"}, {3, 4, "a4"}, {12, 2, "a2"}, {13, 3, "a3"}, {1, 3, "a0"}, {5, 0, "a0"}};
    for (const auto &c : cases) {
        // For types 3, 12 and 13 the response number selects which Strings slot the field reads;
        // for types 1 and 5 the field reads Strings[0] whatever the response.
        const int index = MergeFieldValues::ResponseFieldIndex(description, c.type, c.response);
        EXPECT_EQ(MergeFieldValues::FormatMergeValue(c.type, row, index).text(), QString::fromLatin1(c.value))
            << c.type << " " << c.response;
    }
    // An unknown field stays unknown whatever the response.
    EXPECT_EQ(MergeFieldValues::ResponseFieldIndex(-1, 3, 2), -1);
}
