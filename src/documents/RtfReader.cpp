#include "RtfReader.h"

#include "platform/Cp1252.h"
#include "RtfCodePage.h"
#include "RtfControlWords.h"
#include "RtfEmitter.h"
#include "RtfFontIndex.h"
#include "RtfWriter.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// "\name" and its parameter, made in a buffer so that it goes into a list
// in one append (names have at most 32 letters); returns its length.
using WordBuffer = char[48];
size_t formatWord(WordBuffer &buf, std::string_view name, bool hasParam, qint32 param)
{
    char *o = buf;
    *o++ = '\\';
    memcpy(o, name.data(), name.size());
    o += name.size();
    if (hasParam)
        o = std::to_chars(o, buf + sizeof buf, param).ptr;
    return size_t(o - buf);
}

// Appends as much of `text` as keeps `to` within `cap` characters, never
// half of a surrogate pair: a name or field text cut at its limit reads
// back as the same characters once written.
void appendCapped(QString &to, QStringView text, qint64 cap)
{
    const qint64 room = cap - to.size();
    if (room <= 0)
        return;
    qsizetype n = text.size() <= room ? text.size() : qsizetype(room);
    if (n < text.size() && n > 0 && text[n - 1].isHighSurrogate() && text[n].isLowSurrogate())
        --n;
    to.append(text.first(n));
}

void appendWord(QByteArray &list, std::string_view name, bool hasParam, qint32 param)
{
    WordBuffer buf;
    list.append(buf, qsizetype(formatWord(buf, name, hasParam, param)));
}

// The word of a canonical word list that starts at `at` (a backslash): its
// name and its parameter, as text.
struct ListWord {
    qsizetype start, end;
    std::string_view name;
    std::string_view param;
};
ListWord wordAt(const QByteArray &list, qsizetype at)
{
    const char *d = list.constData();
    const qsizetype n = list.size();
    qsizetype e = at + 1;
    while (e < n && ((d[e] >= 'a' && d[e] <= 'z') || (d[e] >= 'A' && d[e] <= 'Z')))
        ++e;
    const qsizetype p = e;
    if (e < n && d[e] == '-')
        ++e;
    while (e < n && d[e] >= '0' && d[e] <= '9')
        ++e;
    return {at, e, std::string_view(d + at + 1, size_t(p - at - 1)), std::string_view(d + p, size_t(e - p))};
}

// Removes an earlier setting of the same word from a canonical word list and
// appends the new one, so repeated words never grow the list.
void setWord(QByteArray &list, std::string_view name, bool hasParam, qint32 param)
{
    // The list holds words only: each "\name" with exactly these letters
    // goes, with its parameter.
    qsizetype at = 0;
    while (at < list.size()) {
        if (list[at] != '\\') {
            ++at;
            continue;
        }
        const ListWord w = wordAt(list, at);
        if (w.name == name)
            list.remove(at, w.end - at);
        else
            at = w.start + 1 + qsizetype(w.name.size());
    }
    appendWord(list, name, hasParam, param);
}

// A paragraph's kept words are settings, and a paragraph's settings carry
// over \par until \pard: a repeated one replaces the earlier one, or every
// paragraph of a long list would hold all of its predecessors' words. Tab
// stops are a set, one per position with the kind and leader words before
// it; a border is its side word with the line words after it.
namespace paraword {

bool isBorderSide(std::string_view w)
{
    return w == "brdrt" || w == "brdrb" || w == "brdrl" || w == "brdrr" || w == "brdrbtw" || w == "brdrbar"
        || w == "box";
}
bool isBorderLine(std::string_view w)
{
    return RtfControlWords::Find(w).flags & RtfControlWord::BorderLine;
}
bool isTabKind(std::string_view w)
{
    return w.substr(0, 2) == "tq" || w.substr(0, 2) == "tl" || w == "jclisttab";
}
bool isTabStop(std::string_view w) { return w == "tx" || w == "tb"; }

// The words of a canonical list.
std::vector<ListWord> words(const QByteArray &list)
{
    std::vector<ListWord> out;
    qsizetype at = 0;
    while (at < list.size()) {
        if (list[at] != '\\') {
            ++at;
            continue;
        }
        out.push_back(wordAt(list, at));
        at = out.back().end;
    }
    return out;
}

void set(QByteArray &list, std::string_view name, bool hasParam, qint32 param)
{
    if (isBorderLine(name) || isTabKind(name)) {
        appendWord(list, name, hasParam, param); // belongs to the border before it or the tab stop after it
        return;
    }
    WordBuffer buf;
    const size_t len = formatWord(buf, name, hasParam, param);
    const std::string_view paramText(buf + 1 + name.size(), len - 1 - name.size());
    const std::vector<ListWord> ws = words(list);
    // The spans of the settings the new word replaces, in order.
    std::vector<std::pair<qsizetype, qsizetype>> gone;
    size_t settingStart = 0; // first word of the setting being read
    for (size_t i = 0; i < ws.size(); ++i) {
        const ListWord &w = ws[i];
        if (isTabKind(w.name))
            continue; // part of the tab stop that follows
        size_t last = i;
        if (isBorderSide(w.name)) {
            while (last + 1 < ws.size() && isBorderLine(ws[last + 1].name))
                ++last;
        }
        bool same = false;
        if (isTabStop(name))
            same = isTabStop(w.name) && w.param == paramText; // one stop a position, bar or not
        else
            same = w.name == name;
        if (same)
            gone.emplace_back(ws[settingStart].start, ws[last].end);
        i = last;
        settingStart = i + 1;
    }
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        list.remove(it->first, it->second - it->first);
    list.append(buf, qsizetype(len));
}

} // namespace paraword

// Runs and paragraphs apply the same words to the same lists over and over
// (LibreOffice repeats a dozen in every run's group): the result of one
// word on one list is kept, and the same list (the same shared data) with
// the same word gets the kept result without the work or a new copy. Words
// enter by their number in the table of control words, not their letters.
class WordListCache
{
public:
    enum Op : unsigned char { Set, SetPara };

    void apply(Op op, QByteArray &list, const RtfControlWord &k, std::string_view name, bool hasParam, qint32 param)
    {
        if (k.number == 0) {
            run(op, list, name, hasParam, param); // not in the table; not kept
            return;
        }
        const quintptr key = quintptr(list.constData());
        // The word's number, the operation and whether a
        // parameter was given each in bits of their own: "\lin" must not
        // find the result of "\lin0".
        const uint32_t word = uint32_t(k.number) | uint32_t(op) << 16 | uint32_t(hasParam) << 18;
        uint64_t h = (uint64_t(key) ^ uint64_t(list.size()) << 48) * 0x9E3779B97F4A7C15ull;
        h ^= (uint64_t(quint32(param)) | uint64_t(word) << 32) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        if (m_slots.empty())
            m_slots.resize(16); // a short text sets few lists; grow() makes room for more
        const size_t mask = m_slots.size() - 1;
        size_t i = size_t(h >> 40) & mask;
        for (;; i = (i + 1) & mask) {
            Slot &s = m_slots[i];
            if (!s.used)
                break;
            if (s.word == word && s.param == param && s.key == key && s.size == list.size()) {
                if (s.out.constData() != list.constData())
                    list = s.out;
                return;
            }
        }
        Slot s;
        s.used = true;
        s.word = word;
        s.param = param;
        s.key = key;
        s.size = list.size();
        s.hash = h;
        s.in = list; // held, so that its data cannot be freed and reused
        run(op, list, name, hasParam, param);
        s.out = list;
        if (m_used + 1 > m_slots.size() / 2) {
            if (m_slots.size() >= kMaxSlots) {
                m_slots.assign(m_slots.size(), Slot());
                m_used = 0;
            } else {
                grow();
            }
            insert(std::move(s), h);
        } else {
            m_slots[i] = std::move(s);
        }
        ++m_used;
    }

private:
    static constexpr size_t kMaxSlots = 16384;
    struct Slot {
        bool used = false;
        uint32_t word = 0;
        qint32 param = 0;
        quintptr key = 0;
        qsizetype size = 0;
        QByteArray in;
        QByteArray out;
        uint64_t hash = 0;
    };

    static void run(Op op, QByteArray &list, std::string_view name, bool hasParam, qint32 param)
    {
        if (op == Set)
            setWord(list, name, hasParam, param);
        else
            paraword::set(list, name, hasParam, param);
    }
    void insert(Slot &&s, uint64_t h)
    {
        s.hash = h;
        const size_t mask = m_slots.size() - 1;
        size_t i = size_t(h >> 40) & mask;
        while (m_slots[i].used)
            i = (i + 1) & mask;
        m_slots[i] = std::move(s);
    }
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 4);
        old.swap(m_slots);
        for (Slot &s : old) {
            if (s.used) {
                const uint64_t h = s.hash;
                insert(std::move(s), h);
            }
        }
    }

    std::vector<Slot> m_slots; // open addressing; made on first use, as most texts need none
    size_t m_used = 0;
};

