/*
 * Classifies RTF control words by name. The word lists give each known word flags, a special
 * character or an Id. Table, built on first use, stores these in an open-addressing hash keyed by
 * the word's first eight letters packed into an integer, together with its length. Find looks a
 * word up, and an unknown word gets only the flags its letters imply. SymbolCharacter maps control
 * symbols to characters, and OpensDestination tells whether a word starts a destination.
 */
#include "RtfControlWords.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

using W = RtfControlWord;

constexpr std::string_view kCharWords[] = {
    "ab", "acaps", "acf", "adn", "aexpnd", "af", "afs", "ai", "alang", "aoutl", "ascaps", "ashad",
    "astrike", "aul", "auld", "auldb", "aulnone", "aulw", "aup", "cb", "cchs", "charrsid", "charscalex",
    "chbghoriz", "chbgvert", "chbrdr", "chcbpat", "chcfpat", "chshdng", "cs", "dbch", "deleted", "dn", "embo",
    "expnd", "expndtw", "fcs", "hich", "highlight", "impr", "insrsid", "kerning", "lang", "langfe",
    "langfenp", "langnp", "loch", "ltrch", "noproof", "nosupersub", "outl", "rtlch", "scaps", "shad",
    "strike", "striked", "sub", "super", "ul", "ulc", "uld", "uldash", "uldashd", "uldashdd", "uldb",
    "ulhair", "ulhwave", "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash",
    "ululdbwave", "ulw", "ulwave", "up", "v", "webhidden", "caps",
};
constexpr std::string_view kParaWords[] = {
    "adjustright", "aspalpha", "aspnum", "box", "brdrb", "brdrbar", "brdrbtw", "brdrl", "brdrr", "brdrt",
    "cbpat", "cfpat", "contextualspace", "faauto", "facenter", "fafixed", "fahang", "faroman",
    "favar", "hyphpar", "ilvl", "itap", "keep", "keepn", "lin", "ls", "ltrpar", "noline", "nooverflow",
    "nowidctlpar", "outlinelevel", "pagebb", "pararsid", "rin", "rtlpar", "sbauto", "saauto", "shading",
    "sl", "slmult", "tb", "tldot", "tleq", "tlhyph", "tlmdot", "tlth", "tlul", "tqc", "tqdec", "tqr",
    "tx", "widctlpar", "yts",
    // A frame's place and size: paragraph properties, so that the paragraph
    // keeps them wherever it goes (not kept words at the start of its text).
    "absh", "abslock", "absnoovrlp", "absw", "dfrmtxtx", "dfrmtxty", "dropcapli", "dropcapt", "dxfrtext",
    "frmtxbtlr", "frmtxlrtb", "frmtxlrtbv", "frmtxtbrl", "frmtxtbrlv", "nowrap", "overlay", "phcol", "phmrg",
    "phpg", "posnegx", "posnegy", "posx", "posxc", "posxi", "posxl", "posxo", "posxr", "posy", "posyb", "posyc",
    "posyil", "posyin", "posyout", "posyt", "pvmrg", "pvpara", "pvpg", "wraparound", "wrapdefault",
    "wrapthrough", "wraptight",
    // and the border line words below.
};
constexpr std::string_view kKeptDestinations[] = {
    "annotation", "atnid", "author", "buptim", "colorschememapping", "comment", "company", "creatim",
    "datastore", "do", "doccomm", "docvar", "filetbl", "footer", "footerf", "footerl", "footerr",
    "footnote", "header", "headerf", "headerl", "headerr", "info", "keywords", "listoverridetable",
    "listtable", "listtext", "mmath", "mmathPict", "mmathPr", "nonshppict", "object", "operator", "pgdsctbl", "pn", "pntext",
    "pntxta", "pntxtb", "printim", "private", "revtbl", "revtim", "rsidtbl", "rxe", "shp", "shpgrp", "subject",
    "tc", "template", "themedata", "title", "txe", "userprops", "xe", "xmlnstbl",
};
// A border's line style, width, colour and distance from the text:
// paragraph words that follow the border word they belong to.
constexpr std::string_view kBorderWords[] = {
    "brsp", "brdrcf", "brdrdash", "brdrdashd", "brdrdashdd", "brdrdashdotstr", "brdrdashsm", "brdrdb", "brdrdot",
    "brdremboss", "brdrengrave", "brdrframe", "brdrhair", "brdrinset", "brdrnil", "brdrnone", "brdroutset",
    "brdrs", "brdrsh", "brdrth", "brdrthtnlg", "brdrthtnmg", "brdrthtnsg", "brdrtnthlg", "brdrtnthmg",
    "brdrtnthsg", "brdrtnthtnlg", "brdrtnthtnmg", "brdrtnthtnsg", "brdrtriple", "brdrw", "brdrwavy",
    "brdrwavydb",
};
// Words that mean something only inside a picture, a shape or a field.
constexpr std::string_view kOrphanWords[] = {
    "blipuid", "bliptag", "blipupi", "dibitmap", "emfblip", "fldinst", "fldrslt", "jpegblip", "picbmp", "picbpp", "piccropb",
    "piccropl", "piccropr", "piccropt", "pich", "pichgoal", "picprop", "picscaled", "picscalex", "picscaley",
    "picw", "picwgoal", "pngblip", "shpbottom", "shpbxcolumn", "shpbxmargin", "shpbxpage", "shpbymargin",
    "shpbypage", "shpbypara", "shpfblwtxt", "shpfhdr", "shpinst", "shpleft", "shplid", "shplockanchor",
    "shpright", "shprslt", "shptop", "shptxt", "shpwr", "shpwrk", "shpz", "sn", "sp", "sv", "wbitmap",
    "wmetafile",
};
constexpr std::pair<std::string_view, char16_t> kSpecial[] = {
    {"tab", u'\t'}, {"line", 0x2028}, {"page", 0x000C}, {"emdash", 0x2014}, {"endash", 0x2013},
    {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005}, {"bullet", 0x2022},
    {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
    {"zwj", 0x200D}, {"zwnj", 0x200C}, {"ltrmark", 0x200E}, {"rtlmark", 0x200F}, {"zwbo", 0x200B},
    {"zwnbo", 0xFEFF},
};
// A word here may also be on a flag list, and it then has both: "ul" is KeptChar with Id
// Underline, and "fldinst" is Orphan with Id FieldInstruction.
constexpr std::pair<std::string_view, W::Id> kIds[] = {
    {"plain", W::Plain}, {"b", W::Bold}, {"i", W::Italic}, {"ul", W::Underline}, {"ulnone", W::UnderlineNone},
    {"f", W::Font}, {"fs", W::FontSize}, {"cf", W::Color}, {"pard", W::Pard}, {"s", W::Style},
    {"ql", W::AlignLeft}, {"qc", W::AlignCenter}, {"qr", W::AlignRight}, {"qj", W::AlignJustify},
    {"qd", W::AlignDistribute}, {"li", W::LeftIndent}, {"ri", W::RightIndent}, {"fi", W::FirstIndent},
    {"sb", W::SpaceBefore}, {"sa", W::SpaceAfter}, {"intbl", W::InTable}, {"itap", W::TableDepth},
    {"uc", W::UnicodeSkip}, {"u", W::Unicode}, {"par", W::Par}, {"nestcell", W::NestCell},
    {"nestrow", W::NestRow}, {"cell", W::Cell}, {"row", W::Row}, {"sect", W::Sect}, {"trowd", W::RowDefaults},
    {"fonttbl", W::FontTable}, {"colortbl", W::ColorTable}, {"stylesheet", W::StyleSheet}, {"field", W::FieldGroup},
    {"fldinst", W::FieldInstruction}, {"fldrslt", W::FieldResult}, {"pict", W::Picture}, {"shppict", W::ShapePicture},
    {"nonshppict", W::NonShapePicture}, {"object", W::Object}, {"shp", W::Shape},
    {"nesttableprops", W::NestTableProps}, {"nonesttables", W::NoNestTables}, {"chbrdr", W::CharBorder},
};
// Row and cell words that writers put in every row: in the table, so that
// their flags are found without looking at their letters each time.
constexpr std::string_view kRowWords[] = {
    "cellx", "irow", "irowband", "lastrow", "ltrrow", "rtlrow", "trgaph", "trleft", "trql", "trqc", "trqr",
    "trrh", "trhdr", "trkeep", "trautofit", "trftsWidth", "trwWidth", "trftsWidthB", "trftsWidthA", "trwWidthB",
    "trwWidthA", "trpaddl", "trpaddt", "trpaddb", "trpaddr", "trpaddfl", "trpaddft", "trpaddfb", "trpaddfr",
    "trspdl", "trspdt", "trspdb", "trspdr", "trspdfl", "trspdft", "trspdfb", "trspdfr", "trbrdrt", "trbrdrl",
    "trbrdrb", "trbrdrr", "trbrdrh", "trbrdrv", "tblind", "tblindtype", "tblrsid", "tbllkhdrrows",
    "tbllklastrow", "tbllkhdrcols", "tbllklastcol", "tbllknocolband", "tbllknorowband", "clbrdrt", "clbrdrl",
    "clbrdrb", "clbrdrr", "clvertalt", "clvertalc", "clvertalb", "clftsWidth", "clwWidth", "clpadl", "clpadt",
    "clpadb", "clpadr", "clpadfl", "clpadft", "clpadfb", "clpadfr", "clcbpat", "clcfpat", "clshdng", "clmgf",
    "clmrg", "clvmgf", "clvmrg", "cltxlrtb", "cltxtbrl", "clNoWrap", "clhidemark", "clshdrawnil",
};

// substr clamps to the word's size, so a word shorter than the prefix compares unequal and nothing
// past its end is read.
bool startsWith(std::string_view w, std::string_view prefix) { return w.substr(0, prefix.size()) == prefix; }

// Row definitions: \tr..., \cl... (but not \trowd, which starts one), \cellx,
// \tbl..., \brdr... and a few others.
bool isRowWord(std::string_view w)
{
    // Any word starting with "tr" or "cl" counts, such as "trgaph" or "clbrdrt"; "trowd" alone is
    // excluded.
    if (w.size() >= 2 && ((w[0] == 't' && w[1] == 'r') || (w[0] == 'c' && w[1] == 'l')))
        return w != "trowd";
    return w == "cellx" || w == "irow" || w == "irowband" || w == "lastrow" || w == "ltrrow"
        || w == "rtlrow" || startsWith(w, "tbl") || startsWith(w, "brdr");
}

// The flags that follow from a word's letters alone (known or not).
unsigned char shapeFlags(std::string_view w)
{
    unsigned char f = 0;
    if (isRowWord(w))
        f |= W::RowWord;
    if (startsWith(w, "brdr"))
        f |= W::BorderPrefix;
    return f;
}

// The first eight letters and the length, mixed.
inline uint32_t hashWord(uint64_t prefix, size_t n)
{
    // The length is shifted into the top bits, so words that share their first eight letters but
    // differ in length usually hash apart. Bits 40 to 63 of the product give a 24-bit value that
    // callers mask down to the table size.
    return uint32_t(((prefix ^ uint64_t(n) << 59) * 0x9E3779B97F4A7C15ull) >> 40);
}

class Table
{
public:
    static constexpr size_t kSize = 4096; // a power of two, many times the words
    // Keeping entries far below kSize means the index always has empty slots. find's probe loop
    // has no other exit, so this is what lets it end. Entry numbers also fit in unsigned short.
    static constexpr size_t kMaxEntries = 1023;
    struct Entry {
        RtfControlWord word;
        unsigned char length = 0;
        uint64_t prefix = 0;
        // Holds the letters without a terminator; length marks the end.
        char name[32] = {};
    };

    [[gnu::noinline, gnu::cold]] Table()
    {
        m_entries.resize(1); // number 0: no word
        // slot finds or adds the same entry for a repeated word, so a word on several lists
        // collects every flag. "brdrt" ends up with KeptPara, and also RowWord and BorderPrefix
        // from its letters.
        for (auto w : kCharWords)
            slot(w).word.flags |= W::KeptChar;
        for (auto w : kParaWords)
            slot(w).word.flags |= W::KeptPara;
        for (auto w : kKeptDestinations)
            slot(w).word.flags |= W::KeptDestination;
        for (auto w : kOrphanWords)
            slot(w).word.flags |= W::Orphan;
        for (auto w : kBorderWords)
            slot(w).word.flags |= W::KeptPara | W::BorderLine;
        for (const auto &[w, ch] : kSpecial)
            slot(w).word.special = ch;
        for (const auto &[w, id] : kIds)
            slot(w).word.id = id;
        // These words get only a number and the flags their letters imply.
        for (auto w : kRowWords)
            slot(w);
    }

    const Entry *find(std::string_view w, uint64_t prefix) const
    {
        const size_t n = w.size();
        // Linear probing starts at the hash slot, and a 0 in the index means the word is absent.
        // Prefix and length are compared first, so words of up to eight letters, such as
        // "fonttbl", need no memcmp. Longer words also compare the letters after the eighth.
        for (size_t i = hashWord(prefix, n) & (kSize - 1);; i = (i + 1) & (kSize - 1)) {
            const unsigned short e = m_index[i];
            if (e == 0)
                return nullptr;
            const Entry &entry = m_entries[e];
            if (entry.prefix == prefix && entry.length == n
                && (n <= 8 || memcmp(entry.name + 8, w.data() + 8, n - 8) == 0))
                return &entry;
        }
    }

private:
    Entry &slot(std::string_view w)
    {
        // slot runs only while the table is built, so it compares whole names rather than
        // prefixes.
        size_t i = hashWord(RtfControlWords::Prefix(w), w.size()) & (kSize - 1);
        while (m_index[i] != 0) {
            Entry &e = m_entries[m_index[i]];
            if (std::string_view(e.name, e.length) == w)
                return e;
            i = (i + 1) & (kSize - 1);
        }
        if (m_entries.size() > kMaxEntries || w.size() > sizeof(Entry::name))
            std::abort(); // the lists above outgrew the table
        Entry e;
        e.length = static_cast<unsigned char>(w.size());
        memcpy(e.name, w.data(), w.size());
        e.prefix = RtfControlWords::Prefix(w);
        e.word.flags = shapeFlags(w);
        // The number is the entry's index in m_entries, and it is what m_index stores, so the
        // first real word gets 1.
        e.word.number = static_cast<unsigned short>(m_entries.size());
        m_index[i] = e.word.number;
        m_entries.push_back(e);
        return m_entries.back();
    }

    std::array<unsigned short, kSize> m_index{};
    // find hands out pointers into this vector. They stay valid because it grows only in the
    // constructor.
    std::vector<Entry> m_entries;
};

const Table &table()
{
    // Built on the first lookup; C++ initializes a local static once even when threads race to it.
    static const Table t;
    return t;
}

} // namespace

