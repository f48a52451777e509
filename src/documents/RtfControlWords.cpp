#include "RtfControlWords.h"

#include <array>
#include <cstdint>
#include <initializer_list>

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
    "brsp", "cbpat", "cfpat", "contextualspace", "faauto", "facenter", "fafixed", "fahang", "faroman",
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
    // Borders.
    "brdrcf", "brdrdash", "brdrdashd", "brdrdashdd", "brdrdashdotstr", "brdrdashsm", "brdrdb", "brdrdot",
    "brdremboss", "brdrengrave", "brdrframe", "brdrhair", "brdrinset", "brdrnil", "brdrnone", "brdroutset",
    "brdrs", "brdrsh", "brdrth", "brdrthtnlg", "brdrthtnmg", "brdrthtnsg", "brdrtnthlg", "brdrtnthmg",
    "brdrtnthsg", "brdrtnthtnlg", "brdrtnthtnmg", "brdrtnthtnsg", "brdrtriple", "brdrw", "brdrwavy",
    "brdrwavydb",
};
constexpr std::string_view kKeptDestinations[] = {
    "annotation", "atnid", "author", "buptim", "colorschememapping", "comment", "company", "creatim",
    "datastore", "do", "doccomm", "docvar", "filetbl", "footer", "footerf", "footerl", "footerr",
    "footnote", "header", "headerf", "headerl", "headerr", "info", "keywords", "listoverridetable",
    "listtable", "listtext", "mmath", "mmathPr", "nonshppict", "object", "operator", "pgdsctbl", "pn", "pntext",
    "pntxta", "pntxtb", "printim", "private", "revtbl", "revtim", "rsidtbl", "rxe", "shp", "shpgrp", "subject",
    "tc", "template", "themedata", "title", "txe", "userprops", "xe", "xmlnstbl",
};
// A border's line style, width and colour: they follow the border word
// they belong to.
constexpr std::string_view kBorderWords[] = {
    "brdrcf", "brdrdash", "brdrdashd", "brdrdashdd", "brdrdashdotstr", "brdrdashsm", "brdrdb", "brdrdot",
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
constexpr std::pair<std::string_view, W::Id> kIds[] = {
    {"plain", W::Plain}, {"b", W::Bold}, {"i", W::Italic}, {"ul", W::Underline}, {"ulnone", W::UnderlineNone},
    {"f", W::Font}, {"fs", W::FontSize}, {"cf", W::Color}, {"pard", W::Pard}, {"s", W::Style},
    {"ql", W::AlignLeft}, {"qc", W::AlignCenter}, {"qr", W::AlignRight}, {"qj", W::AlignJustify},
    {"qd", W::AlignDistribute}, {"li", W::LeftIndent}, {"ri", W::RightIndent}, {"fi", W::FirstIndent},
    {"sb", W::SpaceBefore}, {"sa", W::SpaceAfter}, {"intbl", W::InTable}, {"itap", W::TableDepth},
    {"uc", W::UnicodeSkip}, {"u", W::Unicode}, {"par", W::Par}, {"nestcell", W::NestCell},
    {"nestrow", W::NestRow}, {"cell", W::Cell}, {"row", W::Row}, {"sect", W::Sect}, {"trowd", W::RowDefaults},
};

bool startsWith(std::string_view w, std::string_view prefix) { return w.substr(0, prefix.size()) == prefix; }

// Row definitions: \tr..., \cl... (but not \trowd, which starts one), \cellx,
// \tbl..., \brdr... and a few others.
bool isRowWord(std::string_view w)
{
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

// The length and five letters (first two, middle, last two), mixed: enough
// to spread the table's words without a loop over every letter.
inline uint32_t hashWord(std::string_view w)
{
    const size_t n = w.size();
    if (n == 0)
        return 0;
    const auto at = [&](size_t i) { return uint64_t(static_cast<unsigned char>(w[i])); };
    const uint64_t a = uint64_t(n) | at(0) << 8 | at(n > 1 ? 1 : 0) << 16 | at(n / 2) << 24
        | at(n > 1 ? n - 2 : 0) << 32 | at(n - 1) << 40;
    return uint32_t((a * 0x9E3779B97F4A7C15ull) >> 40);
}

inline bool sameWord(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

class Table
{
public:
    static constexpr size_t kSize = 1024; // a power of two, well over twice the words
    struct Slot {
        std::string_view name;
        RtfControlWord word;
    };

    [[gnu::noinline, gnu::cold]] Table()
    {
        for (auto w : kCharWords)
            slot(w).word.flags |= W::KeptChar;
        for (auto w : kParaWords)
            slot(w).word.flags |= W::KeptPara;
        for (auto w : kKeptDestinations)
            slot(w).word.flags |= W::KeptDestination;
        for (auto w : kOrphanWords)
            slot(w).word.flags |= W::Orphan;
        for (auto w : kBorderWords)
            slot(w).word.flags |= W::BorderLine;
        for (const auto &[w, ch] : kSpecial)
            slot(w).word.special = ch;
        for (const auto &[w, id] : kIds)
            slot(w).word.id = id;
    }

    const Slot *find(std::string_view w) const
    {
        for (size_t i = hashWord(w) & (kSize - 1);; i = (i + 1) & (kSize - 1)) {
            const Slot &s = m_slots[i];
            if (s.name.empty())
                return nullptr;
            if (sameWord(s.name, w))
                return &s;
        }
    }

private:
    Slot &slot(std::string_view w)
    {
        size_t i = hashWord(w) & (kSize - 1);
        while (!m_slots[i].name.empty() && m_slots[i].name != w)
            i = (i + 1) & (kSize - 1);
        Slot &s = m_slots[i];
        if (s.name.empty()) {
            s.name = w;
            s.word.flags = shapeFlags(w);
        }
        return s;
    }

    std::array<Slot, kSize> m_slots{};
};

const Table &table()
{
    static const Table t;
    return t;
}

} // namespace

namespace {
// Out of line, so that the lookup of a known word (nearly every word) does
// not pay for the registers the letter tests need.
[[gnu::noinline]] RtfControlWord unknownWord(std::string_view word)
{
    RtfControlWord unknown;
    unknown.flags = shapeFlags(word);
    return unknown;
}
} // namespace

RtfControlWord RtfControlWords::Find(std::string_view word)
{
    if (const Table::Slot *s = table().find(word)) [[likely]]
        return s->word;
    return unknownWord(word);
}