[[gnu::always_inline]] inline bool applyCharWord(WordListCache &cache, RtfCharFormat &f, const RtfControlWord &k, std::string_view w, bool has,
                   qint32 p)
{
    switch (k.id) {
    case RtfControlWord::Plain: f = RtfCharFormat(); return true;
    case RtfControlWord::Bold: f.SetBold(!has || p != 0); return true;
    case RtfControlWord::Italic: f.SetItalic(!has || p != 0); return true;
    case RtfControlWord::Underline:
        if (!has || p == 0) {
            f.SetUnderline(!has);
            return true;
        }
        break; // \ulN: kept as it stands
    case RtfControlWord::UnderlineNone: f.SetUnderline(false); return true;
    case RtfControlWord::Font:
        if (has) {
            f.SetFont(p);
            return true;
        }
        break;
    case RtfControlWord::FontSize:
        if (has) {
            f.SetSize(p);
            return true;
        }
        break;
    case RtfControlWord::Color:
        if (has) {
            f.SetColor(p);
            return true;
        }
        break;
    default: break;
    }
    if (k.flags & RtfControlWord::KeptChar) {
        cache.apply(WordListCache::Set, f.extra, k, w, has, p);
        return true;
    }
    return false;
}

[[gnu::always_inline]] inline bool applyParaWord(WordListCache &cache, RtfParaFormat &f, const RtfControlWord &k, std::string_view w, bool has,
                   qint32 p)
{
    switch (k.id) {
    case RtfControlWord::Pard: f = RtfParaFormat(); return true;
    case RtfControlWord::Style:
        if (has) {
            f.SetStyle(p);
            return true;
        }
        break;
    case RtfControlWord::AlignLeft: f.SetAlign(RtfParaFormat::Left); return true;
    case RtfControlWord::AlignCenter: f.SetAlign(RtfParaFormat::Center); return true;
    case RtfControlWord::AlignRight: f.SetAlign(RtfParaFormat::Right); return true;
    case RtfControlWord::AlignJustify: f.SetAlign(RtfParaFormat::Justify); return true;
    case RtfControlWord::AlignDistribute: f.SetAlign(RtfParaFormat::Distribute); return true;
    case RtfControlWord::LeftIndent: f.SetLeftIndent(has ? p : 0); return true;
    case RtfControlWord::RightIndent: f.SetRightIndent(has ? p : 0); return true;
    case RtfControlWord::FirstIndent: f.SetFirstIndent(has ? p : 0); return true;
    case RtfControlWord::SpaceBefore: f.SetSpaceBefore(has ? p : 0); return true;
    case RtfControlWord::SpaceAfter: f.SetSpaceAfter(has ? p : 0); return true;
    case RtfControlWord::InTable: f.SetInTable(!has || p != 0); return true;
    case RtfControlWord::TableDepth:
        // A nested table's depth: its cells are read as paragraphs of the
        // outer cell (see \nestcell), so the depth is not kept.
        if (has && p > 1)
            return true;
        break;
    default: break;
    }
    if (k.flags & RtfControlWord::KeptPara) {
        cache.apply(WordListCache::SetPara, f.extra, k, w, has, p);
        return true;
    }
    return false;
}

// The open text item's characters, in buffers kept from run to run: one
// byte a character while every character is Latin-1, UTF-16 from the first
// that is not. The item gets them in storage of their own size when it ends.
class RunText
{
public:
    void clear()
    {
        m_latin1.clear();
        m_utf16.clear();
        m_wide = false;
    }
    void append(QStringView text)
    {
        if (text.isEmpty())
            return;
        if (!m_wide && CompactText::FitsLatin1(text)) {
            const size_t at = m_latin1.size();
            m_latin1.resize(at + size_t(text.size()));
            char *out = m_latin1.data() + at;
            for (qsizetype i = 0; i < text.size(); ++i)
                out[i] = char(static_cast<unsigned char>(text[i].unicode()));
            return;
        }
        widen();
        m_utf16.append(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
    }
    void append(const CompactText &text)
    {
        if (text.IsLatin1()) {
            const QLatin1StringView l = text.Latin1();
            appendLatin1(std::string_view(l.data(), size_t(l.size())));
        } else {
            append(text.Utf16());
        }
    }
    // Bytes that read as the same code points (ASCII and Latin-1).
    void appendLatin1(std::string_view b)
    {
        if (b.empty())
            return;
        if (!m_wide) {
            m_latin1.append(b);
            return;
        }
        const size_t at = m_utf16.size();
        m_utf16.resize(at + b.size());
        for (size_t i = 0; i < b.size(); ++i)
            m_utf16[at + i] = static_cast<unsigned char>(b[i]);
    }
    CompactText take() const
    {
        if (!m_wide)
            return CompactText::FromLatin1(m_latin1);
        return CompactText(QStringView(m_utf16.data(), qsizetype(m_utf16.size())));
    }

private:
    void widen()
    {
        if (m_wide)
            return;
        m_wide = true;
        m_utf16.resize(m_latin1.size()); // each byte its own code point
        for (size_t i = 0; i < m_latin1.size(); ++i)
            m_utf16[i] = static_cast<unsigned char>(m_latin1[i]);
        m_latin1.clear();
    }

    std::string m_latin1;
    std::u16string m_utf16;
    bool m_wide = false;
};

enum class Dest : unsigned char {
    Body,        // document text
    FontTable,
    ColorTable,
    StyleSheet,
    StyleEntry,
    Field,       // text here is the display text of a marker-form field
    FieldInst,
    FieldResult,
    NestedField, // a field inside a field: only its result is read
    FormField,
    FfName,
    Picture,
    ShpPict,
    AnsiUnicode, // a header's {\upr table {\*\ud table}}: the table and its Unicode copy
    Ignore,      // text read and dropped
};

struct State {
    Dest dest = Dest::Body;
    bool fresh = true;    // no token read yet in this group
    bool starred = false; // \* seen as the group's first token
    bool plain = false;   // \plain seen: text without \f is in the default font
    bool nestedRowProps = false; // in \*\nesttableprops: its row words go, its text stays
    RtfCharFormat chr;
    RtfParaFormat para;
    // The older numbering group ({\*\pn ...}) in force: a paragraph
    // property, so the paragraphs after it up to a \pard are numbered too.
    QByteArray numbering;
};

class Parser
{
public:
    Parser(QByteArrayView input, const RtfReaderOptions &options, RtfDocument *doc)
        : m_tok(input, options.limits), m_options(options), m_doc(doc), m_fontIndex(doc->fonts)
    {
        // Few documents nest deeper; the rare one that does grows it. Each
        // parse of a short paste pays for every byte reserved here.
        m_stack.reserve(16);
    }

    bool run();
    QString error;
    qsizetype errorOffset = -1;

private:
    bool failAt(const QString &message, qsizetype offset)
    {
        if (error.isEmpty()) {
            error = message;
            errorOffset = offset;
        }
        return false;
    }
    State &top() { return m_stack.back(); }
    // Words of up to eight letters are known by their packed letters alone:
    // the few a document repeats are remembered here, saving the table's call.
    // Only the bits telling which places hold a word start cleared: clearing
    // all 4 KB of places cost each parse of a short paste more than it saved.
    std::array<quint64, 256> m_knownPrefix;
    // Raw bytes: an array of the words would clear itself anyway.
    alignas(RtfControlWord) unsigned char m_knownWord[256][sizeof(RtfControlWord)];
    std::array<quint64, 4> m_knownHeld{};
    RtfControlWord lookUp(const RtfToken &t)
    {
        if (t.data.size() > 8)
            return RtfControlWords::Find(t.data, t.prefix);
        const size_t at = size_t((t.prefix * 0x9E3779B97F4A7C15ull) >> 56);
        quint64 &held = m_knownHeld[at / 64];
        const quint64 bit = quint64(1) << (at % 64);
        if (!(held & bit) || m_knownPrefix[at] != t.prefix) {
            held |= bit;
            m_knownPrefix[at] = t.prefix;
            const RtfControlWord word = RtfControlWords::Find(t.data, t.prefix);
            std::memcpy(m_knownWord[at], &word, sizeof word);
        }
        RtfControlWord word;
        std::memcpy(&word, m_knownWord[at], sizeof word);
        return word;
    }

    bool handle(const RtfToken &t);
    bool groupEnd(const RtfToken &t);
    // A destination word after other words of its group ({\f3 \field...},
    // {\v\*\bkmkstart X}): the rest of the group is that destination, as
    // word processors read it, in text and field results.
    bool opensDestinationHere(const RtfControlWord &k, bool afterStar)
    {
        // (Not in the document's own group: a stray word there must not
        // take the rest of the document with it.)
        const State &s = top();
        if ((s.dest != Dest::Body && s.dest != Dest::FieldResult) || m_stack.size() < 2)
            return false;
        // (A table opened as "{ \fonttbl" too: LibreOffice reads the blank
        // as text and the rest as the table.)
        if (k.id == RtfControlWord::FieldGroup || k.id == RtfControlWord::Picture
            || k.id == RtfControlWord::FontTable || k.id == RtfControlWord::ColorTable
            || k.id == RtfControlWord::StyleSheet || (k.flags & RtfControlWord::KeptDestination))
            return true;
        // After \*, a word this reader knows keeps its meaning.
        return afterStar && k.id == RtfControlWord::Unknown && !k.special
            && !(k.flags & (RtfControlWord::KeptChar | RtfControlWord::KeptPara | RtfControlWord::RowWord));
    }
    bool word(const RtfToken &t, const RtfControlWord &k);
    bool firstWord(const RtfToken &t, const RtfControlWord &k);
    bool symbol(const RtfToken &t);
    // Decodes text bytes into the current destination; true when they are
    // held to be decoded with the bytes that follow (a multi-byte or the
    // document's code page), so whether they make any character is not
    // known yet.
    bool bytes(std::string_view b);
    // Whether the group has had no token that counts yet: bytes held for
    // decoding are decoded first, since only a character they make counts.
    bool stillFresh()
    {
        if (top().fresh && !m_pending.empty())
            flush();
        return top().fresh;
    }
    void flush();
    void appendText(QStringView text);
    void textInDest(QStringView text);
    void startBody() { m_inHeader = false; }
    void endParagraph(RtfParagraph::End end);
    void inheritNumbering();
    void pushParagraph();
    void intern(QByteArray &list);
    void addRaw(const QByteArray &raw, const QString &text);
    RunText &bodyText();
    void closeRun();
    void pushItem(RtfInline &&item);

