#include "ReportClipboard.h"

#include "documents/RtfText.h"
#include "documents/WordEngine.h"

const QByteArray ReportClipboard::NotApplicable = QByteArrayLiteral("N/A");
const QString ReportClipboard::ErrorLine = QStringLiteral("Error");

void ReportClipboard::CopyAnswerToClipboard(WordEngine &engine)
{
    if (AnswerText == "0" || AnswerText == "\n")
        AnswerText = NotApplicable;
    // Only RTF has indents; in plain text "\li" is just text.
    if (IndentAnswers && RtfText::IsRtf(AnswerText))
        AnswerText = RtfText::ShiftLeftIndents(AnswerText, AnswerIndent);
    OutputEditor.LoadFromBuffer(AnswerText);
    // A paragraph without an indent of its own has no \li to move (the
    // editors write none for the margin): it gets the indent itself.
    if (IndentAnswers) {
        for (RtfParagraph &paragraph : OutputEditor.Document().paragraphs)
            if (!(paragraph.format.set & RtfParaFormat::LeftIndentBit))
                paragraph.format.SetLeftIndent(AnswerIndent);
    }
    // The editor's caret is at the end of the loaded text.
    OutputEditor.InputString(HeaderTail);
    engine.SetClipboardRtf(OutputEditor.CopyTextToClipboard());
}

void ReportClipboard::CopyQuestionToClipboard(WordEngine &engine)
{
    if (QuestionLine.isEmpty() || QuestionLine == QStringLiteral("0"))
        QuestionLine = ErrorLine;
    OutputEditor.Clear();
    OutputEditor.AddStyle(RtfEditor::Bold);
    OutputEditor.InputString(QuestionLine);
    engine.SetClipboardRtf(OutputEditor.CopyToClipboard());
}

QByteArray ReportClipboard::CopySelectionRtf(WordEngine &engine)
{
    engine.EditCopy();
    QByteArray rtf = engine.ClipboardRtf();
    const qsizetype zero = rtf.indexOf('\0');
    if (zero >= 0)
        rtf.truncate(zero);
    return rtf;
}

void ReportClipboard::PutRtf(WordEngine &engine, const QByteArray &rtf)
{
    engine.SetClipboardRtf(rtf);
}
