/*
 * Holds the RTF document model's editing and reading operations. Formatting is inherited property
 * by property, style chains are resolved, and positions are measured and located. Text, ranges and
 * plain text are read out, fragments are inserted with their fonts, colours and styles remapped,
 * merge fields are handled, and runs are normalised. A position counts each item's Length() plus
 * one for each paragraph's mark. locate and locateIn turn a position into a Place (paragraph,
 * item, offset), and splitAt turns a Place into an item index where content can be inserted.
 * insertAt remaps the fragment through FontMap, mapColor and mapStyle before rebuilding the target
 * paragraph around it. The entry points that restructure paragraphs finish with Normalize, which
 * joins equal-format text runs and drops empty open paragraphs at the end.
 */
#include "RtfDocument.h"
#include "RtfFontIndex.h"

#include "RtfTokenizer.h"

#include <algorithm>

namespace {
// U+FFFC, the object replacement character, stands in text for a checkbox or picture, each of
// which is one position long.
const QChar kObject(0xFFFC);

// One word or group of a list of extra words; `name` is the control word's
// name, empty for a group or anything else.
struct ExtraUnit {
    // The exact bytes sliced from the input, so two units compare equal only when they are spelled
    // the same.
    QByteArray text;
    QByteArray name;
};

// Splits extra RTF into top-level units: each word or symbol alone, and each group whole with its
// nested groups. For "\b\f2{\*\x}" it yields three units, the last with an empty name. A tokenizer
// error or an unclosed group gives nullopt, so the caller falls back to plain concatenation.
std::optional<std::vector<ExtraUnit>> extraUnits(const QByteArray &extra)
{
    std::vector<ExtraUnit> units;
    RtfTokenizer tok(extra);
    qsizetype groupStart = -1;
    for (RtfToken t = tok.Next(); t.type != RtfToken::End; t = tok.Next()) {
        if (t.type == RtfToken::Error)
            return std::nullopt;
        // Inside a group every token is skipped until the GroupEnd that brings the tokenizer's
        // depth back to 0, so nested groups stay in one unit.
        if (groupStart >= 0) {
            if (t.type == RtfToken::GroupEnd && tok.Depth() == 0) {
                units.push_back({extra.sliced(groupStart, t.end - groupStart), QByteArray()});
                groupStart = -1;
            }
            continue;
        }
        if (t.type == RtfToken::GroupStart) {
            groupStart = t.offset;
            continue;
        }
        ExtraUnit u{extra.sliced(t.offset, t.end - t.offset), QByteArray()};
        if (t.type == RtfToken::ControlWord)
            u.name = QByteArray(t.data.data(), qsizetype(t.data.size()));
        units.push_back(std::move(u));
    }
    // An unclosed group means the input can't be split safely.
    if (groupStart >= 0)
        return std::nullopt;
    return units;
}

// Appends what `under` sets to the extra words of `over`, its own words last
// so that they win when read again. A word `over` sets itself (with any
// value) and a group it holds already are not repeated: a run that repeats
// its style's words would otherwise carry them twice once the style is
// flattened into it.
QByteArray mergedExtra(const QByteArray &under, const QByteArray &over)
{
    // Nothing to merge when `under` is empty or identical; returning `over` alone also avoids
    // doubling every word.
    if (under.isEmpty() || under == over)
        return over;
    if (over.isEmpty())
        return under;
    const auto mine = extraUnits(over);
    const auto theirs = extraUnits(under);
    // Either side unsplittable: plain concatenation still puts `over` last, so its words win when
    // read again.
    if (!mine || !theirs)
        return under + over;
    QByteArray merged;
    for (const ExtraUnit &u : *theirs) {
        // A named word of `under` is dropped when `over` has a word of that name with any value. A
        // group or symbol is dropped only when `over` holds the same bytes. For under
        // "\expndtw10\kerning2" and over "\kerning4" the result is "\expndtw10\kerning4".
        const bool present = std::any_of(mine->begin(), mine->end(), [&](const ExtraUnit &m) {
            return u.name.isEmpty() ? m.text == u.text : m.name == u.name;
        });
        if (!present)
            merged.append(u.text);
    }
    return merged + over;
}
} // namespace

// Fills only the properties this format leaves unset from those `u` sets, so explicit values here
// win and a property neither sets stays unset. The extra words merge with `u`'s placed first.
void RtfCharFormat::Inherit(const RtfCharFormat &u)
{
    if (!(set & BoldBit) && (u.set & BoldBit)) SetBold(u.bold);
    if (!(set & ItalicBit) && (u.set & ItalicBit)) SetItalic(u.italic);
    if (!(set & UnderlineBit) && (u.set & UnderlineBit)) SetUnderline(u.underline);
    if (!(set & FontBit) && (u.set & FontBit)) SetFont(u.font);
    if (!(set & SizeBit) && (u.set & SizeBit)) SetSize(u.size);
    if (!(set & ColorBit) && (u.set & ColorBit)) SetColor(u.color);
    extra = mergedExtra(u.extra, extra);
}