    QString decodeBytes(std::string_view b);
    bool readsAsAscii(std::string_view b) const;
    void emitBytes(RtfEmitter &e, std::string_view b, bool escaped = false);
    // Text bytes of a copy (a kept group, a field's own copy) wait for the
    // next token of another kind: in a multi-byte code page a lead byte may
    // come as \'hh and its trail byte as the text after it, and the copy
    // must decode the two as one character, as the text itself is decoded.
    struct HeldBytes {
        std::string bytes;
        std::string escaped; // '1' where the byte came as \'hh
    };
    void copyBytes(RtfEmitter &e, HeldBytes &held, std::string_view b, bool escaped, QString *text);
    void releaseBytes(RtfEmitter &e, HeldBytes &held, QString *text);
    void startCapture(const RtfToken &t, std::string_view firstWord, bool hasParam, qint32 param,
                      bool keepText);
    void captureToken(const RtfToken &t);
    void finishCapture();

    void startField(const RtfToken &groupStart);
    void shadow(const RtfToken &t);
    void finishField();
    void finishPicture();
    void finishStyle();
    void finishFontName();

    RtfTokenizer m_tok;
    RtfReaderOptions m_options;
    RtfDocument *m_doc;
    RtfFontIndex m_fontIndex; // the text's fonts, looked up for every run
    std::vector<State> m_stack;
    bool m_inHeader = true;
    bool m_afterStar = false; // the token before was \*
    RtfParaFormat m_rootPara;

    // Bytes waiting to be decoded (code pages other than 1252), and the
    // font code page they are in (nullptr: the document's).
    std::string m_pending;
    const RtfCodePage *m_pendingPage = nullptr;
    // The document's code page (\ansicpg); nullptr for 1252 and for code
    // pages this platform cannot decode.
    const RtfCodePage *m_docPage = nullptr;
    bool m_codePageGiven = false; // \ansicpg seen: the character set no longer names it
    // Where the line-style words (\brdrs, \brdrw...) after a border word
    // that is no paragraph's or row's go: the list that border word went
    // to (a page border's, a character's, a table style's); nullptr when
    // they are read as usual. Reset by anything but a control word.
    QByteArray *m_borderList = nullptr;
    // The code page of the current text's font: the last font looked up.
    enum class PageKind { Document, Ansi, Font };
    PageKind fontPage(const RtfCodePage **page);
    int m_cachedFont = -1;
    size_t m_cachedFontCount = 0;
    PageKind m_cachedKind = PageKind::Document;
    const RtfCodePage *m_cachedPage = nullptr;

    RtfParagraph m_para; // its items vector is reused from paragraph to paragraph
    QSet<QByteArray> m_interned;
    struct Interned {
        QByteArray from;
        QByteArray to;
    };
    std::array<Interned, 16> m_lastInterned;
    WordListCache m_words;
    RunText m_runText; // the open text item's characters
    bool m_runOpen = false;
    // The current row definition is built in a buffer of its own; the
    // paragraphs get one shared copy of each different definition.
    std::string m_rowDef;
    QByteArray m_rowDefShared;
    bool m_rowDefChanged = false;
    QHash<QByteArrayView, QByteArray> m_rowDefs; // each key views its value
    const QByteArray &rowDefinition();
    void startRowDefinition()
    {
        m_rowDef.assign("\\trowd");
        m_rowDefChanged = true;
    }
    void appendRowWord(std::string_view name, bool hasParam, qint32 param)
    {
        WordBuffer buf;
        m_rowDef.append(buf, formatWord(buf, name, hasParam, param));
        m_rowDefChanged = true;
    }
    bool m_inRowDef = false;

    // Kept group being copied.
    bool m_capturing = false;
    int m_captureDepth = 0;
    bool m_captureKeepText = false;
    QByteArray m_captureRaw;
    RtfEmitter m_captureOut{&m_captureRaw};
    HeldBytes m_captureHeld;
    QString m_captureText;
    Dest m_captureOwner = Dest::Body;

    // Field being read.
    bool m_inField = false;
    int m_fieldDepth = 0;
    bool m_fieldComplex = false;
    bool m_fieldHasFormField = false;
    int m_fieldType = -1;
    RtfInline m_field;
    QByteArray m_fieldRaw;
    RtfEmitter m_fieldOut{&m_fieldRaw};
    HeldBytes m_fieldHeld;
    QString m_fieldResult;
    QString m_fieldMarkerText; // a marker-form field's display text, collected

    RtfPicture m_pict;
    int m_pictNibble = -1;
    bool m_inPicture = false;
    int m_pictureDepth = 0;

