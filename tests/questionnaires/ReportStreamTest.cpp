/*
 * Checks ReportStream, which keeps one entry of report texts per question, each text addressed by
 * a question index and a response index from 0 to 5. The tests without a fixture cover three
 * things: the RTF scan that empties merge fields left without display text, reading and writing
 * entries with growth on access and the TextsChanged flag, and moving entries along with their
 * questions. The ReportStreamLoad fixture writes rows into the Reports table. It checks that
 * loading, either whole or by ranges of entries, places each row by its stored question and
 * response numbers.
 */
#include "QuestionnaireFixture.h"
#include "questionnaires/LoadProgress.h"
#include "questionnaires/ReportStream.h"

TEST(ReportStream, ScanRtfFieldsTable)
{
    // A merge field whose display text after the '#' is not empty; every case that holds it
    // expects it back unchanged.
    const QString filled = QStringLiteral("{\\field{\\*\\fldinst{MERGEFIELD \"Additional Information\" }}#\\'abAdditional Information\\'bb}");
    struct Case { const char *name; QString in; QString out; };
    // A field group becomes an empty group only when nothing follows its '#' before the group
    // closes, and the control word matches in any case. These are kept as they are: \field
    // followed by a space and a plain group, an escaped backslash in front of the word, and
    // escaped braces, which do not count towards nesting. An unclosed group is copied through, and
    // the scan ends at the first zero character.
    const Case cases[] = {
        {"plain text", QStringLiteral("{\\rtf1 Hello}"), QStringLiteral("{\\rtf1 Hello}")},
        {"field with display text", QStringLiteral("{\\rtf1 a ") + filled + QStringLiteral(" b}"),
         QStringLiteral("{\\rtf1 a ") + filled + QStringLiteral(" b}")},
        {"emptied field", QStringLiteral("{\\rtf1 a {\\field{\\*\\fldinst{MERGEFIELD Age }}#} b}"),
         QStringLiteral("{\\rtf1 a {} b}")},
        {"control word between", QStringLiteral("{\\field {x}#}"), QStringLiteral("{\\field {x}#}")},
        {"case of field", QStringLiteral("{\\FIELD{\\*\\fldinst{MERGEFIELD Age }}#}"), QStringLiteral("{}")},
        {"escaped braces outside", QStringLiteral("{a \\{ b \\} c}"), QStringLiteral("{a \\{ b \\} c}")},
        {"escaped braces in display text",
         QStringLiteral("{\\field{\\*\\fldinst{MERGEFIELD Age }}#x\\}y\\{z} tail}"),
         QStringLiteral("{\\field{\\*\\fldinst{MERGEFIELD Age }}#x\\}y\\{z} tail}")},
        {"escaped backslash then field word", QStringLiteral("{\\\\field{#}}"), QStringLiteral("{\\\\field{#}}")},
        {"unclosed field group kept", QStringLiteral("{\\rtf1 {\\field{\\*\\fldinst{MERGEFIELD Age }}#abc"),
         QStringLiteral("{\\rtf1 {\\field{\\*\\fldinst{MERGEFIELD Age }}#abc")},
        {"stops at a zero", QStringLiteral("{a}") + QChar(0) + QStringLiteral("{b}"), QStringLiteral("{a}")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReportStream::ScanRtfFields(c.in), c.out) << c.name;
}

TEST(ReportStream, ClearEmptyField)
{
    // ClearEmptyField empties its argument only when it ends in '#'. A '#' with text after it
    // inside a nested group, as in the last check, does not stop the trailing one from counting.
    // Text with no '#' at all comes back unchanged.
    EXPECT_TRUE(ReportStream::ClearEmptyField(QStringLiteral("\\field{x}#")).isEmpty());
    EXPECT_EQ(ReportStream::ClearEmptyField(QStringLiteral("\\field{x}#a")), QStringLiteral("\\field{x}#a"));
    EXPECT_EQ(ReportStream::ClearEmptyField(QStringLiteral("\\field{x}")), QStringLiteral("\\field{x}"));
    EXPECT_TRUE(ReportStream::ClearEmptyField(QStringLiteral("\\field{#a}#")).isEmpty());
}

TEST(ReportStream, GetSetAndChangedFlag)
{
    ReportStream s;
    // Negative indexes give a null string and add no entries. Reading question 3 grows the stream
    // to four entries and gives an empty, non-null string.
    EXPECT_TRUE(s.GetReportText(-1, 0).isNull());
    EXPECT_TRUE(s.GetReportText(0, -1).isNull());
    EXPECT_EQ(s.Count(), 0);
    const QString t = s.GetReportText(3, 0);
    EXPECT_FALSE(t.isNull());
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(s.Count(), 4);
    // Response 6 lies past the last response index, so only an empty string comes back and nothing
    // grows.
    EXPECT_TRUE(s.GetReportText(0, 6).isEmpty());

    EXPECT_FALSE(s.SetReportText(-1, 0, QStringLiteral("{x}")));
    EXPECT_FALSE(s.TextsChanged);
    // Setting grows the stream to question 6 plus one and stores the text cut after its last
    // closing brace. The trailing line break and paragraph mark are dropped.
    EXPECT_TRUE(s.SetReportText(6, 1, QStringLiteral("{\\rtf1 x}\r\n\\par")));
    EXPECT_EQ(s.Count(), 7);
    EXPECT_EQ(s.GetReportText(6, 1), QStringLiteral("{\\rtf1 x}")); // cut after the last brace
    EXPECT_TRUE(s.TextsChanged);
    s.TextsChanged = false;
    // SetReportText returns true only when the stored text changes, and only then sets
    // TextsChanged.
    EXPECT_FALSE(s.SetReportText(6, 1, QStringLiteral("{\\rtf1 x}")));
    EXPECT_FALSE(s.TextsChanged);
    EXPECT_FALSE(s.SetReportText(0, 6, QStringLiteral("{x}")));
}

TEST(ReportStream, InsertDeleteSwapKeepTextsWithTheirQuestions)
{
    ReportStream s;
    for (int q = 0; q < 3; ++q)
        s.SetReportText(q, 0, QStringLiteral("{q%1}").arg(q));
    // Inserting at 2 puts an empty entry there, so the text of question 2 moves to index 3 with
    // its question.
    s.InsertReportTexts(2);
    EXPECT_EQ(s.Count(), 4);
    EXPECT_EQ(s.GetReportText(1, 0), QStringLiteral("{q1}"));
    EXPECT_TRUE(s.GetReportText(2, 0).isEmpty());
    EXPECT_EQ(s.GetReportText(3, 0), QStringLiteral("{q2}"));
    s.SwapReportTexts(0, 3);
    EXPECT_EQ(s.GetReportText(0, 0), QStringLiteral("{q2}"));
    s.SwapReportTexts(0, 9); // past the end: nothing
    EXPECT_EQ(s.GetReportText(0, 0), QStringLiteral("{q2}"));
    s.DeleteReportTexts(0);
    // Deleting an index past the end leaves the entries as they are; only the first delete
    // shortens the stream.
    s.DeleteReportTexts(17);
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s.GetReportText(0, 0), QStringLiteral("{q1}"));
    s.AddReportTexts();
    EXPECT_EQ(s.Count(), 4);
    s.ClearReportTexts();
    EXPECT_EQ(s.Count(), 0);
}