// As for characters. The style bit is never copied, so inheriting a resolved style leaves the
// style number as it was.
void RtfParaFormat::Inherit(const RtfParaFormat &u)
{
    if (!(set & AlignBit) && (u.set & AlignBit)) SetAlign(u.align);
    if (!(set & LeftIndentBit) && (u.set & LeftIndentBit)) SetLeftIndent(u.leftIndent);
    if (!(set & RightIndentBit) && (u.set & RightIndentBit)) SetRightIndent(u.rightIndent);
    if (!(set & FirstIndentBit) && (u.set & FirstIndentBit)) SetFirstIndent(u.firstIndent);
    if (!(set & SpaceBeforeBit) && (u.set & SpaceBeforeBit)) SetSpaceBefore(u.spaceBefore);
    if (!(set & SpaceAfterBit) && (u.set & SpaceAfterBit)) SetSpaceAfter(u.spaceAfter);
    if (!(set & InTableBit) && (u.set & InTableBit)) SetInTable(u.inTable);
    extra = mergedExtra(u.extra, extra);
}

namespace {
// Visits each name and alias a style's stored name holds, trimmed, until
// `visit` returns true; whether it did.
template <typename Visit>
bool anyStyleName(QStringView stored, Visit visit)
{
    // Parts are split on commas and trimmed, and empty ones are skipped, so ",Heading 1, H1,"
    // yields "Heading 1" and "H1".
    for (const QStringView part : stored.tokenize(u',')) {
        const QStringView n = part.trimmed();
        if (!n.isEmpty() && visit(n))
            return true;
    }
    return false;
}
} // namespace

// The visitor always returns false, so every name and alias is collected in stored order.
QStringList RtfStyle::Names() const
{
    QStringList names;
    anyStyleName(name, [&names](QStringView n) {
        names.append(n.toString());
        return false;
    });
    return names;
}

// Stops at the first name or alias that matches case-insensitively; the wanted name is trimmed as
// the stored ones are.
bool RtfStyle::HasName(const QString &nameOrAlias) const
{
    // Without a list of copies: finds ask every style.
    const QStringView wanted = QStringView(nameOrAlias).trimmed();
    return anyStyleName(name, [wanted](QStringView n) { return n.compare(wanted, Qt::CaseInsensitive) == 0; });
}

// Reading an inline without object data returns one shared empty value, so no allocation happens
// on read.
const RtfObjectData &RtfInline::Object() const
{
    static const RtfObjectData empty;
    return m_object ? *m_object : empty;
}

// The first write access allocates the object data; later ones reuse it.
RtfObjectData &RtfInline::Object()
{
    if (!m_object)
        m_object = new RtfObjectData;
    return *m_object; // detaches a shared copy
}

// Gives the number of positions the inline takes: its text's UTF-16 units for text and fields, one
// for a checkbox or picture, and zero for other kept raw groups.
int RtfInline::Length() const
{
    switch (kind) {
    case Text:
    case Field:
        return int(text.size());
    case CheckBox:
    case Picture:
        return 1;
    case Raw:
        // A field kept as it stands (its result holds more fields or
        // paragraphs) shows its result's text; other kept groups show nothing.
        return Object().raw.startsWith("{\\field") ? int(text.size()) : 0;
    }
    return 0;
}

// Only fields qualify; the instruction is trimmed and its first word compared without case.
bool RtfInline::IsMergeField() const
{
    return kind == Field && Object().instruction.trimmed().startsWith(u"MERGEFIELD", Qt::CaseInsensitive);
}

// Reads the name after the keyword; sliced(10) skips the ten letters of "MERGEFIELD". A quoted
// name runs to the next quote, or to the end if it is unclosed. An unquoted name stops at
// whitespace or a backslash. " MERGEFIELD \"First Name\" \\* MERGEFORMAT" gives "First Name";
// "MERGEFIELD City\\* Upper" gives "City".
QString RtfInline::MergeFieldName() const
{
    if (!IsMergeField())
        return QString();
    QStringView rest = QStringView(Object().instruction).trimmed().sliced(10).trimmed();
    if (rest.startsWith(u'"')) {
        rest = rest.sliced(1);
        const qsizetype q = rest.indexOf(u'"');
        return (q < 0 ? rest : rest.first(q)).toString();
    }
    qsizetype e = 0;
    while (e < rest.size() && !rest[e].isSpace() && rest[e] != u'\\')
        ++e;
    return rest.first(e).toString();
}

// Every paragraph counts one position for its mark, even one whose end is None. Items "Hi" and a
// picture give 2 + 1 + 1 = 4.
int RtfParagraph::Length() const
{
    int n = 1;
    for (const RtfInline &i : items)
        n += i.Length();
    return n;
}

// Raw items, kept fields among them, add nothing here; checkboxes and pictures add one U+FFFC
// each.
QString RtfParagraph::Text() const
{
    QString s;
    for (const RtfInline &i : items) {
        if (i.kind == RtfInline::Text || i.kind == RtfInline::Field)
            i.text.AppendTo(s);
        else if (i.kind == RtfInline::CheckBox || i.kind == RtfInline::Picture)
            s += kObject;
    }
    return s;
}

