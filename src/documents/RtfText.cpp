/*
 * Converts between RTF texts, plain text and code page 1252 bytes. PlainText, FromPlainText and
 * AppendText go through RtfEditor, which loads, types into and saves the RTF. ShiftLeftIndents
 * works on the raw bytes with the tokenizer alone. FromAnsi and ToAnsi map one byte to one UTF-16
 * unit and back through Cp1252.
 */
#include "RtfText.h"

#include "platform/Cp1252.h"
#include "RtfEditor.h"
#include "RtfReader.h"
#include "RtfTokenizer.h"
#include "RtfWriter.h"

#include <algorithm>
#include <climits>

bool RtfText::IsRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

QString RtfText::FromAnsi(QByteArrayView bytes)
{
    QString s;
    // Each byte decodes to exactly one UTF-16 unit, so the string is sized once and filled in
    // place.
    s.resize(bytes.size());
    char16_t *d = reinterpret_cast<char16_t *>(s.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = Cp1252::Decode(static_cast<unsigned char>(bytes[i]));
    return s;
}

QByteArray RtfText::ToAnsi(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const int b = Cp1252::Encode(c);
        // A character code page 1252 lacks becomes '?'. A surrogate pair is one character, so its
        // low half is skipped and U+1F600 gives a single '?', not two.
        out.append(b >= 0 ? char(b) : '?');
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
    }
    return out;
}

QString RtfText::PlainText(QByteArrayView rtf)
{
    RtfEditor editor;
    // RTF the editor cannot load gives the null string, which reads as the empty text.
    if (!editor.LoadFromBuffer(rtf))
        return QString();
    return editor.Document().PlainText();
}

QByteArray RtfText::PlainAnsiText(QByteArrayView rtf)
{
    return ToAnsi(PlainText(rtf));
}

QByteArray RtfText::FromPlainText(const QString &text, bool bold, bool underline)
{
    RtfEditor editor;
    if (bold)
        editor.AddStyle(RtfEditor::Bold);
    if (underline)
        editor.AddStyle(RtfEditor::Underline);
    editor.InputString(text);
    return editor.CopyToClipboard();
}

QByteArray RtfText::AppendText(QByteArrayView rtf, const QString &text)
{
    RtfEditor editor;
    editor.LoadFromBuffer(rtf);
    editor.InputString(text);
    return editor.CopyTextToClipboard();
}

QByteArray RtfText::ShiftLeftIndents(QByteArrayView rtf, int twips)
{
    // The tokenizer finds the real control words; the text between them is
    // copied byte for byte, so nothing else changes.
    QByteArray out;
    out.reserve(rtf.size() + 64);
    RtfLimits limits;
    // The depth limit is raised so deeply nested groups do not end the scan early; on End or Error
    // the rest is copied as it stands.
    limits.maxDepth = 1 << 20;
    RtfTokenizer tok(rtf, limits);
    qsizetype copied = 0;
    for (;;) {
        const RtfToken t = tok.Next();
        if (t.type == RtfToken::End || t.type == RtfToken::Error)
            break;
        if (t.type != RtfToken::ControlWord || t.data != "li")
            continue;
        out.append(rtf.sliced(copied, t.offset - copied));
        // Kept within a control word's 32-bit parameter, so the text stays readable.
        const qint64 value = std::clamp<qint64>(qint64(t.hasParam ? t.param : 0) + twips, INT32_MIN, INT32_MAX);
        out.append("\\li");
        out.append(QByteArray::number(value));
        // Keep the delimiting blank, if the word had one.
        qsizetype e = t.offset + 3;
        if (e < rtf.size() && rtf[e] == '-')
            ++e;
        while (e < rtf.size() && rtf[e] >= '0' && rtf[e] <= '9')
            ++e;
        copied = e;
    }
    out.append(rtf.sliced(copied));
    return out;
}

