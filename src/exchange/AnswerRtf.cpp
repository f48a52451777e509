#include "AnswerRtf.h"

#include "documents/RtfCodePage.h"
#include "documents/RtfControlWords.h"
#include "documents/RtfEditor.h"
#include "documents/RtfEmitter.h"
#include "documents/RtfReader.h"
#include "documents/RtfRunFrame.h"
#include "documents/RtfText.h"
#include "documents/RtfTokenizer.h"
#include "platform/Cp1252.h"
#include "projects/SAnswer.h"

#include <QString>
#include <algorithm>
#include <map>
#include <vector>

namespace {
struct Tok {
    RtfToken t;
    int depth = 0; // the tokenizer's depth after the token
};

// Where the heading paragraph's text group lies and what it says.
struct HeadingShape {
    bool hasPard = false;
    qsizetype pard = 0;       // offset of the \pard word
    qsizetype insertAt = 0;   // where the answer goes
    qsizetype groupEnd = 0;   // one past the text group (insertAt when there is none)
    qsizetype pardGroupClose = -1; // offset of the "}" closing the group that holds \pard
    int pardDepth = 0;        // groups open at the \pard
    QByteArray kept;          // \fs, \lang and \cf0 words of the text group
    bool endsParagraph = false;
    // The font the answer's text lands in, for the code page its bytes are
    // read in: at the insertion point, and after the table rows' \plain.
    int fontAtInsert = -1;      // -1: none given
    int defaultFont = -1;
    int ucAtInsert = 1;
    struct Font {
        int charset = -1;
        QByteArray name;
    };
    std::map<int, Font> fonts;
};

// A word of the heading's text group: its size and language words are kept
// for the answer's runs as they stand, a colour word as a colour reset, its
// \par noted.
void keepWord(const RtfToken &t, QByteArray &kept, bool &endsParagraph)
{
    const std::string_view w = t.data;
    if (w.find("fs") != std::string_view::npos || w.find("lang") != std::string_view::npos) {
        kept += '\\';
        kept += QByteArrayView(w.data(), qsizetype(w.size()));
        if (t.hasParam)
            kept += QByteArray::number(t.param);
    } else if (w.find("cf") != std::string_view::npos) {
        kept += "\\cf0";
    } else if (w == "par") {
        endsParagraph = true;
    }
}

HeadingShape readHeading(QByteArrayView heading)
{
    HeadingShape h;
    std::vector<Tok> toks;
    toks.reserve(size_t(heading.size() / 8));
    {
        RtfTokenizer tok(heading);
        for (;;) {
            const RtfToken t = tok.Next();
            if (t.type == RtfToken::End || t.type == RtfToken::Error)
                break;
            toks.push_back({t, tok.Depth()});
        }
    }
    const size_t n = toks.size();
    auto destinationAt = [&](size_t i) {
        if (i + 1 >= n || toks[i].t.type != RtfToken::GroupStart)
            return false;
        const RtfToken &next = toks[i + 1].t;
        return (next.type == RtfToken::ControlSymbol && next.symbol == '*')
            || (next.type == RtfToken::ControlWord
                && RtfControlWords::OpensDestination(RtfControlWords::Find(next.data, next.prefix)));
    };
    // The index of the "}" that closes the group starting at i (n when it
    // never closes), and the index past the group.
    auto closeOf = [&](size_t i) {
        const int outer = toks[i].depth - 1;
        for (size_t j = i + 1; j < n; ++j)
            if (toks[j].t.type == RtfToken::GroupEnd && toks[j].depth == outer)
                return j;
        return n;
    };
    auto skipGroup = [&](size_t i) { return std::min(closeOf(i) + 1, n); };
    // The font table: each font's charset and name.
    for (size_t j = 0; j + 1 < n; ++j) {
        if (toks[j].t.type != RtfToken::GroupStart || toks[j + 1].t.type != RtfToken::ControlWord
            || toks[j + 1].t.data != "fonttbl")
            continue;
        const size_t close = closeOf(j);
        int current = -1;
        for (size_t k = j + 2; k < close; ++k) {
            const RtfToken &t = toks[k].t;
            if (t.type == RtfToken::ControlWord && t.data == "f" && t.hasParam)
                current = t.param;
            else if (t.type == RtfToken::ControlWord && t.data == "fcharset" && t.hasParam && current >= 0)
                h.fonts[current].charset = t.param;
            else if (t.type == RtfToken::Text && current >= 0 && toks[k].depth >= toks[j].depth)
                h.fonts[current].name += QByteArray(t.data.data(), qsizetype(t.data.size()));
        }
        break;
    }
    for (size_t j = 0; j < n && toks[j].depth <= 1; ++j)
        if (toks[j].t.type == RtfToken::ControlWord && toks[j].t.data == "deff" && toks[j].t.hasParam) {
            h.defaultFont = toks[j].t.param;
            break;
        }
    // The font and \uc in effect before token `stop`, outside destinations.
    auto stateBefore = [&](size_t stop) {
        struct State {
            int font;
            int uc;
        };
        std::vector<State> stack{{h.defaultFont, 1}};
        for (size_t j = 0; j < stop && j < n; ++j) {
            if (destinationAt(j)) {
                j = skipGroup(j) - 1;
                continue;
            }
            const RtfToken &t = toks[j].t;
            if (t.type == RtfToken::GroupStart) {
                stack.push_back(stack.back());
            } else if (t.type == RtfToken::GroupEnd) {
                if (stack.size() > 1)
                    stack.pop_back();
            } else if (t.type == RtfToken::ControlWord) {
                if (t.data == "plain")
                    stack.back().font = h.defaultFont;
                else if (t.data == "f" && t.hasParam)
                    stack.back().font = t.param;
                else if (t.data == "uc" && t.hasParam)
                    stack.back().uc = t.param;
            }
        }
        return stack.back();
    };
    size_t i = 0;
    for (; i < n; ++i) {
        if (destinationAt(i)) {
            i = skipGroup(i) - 1;
            continue;
        }
        if (toks[i].t.type == RtfToken::ControlWord && toks[i].t.data == "pard")
            break;
    }
    if (i >= n)
        return h;
    h.hasPard = true;
    h.pard = toks[i].t.offset;
    h.pardDepth = toks[i].depth;
    for (size_t j = i + 1; j < n; ++j)
        if (toks[j].t.type == RtfToken::GroupEnd && toks[j].depth == h.pardDepth - 1) {
            h.pardGroupClose = toks[j].t.offset;
            break;
        }

    // The paragraph properties end at the first token that is no control word.
    size_t afterProperties = i + 1;
    while (afterProperties < n && (toks[afterProperties].t.type == RtfToken::ControlWord
                                   || toks[afterProperties].t.type == RtfToken::ControlSymbol))
        ++afterProperties;
    // The text group is the first group of the paragraph that is not a
    // destination; the search ends with the paragraph.
    size_t g = i + 1;
    for (; g < n; ++g) {
        const RtfToken &t = toks[g].t;
        if ((t.type == RtfToken::ControlWord && t.data == "par" && toks[g].depth == h.pardDepth)
            || (t.type == RtfToken::GroupEnd && toks[g].depth < h.pardDepth)) {
            g = n;
            break;
        }
        if (t.type != RtfToken::GroupStart)
            continue;
        if (destinationAt(g)) {
            g = skipGroup(g) - 1;
            continue;
        }
        break;
    }
    if (g >= n) {
        // No group follows: an empty text group at the end of the properties.
        h.insertAt = afterProperties < n ? toks[afterProperties].t.offset : heading.size();
        h.groupEnd = h.insertAt;
        const auto state = stateBefore(afterProperties);
        h.fontAtInsert = state.font;
        h.ucAtInsert = state.uc;
        return h;
    }
    h.insertAt = toks[g].t.offset;
    {
        const auto state = stateBefore(g);
        h.fontAtInsert = state.font;
        h.ucAtInsert = state.uc;
    }
    const size_t close = closeOf(g);
    h.groupEnd = close < n ? toks[close].t.end : heading.size();
    for (size_t j = g + 1; j < close; ++j) {
        if (destinationAt(j)) {
            j = skipGroup(j) - 1;
            continue;
        }
        if (toks[j].t.type == RtfToken::ControlWord)
            keepWord(toks[j].t, h.kept, h.endsParagraph);
    }
    return h;
}

// A stretch of the answer's text in one character format.
struct Segment {
    bool bold = false, italic = false, underline = false;
    int breaks = 0;          // paragraph marks before it
    bool startsCell = false; // a tab or paragraph mark before it (tables)
    QString text;
};

struct AnswerShape {
    std::vector<Segment> segments;
    int headerCells = 0; // cells of a tab-separated first line
};

// Gathers an answer's characters into segments: a segment per stretch in
// one mix of bold, italic and underline, paragraph marks (and, in a table,
// tabs) counted between them.
class SegmentBuilder
{
public:
    explicit SegmentBuilder(bool table) : m_table(table) {}