// Linear search; the first font with the number wins.
const RtfFont *RtfDocument::FindFont(int number) const
{
    for (const RtfFont &f : fonts) {
        if (f.number == number)
            return &f;
    }
    return nullptr;
}

// The first font whose name matches without case wins; -1 when none does.
int RtfDocument::FontNumberByName(const QString &name) const
{
    for (const RtfFont &f : fonts) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f.number;
    }
    return -1;
}

const RtfStyle *RtfDocument::FindStyle(int number, RtfStyle::Kind kind) const
{
    for (const RtfStyle &s : styles) {
        if (s.kind == kind && s.number == number)
            return &s;
    }
    return nullptr;
}

// Only paragraph styles are matched, by any of their names or aliases.
const RtfStyle *RtfDocument::FindStyleByName(const QString &nameOrAlias) const
{
    for (const RtfStyle &s : styles) {
        if (s.kind == RtfStyle::Paragraph && s.HasName(nameOrAlias))
            return &s;
    }
    return nullptr;
}

// Walks the \sbasedon chain from the given style outward. Because Inherit fills only unset
// properties, the nearer style wins. If style 2 sets bold and is based on style 1, which sets bold
// off and italic, the result is bold and italic. The walk stops at a missing style, a negative
// base, a base of 222, a self-reference, or after 32 steps.
RtfParaFormat RtfDocument::ResolvedParaFormat(int styleNumber) const
{
    RtfParaFormat f;
    int n = styleNumber;
    for (int guard = 0; guard < 32; ++guard) { // \sbasedon chains may loop
        const RtfStyle *s = FindStyle(n);
        if (!s)
            break;
        f.Inherit(s->para);
        if (s->basedOn < 0 || s->basedOn == 222 || s->basedOn == n)
            break;
        n = s->basedOn;
    }
    return f;
}

// The same walk for character properties.
RtfCharFormat RtfDocument::ResolvedCharFormat(int styleNumber) const
{
    RtfCharFormat f;
    int n = styleNumber;
    for (int guard = 0; guard < 32; ++guard) {
        const RtfStyle *s = FindStyle(n);
        if (!s)
            break;
        f.Inherit(s->chr);
        if (s->basedOn < 0 || s->basedOn == 222 || s->basedOn == n)
            break;
        n = s->basedOn;
    }
    return f;
}

// Positions run from 0 to this value; the last paragraph's mark is counted too.
int RtfDocument::Length() const
{
    int n = 0;
    for (const RtfParagraph &p : paragraphs)
        n += p.Length();
    return n;
}

// Produces text for export. Raw items count here with their text, while pictures and checkboxes
// add nothing. A U+2028 line separator becomes CRLF. A paragraph or row end adds CRLF, a cell end
// a tab, and an open paragraph nothing.
QString RtfDocument::PlainText() const
{
    QString s;
    for (const RtfParagraph &p : paragraphs) {
        for (const RtfInline &i : p.items) {
            if (i.kind == RtfInline::Text || i.kind == RtfInline::Field || i.kind == RtfInline::Raw) {
                if (i.text.IsLatin1()) { // no line separators among these
                    i.text.AppendTo(s);
                    continue;
                }
                for (QChar c : i.text.Utf16()) {
                    if (c.unicode() == 0x2028)
                        s += QStringLiteral("\r\n");
                    else
                        s += c;
                }
            }
        }
        switch (p.end) {
        case RtfParagraph::Par:
        case RtfParagraph::Row:
            s += QStringLiteral("\r\n");
            break;
        case RtfParagraph::Cell:
            s += u'\t';
            break;
        case RtfParagraph::None:
            break;
        }
    }
    return s;
}

// Finds the first paragraph that starts at or after `from` and carries the style explicitly. A
// paragraph that merely contains `from` is passed over. The range given includes the paragraph
// mark.
bool RtfDocument::FindParagraphWithStyle(const QString &nameOrAlias, int from, int *start, int *end) const
{
    const RtfStyle *style = FindStyleByName(nameOrAlias);
    if (!style)
        return false;
    int pos = 0;
    for (const RtfParagraph &p : paragraphs) {
        const int len = p.Length();
        if (pos >= from && (p.format.set & RtfParaFormat::StyleBit) && p.format.style == style->number) {
            if (start)
                *start = pos;
            if (end)
                *end = pos + len;
            return true;
        }
        pos += len;
    }
    return false;
}

// Walks paragraph lengths, then item lengths. Zero-length items are never returned because `rest <
// 0` can't hold. With paragraphs "ab" and "c": position 2 gives {0, 1, 0}, the mark; 3 gives {1,
// 0, 0}; and 5 gives {2, 0, 0}, past the end.
RtfDocument::Place RtfDocument::locate(int position) const
{
    int pos = 0;
    for (int pi = 0; pi < int(paragraphs.size()); ++pi) {
        const RtfParagraph &p = paragraphs[pi];
        const int len = p.Length();
        if (position < pos + len) {
            int rest = position - pos;
            for (int ii = 0; ii < int(p.items.size()); ++ii) {
                const int l = p.items[ii].Length();
                if (rest < l)
                    return {pi, ii, rest};
                rest -= l;
            }
            return {pi, int(p.items.size()), 0}; // the paragraph mark
        }
        pos += len;
    }
    return {int(paragraphs.size()), 0, 0};
}