    RtfFont *m_font = nullptr;
    bool m_fontNameDone = false;
    RtfColor m_color;
    RtfStyle m_style;
    bool m_styleNameDone = false;
    int m_styleDepth = 0;
};

bool Parser::run()
{
    // The text must open with "{\rtf"; leading blanks and line ends are allowed.
    RtfToken t = m_tok.Next();
    while (t.type == RtfToken::Text && t.data.find_first_not_of(" \t") == std::string_view::npos)
        t = m_tok.Next();
    if (t.type != RtfToken::GroupStart)
        return failAt(QStringLiteral("The text is not RTF: it does not begin with {\\rtf."), t.offset);
    RtfToken w = m_tok.Next();
    if (w.type != RtfToken::ControlWord || w.data != "rtf")
        return failAt(QStringLiteral("The text is not RTF: it does not begin with {\\rtf."), w.offset);
    m_stack.push_back(State());
    top().fresh = false;
    for (;;) {
        m_tok.Next(t);
        if (t.type == RtfToken::Error)
            return failAt(m_tok.ErrorString(), m_tok.ErrorOffset());
        if (t.type == RtfToken::End)
            break;
        if (!handle(t))
            return false;
        if (!error.isEmpty())
            return false;
        if (m_stack.empty() && m_options.endAtDocumentEnd)
            break;
        if (m_stack.empty() && !m_options.lenient) {
            // The document ends with its group; only blanks may follow.
            for (;;) {
                t = m_tok.Next();
                if (t.type == RtfToken::End)
                    break;
                if (t.type == RtfToken::Text && t.data.find_first_not_of(" \t") == std::string_view::npos)
                    continue;
                if (t.type == RtfToken::Error)
                    return failAt(m_tok.ErrorString(), m_tok.ErrorOffset());
                return failAt(t.type == RtfToken::GroupEnd ? QStringLiteral("A \"}\" closes no group.")
                                                           : QStringLiteral("Text follows the end of the document."),
                              t.offset);
            }
            break;
        }
    }
    if (!m_stack.empty()) {
        if (!m_options.lenient)
            return failAt(QStringLiteral("The text ends before all its groups are closed."), t.offset);
        RtfToken close;
        close.type = RtfToken::GroupEnd;
        close.offset = close.end = t.offset;
        while (m_capturing) {
            if (m_inField)
                shadow(close);
            captureToken(close);
        }
        while (!m_stack.empty()) {
            if (m_inField)
                shadow(close);
            if (!groupEnd(close))
                return false;
        }
    }
    flush();
    if (!m_para.items.empty()) {
        m_para.format = m_rootPara;
        m_para.end = RtfParagraph::None;
        if (m_para.format.inTable)
            m_para.rowDefinition = rowDefinition();
        pushParagraph();
    }
    // Paragraphs were normalized as they ended; only empty unended ones at
    // the end remain to go.
    m_doc->Normalize(int(m_doc->paragraphs.size()), 0);
    return error.isEmpty();
}

void Parser::shadow(const RtfToken &t)
{
    // Every field is also copied as it stands, for the fields kept whole.
    RtfEmitter &e = m_fieldOut;
    switch (t.type) {
    // Text goes through the field's code page; everything else as it stands.
    case RtfToken::Text: copyBytes(e, m_fieldHeld, t.data, false, nullptr); break;
    case RtfToken::HexByte: {
        const char b = char(t.byte);
        copyBytes(e, m_fieldHeld, std::string_view(&b, 1), true, nullptr);
        break;
    }
    case RtfToken::ControlSymbol:
        // "\;" reads as the byte ';' of the field's code page; where that
        // is no ';' (EBCDIC), the copy, written in 1252, gets the character
        // it reads as.
        if (t.symbol == ';' && !readsAsAscii(";")) {
            copyBytes(e, m_fieldHeld, ";", false, nullptr);
            break;
        }
        [[fallthrough]];
    default:
        releaseBytes(e, m_fieldHeld, nullptr);
        e.Token(t);
        break;
    }
}

void Parser::copyBytes(RtfEmitter &e, HeldBytes &held, std::string_view b, bool escaped, QString *text)
{
    if (m_docPage && m_docPage->MultiByte()) {
        held.bytes.append(b);
        held.escaped.append(b.size(), escaped ? '1' : '0');
        return;
    }
    emitBytes(e, b, escaped);
    if (text)
        text->append(decodeBytes(b));
}

void Parser::releaseBytes(RtfEmitter &e, HeldBytes &held, QString *text)
{
    if (held.bytes.empty())
        return;
    const std::string_view b = held.bytes;
    if (readsAsAscii(b)) {
        for (size_t i = 0; i < b.size(); ++i)
            emitBytes(e, b.substr(i, 1), held.escaped[i] == '1');
    } else {
        emitBytes(e, b);
    }
    if (text)
        text->append(decodeBytes(b));
    held.bytes.clear();
    held.escaped.clear();
}

bool Parser::readsAsAscii(std::string_view b) const
{
    // Not every code page reads ASCII bytes as ASCII (the EBCDIC ones read
    // none of them so).
    return std::all_of(b.begin(), b.end(), [this](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x80 && (!m_docPage || m_docPage->DecodeByte(u) == u);
    });
}

QString Parser::decodeBytes(std::string_view b)
{
    if (!m_docPage) {
        QString s(qsizetype(b.size()), Qt::Uninitialized);
        for (size_t i = 0; i < b.size(); ++i)
            s[qsizetype(i)] = QChar(Cp1252::Decode(static_cast<unsigned char>(b[i])));
        return s;
    }
    return m_docPage->Decode(QByteArrayView(b.data(), qsizetype(b.size())));
}

void Parser::emitBytes(RtfEmitter &e, std::string_view b, bool escaped)
{
    // Kept groups are written in code page 1252 whatever the document's was:
    // bytes of another code page become \u characters.
    if (!m_docPage || readsAsAscii(b)) {
        if (escaped)
            e.Byte(static_cast<unsigned char>(b[0]));
        else
            e.Bytes(b);
        return;
    }
    const QString s = decodeBytes(b);
    for (QChar c : s) {
        if (c.unicode() < 0x80) {
            const char ch = char(c.unicode());
            e.Bytes(std::string_view(&ch, 1));
        } else {
            e.Unicode(c.unicode());
        }
    }
}

bool Parser::handle(const RtfToken &t)
{
    // A backslash before a control character or a byte outside ASCII is no
    // control symbol of RTF, nor is a \' without its hex digits; each stands
    // for nothing and is never written, so it is read as if it were not
    // there: it neither ends a group's first place nor parts a "\*" from the
    // word after it, nor splits the text around it.
    if (t.type == RtfToken::ControlSymbol && (t.symbol < 0x20 || t.symbol > 0x7E || t.symbol == '\''))
        return true;
    const bool afterStar = m_afterStar;
    m_afterStar = false;
    if (m_stack.empty()) {
        // Lenient reading after the document's last "}": a stray "}" is passed
        // over, anything else is read on as body text.
        if (t.type == RtfToken::GroupEnd)
            return m_options.lenient ? true : failAt(QStringLiteral("A \"}\" closes no group."), t.offset);
        m_stack.push_back(State());
        top().fresh = false;
        top().para = m_rootPara;
    }
    if (m_inField) {
        // The field's copy decodes each run of text bytes whole; its result
        // text must be decoded in the same runs, or a read of the copy would
        // not give the same text.
        if (t.type != RtfToken::Text && t.type != RtfToken::HexByte)
            flush();
        shadow(t);
        if (m_fieldRaw.size() > m_options.limits.maxFieldText * 8)
            return failAt(QStringLiteral("A field is too long."), t.offset);
    }
    if (m_capturing) {
        captureToken(t);
        return true;
    }
    if (t.type != RtfToken::ControlWord)
        m_borderList = nullptr;
    switch (t.type) {
    case RtfToken::GroupStart:
        flush();
        {
            State s = top();
            s.fresh = true;
            s.starred = false;
            if (s.dest == Dest::StyleSheet) {
                // A group directly in the stylesheet is one style, even
                // one without a control word.
                s.dest = Dest::StyleEntry;
                m_style = RtfStyle();
                m_styleNameDone = false;
                m_styleDepth = int(m_stack.size()) + 1;
            }
            m_stack.push_back(std::move(s));
        }
        return true;
    case RtfToken::GroupEnd:
        return groupEnd(t);
    case RtfToken::ControlWord: {
        const RtfControlWord k = lookUp(t);
        if (stillFresh())
            return firstWord(t, k);
        if (opensDestinationHere(k, afterStar)) {
            top().starred = afterStar;
            return firstWord(t, k);
        }
        return word(t, k);
    }
    case RtfToken::ControlSymbol:
        return symbol(t);
    // Text ends a group's first place once it makes a character: bytes
    // that stand for nothing (a lead byte without its second byte) are never
    // written, so they must not make "{\*" followed by them and a word read
    // otherwise than "{\*" and the word.
    case RtfToken::Text:
        if (!bytes(t.data))
            top().fresh = false;
        return true;
    case RtfToken::HexByte: {
        const char b = char(t.byte);
        if (!bytes(std::string_view(&b, 1)))
            top().fresh = false;
        return true;
    }
    case RtfToken::Unicode: {
        top().fresh = false;
        flush();
        char16_t units[2];
        int n = 1;
        if (t.codePoint > 0xFFFF) {
            units[0] = QChar::highSurrogate(t.codePoint);
            units[1] = QChar::lowSurrogate(t.codePoint);
            n = 2;
        } else {
            units[0] = char16_t(t.codePoint);
        }
        appendText(QStringView(units, n));
        return true;
    }
    case RtfToken::Binary:
        top().fresh = false;
        flush();
        if (top().dest == Dest::Picture) {
            if (m_pict.data.size() + qsizetype(t.data.size()) > m_options.limits.maxPicture)
                return failAt(QStringLiteral("A picture is too large."), t.offset);
            m_pict.data.append(t.data.data(), qsizetype(t.data.size()));
        } else if (top().dest == Dest::Body) {
            QByteArray raw;
            RtfEmitter(&raw).Binary(t.data);
            addRaw(raw, QString());
        }
        return true;
    default:
        return true;
    }
}

bool Parser::groupEnd(const RtfToken &)
{
    flush();
    const Dest dest = top().dest;
    const int depth = int(m_stack.size());
    if (dest == Dest::FontTable && m_font)
        finishFontName();
    if (dest == Dest::StyleEntry && depth >= 2 && m_stack[depth - 2].dest == Dest::StyleSheet)
        finishStyle();
    if (m_inPicture && depth == m_pictureDepth)
        finishPicture();
    if (m_inField && depth == m_fieldDepth) {
        m_stack.pop_back();
        finishField();
        return true;
    }
    if (depth == 1)
        m_rootPara = top().para;
    m_stack.pop_back();
    return true;
}

bool Parser::symbol(const RtfToken &t)
{
    State &s = top();
    // Word processors take "\*" anywhere in a group, not only where it
    // opens: the word right after it opens a destination all the same.
    if (t.symbol == '*') {
        if (stillFresh())
            top().starred = true;
        m_afterStar = true;
        return true;
    }
    s.fresh = false;
    if (const char16_t ch = RtfControlWords::SymbolCharacter(t.symbol)) {
        flush();
        appendText(QStringView(&ch, 1));
        return true;
    }
    if (t.symbol == ';') {
        // "\;" in a table ends an entry like ";".
        const char b = ';';
        bytes(std::string_view(&b, 1));
        return true;
    }
    flush();
    if (s.dest == Dest::Body) {
        QByteArray raw;
        RtfEmitter(&raw).Symbol(t.symbol);
        addRaw(raw, QString());
    }
    return true;
}

bool Parser::firstWord(const RtfToken &t, const RtfControlWord &k)
{
    State &s = top();
    const std::string_view w = t.data;
    const Dest parent = s.dest;
    s.fresh = false;
    flush();
    auto capture = [&](bool keepText) {
        startCapture(t, w, t.hasParam, t.param, keepText);
        return true;
    };
    if (m_inPicture && parent == Dest::Picture)
        return capture(false);
    switch (parent) {
    case Dest::ShpPict:
        if (k.id != RtfControlWord::Picture) {
            s.dest = Dest::Ignore; // only its picture counts
            return true;
        }
        [[fallthrough]];
    case Dest::Body:
        // A document has one table of each kind; another one is kept as it stands.
        if (k.id == RtfControlWord::FontTable && parent == Dest::Body && !m_doc->hasFontTable) {
            s.dest = Dest::FontTable;
            m_doc->hasFontTable = true;
            return true;
        }
        if (k.id == RtfControlWord::ColorTable && parent == Dest::Body && !m_doc->hasColorTable) {
            s.dest = Dest::ColorTable;
            m_doc->hasColorTable = true;
            return true;
        }
        if (k.id == RtfControlWord::StyleSheet && parent == Dest::Body && !m_doc->hasStyleSheet) {
            s.dest = Dest::StyleSheet;
            m_doc->hasStyleSheet = true;
            return true;
        }
        if (k.id == RtfControlWord::FontTable || k.id == RtfControlWord::ColorTable
            || k.id == RtfControlWord::StyleSheet)
            return capture(false);
        // Word 97 wraps its font table in \upr beside a Unicode copy in
        // \*\ud. The table is read as the document's own and written once,
        // as a plain font table: kept as a group, the pair's \upr would end
        // the header for LibreOffice, which then loses the lists and the
        // document information that follow.
        if (w == "upr" && parent == Dest::Body && m_inHeader && m_stack.size() == 2) {
            s.dest = Dest::AnsiUnicode;
            return true;
        }
        if (k.id == RtfControlWord::FieldGroup && parent == Dest::Body && !m_inField) { startField(t); return true; }
        if (k.id == RtfControlWord::Picture) {
            startBody();
            s.dest = Dest::Picture;
            m_inPicture = true;
            m_pictureDepth = int(m_stack.size());
            m_pict = RtfPicture();
            m_pictNibble = -1;
            return true;
        }
        if (k.id == RtfControlWord::ShapePicture && s.starred) { s.dest = Dest::ShpPict; return true; }
        // Nested tables are read as their cells' paragraphs: the nested row's
        // properties and the text for readers without nested tables go.
        // Some writers put the nested cells' text inside the properties'
        // group; word processors show it, so it is read.
        if (k.id == RtfControlWord::NestTableProps && parent == Dest::Body) {
            s.nestedRowProps = true;
            return true;
        }
        if (k.id == RtfControlWord::NestTableProps || k.id == RtfControlWord::NoNestTables) {
            s.dest = Dest::Ignore;
            return true;
        }
        if (parent == Dest::Body && (k.flags & RtfControlWord::Orphan)) {
            s.dest = Dest::Ignore;
            return true;
        }
        if (s.starred || (k.flags & RtfControlWord::KeptDestination))
            return capture(w == "pntext" || w == "listtext");
        return word(t, k);
    case Dest::FontTable:
        if (s.starred)
            return capture(false);
        return word(t, k);
    case Dest::StyleSheet:
        return word(t, k);
    case Dest::StyleEntry:
        if (s.starred && int(m_stack.size()) == m_styleDepth && (w == "cs" || w == "ts" || w == "ds")) {
            m_style.kind = w == "cs" ? RtfStyle::Character : w == "ts" ? RtfStyle::Table : RtfStyle::Section;
            m_style.number = t.hasParam ? t.param : 0;
            m_style.numberGiven = true;
            return true;
        }
        if (s.starred)
            return capture(false);
        return word(t, k);
    case Dest::ColorTable:
        if (s.starred)
            return capture(false);
        return word(t, k);
    case Dest::Field:
        if (k.id == RtfControlWord::FieldInstruction) { s.dest = Dest::FieldInst; return true; }
        if (k.id == RtfControlWord::FieldResult) { s.dest = Dest::FieldResult; return true; }
        return capture(false);
    case Dest::FieldInst:
        if (w == "formfield" && s.starred) {
            s.dest = Dest::FormField;
            m_fieldHasFormField = true;
            return true;
        }
        if (k.id == RtfControlWord::FieldGroup) {
            m_fieldComplex = true;
            s.dest = Dest::NestedField;
            return true;
        }
        if (s.starred) {
            // The data of a form field is kept (written back beside the
            // instruction); other groups inside an instruction are dropped.
            if (w == "datafield")
                return capture(false);
            s.dest = Dest::Ignore;
            return true;
        }
        return word(t, k);
    case Dest::FieldResult:
        if (k.id == RtfControlWord::FieldGroup) {
            m_fieldComplex = true;
            s.dest = Dest::NestedField;
            return true;
        }
        if (k.id == RtfControlWord::Picture || k.id == RtfControlWord::ShapePicture
            || k.id == RtfControlWord::NonShapePicture || k.id == RtfControlWord::Object
            || k.id == RtfControlWord::Shape) {
            m_fieldComplex = true;
            s.dest = Dest::Ignore;
            return true;
        }
        if (s.starred || (k.flags & RtfControlWord::KeptDestination)) {
            m_fieldComplex = true;
            s.dest = Dest::Ignore;
            return true;
        }
        return word(t, k);
    case Dest::NestedField:
        if (k.id == RtfControlWord::FieldResult) { s.dest = Dest::FieldResult; return true; }
        s.dest = Dest::Ignore;
        return true;
    case Dest::FormField:
        if (w == "ffname") { s.dest = Dest::FfName; return true; }
        if (s.starred)
            return capture(false);
        return word(t, k);
    case Dest::AnsiUnicode:
        // The copy's names are the same fonts' (readers of either agree).
        if (k.id == RtfControlWord::FontTable && !m_doc->hasFontTable) {
            s.dest = Dest::FontTable;
            m_doc->hasFontTable = true;
            return true;
        }
        s.dest = Dest::Ignore;
        return true;
    case Dest::FfName:
    case Dest::Picture:
    case Dest::Ignore:
        s.dest = Dest::Ignore;
        return true;
    }
    return word(t, k);
}

bool Parser::word(const RtfToken &t, const RtfControlWord &k)
{
    State &s = top();
    s.fresh = false;
    const std::string_view w = t.data;
    const bool has = t.hasParam;
    const qint32 p = t.param;
    if (k.id == RtfControlWord::UnicodeSkip || k.id == RtfControlWord::Unicode)
        return true; // handled by the tokenizer; the writer sets \uc itself
    flush();
    if (m_borderList && (k.flags & RtfControlWord::BorderLine)) {
        appendWord(*m_borderList, w, has, p);
        return true;
    }
    m_borderList = nullptr;
    switch (s.dest) {
    case Dest::Body:
    case Dest::FieldResult:
        break;
    case Dest::FontTable:
        if (w == "f" && has) {
            if (m_font)
                finishFontName();
            if (m_doc->fonts.empty())
                m_doc->fonts.reserve(8); // a table rarely holds more; growing from one costs three moves
            m_doc->fonts.push_back(RtfFont());
            m_font = &m_doc->fonts.back();
            m_font->number = p;
            m_fontNameDone = false;
        } else if (m_font) {
            if (w == "fnil" || w == "froman" || w == "fswiss" || w == "fmodern" || w == "fscript"
                || w == "fdecor" || w == "ftech" || w == "fbidi")
                m_font->family = QByteArray(w.data(), qsizetype(w.size()));
            // Negative values stand for nothing; they read as not given,
            // as the writer leaves them out.
            else if (w == "fcharset" && has)
                m_font->charset = p >= 0 ? p : -1;
            else if (w == "fprq" && has)
                m_font->pitch = p >= 0 ? p : -1;
            else
                appendWord(m_font->extra, w, has, p);
        }
        return true;
    case Dest::ColorTable:
        if (w == "red" && has) { m_color.isAuto = false; m_color.red = p; }
        else if (w == "green" && has) { m_color.isAuto = false; m_color.green = p; }
        else if (w == "blue" && has) { m_color.isAuto = false; m_color.blue = p; }
        else appendWord(m_color.extra, w, has, p);
        return true;
    case Dest::StyleSheet:
        return true;
    case Dest::StyleEntry:
        if (w == "s" && has) {
            m_style.kind = RtfStyle::Paragraph;
            m_style.number = p;
            m_style.numberGiven = true;
        } else if (w == "sbasedon" && has) {
            m_style.basedOn = p >= 0 ? p : -1; // negatives stand for none, as the writer leaves them out
        } else if (w == "snext" && has) {
            m_style.next = p >= 0 ? p : -1;
        } else if (k.id == RtfControlWord::CharBorder) {
            appendWord(m_style.chr.extra, w, has, p);
            m_borderList = &m_style.chr.extra;
        } else if (!applyCharWord(m_words, m_style.chr, k, w, has, p) && !applyParaWord(m_words, m_style.para, k, w, has, p)) {
            appendWord(m_style.extra, w, has, p);
            if (w.find("brdr") != std::string_view::npos) // a table style's row or cell border
                m_borderList = &m_style.extra;
        }
        return true;
    case Dest::Field:
        if (const char16_t ch = k.special)
            appendText(QStringView(&ch, 1));
        else
            appendWord(m_field.Object().fieldExtra, w, has, p);
        return true;
    case Dest::FormField:
        if (w == "fftype" && has) m_fieldType = p;
        else if (w == "ffres" && has) m_field.Object().box.result = p;
        else if (w == "ffdefres" && has) m_field.Object().box.defaultChecked = p != 0;
        else if (w == "ffhps" && has) m_field.Object().box.halfPoints = p;
        else appendWord(m_field.Object().box.extra, w, has, p);
        return true;
    case Dest::Picture:
        if (w == "pngblip") { m_pict.format = RtfPicture::Png; m_pict.formatParam = 0; }
        else if (w == "jpegblip") { m_pict.format = RtfPicture::Jpeg; m_pict.formatParam = 0; }
        else if (w == "emfblip") { m_pict.format = RtfPicture::Emf; m_pict.formatParam = 0; }
        else if (w == "wmetafile") { m_pict.format = RtfPicture::Wmf; m_pict.formatParam = has ? p : 0; }
        else if (w == "dibitmap") { m_pict.format = RtfPicture::Dib; m_pict.formatParam = has ? p : 0; }
        else if (w == "wbitmap") { m_pict.format = RtfPicture::Bitmap; m_pict.formatParam = has ? p : 0; }
        else if (w == "picw" && has) m_pict.width = p;
        else if (w == "pich" && has) m_pict.height = p;
        else if (w == "picwgoal" && has) m_pict.goalWidth = p;
        else if (w == "pichgoal" && has) m_pict.goalHeight = p;
        else if (w == "picscalex" && has) m_pict.scaleX = p;
        else if (w == "picscaley" && has) m_pict.scaleY = p;
        else appendWord(m_pict.extra, w, has, p);
        return true;
    default:
        return true; // instructions, names and ignored groups take no words
    }

    // Body text and field results.
    if (applyCharWord(m_words, s.chr, k, w, has, p)) {
        if (k.id == RtfControlWord::CharBorder)
            m_borderList = &s.chr.extra;
        if (k.id == RtfControlWord::Plain) {
            s.plain = true;
            if (s.dest == Dest::Body)
                startBody();
        }
        m_inRowDef = false;
        return true;
    }
    if (s.dest == Dest::FieldResult) {
        if (k.id == RtfControlWord::Par || k.id == RtfControlWord::Cell || k.id == RtfControlWord::Row
            || k.id == RtfControlWord::Sect)
            m_fieldComplex = true;
        else if (const char16_t ch = k.special)
            appendText(QStringView(&ch, 1));
        return true;
    }
    if (s.nestedRowProps
        && (k.id == RtfControlWord::RowDefaults
            || (k.flags & (RtfControlWord::RowWord | RtfControlWord::BorderPrefix | RtfControlWord::BorderLine))))
        return true;
    if (k.id == RtfControlWord::RowDefaults) {
        startBody();
        startRowDefinition();
        m_inRowDef = true;
        return true;
    }
    // (\brsp inside a row's definition is its border's, as \brdr... words are.)
    if (((k.flags & RtfControlWord::RowWord) && (m_inRowDef || !(k.flags & RtfControlWord::BorderPrefix)))
        || (m_inRowDef && (k.flags & RtfControlWord::BorderLine))) {
        startBody();
        if (m_rowDef.empty())
            startRowDefinition(); // a row definition always starts afresh
        appendRowWord(w, has, p);
        m_inRowDef = true;
        return true;
    }
    m_inRowDef = false;
    if (applyParaWord(m_words, s.para, k, w, has, p)) {
        if (k.id == RtfControlWord::Pard)
            s.numbering.clear();
        startBody();
        return true;
    }
    switch (k.id) {
    case RtfControlWord::Par:
    case RtfControlWord::NestCell: startBody(); endParagraph(RtfParagraph::Par); return true;
    case RtfControlWord::NestRow: return true;
    case RtfControlWord::Cell: startBody(); endParagraph(RtfParagraph::Cell); return true;
    case RtfControlWord::Row: startBody(); endParagraph(RtfParagraph::Row); return true;
    case RtfControlWord::Sect: {
        // A section's end ends its last paragraph too: the word stays the
        // paragraph's last item and takes the place of its \par. Right
        // after a paragraph's end (or in the header) there is none to end:
        // the word is kept where it stands, as LibreOffice makes no empty
        // paragraph of it either.
        if (m_para.items.empty())
            break;
        QByteArray raw;
        RtfEmitter(&raw).Word(w);
        addRaw(raw, QString());
        endParagraph(RtfParagraph::Par);
        return true;
    }
    default: break;
    }
    if (const char16_t ch = k.special) {
        startBody();
        appendText(QStringView(&ch, 1));
        return true;
    }
    if (s.dest == Dest::Body && (k.flags & RtfControlWord::Orphan))
        return true;
    if (m_inHeader && m_stack.size() == 1) {
        if (w == "ansi" || w == "mac" || w == "pc" || w == "pca") {
            // The character set names the text's code page unless \ansicpg
            // does. Text decoded here is written back in the writer's own
            // code page, under \ansi; only a character set this platform
            // cannot decode stays named.
            const int page = w == "mac" ? 10000 : w == "pc" ? 437 : w == "pca" ? 850 : 1252;
            const RtfCodePage *decoded = RtfCodePage::Get(page);
            m_doc->charset = page == 1252 || decoded ? QByteArrayLiteral("ansi") : QByteArray(w.data(), qsizetype(w.size()));
            if (!m_codePageGiven)
                m_docPage = decoded;
            return true;
        }
        if (w == "ansicpg" && has) {
            // The table, not a decoder looked up by name: some decoders
            // this platform builds carry no name to rebuild them from.
            if (p != RtfCodePage::Symbol)
                m_docPage = RtfCodePage::Get(p);
            m_codePageGiven = true;
            return true;
        }
        if (w == "deff" && has) {
            m_doc->defaultFont = p;
            m_doc->defaultFontGiven = true;
            return true;
        }
        appendWord(m_doc->headerExtra, w, has, p);
        if (w.substr(0, 6) == "pgbrdr")
            m_borderList = &m_doc->headerExtra;
        return true;
    }
    QByteArray raw;
    RtfEmitter e(&raw);
    // A word that stands for a character a word processor fills in (a
    // footnote's mark, the page number) keeps its own look in a group: the
    // writer's runs do not close theirs, and a mark written bare takes the
    // text's look, where readers number it wrongly or not at all.
    const bool mark = w == "chftn" || w == "chpgn" || w == "chdate" || w == "chdpl" || w == "chdpa" || w == "chtime"
        || w == "chatn" || w == "sectnum";
    if (mark && s.dest == Dest::Body) {
        e.Open();
        e.Word("plain");
        RtfWriter::WriteCharFormat(e, s.chr);
    }
    if (has)
        e.Word(w, p);
    else
        e.Word(w);
    if (mark && s.dest == Dest::Body)
        e.Close();
    const size_t items = m_para.items.size();
    addRaw(raw, QString());
    if (w.substr(0, 6) == "pgbrdr" && m_para.items.size() > items) // a later section's page border
        m_borderList = &m_para.items.back().Object().raw;
    return true;
}

Parser::PageKind Parser::fontPage(const RtfCodePage **page)
{
    // Text in a font with a charset of its own is in that charset's code
    // page whatever the document's is (WordPad writes Cyrillic headings
    // under \ansicpg1252 that way); a font name in its own entry's.
    int charset = -1;
    bool symbolFont = false;
    const State &s = top();
    // Field texts are read in the document's code page: a field kept as it
    // stands is written back without its font, so its text must not depend
    // on one (the writer gives fields in other fonts \uN for anything
    // outside ASCII).
    if (m_inField)
        return PageKind::Document;
    // Table entries (their ";" must stay one), style names and picture data
    // are in the document's code page.
    if (s.dest != Dest::Body && s.dest != Dest::FontTable)
        return PageKind::Document;
    if (s.dest == Dest::FontTable) {
        if (!m_font)
            return PageKind::Document;
        charset = m_font->charset;
    } else {
        // Text before any \f or \plain is in the document's code page, as
        // LibreOffice reads it; \plain brings in the default font.
        if (!(s.chr.set & RtfCharFormat::FontBit) && !s.plain)
            return PageKind::Document;
        const int number = (s.chr.set & RtfCharFormat::FontBit) ? s.chr.font : m_doc->defaultFont;
        if (number == m_cachedFont && m_doc->fonts.size() == m_cachedFontCount) {
            *page = m_cachedPage;
            return m_cachedKind;
        }
        const RtfFont *font = m_fontIndex.Find(number);
        if (font) {
            charset = font->charset;
            symbolFont = font->name.compare(u"Symbol", Qt::CaseInsensitive) == 0;
        }
        m_cachedFont = number;
        m_cachedFontCount = m_doc->fonts.size();
    }
    const int codePage = RtfCodePage::FromCharset(charset);
    PageKind kind = PageKind::Document;
    const RtfCodePage *found = nullptr;
    if (codePage == 1252) {
        kind = PageKind::Ansi;
    } else if (codePage != 0 && (s.dest != Dest::FontTable || codePage != RtfCodePage::Symbol)) {
        found = RtfCodePage::Get(codePage, symbolFont);
        if (found)
            kind = PageKind::Font;
    }
    if (s.dest != Dest::FontTable) {
        m_cachedKind = kind;
        m_cachedPage = found;
    }
    *page = found;
    return kind;
}

bool Parser::bytes(std::string_view b)
{
    const RtfCodePage *page = nullptr;
    PageKind kind = PageKind::Document;
    if (!m_doc->fonts.empty())
        kind = fontPage(&page);
    if (kind == PageKind::Document && !m_docPage)
        kind = PageKind::Ansi;
    if (!m_pending.empty() && (kind != PageKind::Document || m_pendingPage)
        && !(kind == PageKind::Font && page == m_pendingPage))
        flush();
    if (kind == PageKind::Document || (kind == PageKind::Font && page->MultiByte())) {
        m_pendingPage = page;
        m_pending.append(b);
        return true;
    }
    if (!page && top().dest == Dest::Body) {
        // Code page 1252 is Latin-1 outside 0x80-0x9F: most text goes in whole.
        // Written so that the compiler checks whole vectors of bytes at once.
        const auto *u = reinterpret_cast<const unsigned char *>(b.data());
        unsigned char high = 0;
        size_t i = 0;
#ifdef __SSE2__
        if (b.size() >= 16) {
            // Sixteen at a time (the last sixteen overlapping the ones
            // before): as signed bytes, 0x80-0x9F are those below -96.
            const __m128i limit = _mm_set1_epi8(-96);
            __m128i any = _mm_setzero_si128();
            for (; i + 16 <= b.size(); i += 16)
                any = _mm_or_si128(any, _mm_cmplt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i)), limit));
            if (i < b.size())
                any = _mm_or_si128(any, _mm_cmplt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(u + b.size() - 16)), limit));
            high = _mm_movemask_epi8(any) != 0;
            i = b.size();
        }