    void Add(QStringView text, bool bold, bool italic, bool underline)
    {
        const qsizetype n = text.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = text[i];
            if (c == u'\r' || c == u'\n') {
                LineEnd();
                ++i;
                continue;
            }
            if (m_table && c == u'\t') {
                flush();
                m_cellBreak = true;
                m_tabInLine = true;
                ++i;
                continue;
            }
            // The characters up to the next break share the item's format:
            // they go into the segment at once.
            qsizetype j = i + 1;
            while (j < n && !breaksText(text[j]))
                ++j;
            if (m_open && (m_current.bold != bold || m_current.italic != italic || m_current.underline != underline))
                flush();
            if (!m_open) {
                m_current = Segment{};
                m_current.bold = bold;
                m_current.italic = italic;
                m_current.underline = underline;
                m_open = true;
            }
            m_current.text += text.sliced(i, j - i);
            i = j;
        }
    }

    void LineEnd()
    {
        flush();
        endFirstLine();
        ++m_breaks;
        m_cellBreak = true;
        m_tabInLine = false;
    }

    AnswerShape Finish()
    {
        flush();
        endFirstLine();
        m_shape.headerCells = m_table && m_header > 0 ? m_header : 0;
        return std::move(m_shape);
    }

private:
    bool breaksText(QChar c) const { return c == u'\r' || c == u'\n' || (m_table && c == u'\t'); }

