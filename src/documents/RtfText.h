#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Conversions between RTF texts and plain text, as the report output and the
// find command use them.
class RtfText
{
public:
    // True when the bytes begin (after blanks) with "{\rtf".
    static bool IsRtf(QByteArrayView bytes);
    // The plain text of an RTF text, as a rich-text editor saves it as plain
    // ANSI text: paragraphs end with CR LF, tabs stay, fields show their
    // display text. A text that is not RTF is taken as cp1252 text; RTF that
    // cannot be read gives the empty text.
    static QString PlainText(QByteArrayView rtf);
    // The same in code page 1252 bytes ("?" for characters it lacks).
    static QByteArray PlainAnsiText(QByteArrayView rtf);
    static QByteArray ToAnsi(const QString &text);
    static QString FromAnsi(QByteArrayView bytes);
    // An RTF text in the editor form holding `text` (CR, LF or CR LF break
    // paragraphs) in Arial 11, bold and underlined as asked.
    static QByteArray FromPlainText(const QString &text, bool bold = false, bool underline = false);
    // The RTF text with `text` typed at its end in the format found there.
    static QByteArray AppendText(QByteArrayView rtf, const QString &text);
    // Adds `twips` to the parameter of every \li control word (a missing
    // parameter counts 0; the sum is kept within the 32-bit range); \line,
    // \lin and all other words stay as they are.
    // Escaped backslashes and \bin data are never taken for control words.
    static QByteArray ShiftLeftIndents(QByteArrayView rtf, int twips);
};
