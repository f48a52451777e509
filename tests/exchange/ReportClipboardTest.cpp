/*
 * Tests ReportClipboard, which rewrites answer and question text and places it as RTF on the word
 * engine's clipboard slot. Each test sets the clip's public fields, calls one of its Copy methods,
 * and then checks both the rewritten field and the RTF parsed back from ClipboardRtf(). The last
 * test covers the static helpers that copy the engine's selection and put RTF for a later paste
 * special.
 */
#include "exchange/ReportClipboard.h"

#include "documents/RtfReader.h"
#include "documents/RtfText.h"
#include "testing/RecordingWordEngine.h"

#include <gtest/gtest.h>

namespace {
// The opening of an RTF document with an Arial font table. The cases append a body and the closing
// brace.
const QByteArray kFonts = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n";

RtfDocument slotDocument(const WordEngine &engine)
{
    // A parse failure fails the test, but an empty document is returned so that the caller's own
    // checks still run.
    QString error;
    auto doc = RtfReader::Parse(engine.ClipboardRtf(), &error);
    EXPECT_TRUE(doc.has_value()) << error.toStdString();
    return doc.value_or(RtfDocument());
}
} // namespace

TEST(ReportClipboard, NotApplicableStandsInForAnEmptyAnswer)
{
    // Only exactly "0" or "\n" is replaced by "N/A". Empty text, "\r\n", "00" and "0\n" stay as
    // they are. The slot holds RTF in every case, even for plain text.
    const struct {
        QByteArray answer;
        QByteArray after;
    } cases[] = {
        {"0", "N/A"},
        {"\n", "N/A"},
        {"", ""},
        {"\r\n", "\r\n"},
        {"00", "00"},
        {"0\n", "0\n"},
    };
    for (const auto &c : cases) {
        RecordingWordEngine engine;
        ReportClipboard clip;
        clip.AnswerText = c.answer;
        clip.CopyAnswerToClipboard(engine);
        EXPECT_EQ(clip.AnswerText, c.after) << c.answer.toStdString();
        EXPECT_TRUE(RtfText::IsRtf(engine.ClipboardRtf()));
        if (c.after == "N/A") {
            EXPECT_EQ(slotDocument(engine).PlainText(), QStringLiteral("N/A")) << c.answer.toStdString();
        }
    }
}

TEST(ReportClipboard, IndentedAnswersMoveEveryLeftIndent)
{
    // With indenting on, 1440 twips is added to each \li, and a bare \li counts as 0. \lin is left
    // untouched. A sum past the 32-bit maximum is held at 2147483647. With indenting off, the body
    // is unchanged.
    const struct {
        const char *body;
        const char *indented;
    } cases[] = {
        {"\\pard\\li720\\fi0 x\\par", "\\pard\\li2160\\fi0 x\\par"},
        {"\\pard\\li-360 x\\par", "\\pard\\li1080 x\\par"},
        {"\\pard\\li x\\par", "\\pard\\li1440 x\\par"},
        {"\\pard x\\line y\\lin720 z\\par", "\\pard x\\line y\\lin720 z\\par"},
        {"\\pard\\li2147483000 x\\par", "\\pard\\li2147483647 x\\par"},
    };
    for (const auto &c : cases) {
        for (bool indent : {false, true}) {
            RecordingWordEngine engine;
            ReportClipboard clip;
            clip.IndentAnswers = indent;
            clip.AnswerText = kFonts + c.body + "}";
            clip.CopyAnswerToClipboard(engine);
            EXPECT_EQ(clip.AnswerText, kFonts + (indent ? c.indented : c.body) + "}") << c.body << indent;
            EXPECT_FALSE(engine.ClipboardRtf().isEmpty());
            // The parse itself checks that the slot holds readable RTF.
            slotDocument(engine);
        }
    }
    // Plain text has no indents, whatever it holds.
    RecordingWordEngine engine;
    ReportClipboard clip;
    clip.IndentAnswers = true;
    // Text that is not RTF is never scanned for control words, so this "\li720" is not moved.
    clip.AnswerText = "C:\\litter\\li720";
    clip.CopyAnswerToClipboard(engine);
    EXPECT_EQ(clip.AnswerText, "C:\\litter\\li720");
    EXPECT_EQ(slotDocument(engine).PlainText(), QStringLiteral("C:\\litter\\li720"));
}

