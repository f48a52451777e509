/*
 * Checks the find logic through tables: the word test Contains, the option mask built from the
 * five check boxes, and Find over the sample header from FindFixture.h. Find's hits are compared
 * as whole vectors, so the order of the hits and the question index of each are fixed as well as
 * their texts. Report texts are normally matched in the plain text SearchableReportText gives, and
 * the last test covers the cases where a stored text is matched another way.
 */
#include "FindFixture.h"

#include <memory>

TEST(FindInQuestions, ContainsTable)
{
    // With whole set, the needle must not have a word letter, digit or underscore right before or
    // after it: the stank, x_tank and tank2 rows each break one side. The empty needle and the
    // empty haystack rows expect no match.
    struct Case { const char *haystack; const char *needle; bool whole; bool found; };
    const Case cases[] = {
        {"storage tanks", "tank", false, true},
        {"storage tanks", "tank", true, false},
        {"a tank.", "tank", true, true},
        {"stank", "tank", true, false},
        {"tank", "tank", true, true},
        {"x_tank", "tank", true, false},
        {"tank2", "tank", true, false},
        {"tanks, then tank", "tank", true, true},   // a later occurrence counts
        {"leaked.", "leaked.", true, true},
        {"tank,", "tank,", true, true},            // no boundary asked after a comma
        {"caf\xc3\xa9s", "caf", true, false},       // accented letters are word letters
        {"anything", "", false, false},
        {"", "a", false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindInQuestions::Contains(QString::fromUtf8(c.haystack), QString::fromUtf8(c.needle), c.whole),
                  c.found)
            << c.haystack << " / " << c.needle << " whole " << c.whole;
}

TEST(FindInQuestions, MaskFollowsTheCheckBoxes)
{
    // The boxes act as bits. All five give 59, clearing the first drops it by 1 to 58, and the
    // third alone gives 8, so the mask is the sum of the values of the boxes that are set.
    EXPECT_EQ(FindInQuestions::Mask(true, true, true, true, true), 59u);
    EXPECT_EQ(FindInQuestions::Mask(false, true, true, true, true), 58u);
    EXPECT_EQ(FindInQuestions::Mask(true, false, false, false, false), 1u);
    EXPECT_EQ(FindInQuestions::Mask(false, false, true, false, false), 8u);
    EXPECT_EQ(FindInQuestions::Mask(false, false, false, false, false), 0u);
}

TEST(FindInQuestions, SearchesTable)
{
    using F = FindInQuestions;
    const tagTEMPLATEHEADER header = SampleHeader();
    const QString q0 = header.Questions[0].Question;
    const QString q1 = header.Questions[1].Question;
    // Entry 0's text for answer 1 comes back as plain text with the '#' of 'Tank #3' gone, which
    // the 'tank 3' case below relies on.
    const QString leaked = F::SearchableReportText(header.ReportTexts.Entries()[0].Texts[1]);
    const QString orphan = F::SearchableReportText(header.ReportTexts.Entries()[3].Texts[0]);
    ASSERT_TRUE(leaked.startsWith(QStringLiteral("Tank 3 leaked."))) << leaked.toStdString();
    ASSERT_TRUE(orphan.startsWith(QStringLiteral("orphan tank text")));

    struct Case { const char *name; QString text; unsigned mask; std::vector<FindHit> hits; };
    // The expected hits list report texts first, then question texts, then keywords, as the 'all
    // without whole words' row shows. 'whole words everywhere' keeps only the report texts,
    // because the questions hold only Tanks and Tankers and the keyword is Storage Tanks.
    const Case cases[] = {
        {"lower case finds capitals", QStringLiteral("tank"), F::QuestionText, {{q0, 0}, {q1, 1}}},
        {"case sensitive misses capitals", QStringLiteral("tank"), F::QuestionText | F::CaseSensitive, {}},
        {"case sensitive with capitals", QStringLiteral("Tank"), F::QuestionText | F::CaseSensitive, {{q0, 0}, {q1, 1}}},
        {"case sensitive keyword", QStringLiteral("Site"), F::ReportSection | F::CaseSensitive,
         {{QStringLiteral("Site Description"), 1}}},
        {"whole words drop Tankers and Tanks", QStringLiteral("tank"), F::QuestionText | F::WholeWords, {}},
        {"whole words", QStringLiteral("tanks"), F::QuestionText | F::WholeWords, {{q0, 0}}},
        {"keywords", QStringLiteral("site"), F::ReportSection, {{QStringLiteral("Site Description"), 1}}},
        {"report texts in plain text, without #", QStringLiteral("tank 3"), F::ReportText, {{leaked, 0}}},
        {"report text of an entry without question", QStringLiteral("orphan"), F::ReportText, {{orphan, 3}}},
        {"whole words everywhere", QStringLiteral("tank"), F::AllOptions & ~F::CaseSensitive,
         {{leaked, 0}, {orphan, 3}}},
        {"all without whole words", QStringLiteral("tank"), F::QuestionText | F::ReportSection | F::ReportText,
         {{leaked, 0}, {orphan, 3}, {q0, 0}, {q1, 1}, {QStringLiteral("Storage Tanks"), 0}}},
        {"nothing to search in", QStringLiteral("tank"), F::CaseSensitive | F::WholeWords, {}},
        {"empty text finds nothing", QString(), F::AllOptions, {}},
        {"the question of a text and keyword twice, text first", QStringLiteral("storage"),
         F::QuestionText | F::ReportSection, {{q0, 0}, {QStringLiteral("Storage Tanks"), 0}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(F::Find(header, c.text, c.mask), c.hits) << c.name;
}

TEST(FindInQuestions, ReportTextOfOneCharacterIsSearchedAsStored)
{
    // Entry 2 holds the RTF of the single letter x. Searching for the RTF control word \rtf1 finds
    // it, so such a text is matched against its stored RTF, and the hit carries that stored
    // string.
    tagTEMPLATEHEADER header = SampleHeader();
    const QString stored = header.ReportTexts.Entries()[2].Texts[0];
    const std::vector<FindHit> hits = FindInQuestions::Find(header, QStringLiteral("\\rtf1"), FindInQuestions::ReportText);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].QuestionIndex, 2);
    EXPECT_EQ(hits[0].Text, stored);

    // A stored text that is not RTF at all is taken as its own plain text.
    header.ReportTexts.SetReportText(1, 5, QStringLiteral("plain words #1"));
    // The stored text 'plain words #1' is not RTF, yet the hit text is 'plain words 1', so the '#'
    // is still dropped.
    EXPECT_EQ(FindInQuestions::Find(header, QStringLiteral("words 1"), FindInQuestions::ReportText),
              (std::vector<FindHit>{{QStringLiteral("plain words 1"), 1}}));
}
