// The reader's table of control words and the lists of words it keeps as
// they stand: repeated groups share their lists, so these check that a list
// met again, changed in one place or left by its group is still right.
#include "documents/RtfControlWords.h"
#include "documents/RtfReader.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include <string>
#include <vector>

namespace {

// Each text item's kept character words, "|"-separated per item, and each
// paragraph's kept paragraph words after "//".
std::string keptWords(const QByteArray &rtf)
{
    const auto doc = RtfReader::Parse(rtf);
    if (!doc)
        return "NOT READ";
    std::string out;
    for (const RtfParagraph &p : doc->paragraphs) {
        if (!out.empty())
            out += " // ";
        out += "[" + p.format.extra.toStdString() + "]";
        for (const RtfInline &i : p.items)
            out += " " + i.text.toString().toStdString() + ":" + i.format.extra.toStdString();
    }
    return out;
}

TEST(RtfKeptWords, ListsAreRightWhereverTheyAreMetAgain)
{
    const struct {
        const char *name;
        const char *body;
        const char *expected;
    } cases[] = {
        {"sibling groups with the same words", "{\\lang1033\\kerning0 a}{\\lang1033\\kerning1 b}{\\lang1033\\kerning0 c}\\par",
         "[] a:\\lang1033\\kerning0 b:\\lang1033\\kerning1 c:\\lang1033\\kerning0"},
        {"a word set again moves to the end; a longer name with the same start stays",
         "{\\lang1033\\langfe2052\\lang1031 x}\\par", "[] x:\\langfe2052\\lang1031"},
        {"negative parameters are replaced whole", "{\\expnd-4\\expnd2 x}{\\expnd-4 y}\\par",
         "[] x:\\expnd2 y:\\expnd-4"},
        {"a group's words go with it", "\\lang1033{\\kerning1 a}b{\\kerning1 c}\\par",
         "[] a:\\lang1033\\kerning1 b:\\lang1033 c:\\lang1033\\kerning1"},
        {"the outer list changed after a group shared it", "\\lang1033{\\kerning1 a}\\lang1036{\\kerning1 b}\\par",
         "[] a:\\lang1033\\kerning1 b:\\lang1036\\kerning1"},
        {"paragraph words keep their order; a repeated one moves to the end",
         "\\pard\\keepn\\widctlpar\\keepn x\\par\\pard\\keepn\\widctlpar\\keepn y\\par",
         "[\\widctlpar\\keepn] x: // [\\widctlpar\\keepn] y:"},
        {"\\plain empties the list", "\\lang1033 a\\plain b\\lang1033 c\\par", "[] a:\\lang1033 b: c:\\lang1033"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray rtf = QByteArray("{\\rtf1\\ansi ") + c.body + "}";
        EXPECT_EQ(keptWords(rtf), c.expected);
    }
}

TEST(RtfKeptWords, ManyDifferentListsInOneDocument)
{
    // More distinct lists than any table of earlier results keeps at once.
    QByteArray rtf("{\\rtf1\\ansi ");
    const int count = 40000;
    for (int i = 0; i < count; ++i)
        rtf += "{\\lang" + QByteArray::number(i % 20000) + "\\kerning" + QByteArray::number(i / 20000) + " t}";
    rtf += "\\par}";
    const auto doc = RtfReader::Parse(rtf);
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->paragraphs.size(), 1u);
    const std::vector<RtfInline> &items = doc->paragraphs[0].items;
    ASSERT_EQ(items.size(), size_t(count));
    for (int i = 0; i < count; ++i) {
        const QByteArray expected = "\\lang" + QByteArray::number(i % 20000) + "\\kerning" + QByteArray::number(i / 20000);
        ASSERT_EQ(items[size_t(i)].format.extra, expected) << "item " << i;
    }
}

TEST(RtfControlWordsTable, KnownAndUnknownWords)
{
    using W = RtfControlWord;
    const struct {
        const char *word;
        W::Id id;
        unsigned flags;
        char16_t special;
    } cases[] = {
        {"plain", W::Plain, 0, 0},
        {"ul", W::Underline, W::KeptChar, 0},
        {"itap", W::TableDepth, W::KeptPara, 0},
        {"lang", W::Unknown, W::KeptChar, 0},
        {"brdrb", W::Unknown, W::KeptPara | W::RowWord | W::BorderPrefix, 0},
        {"brdrs", W::Unknown, W::KeptPara | W::RowWord | W::BorderPrefix | W::BorderLine, 0},
        {"brdrcf", W::Unknown, W::KeptPara | W::RowWord | W::BorderPrefix | W::BorderLine, 0},
        {"posx", W::Unknown, W::KeptPara, 0},
        {"header", W::Unknown, W::KeptDestination, 0},
        {"sv", W::Unknown, W::Orphan, 0},
        {"emdash", W::Unknown, 0, 0x2014},
        {"trowd", W::RowDefaults, 0, 0},
        {"cellx", W::Unknown, W::RowWord, 0},
        // Unknown words still get what their letters say.
        {"trfoobar", W::Unknown, W::RowWord, 0},
        {"clfoo", W::Unknown, W::RowWord, 0},
        {"tblfoo", W::Unknown, W::RowWord, 0},
        {"brdrfoo", W::Unknown, W::RowWord | W::BorderPrefix, 0},
        {"zzzunknown", W::Unknown, 0, 0},
        {"p", W::Unknown, 0, 0},
        {"pa", W::Unknown, 0, 0},
        {"parx", W::Unknown, 0, 0},
        {"abcdefghijklmnopqrstuvwxyzabcdef", W::Unknown, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        const RtfControlWord k = RtfControlWords::Find(c.word);
        EXPECT_EQ(k.id, c.id);
        EXPECT_EQ(unsigned(k.flags), c.flags);
        EXPECT_EQ(k.special, c.special);
    }
}

// The lookup by packed letters finds what the lookup by the word finds;
// each word of the table has a number of its own, other words none. Words
// longer than eight letters that share their first eight are told apart.
TEST(RtfControlWordsTable, LookupByPackedLetters)
{
    const struct {
        const char *word;
        bool known;
    } cases[] = {
        {"b", true}, {"plain", true}, {"lang", true}, {"langfe", true}, {"langfenp", true},
        {"langfenpx", false}, {"brdrtnthtnlg", true}, {"brdrtnthtnmg", true}, {"brdrtnthtnsg", true},
        {"tbllkhdrrows", true}, {"tbllkhdrcols", true}, {"tbllkhdrxxxx", false}, {"trowd", true},
        {"cellx", true}, {"trpaddfl", true}, {"nesttableprops", true}, {"zzzunknown", false},
        {"abcdefghijklmnopqrstuvwxyzabcdef", false},
    };
    std::set<unsigned> numbers;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        const RtfControlWord byWord = RtfControlWords::Find(c.word);
        const RtfControlWord byPrefix = RtfControlWords::Find(c.word, RtfControlWords::Prefix(c.word));
        EXPECT_EQ(byPrefix.id, byWord.id);
        EXPECT_EQ(byPrefix.flags, byWord.flags);
        EXPECT_EQ(byPrefix.special, byWord.special);
        EXPECT_EQ(byPrefix.number, byWord.number);
        EXPECT_EQ(byWord.number != 0, c.known);
        if (byWord.number != 0) {
            EXPECT_TRUE(numbers.insert(byWord.number).second) << "number shared";
        }
    }
}

} // namespace
