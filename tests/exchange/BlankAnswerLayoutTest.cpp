/*
 * Tests BlankAnswerLayout, which turns a numeric type code and an SQuestion into a list of Steps,
 * each an optional check box plus texts. The first test writes every code from 0 to 24 through a
 * RecordingWordEngine and checks that the recorded commands and pasted RTF match Steps for that
 * code. The second checks Steps alone: box counts, multiple-choice texts, repeated groups,
 * underscore runs, space padding, captions and the fallback for codes with no layout. The helpers
 * build a question from choice texts, read a pasted RTF back into plain text with a style flag,
 * and measure runs of one character.
 */
#include "exchange/BlankAnswerLayout.h"

#include "documents/RtfEditor.h"
#include "documents/RtfReader.h"
#include "projects/SQuestion.h"
#include "testing/RecordingWordEngine.h"

#include <gtest/gtest.h>

namespace {
using Step = BlankAnswerLayout::Step;

// Copies texts into MultipleAnswer up to the smaller of the two sizes, so extra texts are dropped
// and unfilled slots keep their default value.
SQuestion choices(const QStringList &texts)
{
    SQuestion question;
    for (int i = 0; i < texts.size() && i < int(question.MultipleAnswer.size()); ++i)
        question.MultipleAnswer[size_t(i)] = texts[i];
    return question;
}

// The pasted document's text with paragraph marks as "\r", and whether any
// of it is bold or underlined.
struct Pasted
{
    QString text;
    bool styled = false;
};

Pasted read(const QByteArray &rtf)
{
    QString error;
    const auto doc = RtfReader::Parse(rtf, &error);
    EXPECT_TRUE(doc.has_value()) << error.toStdString();
    Pasted out;
    if (!doc)
        return out;
    // Parse failures were already reported by the EXPECT above, and they return an empty, unstyled
    // result.
    for (size_t p = 0; p < doc->paragraphs.size(); ++p) {
        for (const RtfInline &item : doc->paragraphs[p].items)
            out.styled = out.styled || item.format.bold || item.format.underline;
        out.text += doc->paragraphs[p].Text();
        // A paragraph whose end is RtfParagraph::None adds no "\r", so a final paragraph without a
        // mark compares equal to step texts that don't end in one.
        if (doc->paragraphs[p].end != RtfParagraph::None)
            out.text += QLatin1Char('\r');
    }
    return out;
}

// The lengths of the runs of `c` in the text, in order.
QList<int> runs(const QString &text, QChar c)
{
    QList<int> out;
    int length = 0;
    // The appended '\0' ends a run at the end of the text, so "__a___" gives {2, 3}; without it
    // the final 3 would never be pushed.
    for (QChar ch : text + QLatin1Char('\0')) {
        if (ch == c) {
            ++length;
        } else if (length > 0) {
            out << length;
            length = 0;
        }
    }
    return out;
}
} // namespace

// Every type code written through the engine gives exactly the table's
// steps: a check box where it says, and one paste per step holding its
// texts, plain.
TEST(BlankAnswerLayout, EveryTypeWritesItsStepsThroughTheEngine)
{
    const SQuestion question = choices({"Gasoline", "Diesel", "", "Heating oil", "Other"});
    for (int type = 0; type <= 24; ++type) {
        SCOPED_TRACE(type);
        RecordingWordEngine engine;
        RtfEditor editor;
        // The later EXPECT_FALSE(pasted.styled) checks that this leftover bold does not reach any
        // paste.
        editor.AddStyle(RtfEditor::Bold); // what the question line left behind
        BlankAnswerLayout::WriteBlankAnswerLayout(engine, editor, type, question);
        const std::vector<Step> steps = BlankAnswerLayout::Steps(type, question);
        ASSERT_FALSE(steps.empty());

        // Within a step the check box comes before the paste, and a step with no texts gives a box
        // only.
        QStringList expected;
        for (const Step &step : steps) {
            if (step.checkBox)
                expected << QStringLiteral("CheckBoxFormField");
            if (!step.texts.isEmpty())
                expected << QStringLiteral("EditPaste");
        }
        EXPECT_EQ(engine.commands(), expected);

        // Only steps with texts consume a paste, so pastes are matched to those steps in order.
        int paste = 0;
        for (const Step &step : steps) {
            if (step.texts.isEmpty())
                continue;
            // Stops this type before indexing past the recorded pastes if the engine pasted fewer
            // than the steps need.
            ASSERT_LT(paste, engine.pastes().size());
            const Pasted pasted = read(engine.pastes()[paste++].rtf);
            // The paste must hold the step's texts joined with nothing between them, paragraph
            // marks included.
            EXPECT_EQ(pasted.text, step.texts.join(QString()));
            EXPECT_FALSE(pasted.styled);
        }
    }
}