    void flush()
    {
        if (!m_open)
            return;
        m_open = false;
        // The answer's own blanks stay where they are: between two runs they
        // are what separates their words.
        if (m_current.text.isEmpty())
            return;
        m_current.breaks = m_breaks;
        m_current.startsCell = m_cellBreak || m_shape.segments.empty();
        m_breaks = 0;
        m_cellBreak = false;
        m_shape.segments.push_back(std::move(m_current));
        m_current = Segment{};
    }

    void endFirstLine()
    {
        if (m_header >= 0 || m_shape.segments.empty())
            return;
        m_header = 0;
        if (m_tabInLine)
            for (const Segment &s : m_shape.segments)
                m_header += s.startsCell ? 1 : 0;
    }

    bool m_table;
    AnswerShape m_shape;
    int m_breaks = 0;
    bool m_cellBreak = false;
    bool m_tabInLine = false;
    int m_header = -1; // set at the end of the first line that has text
    Segment m_current;
    bool m_open = false;
};

AnswerShape readAnswer(QByteArrayView answer, bool table)
{
    // RTF is read straight into a document, as the editor would read it;
    // only plain text needs the editor to become one.
    RtfDocument doc;
    if (RtfText::IsRtf(answer)) {
        RtfReaderOptions options;
        options.lenient = true;
        if (!RtfReader(options).Read(answer, &doc))
            return AnswerShape();
    } else {
        RtfEditor editor;
        if (!editor.LoadFromBuffer(answer))
            return AnswerShape();
        doc = std::move(editor.Document());
    }
    SegmentBuilder out(table);
    for (size_t p = 0; p < doc.paragraphs.size(); ++p) {
        const RtfParagraph &para = doc.paragraphs[p];
        const bool styled = para.format.set & RtfParaFormat::StyleBit;
        const RtfCharFormat styleFormat = styled ? doc.ResolvedCharFormat(para.format.style) : RtfCharFormat();
        for (const RtfInline &item : para.items) {
            if (item.kind == RtfInline::CheckBox || item.kind == RtfInline::Picture)
                continue;
            RtfCharFormat f = item.format;
            if (styled)
                f.Inherit(styleFormat);
            out.Add(item.text.toString(), f.bold, f.italic, f.underline);
        }
        if (p + 1 < doc.paragraphs.size())
            out.LineEnd();
    }
    return out.Finish();
}

// How the answer's characters are written where they land: a byte only
// where the font's code page reads it back as the same character, else \uN.
struct TextEncoding {
    const RtfCodePage *page = nullptr; // nullptr: code page 1252
    bool unicodeOnly = false;
    int uc = 1; // the \uc in effect where the runs go
};

