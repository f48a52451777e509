/*
 * Turns an RTF document holding a probe sequence into a reusable frame, then fills that frame with
 * runs of text to build new documents. The constructor finds Kinds consecutive paragraphs carrying
 * the probe texts, checks that they share paragraph format and row definition, records each
 * probe's character format, and keeps the surrounding paragraphs and the stripped first, middle
 * and last paragraphs. Document rebuilds the paragraphs from the runs and returns null when the
 * constructor rejected its input.
 */
#include "RtfRunFrame.h"

#include "platform/Cp1252.h"

namespace {
const QString &probeCharacters()
{
    // Built once: printable ASCII, the word MERGEFIELD, the qualifying code-page characters and
    // one character outside single-byte code pages.
    static const QString characters = [] {
        QString text;
        for (char16_t c = 0x20; c < 0x7F; ++c)
            text += QChar(c);
        text += QStringLiteral("MERGEFIELD");
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char16_t c = Cp1252::Decode(static_cast<unsigned char>(b));
            // Keeps characters from U+00A0 up, other than the soft hyphen, whose encoding gives
            // back the byte they were decoded from.
            if (c >= 0xA0 && c != 0xAD && Cp1252::Encode(c) == b)
                text += QChar(c);
        }
        text += QChar(char16_t(0x4E2D)); // never a byte of a single-byte code page: \uN
        return text;
    }();
    return characters;
}

// A text item appended as the reader appends it: joined to a text before it
// in the same format.
void appendItem(std::vector<RtfInline> &items, RtfInline item)
{
    if (item.kind == RtfInline::Text && !items.empty() && items.back().kind == RtfInline::Text
        && items.back().format == item.format) {
        items.back().text += item.text;
        return;
    }
    items.push_back(std::move(item));
}
} // namespace

QString RtfRunFrame::ProbeText(int kind)
{
    // The leading letter ('A' for kind 0, 'B' for kind 1) makes each kind's probe text distinct.
    return QChar(char16_t(u'A' + kind)) + probeCharacters();
}

RtfRunFrame::RtfRunFrame(RtfDocument doc)
{
    const size_t n = doc.paragraphs.size();
    const QString first0 = ProbeText(0);
    size_t at = 0;
    while (at < n && (doc.paragraphs[at].items.empty() || doc.paragraphs[at].items.back().text != first0))
        ++at;
    // The probes need Kinds paragraphs from at; with Kinds 3 and 5 paragraphs, at can be at most
    // 2.
    if (at + Kinds > n)
        return;
    auto probeItem = [](const RtfInline &item, int kind) {
        return item.kind == RtfInline::Text && item.text == ProbeText(kind);
    };
    const RtfParagraph &first = doc.paragraphs[at];
    const RtfParagraph &last = doc.paragraphs[at + Kinds - 1];
    for (int kind = 0; kind < Kinds; ++kind) {
        const RtfParagraph &p = doc.paragraphs[at + size_t(kind)];
        const bool middle = kind > 0 && kind < Kinds - 1;
        // The kind-0 probe must end its paragraph and each later probe must open its own; middle
        // paragraphs hold only the probe, and all but the last end with a paragraph mark.
        const RtfInline &item = kind == 0 ? p.items.back() : p.items.front();
        if (!probeItem(item, kind) || (middle && p.items.size() != 1) || p.format != first.format
            || p.rowDefinition != first.rowDefinition || (kind < Kinds - 1 && p.end != RtfParagraph::Par))
            return;
        m_formats[size_t(kind)] = item.format;
    }
    for (size_t i = 0; i < at; ++i)
        m_leading.push_back(doc.paragraphs[i]);
    for (size_t i = at + Kinds; i < n; ++i)
        m_trailing.push_back(doc.paragraphs[i]);
    m_first = first;
    m_first.items.pop_back();
    m_middle = doc.paragraphs[at + 1];
    m_middle.items.clear();
    m_last = last;
    m_last.items.erase(m_last.items.begin());
    // The header keeps everything in the document except its paragraphs.
    doc.paragraphs.clear();
    m_header = std::move(doc);
    m_usable = true;
}

std::shared_ptr<const RtfDocument> RtfRunFrame::Document(const std::vector<Run> &runs) const
{
    if (!m_usable)
        return nullptr;
    auto doc = std::make_shared<RtfDocument>(m_header);
    for (const RtfParagraph &p : m_leading)
        doc->paragraphs.push_back(p);
    RtfParagraph current = m_first;
    for (const Run &r : runs) {
        // Each break closes the current paragraph and starts a fresh copy of the middle one, so a
        // run with two breaks leaves an empty paragraph between.
        for (int k = 0; k < r.breaks; ++k) {
            doc->paragraphs.push_back(std::move(current));
            current = m_middle;
        }
        RtfInline item;
        // The modulo keeps any kind value inside m_formats.
        item.format = m_formats[size_t(r.kind) % Kinds];
        item.text = r.text;
        appendItem(current.items, std::move(item));
    }
    // The last paragraph's remaining items follow the final run, joining it when their format
    // matches.
    for (const RtfInline &item : m_last.items)
        appendItem(current.items, item);
    current.end = m_last.end;
    doc->paragraphs.push_back(std::move(current));
    for (const RtfParagraph &p : m_trailing)
        doc->paragraphs.push_back(p);
    return doc;
}
