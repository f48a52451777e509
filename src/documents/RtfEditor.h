#pragma once

#include "RtfDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

// A rich-text editor without a window, in place of the hidden editors the
// report output and the find command drive: load a text, type at the end of
// it with the current character attributes, insert merge fields, fill them,
// and copy the whole text as RTF in the editor form. The caret is always at
// the end of the text.
class RtfEditor
{
public:
    enum Style { Bold = 1, Italic = 2, Underline = 4 };

    RtfEditor(); // default font Arial 11

    void Clear();
    // RTF (read leniently) or, when the bytes are not RTF, cp1252 plain text.
    // False when RTF cannot be read; the editor is then empty.
    bool LoadFromBuffer(QByteArrayView bytes);
    QString LoadError() const { return m_error; }

    // Current character attributes: what typed text gets.
    void AddStyle(Style style);
    void RemoveStyle(Style style);
    RtfCharFormat &CurrentAttributes() { return m_current; }

    // Types text at the caret; CR, LF and CR LF start new paragraphs.
    void InputString(const QString &text);
    // Inserts a merge field at the caret in its stored form.
    void InputField(const QString &name, const QString &displayText);
    // Fills every merge field's display text from the callback.
    void FastMergeText(const std::function<QString(const QString &)> &value);

    // The whole text as RTF in the editor form (select all and copy).
    QByteArray CopyToClipboard() const;
    QByteArray CopyTextToClipboard() const { return CopyToClipboard(); }
    QByteArray SaveRtf() const { return CopyToClipboard(); }
    // What the report-text editor stores: RTF, or nothing at all when the
    // editor holds no text (an empty editor saves as empty plain text).
    QByteArray SaveToStream() const;

    const RtfDocument &Document() const { return m_doc; }
    RtfDocument &Document() { return m_doc; }

private:
    RtfDocument m_doc;
    RtfCharFormat m_current;
    QString m_error;
};