TextEncoding encodingFor(const HeadingShape &h, int font)
{
    TextEncoding enc;
    enc.uc = h.ucAtInsert;
    const auto it = h.fonts.find(font);
    if (it == h.fonts.end()) {
        // No font table to go by: \uN reads the same in every font.
        enc.unicodeOnly = !h.fonts.empty() || font >= 0;
        return enc;
    }
    const int codePage = RtfCodePage::FromCharset(it->second.charset);
    if (it->second.charset < 0 || codePage == 0) {
        enc.unicodeOnly = true; // the document's code page, whichever it is
        return enc;
    }
    if (codePage == 1252)
        return enc;
    enc.page = RtfCodePage::Get(codePage, it->second.name.trimmed().startsWith("Symbol"));
    enc.unicodeOnly = enc.page == nullptr;
    return enc;
}

QByteArray runOf(const Segment &s, const QByteArray &kept, bool table, const TextEncoding &enc)
{
    QByteArray run;
    RtfEmitter e(&run);
    e.Open();
    if (s.underline)
        e.Word("ul");
    if (s.bold)
        e.Word("b");
    if (s.italic)
        e.Word("i");
    if (!table)
        for (int k = 0; k < s.breaks; ++k) {
            e.Word("par");
            e.Newline();
        }
    e.Raw(kept);
    if (enc.uc != 1 && std::any_of(s.text.begin(), s.text.end(), [](QChar c) { return c.unicode() >= 0x80; }))
        e.Word("uc", 1);
    e.SetCodePage(enc.page, enc.unicodeOnly);
    e.Text(s.text);
    e.Close();
    return run;
}

// The cells of a table: segments grouped where a tab or a line end starts
// a new cell, each cell without the blanks at its ends.
std::vector<std::vector<Segment>> cellsOf(std::vector<Segment> segments)
{
    std::vector<std::vector<Segment>> cells;
    for (Segment &s : segments) {
        if (s.startsCell || cells.empty())
            cells.emplace_back();
        cells.back().push_back(std::move(s));
    }
    for (std::vector<Segment> &cell : cells) {
        while (!cell.empty()) {
            QString &t = cell.front().text;
            qsizetype b = 0;
            while (b < t.size() && t[b] == u' ')
                ++b;
            t.remove(0, b);
            if (!t.isEmpty())
                break;
            cell.erase(cell.begin());
        }
        while (!cell.empty()) {
            QString &t = cell.back().text;
            qsizetype e = t.size();
            while (e > 0 && t[e - 1] == u' ')
                --e;
            t.truncate(e);
            if (!t.isEmpty())
                break;
            cell.pop_back();
        }
    }
    return cells;
}

// An answer of text runs in place of the heading's text group.
struct TextAnswer {
    QByteArray before;
    QByteArray after;
    QByteArray kept;
    bool endsParagraph = false;
    TextEncoding enc;
    std::vector<Segment> segments;

    QByteArray Write() const
    {
        QByteArray runs;
        for (const Segment &s : segments)
            runs += runOf(s, kept, false, enc);
        // The text group carried the heading's paragraph mark: the answer
        // ends its paragraph the same way.
        if (endsParagraph)
            runs.insert(runs.size() - 1, "\r\n\\par");
        return before + runs + after;
    }
};

QByteArray rewrite(const HeadingShape &h, QByteArrayView heading, AnswerShape a, bool firstRow, bool table,
                   const SAnswer &ownAnswer)
{
    const QByteArray before = heading.first(h.insertAt).toByteArray();
    const QByteArray after = heading.sliced(h.groupEnd).toByteArray();
    if (a.segments.empty() || (table && ownAnswer.Instances.empty()))
        return before + "{ }" + after;

    if (!table)
        return TextAnswer{before, after, h.kept, h.endsParagraph, encodingFor(h, h.fontAtInsert), std::move(a.segments)}
            .Write();

    // Table: one cell per tab-separated stretch of a line; a cell in several
    // formats holds one run per format. The rows start with \plain: their
    // text is in the document's default font.
    const TextEncoding enc = encodingFor(h, h.defaultFont);
    const qsizetype header = a.headerCells;
    auto cellRuns = [&](const std::vector<Segment> &cell) {
        QByteArray runs;
        for (const Segment &s : cell)
            runs += runOf(s, h.kept, true, enc);
        return runs;
    };
    auto row = [](QList<QByteArray> part) {
        for (qsizetype k = 1; k < part.size(); ++k)
            part[k].prepend("\\cell ");
        // Each row in a group of its own: the row closes it.
        return "{" + AnswerRtf::BuildRtfTable(part);
    };
    QList<QByteArray> headerCells;
    QList<QByteArray> data;
    if (header > 0) {
        const std::vector<std::vector<Segment>> cells = cellsOf(a.segments);
        for (size_t k = 0; k < cells.size(); ++k)
            (qsizetype(k) < header ? headerCells : data).append(cellRuns(cells[k]));
    } else {
        // Without header cells the first run is the table's caption; the
        // rest is the row. A text of one run is the row itself: its words
        // are never dropped.
        std::vector<Segment> rest(a.segments.begin() + (a.segments.size() > 1 ? 1 : 0), a.segments.end());
        if (!rest.empty())
            rest.front().startsCell = true;
        for (const std::vector<Segment> &cell : cellsOf(std::move(rest)))
            data.append(cellRuns(cell));
    }
    QByteArray rows;
    if (firstRow && header > 0)
        rows += row(headerCells);
    while (data.size() < std::max<qsizetype>(header, 1))
        data.append("{" + h.kept + "}");
    rows += row(data);
    // The rows take the place of everything from the \pard to the end of the
    // group that holds it; what closes that group and follows it stays.
    const QByteArray head = heading.first(h.pard).toByteArray();
    const QByteArray tail = h.pardGroupClose >= 0 ? heading.sliced(h.pardGroupClose).toByteArray()
                                                  : QByteArray(h.pardDepth, '}');
    return head + rows + tail;
}