#endif
        for (; i < b.size(); ++i)
            high |= static_cast<unsigned char>(u[i] - 0x80u) < 0x20u ? 1 : 0;
        if (!high) {
            startBody();
            bodyText().appendLatin1(b);
            return false;
        }
    }
    char16_t buf[256];
    while (!b.empty()) {
        const size_t n = std::min(b.size(), sizeof buf / sizeof buf[0]);
        for (size_t i = 0; i < n; ++i)
            buf[i] = page ? page->DecodeByte(static_cast<unsigned char>(b[i])) : Cp1252::Decode(static_cast<unsigned char>(b[i]));
        appendText(QStringView(buf, qsizetype(n)));
        b.remove_prefix(n);
    }
    return false;
}

void Parser::flush()
{
    if (m_pending.empty())
        return;
    const QByteArrayView pending(m_pending.data(), qsizetype(m_pending.size()));
    const QString s = m_pendingPage ? m_pendingPage->Decode(pending) : m_docPage->Decode(pending);
    m_pending.clear();
    m_pendingPage = nullptr;
    if (!s.isEmpty() && !m_stack.empty())
        top().fresh = false;
    appendText(s);
}

RunText &Parser::bodyText()
{
    std::vector<RtfInline> &items = m_para.items;
    if (!items.empty() && items.back().kind == RtfInline::Text && items.back().format == top().chr) {
        if (!m_runOpen) {
            m_runText.clear();
            m_runText.append(items.back().text);
            m_runOpen = true;
        }
        return m_runText;
    }
    closeRun();
    RtfInline item;
    item.format = top().chr;
    items.push_back(std::move(item));
    m_runText.clear();
    m_runOpen = true;
    return m_runText;
}