// Scans from the first paragraph at position 0.
QString RtfDocument::TextBetween(int start, int end) const
{
    return TextBetween(start, end, 0, 0);
}

// The caller may start the scan at `fromParagraph`, whose first position must be `fromPosition`.
// Text items give only their slice [a, b), and other non-empty items give U+FFFC. A mark in range
// gives \r, or character 7 for a cell or row end. For "ab" and "c", (1, 4) gives "b\rc".
QString RtfDocument::TextBetween(int start, int end, int fromParagraph, int fromPosition) const
{
    QString s;
    if (end <= start)
        return s;
    // A position is one UTF-16 unit of the text: the range's length, unless
    // the caller's end lies past the document's.
    s.reserve(qsizetype(std::min<qint64>(qint64(end) - start, 4096)));
    int pos = fromPosition;
    for (size_t pi = size_t(std::max(fromParagraph, 0)); pi < paragraphs.size(); ++pi) {
        const RtfParagraph &p = paragraphs[pi];
        if (pos >= end)
            break;
        for (const RtfInline &i : p.items) {
            const int l = i.Length();
            if (l > 0 && pos + l > start && pos < end) {
                const int a = std::max(start - pos, 0);
                const int b = std::min(end - pos, l);
                if (i.kind == RtfInline::Text || i.kind == RtfInline::Field || i.kind == RtfInline::Raw)
                    i.text.AppendTo(s, a, b - a);
                else
                    s += kObject;
            }
            pos += l;
        }
        // The mark sits at the position just after the paragraph's items.
        if (pos >= start && pos < end)
            s += p.end == RtfParagraph::Cell || p.end == RtfParagraph::Row ? QChar(7) : QChar(u'\r');
        ++pos;
    }
    return s;
}

RtfDocument RtfDocument::CopyRange(int start, int end) const
{
    return CopyRange(start, end, 0, 0);
}

// Builds a standalone document from a range. It copies the font and colour tables but no
// stylesheet, so each copied paragraph gets its style flattened into direct formatting.
// Zero-length items are kept when their position falls in the range. Text items are sliced, and
// fields and pictures are copied whole. Normalize then joins runs that became equal and drops an
// empty open tail.
RtfDocument RtfDocument::CopyRange(int start, int end, int fromParagraph, int fromPosition) const
{
    RtfDocument copy;
    copy.charset = charset;
    copy.defaultFont = defaultFont;
    copy.defaultFontGiven = defaultFontGiven;
    copy.fonts = fonts;
    copy.hasFontTable = hasFontTable;
    copy.colors = colors;
    copy.hasColorTable = hasColorTable;
    if (end <= start)
        return copy;
    int pos = fromPosition;
    for (size_t pi = size_t(std::max(fromParagraph, 0)); pi < paragraphs.size(); ++pi) {
        const RtfParagraph &p = paragraphs[pi];
        if (pos >= end)
            break;
        const int len = p.Length();
        // Paragraphs that end before the range are skipped without copying.
        if (pos + len <= start) {
            pos += len;
            continue;
        }
        // The style becomes direct formatting: the copy carries no stylesheet.
        const int styleNumber = (p.format.set & RtfParaFormat::StyleBit) ? p.format.style : 0;
        RtfParaFormat pf = p.format;
        pf.Inherit(ResolvedParaFormat(styleNumber));
        // Inherit leaves the style bit alone, so it is cleared by hand; the copy has no stylesheet
        // to refer to.
        pf.set &= ~unsigned(RtfParaFormat::StyleBit);
        pf.style = 0;
        const RtfCharFormat styleChars = ResolvedCharFormat(styleNumber);

        RtfParagraph out;
        out.format = pf;
        out.rowDefinition = p.rowDefinition;
        int ipos = pos;
        for (const RtfInline &i : p.items) {
            const int l = i.Length();
            // A zero-length item counts when its single position is in range; others count when
            // they overlap it.
            const bool inside = l == 0 ? (ipos >= start && ipos < end) : (ipos + l > start && ipos < end);
            if (inside) {
                RtfInline c = i;
                c.format.Inherit(styleChars);
                if (i.kind == RtfInline::Text) {
                    const int a = std::max(start - ipos, 0);
                    const int b = std::min(end - ipos, l);
                    c.text = i.text.Mid(a, b - a);
                }
                out.items.push_back(std::move(c));
            }
            ipos += l;
        }
        // The mark is the paragraph's last position. When it falls outside the range, the copy's
        // paragraph is left open with end None.
        const int mark = pos + len - 1;
        out.end = (mark >= start && mark < end) ? p.end : RtfParagraph::None;
        copy.paragraphs.push_back(std::move(out));
        pos += len;
    }
    copy.Normalize();
    return copy;
}