TEST(BlankAnswerLayout, LayoutsHoldTheirBoxesRulesAndRuns)
{
    const SQuestion question = choices({"First", "", "Third", "Fourth", "Fifth"});
    // The rule is 67 underscores. R2 ends it with two blank paragraphs and R3 with three.
    const QString rule = QString(67, QLatin1Char('_'));
    const QString r2 = rule + QStringLiteral(" \r \r");
    const QString r3 = rule + QStringLiteral(" \r \r \r");
    auto boxes = [&](int type) {
        int n = 0;
        for (const Step &step : BlankAnswerLayout::Steps(type, question))
            n += step.checkBox ? 1 : 0;
        return n;
    };
    auto all = [&](int type) {
        QString text;
        for (const Step &step : BlankAnswerLayout::Steps(type, question))
            text += step.texts.join(QString());
        return text;
    };

    // Codes with boxes come first and codes with none after. Codes not listed here, such as 0 and
    // 22, are not counted.
    const struct {
        int type;
        int boxes;
    } counts[] = {{1, 2}, {2, 6}, {3, 5}, {4, 3}, {7, 3}, {12, 3}, {13, 4}, {14, 4}, {15, 10}, {19, 2}, {20, 4},
                  {5, 0}, {6, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {16, 0}, {17, 0}, {18, 0}, {21, 0}};
    for (const auto &c : counts)
        EXPECT_EQ(boxes(c.type), c.boxes) << c.type;

    // Multiple choice: each box with its text and a rule; only the last is R3.
    for (const auto &[type, n] : {std::pair{3, 5}, std::pair{12, 3}, std::pair{13, 4}}) {
        const std::vector<Step> steps = BlankAnswerLayout::Steps(type, question);
        ASSERT_EQ(int(steps.size()), n) << type;
        // Choice u takes MultipleAnswer[u]. For type 12, with n = 3, steps 0 and 1 end in r2 and
        // step 2 ends in r3.
        for (int u = 0; u < n; ++u) {
            EXPECT_TRUE(steps[size_t(u)].checkBox);
            EXPECT_EQ(steps[size_t(u)].texts, (QStringList{question.MultipleAnswer[size_t(u)], QStringLiteral("\r"),
                                                          u + 1 < n ? r2 : r3}))
                << type << " choice " << u;
        }
    }
    // Slot 1 of the question is empty, yet its step keeps the empty text first.
    EXPECT_EQ(BlankAnswerLayout::Steps(12, question)[1].texts.first(), QString()); // empty text, box and rule kept

    // The repeated groups: six blocks in one paste.
    const struct {
        int type;
        int texts;
        QString block;
    } groups[] = {
        {6, 13, QStringLiteral("Contents: ")},
        {16, 19, QStringLiteral("Building Usage: ")},
        {11, 19, QStringLiteral("Serial Number: ")},
    };
    // Each group is one step whose texts hold six copies of the block label and end with three
    // blank paragraphs.
    for (const auto &g : groups) {
        const std::vector<Step> steps = BlankAnswerLayout::Steps(g.type, question);
        ASSERT_EQ(steps.size(), 1u) << g.type;
        EXPECT_EQ(steps[0].texts.size(), g.texts) << g.type;
        EXPECT_EQ(all(g.type).count(g.block), 6) << g.type;
        EXPECT_TRUE(all(g.type).endsWith(QStringLiteral(" \r \r \r"))) << g.type;
    }

    // Runs of underscores and blanks, measured.
    const struct {
        int type;
        QList<int> underscores;
    } lines[] = {
        {5, {8, 67}},
        {6, {8, 8, 8, 8, 51, 8, 8, 8, 51, 8, 8, 8, 51, 8, 8, 8, 51, 8, 8, 8, 51, 8, 8, 8, 51}},
        {9, {8, 45, 8, 45, 8, 45, 8, 45}},
        {11, {8, 8, 25, 55, 45, 8, 25, 55, 45, 8, 25, 55, 45, 8, 25, 55, 45, 8, 25, 55, 45, 8, 25, 55, 45}},
        {16, {8, 8, 8, 51, 53, 8, 8, 51, 53, 8, 8, 51, 53, 8, 8, 51, 53, 8, 8, 51, 53, 8, 8, 51, 53}},
        {17, {8, 8, 67}},
        {8, {67, 67}},
        {21, {67, 67, 67, 67, 67}},
    };
    // For type 9, the runs are four pairs of an 8-underscore run followed by a 45-underscore run.
    for (const auto &l : lines)
        EXPECT_EQ(runs(all(l.type), QLatin1Char('_')), l.underscores) << l.type;

    const struct {
        int type;
        int step;
        QString text;
        int blanks;
    } blanks[] = {
        {2, 1, QStringLiteral("Yes"), 27}, {2, 2, QStringLiteral("Yes"), 26}, {2, 4, QStringLiteral("No"), 29},
        {2, 5, QStringLiteral("No"), 28},  {20, 1, QStringLiteral("Yes"), 27}, {20, 3, QStringLiteral("No"), 29},
        {15, 0, QStringLiteral("Residential"), 22}, {15, 2, QStringLiteral("Light Industrial"), 16},
        {15, 4, QStringLiteral("Strip Mall"), 25},  {15, 6, QStringLiteral("Office"), 30},
        {15, 8, QStringLiteral("Heavy Industrial"), 14},
    };
    // Each listed step is a single text, the caption padded with an exact count of spaces. For
    // example, step 1 of type 2 is "Yes" plus 27 spaces, 30 characters in all.
    for (const auto &b : blanks)
        EXPECT_EQ(BlankAnswerLayout::Steps(b.type, question)[size_t(b.step)].texts,
                  QStringList{b.text + QString(b.blanks, QLatin1Char(' '))})
            << b.type << " step " << b.step;
    // Step 0 of types 2 and 20 is the heading row: captions separated by fixed gaps, then a
    // paragraph mark and seven spaces.
    EXPECT_EQ(BlankAnswerLayout::Steps(2, question)[0].texts.first(),
              QStringLiteral("Subject Property") + QString(6, ' ') + QStringLiteral("Surrounding Property")
                  + QString(5, ' ') + QStringLiteral("Adjoining Property \r") + QString(7, ' '));
    EXPECT_EQ(BlankAnswerLayout::Steps(20, question)[0].texts.first(),
              QStringLiteral("Subject Property") + QString(6, ' ') + QStringLiteral("Adjoining Property \r")
                  + QString(7, ' '));

    // Type 14's captions, spelled as the form has always had them.
    QStringList captions;
    for (const Step &step : BlankAnswerLayout::Steps(14, question))
        captions << step.texts.first();
    // Each caption ends in " \r", and the last one adds a second paragraph mark.
    EXPECT_EQ(captions, (QStringList{"Yes \r", "No \r", "Unkownn \r", "NA \r\r"}));

    // No layout of their own: three blank paragraph ends.
    for (int type : {0, 10, 18, 22, 255, 0xFFFF})
        EXPECT_EQ(all(type), QStringLiteral("\r \r \r")) << type;
}