namespace {
// Out of line, so that the lookup of a known word (nearly every word) does
// not pay for the registers the letter tests need.
[[gnu::noinline]] RtfControlWord unknownWord(std::string_view word)
{
    // Only the letter flags are set, so an unlisted "trfoo" still comes back as a RowWord.
    RtfControlWord unknown;
    unknown.flags = shapeFlags(word);
    return unknown;
}
} // namespace

quint64 RtfControlWords::Prefix(std::string_view word)
{
    // Byte i goes into bits 8i to 8i+7, so "ab" packs to 0x6261. Letters after the eighth are
    // ignored, and shorter words leave the high bytes zero.
    quint64 prefix = 0;
    for (size_t i = 0; i < word.size() && i < 8; ++i)
        prefix |= quint64(static_cast<unsigned char>(word[i])) << (8 * i);
    return prefix;
}

RtfControlWord RtfControlWords::Find(std::string_view word)
{
    return Find(word, Prefix(word));
}

// Lets a caller that has already packed the prefix skip Prefix. The prefix must belong to the
// word, or the lookup misses.
RtfControlWord RtfControlWords::Find(std::string_view word, quint64 prefix)
{
    if (const Table::Entry *e = table().find(word, prefix)) [[likely]]
        return e->word;
    return unknownWord(word);
}

char16_t RtfControlWords::SymbolCharacter(char symbol)
{
    switch (symbol) {
    // Symbols RTF escapes with a backslash stand for themselves; any unlisted symbol gives 0.
    case '\\': case '{': case '}': return char16_t(symbol);
    case '~': return 0x00A0; // no-break space
    case '-': return 0x00AD; // soft hyphen
    case '_': return 0x2011; // no-break hyphen
    default: return 0;
    }
}

bool RtfControlWords::OpensDestination(const RtfControlWord &word)
{
    // A few Ids open destinations directly; otherwise the flags decide. "fldinst" has an Id
    // outside this switch, but its Orphan flag still makes it open one, while "field" does not.
    switch (word.id) {
    case RtfControlWord::FontTable:
    case RtfControlWord::ColorTable:
    case RtfControlWord::StyleSheet:
    case RtfControlWord::Picture:
    case RtfControlWord::NestTableProps:
    case RtfControlWord::NoNestTables:
        return true;
    default:
        return (word.flags & (RtfControlWord::KeptDestination | RtfControlWord::Orphan)) != 0;
    }
}
