#pragma once

#include "documents/RtfEditor.h"

#include <QByteArray>
#include <QString>

class WordEngine;

// The texts the report writers hand to the word processor, and how they go
// through its clipboard slot for rich text. The engine's slot stands in for
// the system clipboard: the user's clipboard is never touched.
class ReportClipboard
{
public:
    static constexpr int AnswerIndent = 1440; // twips added to every \li
    static const QByteArray NotApplicable;    // "N/A"
    static const QString ErrorLine;           // "Error"

    // The report text being written (RTF, or plain text), after its merge
    // fields were filled.
    QByteArray AnswerText;
    // Typed at the end of the answer text.
    QString HeaderTail;
    // The bold question line of the questions-and-answers output.
    QString QuestionLine;
    // Answer texts go in 1440 twips further right.
    bool IndentAnswers = false;
    // The editor that turns the texts into RTF (Arial 11).
    RtfEditor OutputEditor;

    // Puts the answer text, with HeaderTail typed at its end, into the
    // engine's slot. An answer text of "0" or a single line feed becomes
    // "N/A" first, and with IndentAnswers every left indent of an RTF answer
    // moves right; both changes stay in AnswerText.
    void CopyAnswerToClipboard(WordEngine &engine);
    // Puts the question line in bold into the engine's slot. A line that is
    // "0" or empty becomes "Error", and stays so in QuestionLine; the callers
    // paste no "Error" line.
    void CopyQuestionToClipboard(WordEngine &engine);

    // Sends "EditCopy" and returns the rich text the engine copied, without a
    // terminating zero; empty when the slot holds no rich text.
    static QByteArray CopySelectionRtf(WordEngine &engine);
    // Replaces the slot's rich text before a paste.
    static void PutRtf(WordEngine &engine, const QByteArray &rtf);
};