class ReportStreamLoad : public QuestionnaireFixture
{
protected:
    // Adds one Reports row for the named questionnaire, with the values bound as query parameters.
    void addRow(const QString &name, int q, int a, const QString &text)
    {
        db.Execute(QStringLiteral("INSERT INTO Reports (Name, QuestionNum, AnswerNum, ReportText) VALUES (?, ?, ?, ?)"),
                   {name, q, a, text});
    }
};

TEST_F(ReportStreamLoad, MissingRowInTheMiddleIsAnEmptyTextAndLaterQuestionsStay)
{
    // Every question gets responses 0 to 5 except question 1 response 2, so a gap in the middle
    // must not shift the rows after it.
    for (int q = 0; q < 3; ++q)
        for (int a = 0; a < 6; ++a)
            if (!(q == 1 && a == 2))
                addRow(QStringLiteral("Site"), q, a, QStringLiteral("{%1.%2}").arg(q).arg(a));
    addRow(QStringLiteral("Other"), 0, 0, QStringLiteral("{other}"));
    ReportStream s;
    // Only rows named Site are read, and the stream gets exactly the three entries asked for;
    // loading leaves TextsChanged clear.
    s.LoadReportTexts(db, QStringLiteral("Site"), 3);
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(s.GetReportText(1, 1), QStringLiteral("{1.1}"));
    EXPECT_TRUE(s.GetReportText(1, 2).isEmpty());
    EXPECT_EQ(s.GetReportText(1, 3), QStringLiteral("{1.3}"));
    EXPECT_EQ(s.GetReportText(2, 5), QStringLiteral("{2.5}")); // the last question keeps its texts
    EXPECT_FALSE(s.TextsChanged);
}