// Locates within one paragraph only. A paragraph index out of range gives the past-end Place, a
// negative offset counts as 0, and an offset past the items lands on the mark.
RtfDocument::Place RtfDocument::locateIn(int paragraph, int offset) const
{
    if (paragraph < 0 || paragraph >= int(paragraphs.size()))
        return {int(paragraphs.size()), 0, 0};
    const RtfParagraph &p = paragraphs[size_t(paragraph)];
    int rest = std::max(offset, 0);
    for (int ii = 0; ii < int(p.items.size()); ++ii) {
        const int l = p.items[ii].Length();
        if (rest < l)
            return {paragraph, ii, rest};
        rest -= l;
    }
    return {paragraph, int(p.items.size()), 0}; // the paragraph mark
}

// An empty document first gets one open paragraph, so a Place can always name a paragraph.
void RtfDocument::splitAt(int position, int *paragraphIndex, int *itemIndex)
{
    if (paragraphs.empty()) {
        RtfParagraph p;
        p.end = RtfParagraph::None;
        paragraphs.push_back(p);
    }
    splitAt(locate(std::max(position, 0)), paragraphIndex, itemIndex);
}

// Turns a Place into the item index before which new items go. A text item entered at offset > 0
// is split into two items of the same format, so "hello" at offset 2 becomes "he" and "llo", and
// the index is that of "llo". Any other item is kept whole and the index moves past it.
void RtfDocument::splitAt(Place at, int *paragraphIndex, int *itemIndex)
{
    if (paragraphs.empty()) {
        RtfParagraph p;
        p.end = RtfParagraph::None;
        paragraphs.push_back(p);
    }
    if (at.paragraph >= int(paragraphs.size())) {
        // Past the end: after the last paragraph's content.
        at.paragraph = int(paragraphs.size()) - 1;
        at.item = int(paragraphs[at.paragraph].items.size());
        at.offset = 0;
    }
    RtfParagraph &p = paragraphs[at.paragraph];
    if (at.offset > 0) {
        RtfInline &i = p.items[at.item];
        if (i.kind == RtfInline::Text) {
            RtfInline tail = i;
            tail.text = i.text.Mid(at.offset);
            i.text.truncate(at.offset);
            p.items.insert(p.items.begin() + at.item + 1, std::move(tail));
        }
        ++at.item; // fields are never split: insert after them
    }
    *paragraphIndex = at.paragraph;
    *itemIndex = at.item;
}

// The fonts of one insertion: each fragment font is mapped once, and this
// document's fonts are found by name through an index, so a fragment of many
// fonts goes in without scanning the table for each of its runs.
class RtfDocument::FontMap
{
public:
    // Keeps a reference to the target document, so the map must not outlive it. The fragment's
    // fonts are indexed by number.
    FontMap(RtfDocument &to, const RtfDocument &from) : m_to(to), m_fromFonts(from.fonts) {}

    // Each fragment font number is resolved once per insertion. Numbers the fragment's table lacks
    // are cached as mapping to themselves.
    int map(int font)
    {
        if (const auto it = m_mapped.constFind(font); it != m_mapped.cend())
            return *it;
        const int mapped = find(font);
        m_mapped.insert(font, mapped);
        return mapped;
    }

private:
    // Names compare without case; a symbol font never stands for a text
    // font of its name: its bytes are glyphs, not the characters.
    static QString key(const RtfFont &f) { return f.name.toCaseFolded() + QChar(f.charset == 2 ? 1 : 0); }

    // The index of the target's fonts is built lazily on the first real lookup. The first font of
    // a key wins, and m_next becomes one past the largest number. A font not found is appended
    // with m_next. With targets 0 Arial and 3 Times, fragment font "arial" maps to 0 and an
    // unmatched font gets 4.
    int find(int font)
    {
        const RtfFont *f = m_fromFonts.Find(font);
        if (!f)
            return font;
        if (!m_indexed) {
            m_indexed = true;
            m_next = 0;
            for (const RtfFont &g : m_to.fonts) {
                const QString k = key(g);
                if (!m_byName.contains(k))
                    m_byName.insert(k, g.number);
                m_next = std::max(m_next, g.number + 1);
            }
        }
        const QString k = key(*f);
        if (const auto it = m_byName.constFind(k); it != m_byName.cend())
            return *it;
        RtfFont added = *f;
        added.number = m_next++;
        m_to.hasFontTable = true;
        m_to.fonts.push_back(added);
        m_byName.insert(k, added.number);
        return added.number;
    }

    RtfDocument &m_to;
    RtfFontIndex m_fromFonts;
    // Fragment font number to target font number for this insertion.
    QHash<int, int> m_mapped;
    bool m_indexed = false;
    QHash<QString, int> m_byName;
    // The number the next added font takes; it is valid only once m_indexed is set.
    int m_next = 0;
};