// Whether a character of the answer reads back as itself the way the probe
// showed: printable ASCII, and beyond it what goes as \uN or as a byte of
// code page 1252.
bool probedCharacter(char16_t c, const TextEncoding &enc)
{
    if (c >= 0x20 && c < 0x7F)
        return true;
    if (c < 0xA1 || c == 0xAD || c == 0x2011 || c == 0x2028 || c == 0x2029 || QChar::isSurrogate(c) || c >= 0xFFF0)
        return false;
    if (enc.unicodeOnly)
        return true;
    const int b = enc.page ? enc.page->Encode(c) : Cp1252::Encode(c);
    if (b < 0)
        return true;
    return !enc.page && Cp1252::Decode(static_cast<unsigned char>(b)) == c;
}

int kindOf(const Segment &s)
{
    return (s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.underline ? 4 : 0);
}
} // namespace

// A heading's shape for text runs, and the reader's reading of its probe.
struct AnswerRtf::Frame {
    TextAnswer shape; // the heading around the answer, no segments
    RtfRunFrame runs;
};

namespace {
std::shared_ptr<const AnswerRtf::Frame> readFrame(TextAnswer shape)
{
    TextAnswer probe = shape;
    for (int kind = 0; kind < RtfRunFrame::Kinds; ++kind) {
        Segment s;
        s.bold = kind & 1;
        s.italic = kind & 2;
        s.underline = kind & 4;
        s.breaks = kind == 0 ? 0 : 1;
        s.text = RtfRunFrame::ProbeText(kind);
        probe.segments.push_back(std::move(s));
    }
    // Read as the engine reads a pasted text.
    RtfReaderOptions options;
    options.lenient = true;
    options.endAtDocumentEnd = true;
    RtfDocument doc;
    if (!RtfReader(options).Read(probe.Write(), &doc))
        doc.paragraphs.clear();
    return std::make_shared<AnswerRtf::Frame>(AnswerRtf::Frame{std::move(shape), RtfRunFrame(std::move(doc))});
}

// Whether the heading is the frame's heading with another text group in it:
// the same bytes before and after a group of words and text alone (no group
// or destination in it) with the frame's kept words and paragraph mark.
// Read as a whole it would give the same shape, so it is not read again.
bool inFrame(QByteArrayView heading, const TextAnswer &shape)
{
    const qsizetype b = shape.before.size();
    const qsizetype a = shape.after.size();
    if (heading.size() < b + a + 2 || !heading.startsWith(shape.before) || !heading.endsWith(shape.after))
        return false;
    const QByteArrayView group = heading.sliced(b, heading.size() - b - a);
    if (group.front() != '{' || group.back() != '}')
        return false;
    const QByteArrayView inner = group.sliced(1, group.size() - 2);
    if (inner.contains('{') || inner.contains('}') || inner.contains("\\*"))
        return false;
    QByteArray kept;
    bool endsParagraph = false;
    RtfTokenizer tok(group);
    RtfToken t;
    for (;;) {
        tok.Next(t);
        if (t.type == RtfToken::End)
            break;
        if (t.type == RtfToken::Error || t.type == RtfToken::Binary)
            return false;
        if (t.type != RtfToken::ControlWord)
            continue;
        if (RtfControlWords::OpensDestination(RtfControlWords::Find(t.data, t.prefix)))
            return false;
        keepWord(t, kept, endsParagraph);
    }
    return kept == shape.kept && endsParagraph == shape.endsParagraph;
}

AnswerRtf::Fragment fragmentOf(const AnswerRtf::Frame &frame, AnswerShape a)
{
    TextAnswer text = frame.shape;
    if (a.segments.empty()) {
        QByteArray rtf = text.before + "{ }" + text.after;
        return AnswerRtf::Fragment{nullptr, [rtf] { return rtf; }};
    }
    text.segments = std::move(a.segments);
    // The document is put together only from characters the probe showed.
    std::shared_ptr<const RtfDocument> document;
    bool probed = frame.runs.Usable();
    std::vector<RtfRunFrame::Run> runs;
    for (const Segment &s : text.segments) {
        for (const QChar c : s.text)
            probed = probed && probedCharacter(c.unicode(), text.enc);
        runs.push_back(RtfRunFrame::Run{kindOf(s), s.breaks, s.text});
    }
    if (probed)
        document = frame.runs.Document(runs);
    return AnswerRtf::Fragment{std::move(document), [text = std::move(text)] { return text.Write(); }};
}
} // namespace