void Parser::closeRun()
{
    if (!m_runOpen)
        return;
    m_runOpen = false;
    m_para.items.back().text = m_runText.take();
    m_runText.clear();
}

void Parser::pushItem(RtfInline &&item)
{
    closeRun();
    m_para.items.push_back(std::move(item));
}

void Parser::appendText(QStringView text)
{
    if (text.isEmpty())
        return;
    State &s = top();
    switch (s.dest) {
    case Dest::Body:
        startBody();
        bodyText().append(text);
        return;
    case Dest::FieldInst:
        appendCapped(m_field.Object().instruction, text, m_options.limits.maxFieldText);
        return;
    case Dest::FieldResult:
        // The field shows its result in the result's own look (a link's
        // colour and underline, a page number's font).
        if (m_fieldResult.isEmpty())
            m_field.format = s.chr;
        appendCapped(m_fieldResult, text, m_options.limits.maxFieldText);
        return;
    case Dest::Field:
        if (!m_field.Object().markerForm) {
            m_field.Object().markerForm = true;
            if (text.startsWith(u'#')) {
                m_field.Object().marker = QStringLiteral("#");
                text = text.sliced(1);
            }
        }
        appendCapped(m_fieldMarkerText, text, m_options.limits.maxFieldText);
        return;
    default:
        textInDest(text);
        return;
    }
}