// Reuses the first equal colour already in this table, or appends the fragment's. Indices outside
// the fragment's table, -1 included, are returned as they are. Into an empty table, fragment red
// becomes [auto, red] and the call returns 1.
int RtfDocument::mapColor(const RtfDocument &from, int color)
{
    if (color < 0 || color >= int(from.colors.size()))
        return color;
    const RtfColor &c = from.colors[color];
    for (int i = 0; i < int(colors.size()); ++i) {
        if (colors[i] == c)
            return i;
    }
    if (colors.empty() && !c.isAuto)
        colors.push_back(RtfColor()); // entry 0 stays the automatic colour
    hasColorTable = true;
    colors.push_back(c);
    return int(colors.size()) - 1;
}

std::optional<int> RtfDocument::mapStyle(const RtfDocument &from, FontMap &fontMap, int style)
{
    // A number the fragment does not define means nothing here; taking the
    // document's style of that number could make any paragraph a heading.
    const RtfStyle *s = from.FindStyle(style);
    if (!s)
        return std::nullopt;
    // The same style when any of the names or aliases agree, as a word
    // processor takes "Phase 1 ESA" for "Phase 1 ESA,ESA Heading".
    const QStringList names = s->Names();
    for (const RtfStyle &mine : styles) {
        if (mine.kind != RtfStyle::Paragraph)
            continue;
        // A fragment style with no names matches only a paragraph style whose own name is blank.
        const bool same = names.isEmpty()
            ? mine.name.trimmed().isEmpty()
            : std::any_of(names.begin(), names.end(), [&](const QString &n) { return mine.HasName(n); });
        if (same)
            return mine.number;
    }
    // A new style takes one past the largest number of any kind, and at least 1; with styles 0, 1
    // and 15 it gets 16.
    int next = 1;
    for (const RtfStyle &mine : styles)
        next = std::max(next, mine.number + 1);
    RtfStyle added = *s;
    added.number = next;
    added.numberGiven = true;
    // Base and next style numbers refer to the fragment's stylesheet, so they are cleared rather
    // than carried over.
    added.basedOn = -1;
    added.next = -1;
    // The style's font and colour are renumbered into this document's tables, like the runs that
    // use it.
    if (added.chr.set & RtfCharFormat::FontBit)
        added.chr.font = fontMap.map(added.chr.font);
    if (added.chr.set & RtfCharFormat::ColorBit)
        added.chr.color = mapColor(from, added.chr.color);
    hasStyleSheet = true;
    styles.push_back(added);
    return next;
}

// An empty fragment changes nothing. Otherwise the whole document is normalised after the
// insertion.
void RtfDocument::InsertDocument(int position, const RtfDocument &fragment)
{
    if (fragment.paragraphs.empty())
        return;
    if (paragraphs.empty()) {
        RtfParagraph p;
        p.end = RtfParagraph::None;
        paragraphs.push_back(p);
    }
    insertAt(locate(std::max(position, 0)), fragment, {fragment.paragraphs.begin(), fragment.paragraphs.end()});
    Normalize();
}

int RtfDocument::InsertDocumentInParagraph(int paragraph, int offset, const RtfDocument &fragment,
                                           bool beforeLeadingItems)
{
    return insertInParagraph(paragraph, offset, fragment, {fragment.paragraphs.begin(), fragment.paragraphs.end()},
                             beforeLeadingItems);
}

int RtfDocument::InsertDocumentInParagraph(int paragraph, int offset, RtfDocument &&fragment, bool beforeLeadingItems)
{
    // The paragraphs are moved out, which leaves the fragment's own paragraphs moved-from.
    std::vector<RtfParagraph> frag(std::make_move_iterator(fragment.paragraphs.begin()),
                                   std::make_move_iterator(fragment.paragraphs.end()));
    // The tables stay: the paragraphs are mapped onto this document's through them.
    return insertInParagraph(paragraph, offset, fragment, std::move(frag), beforeLeadingItems);
}

// Returns how many paragraphs the insertion leaves in place of the target one, or 1 for an empty
// fragment. Only those paragraphs are normalised, although empty open paragraphs at the document's
// end are still dropped.
int RtfDocument::insertInParagraph(int paragraph, int offset, const RtfDocument &fragment,
                                   std::vector<RtfParagraph> frag, bool beforeLeadingItems)
{
    if (frag.empty())
        return 1;
    if (paragraphs.empty()) {
        RtfParagraph p;
        p.end = RtfParagraph::None;
        paragraphs.push_back(p);
        paragraph = 0;
    }
    Place place = locateIn(paragraph, offset);
    // Applies only when the paragraph index was valid, since locateIn otherwise gives the past-end
    // paragraph.
    if (beforeLeadingItems && offset <= 0 && place.paragraph == paragraph) {
        // A bookmark that ends here ends with the text before the place.
        const std::vector<RtfInline> &items = paragraphs[size_t(paragraph)].items;
        int item = 0;
        while (item < int(items.size()) && items[size_t(item)].kind == RtfInline::Raw
               && items[size_t(item)].RawRtf().startsWith("{\\*\\bkmkend"))
            ++item;
        place = {paragraph, item, 0};
    }
    const int made = insertAt(place, fragment, std::move(frag));
    // Clamped so that a paragraph index past the end still normalises inside the list.
    const int first = std::min(paragraph, int(paragraphs.size()) - 1);
    Normalize(first, made);
    return made;
}