QByteArray AnswerRtf::RewriteAnswerRtf(QByteArrayView heading, QByteArrayView answer, bool firstRow, bool table,
                                       const SAnswer &ownAnswer)
{
    const HeadingShape h = readHeading(heading);
    if (!h.hasPard)
        return QByteArray();
    return rewrite(h, heading, readAnswer(answer, table), firstRow, table, ownAnswer);
}

std::shared_ptr<const AnswerRtf::Frame> AnswerRtf::frameFor(QByteArrayView heading)
{
    // The headings of one style differ in their text only.
    if (m_lastFrame && inFrame(heading, m_lastFrame->shape))
        return m_lastFrame;
    const HeadingShape h = readHeading(heading);
    if (!h.hasPard)
        return nullptr;
    TextAnswer shape{heading.first(h.insertAt).toByteArray(), heading.sliced(h.groupEnd).toByteArray(), h.kept,
                     h.endsParagraph, encodingFor(h, h.fontAtInsert), {}};
    const QByteArray key = shape.before + '\0' + shape.after + '\0' + shape.kept + (shape.endsParagraph ? '1' : '0');
    auto found = m_frames.find(key);
    if (found == m_frames.end()) {
        // A template has few heading styles; a run that meets many keeps the latest.
        if (m_frames.size() >= 64)
            m_frames.clear();
        found = m_frames.emplace(key, readFrame(std::move(shape))).first;
    }
    return m_lastFrame = found->second;
}

AnswerRtf::Fragment AnswerRtf::Rewrite(QByteArrayView heading, QByteArrayView answer, bool firstRow, bool table,
                                       const SAnswer &ownAnswer)
{
    if (table) {
        QByteArray rtf = RewriteAnswerRtf(heading, answer, firstRow, table, ownAnswer);
        if (rtf.isEmpty())
            return Fragment();
        return Fragment{nullptr, [rtf] { return rtf; }};
    }
    const std::shared_ptr<const Frame> frame = frameFor(heading);
    if (!frame)
        return Fragment();
    return fragmentOf(*frame, readAnswer(answer, false));
}

QByteArray AnswerRtf::BuildRtfTable(const QList<QByteArray> &cells)
{
    const qsizetype n = cells.size();
    QByteArray columns;
    for (qsizetype i = 1; i < n; ++i) {
        const QByteArray edge = QByteArray::number(qint64(CellWidth) * i);
        columns += "\\cellx" + edge + "\\cltxlrtb\\clftsWidth3\\clwWidth" + edge;
    }
    const QByteArray rowDefinition = "\\trowd\\cltxlrtb\\clftsWidth3\\clwWidth" + QByteArray::number(CellWidth) + columns
                                     + "\\cellx" + QByteArray::number(qint64(CellWidth) * n);
    static const QByteArray paragraph =
        "\\ql\\li0\\ri0\\widctlpar\\intbl\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\fs20";
    // No blank goes between the words: the cells hold the answer's text and
    // nothing else.
    QByteArray out = rowDefinition + "\\pard\\plain " + paragraph + "{";
    for (const QByteArray &cell : cells)
        out += cell;
    out += "\\cell }\\pard {" + paragraph + rowDefinition + "\\row}}";
    return out;
}
