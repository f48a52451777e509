#include "RtfShapeText.h"

#include "RtfEmitter.h"
#include "RtfReader.h"
#include "RtfTokenizer.h"
#include "RtfWriter.h"

#include <vector>

namespace {

struct Group {
    std::string_view name; // its first control word (after \*)
    qsizetype start = 0;   // the "{"
    qsizetype body = 0;    // just after the first word
    qsizetype close = 0;   // the "}"
};

// Every group of a canonical RTF text, in the order they open.
std::vector<Group> groups(const QByteArray &raw)
{
    std::vector<Group> all;
    std::vector<size_t> open;
    bool named = false; // the innermost open group has its first word
    RtfTokenizer tokens(raw);
    for (RtfToken t = tokens.Next(); t.type != RtfToken::End && t.type != RtfToken::Error; t = tokens.Next()) {
        if (t.type == RtfToken::GroupStart) {
            Group g;
            g.start = t.offset;
            g.body = t.end;
            open.push_back(all.size());
            all.push_back(g);
            named = false;
        } else if (t.type == RtfToken::GroupEnd) {
            if (open.empty())
                break;
            all[open.back()].close = t.offset;
            open.pop_back();
            named = true;
        } else if (!open.empty() && !named) {
            if (t.type == RtfToken::ControlSymbol && t.symbol == '*')
                continue;
            named = true;
            if (t.type == RtfToken::ControlWord) {
                all[open.back()].name = t.data;
                all[open.back()].body = t.end;
            }
        }
    }
    // A group the text leaves open is no group to take apart.
    for (size_t i : open)
        all[i].close = -1;
    return all;
}

// RTF in the form of kept groups: without the writer's line ends (binary
// data, which may hold such bytes, kept as it is).
QByteArray canonical(const QByteArray &rtf)
{
    QByteArray out;
    RtfEmitter e(&out);
    RtfTokenizer tokens(rtf);
    for (RtfToken t = tokens.Next(); t.type != RtfToken::End && t.type != RtfToken::Error; t = tokens.Next())
        e.Token(t);
    return out;
}

// A shape, or a group of shapes with their texts inside.
bool isShape(std::string_view name)
{
    return name == "shp" || name == "shpgrp";
}

class ShapeWriter
{
public:
    ShapeWriter(RtfDocument &document, const RtfDocument &fragment, const std::function<void(RtfDocument &)> &clean)
        : m_document(document), m_fragment(fragment), m_clean(clean)
    {
    }

    // The item's shapes in the document's numbers; false when it holds none.
    bool Rewrite(const QByteArray &raw, QByteArray *out)
    {
        // The raw text is canonical, so the view stays valid while `all` lives.
        const std::vector<Group> all = groups(raw);
        if (all.empty() || all[0].close < 0)
            return false;
        const bool field = all[0].name == "field";
        if (!field && !isShape(all[0].name))
            return false;
        QByteArray shapes;
        qsizetype taken = 0; // past the last shape taken (the shapes of a group go with it)
        for (size_t i = 0; i < all.size(); ++i) {
            const Group &g = all[i];
            if (!isShape(g.name) || g.close < 0 || g.start < taken)
                continue;
            taken = g.close + 1;
            shapes += shape(raw, all, i);
        }
        if (shapes.isEmpty())
            return false;
        *out = shapes;
        return true;
    }

private:
    QByteArray shape(const QByteArray &raw, const std::vector<Group> &all, size_t at)
    {
        const Group &shp = all[at];
        QByteArray out;
        qsizetype from = shp.start;
        for (size_t i = at + 1; i < all.size() && all[i].start < shp.close; ++i) {
            const Group &g = all[i];
            if (g.close < 0 || g.start < from)
                continue; // inside a part already written
            if (g.name == "shprslt") {
                out += raw.mid(from, g.start - from);
                from = g.close + 1;
            } else if (g.name == "shptxt") {
                out += raw.mid(from, g.body - from);
                out += text(raw.mid(g.body, g.close - g.body));
                from = g.close;
            }
        }
        out += raw.mid(from, shp.close + 1 - from);
        return out;
    }

    // A shape's text read in the fragment's tables, written in the document's.
    QByteArray text(const QByteArray &body)
    {
        RtfReaderOptions options;
        options.lenient = true;
        options.endAtDocumentEnd = true;
        if (m_header.isEmpty()) {
            // The fragment's header, for the text to be read in its tables.
            RtfDocument header = m_fragment;
            header.paragraphs.clear();
            m_header = RtfWriter::Write(header);
            m_header.chop(1); // its closing "}"
        }
        std::optional<RtfDocument> read = RtfReader::Parse(m_header + body + '}', nullptr, options);
        if (!read)
            return body; // as it stood: no worse than before
        m_clean(*read);
        // The document's tables, with what the text needs added.
        RtfDocument target;
        target.charset = m_document.charset;
        target.defaultFont = m_document.defaultFont;
        target.defaultFontGiven = m_document.defaultFontGiven;
        target.fonts = m_document.fonts;
        target.hasFontTable = m_document.hasFontTable;
        target.colors = m_document.colors;
        target.hasColorTable = m_document.hasColorTable;
        target.styles = m_document.styles;
        target.hasStyleSheet = m_document.hasStyleSheet;
        target.InsertDocument(0, *read);
        m_document.fonts = target.fonts;
        m_document.hasFontTable = target.hasFontTable;
        m_document.colors = target.colors;
        m_document.hasColorTable = target.hasColorTable;
        m_document.styles = target.styles;
        m_document.hasStyleSheet = target.hasStyleSheet;
        return canonical(RtfWriter::WriteParagraphs(target));
    }

    RtfDocument &m_document;
    const RtfDocument &m_fragment;
    const std::function<void(RtfDocument &)> &m_clean;
    QByteArray m_header;
};

} // namespace

void RtfShapeText::Carry(RtfDocument &document, RtfDocument &fragment, const std::function<void(RtfDocument &)> &clean)
{
    ShapeWriter writer(document, fragment, clean);
    for (RtfParagraph &p : fragment.paragraphs) {
        for (RtfInline &item : p.items) {
            if (item.kind != RtfInline::Raw)
                continue;
            QByteArray shapes;
            if (writer.Rewrite(item.RawRtf(), &shapes)) {
                item.SetRawRtf(shapes);
                item.text.clear();
            }
        }
    }
}