// Runs in three steps. First the fragment's formatting is remapped onto this document's tables.
// Then the target is split at the place. Finally the split paragraph is rebuilt around the
// fragment's paragraphs.
int RtfDocument::insertAt(Place place, const RtfDocument &fragment, std::vector<RtfParagraph> frag)
{
    // Text the fragment writes in its default font (\deff, no \f of its own
    // nor from its style) keeps that font here, when this document's
    // default font is another.
    const RtfFont *theirDefault = fragment.defaultFontGiven ? fragment.FindFont(fragment.defaultFont) : nullptr;
    const RtfFont *ourDefault = defaultFontGiven ? FindFont(defaultFont) : nullptr;
    // The fragment's default font is forced onto its runs when it names a font in its table and
    // this document's default is missing or named differently.
    const bool keepDefaultFont =
        theirDefault && !(ourDefault && ourDefault->name.compare(theirDefault->name, Qt::CaseInsensitive) == 0);
    FontMap fontMap(*this, fragment);
    for (RtfParagraph &p : frag) {
        // A paragraph whose resolved style sets a font already shows that font, so its runs are
        // left alone.
        const bool styleFont = (p.format.set & RtfParaFormat::StyleBit)
            && (fragment.ResolvedCharFormat(p.format.style).set & RtfCharFormat::FontBit);
        if (keepDefaultFont && !styleFont) {
            for (RtfInline &i : p.items) {
                if ((i.kind == RtfInline::Text || i.kind == RtfInline::Field) && !(i.format.set & RtfCharFormat::FontBit))
                    i.format.SetFont(fragment.defaultFont); // mapped below
            }
        }
        // A style the fragment doesn't define is dropped from the paragraph rather than kept under
        // a number that may mean another style here.
        if (p.format.set & RtfParaFormat::StyleBit) {
            if (const std::optional<int> style = mapStyle(fragment, fontMap, p.format.style)) {
                p.format.style = *style;
            } else {
                p.format.set &= ~unsigned(RtfParaFormat::StyleBit);
                p.format.style = 0;
            }
        }
        for (RtfInline &i : p.items) {
            if (i.format.set & RtfCharFormat::FontBit)
                i.format.font = fontMap.map(i.format.font);
            if (i.format.set & RtfCharFormat::ColorBit)
                i.format.color = mapColor(fragment, i.format.color);
        }
    }
    int pi = 0, ii = 0;
    splitAt(place, &pi, &ii);
    // The paragraph is made again around the fragment: its items move to
    // the paragraphs made, `original` keeps only its layout, copied to each.
    RtfParagraph original = std::move(paragraphs[size_t(pi)]);
    std::vector<RtfInline> head = std::move(original.items);
    original.items.clear();
    // Items from the split point on; they end the last paragraph made.
    std::vector<RtfInline> tail(std::make_move_iterator(head.begin() + ii), std::make_move_iterator(head.end()));
    head.erase(head.begin() + ii, head.end());

    std::vector<RtfParagraph> result;
    RtfParagraph cur = original;
    cur.items = std::move(head);
    // Each fragment paragraph with an end closes `cur` with that paragraph's layout and end. The
    // first one closed also holds the target's head items. The loop stops at the first open
    // paragraph, whose items then run straight into the tail. Inserting ["X" Par, "Y" open] into
    // "abcd" at 2 gives "abX" in X's layout and "Ycd" in the original's, so made is 2.
    for (RtfParagraph &f : frag) {
        cur.items.reserve(cur.items.size() + f.items.size() + (f.end == RtfParagraph::None ? tail.size() : 0));
        for (RtfInline &i : f.items)
            cur.items.push_back(std::move(i));
        if (f.end == RtfParagraph::None)
            break;
        cur.format = f.format;
        cur.end = f.end;
        cur.rowDefinition = f.rowDefinition;
        result.push_back(std::move(cur));
        cur = original;
    }
    cur.items.reserve(cur.items.size() + tail.size());
    for (RtfInline &i : tail)
        cur.items.push_back(std::move(i));
    result.push_back(std::move(cur));
    const int made = int(result.size());
    // The first paragraph made replaces the split one, and the rest follow it.
    paragraphs[size_t(pi)] = std::move(result.front());
    paragraphs.insert(paragraphs.begin() + pi + 1, std::make_move_iterator(result.begin() + 1),
                      std::make_move_iterator(result.end()));
    return made;
}

// Names are listed in document order, with duplicates kept.
QStringList RtfDocument::MergeFieldNames() const
{
    QStringList names;
    for (const RtfParagraph &p : paragraphs) {
        for (const RtfInline &i : p.items) {
            if (i.IsMergeField())
                names.append(i.MergeFieldName());
        }
    }
    return names;
}