void Parser::textInDest(QStringView text)
{
    State &s = top();
    switch (s.dest) {
    case Dest::FontTable: {
        if (!m_font || m_fontNameDone)
            return;
        const qsizetype end = text.indexOf(u';');
        appendCapped(m_font->name, end < 0 ? text : text.first(end), 256);
        if (end >= 0) {
            m_fontNameDone = true;
            finishFontName();
        }
        return;
    }
    case Dest::ColorTable:
        for (QChar c : text) {
            if (c == u';') {
                if (m_doc->colors.empty())
                    m_doc->colors.reserve(8);
                m_doc->colors.push_back(m_color);
                m_color = RtfColor();
            }
        }
        return;
    case Dest::StyleEntry: {
        if (m_styleNameDone)
            return;
        const qsizetype end = text.indexOf(u';');
        appendCapped(m_style.name, end < 0 ? text : text.first(end), 1024);
        if (end >= 0)
            m_styleNameDone = true;
        return;
    }
    case Dest::FfName:
        appendCapped(m_field.Object().box.name, text, 256);
        return;
    case Dest::Picture:
        for (QChar c : text) {
            const char16_t u = c.unicode();
            int v = -1;
            if (u >= '0' && u <= '9') v = u - '0';
            else if (u >= 'a' && u <= 'f') v = u - 'a' + 10;
            else if (u >= 'A' && u <= 'F') v = u - 'A' + 10;
            if (v < 0)
                continue;
            if (m_pictNibble < 0) {
                m_pictNibble = v;
            } else {
                if (m_pict.data.size() >= m_options.limits.maxPicture) {
                    failAt(QStringLiteral("A picture is too large."), m_tok.Offset());
                    return;
                }
                m_pict.data.append(char(m_pictNibble * 16 + v));
                m_pictNibble = -1;
            }
        }
        return;
    default:
        return;
    }
}

void Parser::finishFontName()
{
    // Blanks around the name are the table's layout (a table written a
    // font a line, a group before the name).
    m_font->name = m_font->name.trimmed();
}

void Parser::endParagraph(RtfParagraph::End end)
{
    m_para.format = top().para;
    m_para.end = end;
    inheritNumbering();
    if (m_para.format.inTable || end == RtfParagraph::Cell || end == RtfParagraph::Row)
        m_para.rowDefinition = rowDefinition();
    else
        m_para.rowDefinition.clear();
    pushParagraph();
}

void Parser::inheritNumbering()
{
    // The writer starts every paragraph afresh, so a paragraph numbered by
    // an earlier one's group gets a copy of its own, after its number's
    // text, where the writer of the earlier one put it. A paragraph of a
    // list (\ls) is numbered by the list; its group is for older readers.
    const QByteArray &numbering = top().numbering;
    if (numbering.isEmpty() || RtfParagraph::HasListWord(m_para.format.extra))
        return;
    std::vector<RtfInline> &items = m_para.items;
    const auto isNumbering = [](const RtfInline &i) {
        return i.kind == RtfInline::Raw && RtfParagraph::IsNumberingGroup(i.RawRtf());
    };
    if (std::any_of(items.begin(), items.end(), isNumbering))
        return;
    closeRun();
    auto at = items.begin();
    while (at != items.end() && at->kind == RtfInline::Raw)
        ++at;
    RtfInline item;
    item.kind = RtfInline::Raw;
    item.SetRawRtf(numbering);
    items.insert(at, std::move(item));
}

const QByteArray &Parser::rowDefinition()
{
    // Rows defined alike share one definition.
    if (!m_rowDefChanged)
        return m_rowDefShared;
    m_rowDefChanged = false;
    if (m_rowDef.empty()) {
        m_rowDefShared = QByteArray();
        return m_rowDefShared;
    }
    const QByteArrayView def(m_rowDef.data(), qsizetype(m_rowDef.size()));
    const auto it = m_rowDefs.constFind(def);
    if (it != m_rowDefs.cend()) {
        m_rowDefShared = *it;
        return m_rowDefShared;
    }
    m_rowDefShared = def.toByteArray(); // its own storage, of its own size
    if (m_rowDefs.size() < 4096)
        m_rowDefs.insert(QByteArrayView(m_rowDefShared), m_rowDefShared);
    return m_rowDefShared;
}

void Parser::intern(QByteArray &list)
{
    // Runs and paragraphs repeat a handful of kept-word lists: one copy each.
    if (list.isEmpty())
        return;
    // Most lists come from the word cache, already shared: the last few seen
    // are remembered by their storage, and their storage is held meanwhile.
    Interned &seen = m_lastInterned[(quintptr(list.constData()) >> 4) % m_lastInterned.size()];
    if (seen.from.constData() == list.constData() && seen.from.size() == list.size()) {
        if (seen.to.constData() != list.constData())
            list = seen.to;
        return;
    }
    seen.from = list;
    const auto it = m_interned.constFind(list);
    if (it != m_interned.cend())
        list = *it;
    else if (m_interned.size() < 4096)
        m_interned.insert(list);
    seen.to = list;
}

