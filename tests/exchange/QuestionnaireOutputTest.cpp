/*
 * Tests QuestionnaireOutput::WriteQuestions by recording every RTF paste sent to a
 * RecordingWordEngine. Each paste is reduced to a "B:", "I:" or "T:" tag followed by its text, so
 * the expected output reads as a short list of strings. A ReportStream holds "text 0" to "text 5",
 * and the expandForTest expander marks which row and which response each pasted report text was
 * filled for. Further tests cover the paragraph break between questions, the blank-form layout and
 * how FullOutputPath resolves a typed path against a base directory.
 */
#include "exchange/QuestionnaireOutput.h"

#include "documents/RtfReader.h"
#include "projects/ResponseClass.h"
#include "questionnaires/ReportStream.h"
#include "testing/RecordingWordEngine.h"

#include <gtest/gtest.h>

namespace {
using Form = QuestionnaireOutput::Form;

// A report text as the question editor stores it.
QString reportText(const QString &text)
{
    // The font table and \fs22 (half-points, so 11 pt) give every stored text the same formatting.
    // The body then parses as one paragraph whose text is exactly the argument.
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\plain\\f0\\fs22 ") + text
        + QStringLiteral("}");
}

// One paste as "B:" (bold), "I:" (indented) or "T:" (neither) and its text,
// paragraph marks as "\r".
QString describe(const QByteArray &rtf)
{
    QString error;
    const auto doc = RtfReader::Parse(rtf, &error);
    if (!doc)
        return QStringLiteral("unreadable: ") + error;
    bool bold = false;
    bool indented = false;
    QString text;
    for (const RtfParagraph &paragraph : doc->paragraphs) {
        // In RTF, 1440 twips is one inch. A paste counts as indented if any one of its paragraphs
        // has at least that left indent.
        indented = indented || paragraph.format.leftIndent >= 1440;
        for (const RtfInline &item : paragraph.items)
            bold = bold || (item.format.bold && !item.text.toString().trimmed().isEmpty());
        text += paragraph.Text();
        // Only paragraphs closed by a paragraph mark add "\r". A trailing unterminated paragraph
        // contributes just its text.
        if (paragraph.end != RtfParagraph::None)
            text += QLatin1Char('\r');
    }
    // Bold takes precedence over indentation, so a bold paste that is also indented is still
    // tagged "B:".
    return (bold ? QStringLiteral("B:") : indented ? QStringLiteral("I:") : QStringLiteral("T:")) + text;
}

QStringList pastes(const RecordingWordEngine &engine)
{
    QStringList out;
    for (const auto &paste : engine.pastes())
        out << describe(paste.rtf);
    return out;
}

SQuestion question(int type, const QString &text = QStringLiteral("Q"))
{
    SQuestion q;
    q.Question = text;
    q.Type = type;
    q.MultipleAnswer = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                        QStringLiteral("E")};
    return q;
}

// Each string becomes one instance, with the string in its first text slot. InstanceCount is kept
// equal to the number of instances, so an empty list gives a count of 0.
SAnswer tanks(const QStringList &contents)
{
    SAnswer answer;
    for (const QString &c : contents) {
        SAnswer tank;
        tank.Strings[0] = c;
        answer.Instances.push_back(tank);
    }
    answer.InstanceCount = qint32(answer.Instances.size());
    return answer;
}

// Shows which row and which response a text was filled for.
QByteArray expandForTest(const SurveyResponse &view, const QString &text, int group, int response, qint32,
                         WordEngine &)
{
    QByteArray out = text.toUtf8();
    // The row name is the answer's first string, which is empty for answers not built by tanks().
    // That is why most expected marks read like "[/1/1]".
    const QByteArray mark = " [" + view.Answer->Strings[0].toUtf8() + "/" + QByteArray::number(response) + "/"
        + QByteArray::number(group) + "]";
    // Inserting before the last '}' keeps the mark inside the RTF group. For example, "...text 1}"
    // for response 1, group 1 becomes "...text 1 [/1/1]}".
    out.insert(out.lastIndexOf('}'), mark);
    return out;
}

struct Written
{
    QStringList pastes;
    // Starts as true, so the check that it ends false shows that WriteQuestions cleared
    // IndentAnswers.
    bool indentAfter = true;
};

Written write(Form form, const SQuestion &q, const SAnswer &a)
{
    ReportStream texts;
    // Report texts exist for responses 0 to 5 of group 0, which is enough for the five choices
    // plus one.
    for (int r = 0; r < 6; ++r)
        texts.SetReportText(0, r, reportText(QStringLiteral("text %1").arg(r)));
    RecordingWordEngine engine;
    ReportClipboard clip;
    QuestionnaireOutput::WriteQuestions(engine, clip, form, {q}, {a}, texts, &expandForTest);
    return {pastes(engine), clip.IndentAnswers};
}
} // namespace