// Only the field's shown result changes; the field stays, so no normalising is needed.
void RtfDocument::FillMergeFields(const std::function<QString(const QString &)> &value)
{
    for (RtfParagraph &p : paragraphs) {
        for (RtfInline &i : p.items) {
            if (i.IsMergeField())
                i.text = value(i.MergeFieldName());
        }
    }
}

// Each merge field becomes plain text in the field's format. Normalize then joins it with
// neighbouring runs of that format.
void RtfDocument::ReplaceMergeFields(const std::function<QString(const QString &)> &value)
{
    for (RtfParagraph &p : paragraphs) {
        for (RtfInline &i : p.items) {
            if (!i.IsMergeField())
                continue;
            RtfInline text;
            text.format = i.format;
            text.text = value(i.MergeFieldName());
            i = std::move(text);
        }
    }
    Normalize();
}

// Gives the format of the last item that isn't raw, searching back across paragraphs; an empty
// document gives the default format.
RtfCharFormat RtfDocument::FormatAtEnd() const
{
    for (auto p = paragraphs.rbegin(); p != paragraphs.rend(); ++p) {
        for (auto i = p->items.rbegin(); i != p->items.rend(); ++i) {
            if (i->kind != RtfInline::Raw)
                return i->format;
        }
    }
    return RtfCharFormat();
}

// Appends to the last paragraph when it is open, or else starts one with the last paragraph's
// layout. CR, LF and CRLF each end a paragraph, and CRLF counts as one. "a\r\nb\n" makes "a" and
// "b" closed, and the empty open paragraph left after them is dropped by Normalize.
void RtfDocument::AppendText(const QString &text, const RtfCharFormat &format)
{
    if (paragraphs.empty() || paragraphs.back().end != RtfParagraph::None) {
        RtfParagraph p;
        if (!paragraphs.empty())
            p.format = paragraphs.back().format;
        p.end = RtfParagraph::None;
        paragraphs.push_back(p);
    }
    auto addRun = [&](QStringView run) {
        if (run.isEmpty())
            return;
        RtfInline item;
        item.format = format;
        item.text = run;
        paragraphs.back().items.push_back(std::move(item));
    };
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        addRun(QStringView(text).sliced(from, i - from));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        paragraphs.back().end = RtfParagraph::Par;
        RtfParagraph next;
        next.format = paragraphs.back().format;
        next.end = RtfParagraph::None;
        paragraphs.push_back(next);
        from = i + 1;
    }
    addRun(QStringView(text).sliced(from));
    Normalize();
}

void RtfDocument::Normalize()
{
    Normalize(0, int(paragraphs.size()));
}

// Within the given paragraphs, drops empty text items and joins adjacent Text items of equal
// format; fields are never joined. For ["a", "", "c", picture, "d"], all in one format, the result
// is ["ac", picture, "d"]. Trailing empty open paragraphs are then removed across the whole
// document, whatever the range.
void RtfDocument::Normalize(int first, int count)
{
    const int endIndex = std::min(int(paragraphs.size()), std::max(first, 0) + std::max(count, 0));
    for (int pi = std::max(first, 0); pi < endIndex; ++pi) {
        std::vector<RtfInline> &items = paragraphs[size_t(pi)].items;
        size_t out = 0;
        // Texts joined into one are collected first, so that a long row of
        // them costs their length once.
        QString joined;
        bool joining = false;
        // The joined text is written back into the first item of the run, which already sits at
        // out - 1.
        auto endJoin = [&]() {
            if (joining)
                items[out - 1].text = joined;
            joining = false;
        };
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].kind == RtfInline::Text && items[i].text.isEmpty())
                continue;
            if (out > 0 && items[i].kind == RtfInline::Text && items[out - 1].kind == RtfInline::Text
                && items[out - 1].format == items[i].format) {
                if (!joining) {
                    joined.clear();
                    items[out - 1].text.AppendTo(joined);
                    joining = true;
                }
                items[i].text.AppendTo(joined);
                continue;
            }
            endJoin();
            // Kept items are moved down over the skipped ones, and the vector is cut to size
            // afterwards.
            if (out != i)
                items[out] = std::move(items[i]);
            ++out;
        }
        endJoin();
        items.resize(out);
    }
    while (!paragraphs.empty() && paragraphs.back().end == RtfParagraph::None && paragraphs.back().items.empty())
        paragraphs.pop_back();
}

// Matches only when another control word follows \pn at once.
bool RtfParagraph::IsNumberingGroup(const QByteArray &raw)
{
    return raw.startsWith("{\\*\\pn\\");
}

// Counts \ls only when a digit or minus sign follows, so "\ls2" and "\ls-1" match but
// "\lsdlocked0" and a "\ls" at the very end don't.
bool RtfParagraph::HasListWord(const QByteArray &extra)
{
    for (qsizetype at = extra.indexOf("\\ls"); at >= 0; at = extra.indexOf("\\ls", at + 1)) {
        const qsizetype e = at + 3;
        if (e < extra.size() && (extra[e] == '-' || (extra[e] >= '0' && extra[e] <= '9')))
            return true;
    }
    return false;
}