TEST(ReportClipboard, HeaderTailIsTypedAtTheEndOfTheAnswer)
{
    RecordingWordEngine engine;
    ReportClipboard clip;
    // The tail "\r\r" comes out as two more line breaks after the answer's last paragraph.
    clip.AnswerText = kFonts + "\\pard\\plain\\f0\\fs22\\b Answer\\par\r\n\\pard\\plain\\f0\\fs22 last}";
    clip.HeaderTail = QStringLiteral("\r\r");
    clip.CopyAnswerToClipboard(engine);
    const RtfDocument doc = slotDocument(engine);
    EXPECT_EQ(doc.PlainText(), QStringLiteral("Answer\r\nlast\r\n\r\n"));
    // The editor's defaults only where the text gives none.
    clip.AnswerText = "plain";
    clip.HeaderTail = QStringLiteral(" tail");
    clip.CopyAnswerToClipboard(engine);
    const RtfDocument plain = slotDocument(engine);
    EXPECT_EQ(plain.PlainText(), QStringLiteral("plain tail"));
    ASSERT_FALSE(plain.fonts.empty());
    EXPECT_EQ(plain.fonts[0].name, QStringLiteral("Arial"));
}

// An empty or "0" question line becomes "Error". Any other line is kept, and its first run on the
// slot is bold.
TEST(ReportClipboard, QuestionLinesAreBoldAndEmptyOnesAreErrors)
{
    const struct {
        QString line;
        QString after;
    } cases[] = {
        {QString(), QStringLiteral("Error")},
        {QStringLiteral("0"), QStringLiteral("Error")},
        {QStringLiteral("1. Is the site vacant?\r"), QStringLiteral("1. Is the site vacant?\r")},
        {QStringLiteral("00"), QStringLiteral("00")},
    };
    for (const auto &c : cases) {
        RecordingWordEngine engine;
        ReportClipboard clip;
        // An earlier answer is left in AnswerText so the test can show that the question copy
        // starts the slot with the question line, not that answer.
        clip.AnswerText = "{\\rtf1 earlier}";
        clip.QuestionLine = c.line;
        clip.CopyQuestionToClipboard(engine);
        EXPECT_EQ(clip.QuestionLine, c.after);
        const RtfDocument doc = slotDocument(engine);
        ASSERT_FALSE(doc.paragraphs.empty());
        ASSERT_FALSE(doc.paragraphs[0].items.empty());
        EXPECT_TRUE(doc.paragraphs[0].items[0].format.bold);
        EXPECT_TRUE(doc.PlainText().startsWith(c.after.trimmed())) << doc.PlainText().toStdString();
    }
}

TEST(ReportClipboard, TheSlotCarriesTheCopiedText)
{
    RecordingWordEngine engine;
    // Each call issues EditCopy, and with no rich text copied the result is empty.
    EXPECT_TRUE(ReportClipboard::CopySelectionRtf(engine).isEmpty()); // no rich text copied
    // The size is passed explicitly so the embedded NUL and the bytes after it are kept. The
    // result ends at the NUL.
    engine.AddCopyRtf(QByteArray("{\\rtf1 heading}\0junk", 20));
    EXPECT_EQ(ReportClipboard::CopySelectionRtf(engine), "{\\rtf1 heading}");
    EXPECT_EQ(engine.commands(), (QStringList{"EditCopy", "EditCopy"}));
    ReportClipboard::PutRtf(engine, "{\\rtf1 answer}");
    // PutRtf only fills the slot, and the following EditPasteSpecial pastes exactly those bytes.
    engine.EditPasteSpecial();
    ASSERT_EQ(engine.pastes().size(), 1);
    EXPECT_EQ(engine.pastes()[0].rtf, "{\\rtf1 answer}");
}