void Parser::pushParagraph()
{
    // The paragraph's items and texts in storage of their own size: the
    // document keeps them, the growth room would only be kept with them.
    closeRun();
    // Normalized here, while the paragraph is at hand (as
    // RtfDocument::Normalize would: empty texts dropped, equal neighbours joined).
    std::vector<RtfInline> items;
    items.reserve(m_para.items.size());
    bool joining = false; // m_runText collects the texts joined into items.back()
    for (RtfInline &item : m_para.items) {
        if (item.kind == RtfInline::Text) {
            if (item.text.isEmpty())
                continue;
            if (!items.empty() && items.back().kind == RtfInline::Text && items.back().format == item.format) {
                if (!joining) {
                    m_runText.clear();
                    m_runText.append(items.back().text);
                    joining = true;
                }
                m_runText.append(item.text);
                continue;
            }
        }
        if (joining)
            items.back().text = m_runText.take();
        joining = false;
        intern(item.format.extra);
        items.push_back(std::move(item));
    }
    if (joining)
        items.back().text = m_runText.take();
    m_runText.clear();
    m_para.items.clear();
    intern(m_para.format.extra);
    RtfParagraph para;
    para.format = std::move(m_para.format);
    para.items = std::move(items);
    para.end = m_para.end;
    // Only a paragraph with a list has the group's place to keep.
    para.numberingBeforeList = m_para.numberingBeforeList && RtfParagraph::HasListWord(para.format.extra);
    para.rowDefinition = std::move(m_para.rowDefinition);
    m_doc->paragraphs.push_back(std::move(para));
    m_para.format = RtfParaFormat();
    m_para.end = RtfParagraph::Par;
    m_para.numberingBeforeList = false;
    m_para.rowDefinition = QByteArray();
}

void Parser::addRaw(const QByteArray &raw, const QString &text)
{
    if (raw.isEmpty())
        return;
    if (m_inHeader && m_stack.size() <= 1) {
        m_doc->headerExtra.append(raw);
        return;
    }
    if (top().dest != Dest::Body)
        return;
    startBody(); // kept in the text, so the header has ended
    RtfInline item;
    item.kind = RtfInline::Raw;
    item.SetRawRtf(raw);
    item.text = text;
    pushItem(std::move(item));
}

void Parser::startCapture(const RtfToken &, std::string_view firstWord, bool hasParam, qint32 param,
                          bool keepText)
{
    m_capturing = true;
    m_captureDepth = int(m_stack.size());
    m_captureKeepText = keepText;
    m_captureRaw.clear();
    m_captureText.clear();
    // The group's own destination (still its parent's when the word opens it).
    m_captureOwner = top().dest;
    m_captureOut = RtfEmitter(&m_captureRaw);
    RtfEmitter &e = m_captureOut;
    e.Open();
    if (top().starred)
        e.Symbol('*');
    if (hasParam)
        e.Word(firstWord, param);
    else
        e.Word(firstWord);
}

void Parser::captureToken(const RtfToken &t)
{
    RtfEmitter &e = m_captureOut;
    if (t.type != RtfToken::Text && t.type != RtfToken::HexByte)
        releaseBytes(e, m_captureHeld, m_captureKeepText ? &m_captureText : nullptr);
    switch (t.type) {
    case RtfToken::GroupStart:
        e.Open();
        m_stack.push_back(top());
        return;
    case RtfToken::GroupEnd:
        e.Close();
        m_stack.pop_back();
        if (int(m_stack.size()) < m_captureDepth)
            finishCapture();
        return;
    case RtfToken::ControlWord:
        if (t.hasParam)
            e.Word(t.data, t.param);
        else
            e.Word(t.data);
        if (m_captureKeepText) {
            if (const char16_t ch = RtfControlWords::Find(t.data, t.prefix).special)
                m_captureText.append(QChar(ch));
        }
        return;
    case RtfToken::ControlSymbol:
        e.Symbol(t.symbol);
        if (m_captureKeepText && (t.symbol == '\\' || t.symbol == '{' || t.symbol == '}'))
            m_captureText.append(QLatin1Char(t.symbol));
        return;
    case RtfToken::Text:
        copyBytes(e, m_captureHeld, t.data, false, m_captureKeepText ? &m_captureText : nullptr);
        return;
    case RtfToken::HexByte: {
        const char b = char(t.byte);
        copyBytes(e, m_captureHeld, std::string_view(&b, 1), true, m_captureKeepText ? &m_captureText : nullptr);
        return;
    }
    case RtfToken::Unicode:
        e.Unicode(t.codePoint);
        if (m_captureKeepText) {
            if (t.codePoint > 0xFFFF) {
                m_captureText.append(QChar(QChar::highSurrogate(t.codePoint)));
                m_captureText.append(QChar(QChar::lowSurrogate(t.codePoint)));
            } else {
                m_captureText.append(QChar(char16_t(t.codePoint)));
            }
        }
        return;
    case RtfToken::Binary:
        e.Binary(t.data);
        return;
    default:
        return;
    }
}

void Parser::finishCapture()
{
    m_capturing = false;
    const QByteArray raw = m_captureRaw;
    switch (m_captureOwner) {
    case Dest::Body:
    case Dest::ShpPict:
        if (m_inHeader && m_stack.size() <= 1) {
            m_doc->headerExtra.append(raw);
        } else if (top().dest == Dest::Body || top().dest == Dest::ShpPict) {
            startBody();
            if (RtfParagraph::IsNumberingGroup(raw)) {
                top().numbering = raw;
                if (!RtfParagraph::HasListWord(top().para.extra)
                    && std::all_of(m_para.items.begin(), m_para.items.end(),
                                   [](const RtfInline &i) { return i.kind == RtfInline::Raw; }))
                    m_para.numberingBeforeList = true;
            }
            RtfInline item;
            item.kind = RtfInline::Raw;
            item.SetRawRtf(raw);
            item.text = m_captureKeepText ? m_captureText : QString();
            pushItem(std::move(item));
        }
        break;
    case Dest::FontTable:
        if (m_font)
            m_font->extra.append(raw);
        break;
    case Dest::ColorTable:
        m_color.extra.append(raw);
        break;
    case Dest::StyleSheet:
    case Dest::StyleEntry:
        m_style.extra.append(raw);
        break;
    case Dest::Field:
    case Dest::FieldInst:
        m_field.Object().fieldExtra.append(raw);
        break;
    case Dest::FormField:
        m_field.Object().box.extra.append(raw);
        break;
    case Dest::Picture:
        m_pict.extra.append(raw);
        break;
    default:
        break;
    }
}

void Parser::startField(const RtfToken &)
{
    startBody();
    State &s = top();
    s.dest = Dest::Field;
    m_inField = true;
    m_fieldDepth = int(m_stack.size());
    m_fieldComplex = false;
    m_fieldHasFormField = false;
    m_fieldType = -1;
    m_field = RtfInline();
    m_field.kind = RtfInline::Field;
    m_field.format = s.chr; // the group's look so far ({\f3 \field ...})
    m_fieldResult.clear();
    m_fieldMarkerText.clear();
    m_fieldRaw.clear();
    m_fieldOut = RtfEmitter(&m_fieldRaw);
    m_fieldOut.Open();
    m_fieldOut.Word("field");
}

void Parser::finishField()
{
    m_inField = false;
    if (m_fieldComplex) {
        // A field whose result holds paragraphs, pictures or other fields is
        // kept as it stands; its result still reads as its text.
        RtfInline item;
        item.kind = RtfInline::Raw;
        item.SetRawRtf(m_fieldRaw);
        item.text = m_fieldResult;
        pushItem(std::move(item));
        return;
    }
    RtfInline f = std::move(m_field);
    if (!f.Object().markerForm)
        f.text = m_fieldResult;
    else
        f.text = m_fieldMarkerText + m_fieldResult;
    if (m_fieldHasFormField && m_fieldType == 1 && f.Object().instruction.trimmed().startsWith(u"FORMCHECKBOX")) {
        RtfInline box;
        box.kind = RtfInline::CheckBox;
        box.format = f.format;
        box.Object().box = f.Object().box;
        box.Object().fieldExtra = f.Object().fieldExtra;
        pushItem(std::move(box));
        return;
    }
    f.Object().box = RtfCheckBox();
    pushItem(std::move(f));
}

void Parser::finishPicture()
{
    m_inPicture = false;
    if (m_inField)
        return; // kept with the field's own copy
    RtfInline item;
    item.kind = RtfInline::Picture;
    item.Object().picture = std::move(m_pict);
    m_pict = RtfPicture();
    pushItem(std::move(item));
}

void Parser::finishStyle()
{
    while (!m_style.name.isEmpty() && m_style.name.back().isSpace())
        m_style.name.chop(1);
    if (m_doc->styles.empty())
        m_doc->styles.reserve(8);
    m_doc->styles.push_back(std::move(m_style));
    m_style = RtfStyle();
}

} // namespace

bool RtfReader::Read(QByteArrayView input, RtfDocument *document)
{
    m_error.clear();
    m_errorOffset = -1;
    RtfDocument doc;
    doc.defaultFontGiven = false;
    Parser parser(input, m_options, &doc);
    const bool ok = parser.run() && parser.error.isEmpty();
    if (!ok) {
        m_error = parser.error.isEmpty() ? QStringLiteral("The RTF text could not be read.") : parser.error;
        m_errorOffset = parser.errorOffset;
        *document = RtfDocument();
        return false;
    }
    *document = std::move(doc);
    return true;
}

std::optional<RtfDocument> RtfReader::Parse(QByteArrayView input, QString *error, const RtfReaderOptions &options)
{
    RtfReader reader(options);
    RtfDocument doc;
    if (!reader.Read(input, &doc)) {
        if (error)
            *error = reader.ErrorString();
        return std::nullopt;
    }
    return doc;
}
