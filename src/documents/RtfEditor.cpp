/*
 * Keeps one RtfDocument and the character format that typed text gets. Clear resets both to a
 * one-font document and default attributes; loading replaces the document and takes the format
 * from its end. Typing, fields and merging all add to or change the end of that document, and
 * output is RtfWriter's form of it.
 */
#include "RtfEditor.h"

#include "MergeField.h"
#include "RtfReader.h"
#include "RtfText.h"
#include "RtfWriter.h"

namespace {
// The single font has number 0, so defaultFont 0 and the default attributes' font 0 resolve to it.
RtfDocument emptyDocument()
{
    RtfDocument doc;
    RtfFont arial;
    arial.number = 0;
    arial.family = "fswiss";
    arial.charset = 0;
    arial.name = QStringLiteral("Arial");
    doc.fonts.push_back(arial);
    doc.hasFontTable = true;
    doc.defaultFont = 0;
    doc.defaultFontGiven = true;
    return doc;
}

RtfCharFormat defaultAttributes()
{
    RtfCharFormat f;
    f.SetFont(0);
    // 22 half-points is 11 points.
    f.SetSize(22);
    return f;
}
} // namespace

RtfEditor::RtfEditor()
{
    Clear();
}

void RtfEditor::Clear()
{
    m_doc = emptyDocument();
    m_current = defaultAttributes();
    m_error.clear();
}

bool RtfEditor::LoadFromBuffer(QByteArrayView bytes)
{
    Clear();
    // Bytes that are not RTF are typed as text, so their line breaks start paragraphs; this path
    // always succeeds.
    if (!RtfText::IsRtf(bytes)) {
        InputString(RtfText::FromAnsi(bytes));
        return true;
    }
    RtfReaderOptions options;
    options.lenient = true;
    RtfReader reader(options);
    RtfDocument doc;
    // Clear already ran, so on failure the editor holds the empty document and only the error is
    // new.
    if (!reader.Read(bytes, &doc)) {
        m_error = reader.ErrorString();
        return false;
    }
    m_doc = std::move(doc);
    // With no paragraphs, the default attributes from Clear stay current.
    if (!m_doc.paragraphs.empty())
        m_current = m_doc.FormatAtEnd();
    return true;
}

void RtfEditor::AddStyle(Style style)
{
    if (style & Bold)
        m_current.SetBold(true);
    if (style & Italic)
        m_current.SetItalic(true);
    if (style & Underline)
        m_current.SetUnderline(true);
}

void RtfEditor::RemoveStyle(Style style)
{
    // Back to the default (after \plain) rather than an explicit "off".
    if (style & Bold) {
        m_current.bold = false;
        m_current.set &= ~unsigned(RtfCharFormat::BoldBit);
    }
    if (style & Italic) {
        m_current.italic = false;
        m_current.set &= ~unsigned(RtfCharFormat::ItalicBit);
    }
    if (style & Underline) {
        m_current.underline = false;
        m_current.set &= ~unsigned(RtfCharFormat::UnderlineBit);
    }
}

void RtfEditor::InputString(const QString &text)
{
    m_doc.AppendText(text, m_current);
}

void RtfEditor::InputField(const QString &name, const QString &displayText)
{
    // Only an unended last paragraph takes the field; otherwise a new unended one, copying the
    // previous paragraph's format, is added after the final mark.
    if (m_doc.paragraphs.empty() || m_doc.paragraphs.back().end != RtfParagraph::None) {
        RtfParagraph p;
        if (!m_doc.paragraphs.empty())
            p.format = m_doc.paragraphs.back().format;
        p.end = RtfParagraph::None;
        m_doc.paragraphs.push_back(p);
    }
    m_doc.paragraphs.back().items.push_back(MergeField::Make(name, displayText, m_current));
}

void RtfEditor::FastMergeText(const std::function<QString(const QString &)> &value)
{
    m_doc.FillMergeFields(value);
}

QByteArray RtfEditor::CopyToClipboard() const
{
    return RtfWriter::Write(m_doc);
}

QByteArray RtfEditor::SaveToStream() const
{
    // A document with even one empty paragraph still writes RTF.
    if (m_doc.paragraphs.empty())
        return QByteArray();
    return CopyToClipboard();
}