TEST_F(ReportStreamLoad, RowsArePlacedByNumbersNotByPosition)
{
    // Inserted out of order, one response number repeated, one out of range.
    addRow(QStringLiteral("Q"), 1, 5, QStringLiteral("{1.5}"));
    addRow(QStringLiteral("Q"), 0, 3, QStringLiteral("{0.3}"));
    // Of the two rows for question 0 response 3, the one inserted first is the one expected after
    // loading.
    addRow(QStringLiteral("Q"), 0, 3, QStringLiteral("{0.3 again}"));
    // Response 6 has no slot, and question 4 lies beyond the two entries asked for, so neither row
    // changes the expected texts.
    addRow(QStringLiteral("Q"), 0, 6, QStringLiteral("{bad}"));
    addRow(QStringLiteral("Q"), 4, 0, QStringLiteral("{no such question}"));
    ReportStream s;
    s.LoadReportTexts(db, QStringLiteral("Q"), 2);
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.GetReportText(0, 3), QStringLiteral("{0.3}"));
    EXPECT_EQ(s.GetReportText(1, 5), QStringLiteral("{1.5}"));
    EXPECT_TRUE(s.GetReportText(0, 0).isEmpty());

    ReportStream none;
    none.LoadReportTexts(db, QStringLiteral("Nothing"), 0);
    EXPECT_EQ(none.Count(), 0);

    // Stored numbers with a gap: entry i takes the texts of number nums[i].
    ReportStream mapped;
    mapped.LoadReportTexts(db, QStringLiteral("Q"), std::vector<qint32>{0, 4, 4});
    ASSERT_EQ(mapped.Count(), 3);
    EXPECT_EQ(mapped.GetReportText(1, 0), QStringLiteral("{no such question}"));
    EXPECT_TRUE(mapped.GetReportText(2, 0).isEmpty()); // a repeated number gets them once
}

TEST_F(ReportStreamLoad, RangesReadOneByOneEqualTheWholeLoad)
{
    // Rows out of order, a repeated response, a response out of range, a
    // question with no number in the list and one between two listed.
    addRow(QStringLiteral("Q"), 7, 1, QStringLiteral("{7.1}"));
    addRow(QStringLiteral("Q"), 0, 0, QStringLiteral("{0.0}"));
    addRow(QStringLiteral("Q"), 2, 3, QStringLiteral("{2.3}"));
    addRow(QStringLiteral("Q"), 2, 3, QStringLiteral("{2.3 again}"));
    addRow(QStringLiteral("Q"), 2, 9, QStringLiteral("{bad}"));
    addRow(QStringLiteral("Q"), 3, 0, QStringLiteral("{not listed}"));
    addRow(QStringLiteral("Q"), 9, 5, QStringLiteral("{9.5}"));
    addRow(QStringLiteral("Q"), 0, 5, QStringLiteral("{0.5}"));
    addRow(QStringLiteral("Other"), 2, 0, QStringLiteral("{other}"));
    const std::vector<qint32> nums{0, 2, 7, 9, 12};
    ReportStream whole;
    // The whole load is the reference. With numbers 0, 2, 7, 9 and 12, question 3 is not listed
    // and is skipped, 9.5 lands in entry 3, and number 12 has no rows, so entry 4 stays empty.
    whole.LoadReportTexts(db, QStringLiteral("Q"), nums);

    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> ranges;
    };
    const Case cases[] = {
        {"one at a time", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        {"blocks of two, last one past the end", {{0, 2}, {2, 4}, {4, 6}}},
        {"out of order, one read twice", {{3, 5}, {0, 3}, {3, 5}}},
        {"all at once, from before the start", {{-4, 5}}},
    };
    // The checkedOnce stream calls LoadRisingReportTexts only after NumbersRise has passed here,
    // once for the whole list.
    ASSERT_TRUE(ReportStream::NumbersRise(nums));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReportStream parts;
        ReportStream checkedOnce;
        // Ranges run from first up to but not including last and are clipped to the list. Reading
        // a range twice must give the same entries as reading it once.
        for (const auto &[first, last] : c.ranges) {
            ASSERT_TRUE(parts.LoadReportTexts(db, QStringLiteral("Q"), nums, first, last));
            checkedOnce.LoadRisingReportTexts(db, QStringLiteral("Q"), nums, first, last);
        }
        EXPECT_EQ(parts.Entries(), whole.Entries());
        EXPECT_EQ(checkedOnce.Entries(), whole.Entries());
    }

    // Only the range is read; the other entries stay as they are.
    ReportStream some;
    // Range 1 to 2 reads only entry 1, for number 2, yet the stream is sized to all five listed
    // numbers. Entries 0 and 2 stay empty although rows exist for numbers 0 and 7.
    ASSERT_TRUE(some.LoadReportTexts(db, QStringLiteral("Q"), nums, 1, 2));
    ASSERT_EQ(some.Count(), 5);
    EXPECT_EQ(some.GetReportText(1, 3), QStringLiteral("{2.3}"));
    EXPECT_TRUE(some.GetReportText(0, 0).isEmpty());
    EXPECT_TRUE(some.GetReportText(2, 1).isEmpty());

    // Numbers that do not rise are refused before anything is read.
    for (const std::vector<qint32> &bad : {std::vector<qint32>{0, 4, 4}, std::vector<qint32>{2, 0}}) {
        ReportStream refused;
        EXPECT_FALSE(ReportStream::NumbersRise(bad));
        // A repeated or falling list makes the range load return false without adding entries.
        EXPECT_FALSE(refused.LoadReportTexts(db, QStringLiteral("Q"), bad, 0, 2));
        EXPECT_EQ(refused.Count(), 0);
    }
}