TEST(QuestionnaireOutput, QuestionsAndAnswersAsTheyArePasted)
{
    SAnswer no;
    SAnswer yes;
    yes.Bools[0] = true;
    SAnswer none;
    SAnswer twoAndFour;
    twoAndFour.Bools[1] = twoAndFour.Bools[3] = true;
    SAnswer last;
    last.Bools[4] = true;
    SAnswer threeOfThree;
    threeOfThree.Bools[2] = true;

    // Reading the expectations: a yes/no "no" pastes text 1 and "yes" pastes text 0. For multiple
    // choice, the choice lines are pasted bold up to each selected choice, followed by that
    // choice's indented text. With choices 2 and 4 selected, the bold block splits after B and
    // after D, pasting text 1 and text 3.
    const struct {
        const char *name;
        Form form;
        SQuestion question;
        SAnswer answer;
        QStringList pasted;
    } cases[] = {
        {"yes/no answered no", Form::Document, question(1), no, {"B:1. Q\r", "T:text 1 [/1/1]\r\r"}},
        {"yes/no answered yes", Form::ReportSection, question(1), yes, {"B:1. Q\r", "T:text 0 [/0/1]\r\r"}},
        {"section replacement type", Form::Document, question(0x10001), no, {"B:1. Q\r", "T:text 1 [/1/1]\r\r"}},
        {"multiple choice, none", Form::Document, question(3), none, {"B:1. Q\r\tA\r\tB\r\tC\r\tD\r\tE\r"}},
        {"multiple choice, 2 and 4",
         Form::ReportSection,
         question(3),
         twoAndFour,
         {"B:1. Q\r\tA\r\tB\r", "I:text 1 [/1/4]\r\r", "B:\tC\r\tD\r", "I:text 3 [/3/2]\r\r", "B:\tE\r"}},
        {"multiple choice, the last", Form::Document, question(3), last,
         {"B:1. Q\r\tA\r\tB\r\tC\r\tD\r\tE\r", "I:text 4 [/4/1]\r\r"}},
        {"three choices, the last", Form::Document, question(12), threeOfThree,
         {"B:1. Q\r\tA\r\tB\r\tC\r", "I:text 2 [/2/1]\r\r"}},
        {"property use in the section", Form::ReportSection, question(15), no,
         {"B:Site Description\r", "T:text 0 [/0/1]\r\r"}},
        {"property use in the document", Form::Document, question(15), no, {"B:1. Q\r", "T:text 0 [/0/1]\r\r"}},
        {"two tanks", Form::ReportSection, question(6), tanks({"oil", "diesel"}),
         {"B:1. Q\r", "T:text 0 [oil/0/1]\r\r", "T:text 0 [diesel/0/1]\r\r"}},
        {"two tanks, document", Form::Document, question(6), tanks({"oil", "diesel"}),
         {"B:1. Q\r", "T:text 0 [oil/0/1]\r\r", "T:text 0 [diesel/0/1]\r\r"}},
        {"no tanks", Form::ReportSection, question(6), tanks({}), {"B:1. Q\r"}},
        {"no buildings", Form::Document, question(16), tanks({}), {"B:1. Q\r"}},
        {"three PCBs", Form::Document, question(11), tanks({"a", "b", "c"}),
         {"B:1. Q\r", "T:text 0 [a/0/1]\r\r", "T:text 0 [b/0/1]\r\r", "T:text 0 [c/0/1]\r\r"}},
        {"a question line of 0 is not pasted", Form::Document, question(10, QStringLiteral("0")), no, {"B:1. 0\r"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Written written = write(c.form, c.question, c.answer);
        EXPECT_EQ(written.pastes, c.pasted);
        // Whichever form or question type is used, IndentAnswers is left false after writing.
        EXPECT_FALSE(written.indentAfter);
    }
}

TEST(QuestionnaireOutput, EveryQuestionStartsOnAParagraphOfItsOwn)
{
    ReportStream texts;
    RecordingWordEngine engine;
    ReportClipboard clip;
    SAnswer none;
    // The empty expander means the stored report texts are pasted without any mark.
    QuestionnaireOutput::WriteQuestions(engine, clip, Form::Document, {question(13), question(1, "Next")},
                                        {none, none}, texts, {});
    const QStringList written = pastes(engine);
    // Three pastes: question 13's block, the bold numbered line of the second question, and that
    // question's text.
    ASSERT_EQ(written.size(), 3);
    EXPECT_TRUE(written[0].endsWith(QStringLiteral("\tD\r"))) << written[0].toStdString();
    EXPECT_EQ(written[1], QStringLiteral("B:2. Next\r"));
    // Without an expander the stored text goes in as it is; an empty one is "\r\r".
    EXPECT_EQ(written[2], QStringLiteral("T:\r\r"));
}

TEST(QuestionnaireOutput, BlankFormWritesLayoutsAndNoAnswers)
{
    ReportStream texts;
    RecordingWordEngine engine;
    ReportClipboard clip;
    SAnswer chosen;
    // Every choice is set, yet a blank form still writes no answer texts.
    chosen.Bools.fill(true);
    QuestionnaireOutput::WriteQuestions(engine, clip, Form::BlankForm, {question(12), question(10)},
                                        {chosen, chosen}, texts, &expandForTest);
    // Check-box form fields for the two questions come to three in total.
    EXPECT_EQ(engine.count(QStringLiteral("CheckBoxFormField")), 3);
    const QStringList written = pastes(engine);
    ASSERT_EQ(written.size(), 6);
    EXPECT_EQ(written[0], QStringLiteral("B:1. Q\r"));
    EXPECT_TRUE(written[1].startsWith(QStringLiteral("T:A\r___"))) << written[1].toStdString();
    EXPECT_EQ(written[4], QStringLiteral("B:2. Q\r"));
    // Question 10's blank layout is blank lines separated by single spaces.
    EXPECT_EQ(written[5], QStringLiteral("T:\r \r \r"));
}

// Relative paths are joined to the base and ".." is resolved against it, so "../Form.doc" under
// "/jobs" becomes "/Form.doc". Absolute paths stay as typed.
TEST(QuestionnaireOutput, OutputPathsAreFull)
{
    const struct {
        const char *typed;
        const char *full;
    } cases[] = {
        {"Form.doc", "/jobs/Form.doc"},
        {"sub/Form.doc", "/jobs/sub/Form.doc"},
                {"/other/Form.doc", "/other/Form.doc"},
        {"../Form.doc", "/Form.doc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuestionnaireOutput::FullOutputPath(QString::fromUtf8(c.typed), QStringLiteral("/jobs")),
                  QString::fromUtf8(c.full))
            << c.typed;
}
