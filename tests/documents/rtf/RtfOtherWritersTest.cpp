// RTF in the forms other word processors write and accept: destinations
// opened after other words of their group, paragraph settings repeated from
// paragraph to paragraph, character sets naming the code page, header
// tables in other writers' forms, negative style numbers, border distances,
// documents with very many fonts. Each is
// read, written and read again.
#include "RtfTestSupport.h"

#include "documents/RtfReader.h"
#include "documents/RtfWriter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

namespace {

// Read, written, read again: the same document and the same text.
void expectSameAfterWriting(const RtfDocument &doc)
{
    // Writes the document and reads it back through readOrFail. Paragraph texts are compared first
    // for a readable message, then the whole documents, with both dumps printed on a mismatch.
    const QByteArray written = RtfWriter::Write(doc);
    const RtfDocument again = readOrFail(written);
    EXPECT_EQ(paragraphTexts(again).toStdString(), paragraphTexts(doc).toStdString()) << written.toStdString();
    EXPECT_TRUE(again == doc) << written.toStdString() << "\n" << dumpDocument(again) << "---\n" << dumpDocument(doc);
}

// The document's text, what its written RTF holds (when given) and lacks,
// and the same document read back.
void expectReadAndWritten(const RtfDocument &doc, const char *text, const char *written, const char *notWritten)
{
    EXPECT_EQ(paragraphTexts(doc).toStdString(), std::string(text)) << dumpDocument(doc);
    const QByteArray out = RtfWriter::Write(doc);
    // A null written skips that check; notWritten is checked unconditionally.
    if (written) {
        EXPECT_TRUE(out.contains(written)) << out.toStdString();
    }
    EXPECT_FALSE(out.contains(notWritten)) << out.toStdString();
    expectSameAfterWriting(doc);
}

// A body read in a document of two fonts.
struct BodyCase {
    const char *name;
    const char *body;
    const char *text;       // paragraphs joined by "\n"
    const char *written;    // in the written RTF
    const char *notWritten; // nowhere in it
};

void expectBodies(std::initializer_list<BodyCase> cases)
{
    for (const BodyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each body is wrapped after a header with fonts 0 and 1 and a leading \pard, so bodies
        // can use \f1 and start straight with paragraph text.
        expectReadAndWritten(readOrFail(QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}{\\f1 Arial;}}\\pard ") + c.body + "}"),
                             c.text, c.written, c.notWritten);
    }
}

TEST(RtfOtherWriters, DestinationsOpenedAfterOtherWordsOfTheirGroup)
{
    // Each case's notWritten is the form the writer would give if the starred destination merged
    // with the words or text around it. For example, the bookmark must be written in its own
    // {\*\bkmkstart X} group, never as \bkmkstart X}marked. A star with no word after it opens
    // nothing: in "\* x\foo y" the text " xy" stays and \foo is kept as a plain word. The picture
    // counts as one character of the paragraph's text, between A and B.
    expectBodies({
        {"a bookmark behind a star after a hidden word", "Start {\\v\\*\\bkmkstart X}marked{\\*\\bkmkend X}.\\par After.\\par",
         "Start marked.\nAfter.", "{\\*\\bkmkstart X}", "\\bkmkstart X}marked"},
        {"an unknown destination after bold", "A{\\b\\*\\mydest hidden}B\\par", "AB", "{\\*\\mydest hidden}", "\\b\\*"},
        {"a star in the document's own group takes no text with it", "A\\*\\mystray B\\par After.\\par", "AB\nAfter.",
         "\\mystray", "{\\*\\mystray"},
        {"a star before text opens nothing", "A{\\b\\* x\\foo y}B\\par", "A xyB", "\\foo", "{\\*\\foo"},
        // (A backslash before a control character stands for nothing and is
        // never written: it must not part the star from its word.)
        {"a star and its word parted by a backslash that stands for nothing", "A{\\b\\*\\\x01\\mydest hidden}B\\par", "AB",
         "{\\*\\mydest hidden}", "\\b\\*"},
        {"the same in a field's result kept whole", "A{\\field{\\fldrslt\\*\\\x01\\mydest x}}B\\par", "AB",
         "{\\fldrslt\\*\\mydest x}", "\\\x01"},
        {"a known word after a star keeps its meaning", "A{\\b\\*\\i x}B\\par", "AxB", "\\b\\i x", "\\*"},
        {"a field after a font word", "See {\\f1 \\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt the site}} now.\\par",
         "See the site now.", "\\f1 {\\field", "\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt the site}}}"},
        {"a field after text in its group", "A{\\i b\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}C\\par", "Ab7C", "{\\fldrslt{7}}",
         "\\field{\\*\\fldinst PAGE}"},
        {"a picture after a word", "A{\\i\\pict\\pngblip\\picw1\\pich1 89504e47}B\\par", "A\xef\xbf\xbc" "B", "\\pngblip", "89504e47B"},
        {"a kept destination after a word", "A{\\f1 \\mmath{\\*\\moMath{\\mr x}}}B\\par", "AB", "{\\mmath{\\*\\moMath{\\mr x}}}",
         "A\\mmath"},
        {"an equation's picture for older readers", "A{\\mmathPict{\\*\\shppict{\\pict\\pngblip 89504e47}}}B\\par", "AB",
         "{\\mmathPict{\\*\\shppict{\\pict\\pngblip 89504e47}}}", "A\\mmathPict"},
        // (A field kept whole is no text of the paragraph's own; its name
        // must not become text of its result either.)
        {"a result's bookmark makes the field kept whole",
         "{\\field{\\*\\fldinst REF a}{\\fldrslt {\\v\\*\\bkmkstart a}Text}}\\par", "", "\\v\\*\\bkmkstart a}Text", "\\plain\\bkmkstart"},
    });
}

TEST(RtfOtherWriters, FieldAfterAWordShowsInThatGroupsLook)
{
    // The field is opened after \f3 in the same group. It must take that group's character format,
    // so its single item has the font bit set and font 3.
    const RtfDocument doc =
        readOrFail("{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}{\\f3 Arial;}}\\pard {\\f3 \\field{\\*\\fldinst PAGE}{\\fldrslt 7}}\\par}");
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    ASSERT_EQ(doc.paragraphs[0].items.size(), 1u);
    const RtfInline &field = doc.paragraphs[0].items[0];
    EXPECT_EQ(field.kind, RtfInline::Field);
    EXPECT_EQ(field.Object().instruction.trimmed(), QStringLiteral("PAGE"));
    EXPECT_TRUE(field.format.set & RtfCharFormat::FontBit);
    EXPECT_EQ(field.format.font, 3);
}

// Each paragraph's kept paragraph words, "|"-separated.
std::string paragraphWords(const RtfDocument &doc)
{
    std::string out;
    for (const RtfParagraph &p : doc.paragraphs)
        out += (out.empty() ? "" : "|") + p.format.extra.toStdString();
    return out;
}

TEST(RtfOtherWriters, RepeatedParagraphSettingsReplaceTheEarlierOnes)
{
    // Each paragraph inherits the previous one's kept words, and a word met again replaces the
    // earlier one and moves to the end. For example, "\tx100\tx200 a\par\tx300\tx100 b" gives
    // \tx200\tx300\tx100 for b. A border side set again replaces only that side's line words, so
    // \brdrb\brdrs\brdrw10 stay ahead of the new \brdrt\brdrdot.
    const struct {
        const char *name;
        const char *body;
        const char *words; // each paragraph's kept words
    } cases[] = {
        {"a tab stop carried over the paragraph mark", "\\tx1 a\\par\\tx1 b\\par\\tx1 c\\par", "\\tx1|\\tx1|\\tx1"},
        {"tab stops are a set, kept in order", "\\tx100\\tx200 a\\par\\tx300\\tx100 b\\par", "\\tx100\\tx200|\\tx200\\tx300\\tx100"},
        {"a stop's kind and leader go with it", "\\tqr\\tldot\\tx500\\tx900 a\\par\\tqc\\tx500 b\\par",
         "\\tqr\\tldot\\tx500\\tx900|\\tx900\\tqc\\tx500"},
        {"a bar tab at a position replaces the stop there", "\\tx500 a\\par\\tb500 b\\par", "\\tx500|\\tb500"},
        {"a border with its line words", "\\brdrb\\brdrs\\brdrw10 a\\par\\brdrb\\brdrdb\\brdrw15\\brsp20 b\\par",
         "\\brdrb\\brdrs\\brdrw10|\\brdrb\\brdrdb\\brdrw15\\brsp20"},
        {"borders of other sides stay", "\\brdrt\\brdrs\\brdrb\\brdrs\\brdrw10 a\\par\\brdrt\\brdrdot b\\par",
         "\\brdrt\\brdrs\\brdrb\\brdrs\\brdrw10|\\brdrb\\brdrs\\brdrw10\\brdrt\\brdrdot"},
        {"a list level set again", "\\ls1\\ilvl0 a\\par\\ilvl1 b\\par", "\\ls1\\ilvl0|\\ls1\\ilvl1"},
        {"\\pard still starts afresh", "\\tx1\\keepn a\\par\\pard\\tx2 b\\par", "\\tx1\\keepn|\\tx2"},
        {"a word given with a value, then without one", "\\lin0 a\\par\\lin b\\par", "\\lin0|\\lin"},
        {"a word without a value after \\pard", "\\lin0 a\\par\\pard\\lin b\\par", "\\lin0|\\lin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each body follows \pard in the document's group. Each expected string lists every
        // paragraph's kept words, "|"-separated.
        const RtfDocument doc = readOrFail(QByteArray("{\\rtf1\\ansi\\pard ") + c.body + "}");
        EXPECT_EQ(paragraphWords(doc), std::string(c.words));
        expectSameAfterWriting(doc);
    }
}

TEST(RtfOtherWriters, OlderNumberingGroupKeepsItsPlaceBesideTheList)
{
    // Each expected output pins where the {\*\pn...} group is written relative to \fi and \ls.
    // When it stood before \ls, it is written right after \pard, ahead of \fi-360. After \ls, or
    // with no list, it stays behind them. After text, it becomes an item between the text runs.
    // The two spaces in "\plain  x" are the word's delimiter followed by the text's own leading
    // space.
    const struct {
        const char *name;
        const char *body;
        const char *written;
    } cases[] = {
        {"before \\ls, as Word 97 writes it", "\\pard\\fi-360{\\*\\pn\\pnlvlbody\\pnlcrm}\\ls1 x\\par",
         "\\pard{\\*\\pn\\pnlvlbody\\pnlcrm}\\fi-360\\ls1\\plain x"},
        {"after \\ls", "\\pard\\fi-360\\ls1{\\*\\pn\\pnlvlbody\\pnlcrm} x\\par",
         "\\pard\\fi-360\\ls1{\\*\\pn\\pnlvlbody\\pnlcrm}\\plain  x"},
        {"without a list", "\\pard\\fi-360{\\*\\pn\\pnlvlbody\\pnucrm} x\\par",
         "\\pard\\fi-360{\\*\\pn\\pnlvlbody\\pnucrm}\\plain  x"},
        {"after text", "\\pard\\fi-360 a{\\*\\pn\\pnlvlbody\\pnlcrm}\\ls1 x\\par",
         "\\pard\\fi-360\\ls1\\plain a{\\*\\pn\\pnlvlbody\\pnlcrm}\\plain x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RtfDocument doc = readOrFail(QByteArray("{\\rtf1\\ansi ") + c.body + "}");
        const QByteArray written = RtfWriter::Write(doc);
        EXPECT_TRUE(written.contains(c.written)) << written.toStdString();
        expectSameAfterWriting(doc);
    }
}

// Each paragraph's items, "|"-separated: "t" a number's text for older
// readers (\pntext), "n" an older numbering group, "x" text, "o" other.
std::string numberingItems(const RtfDocument &doc)
{
    std::string out;
    for (const RtfParagraph &p : doc.paragraphs) {
        if (!out.empty())
            out += "|";
        for (const RtfInline &i : p.items) {
            if (i.kind == RtfInline::Text)
                out += "x";
            else if (i.kind == RtfInline::Raw && i.RawRtf().startsWith("{\\pntext"))
                out += "t";
            else if (i.kind == RtfInline::Raw && i.RawRtf().startsWith("{\\*\\pn\\"))
                out += "n";
            else
                out += "o";
        }
    }
    return out;
}

TEST(RtfOtherWriters, OlderNumberingGoesOnUntilTheParagraphSettingsStartAfresh)
{
    // An older numbering group carries over to later paragraphs. For example, in "an item's own
    // group replaces the earlier one", A has \pndec, B's own bullet group replaces it, and C
    // inherits B's group: three groups written. With \ls1 present, or after \pard, or once the
    // enclosing group closes, the next paragraph gets none.
    const struct {
        const char *name;
        const char *body;
        const char *items;  // as numberingItems gives them
        int groups;         // numbering groups written
        const char *second; // the second paragraph's numbering group, in the written RTF
    } cases[] = {
        {"a bullet's items after the first", "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360 A\\par"
         "{\\pntext\\'b7\\tab}B\\par{\\pntext\\'b7\\tab}C\\par\\pard D\\par",
         "tnx|tnx|tnx|x", 3, "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\plain B"},
        {"an item without its number's text", "\\pard{\\*\\pn\\pnlvlbody\\pndec}A\\par B\\par", "nx|nx", 2,
         "{\\*\\pn\\pnlvlbody\\pndec}\\plain B"},
        {"\\pard ends the numbering", "\\pard{\\*\\pn\\pnlvlbody\\pndec}A\\par\\pard B\\par", "nx|x", 1, nullptr},
        {"an item's own group replaces the earlier one",
         "\\pard{\\*\\pn\\pnlvlbody\\pndec}A\\par{\\*\\pn\\pnlvlblt{\\pntxtb x}}B\\par C\\par", "nx|nx|nx", 3,
         "{\\*\\pn\\pnlvlblt{\\pntxtb x}}\\plain B"},
        {"a list's items are numbered by the list", "\\pard\\ls1{\\*\\pn\\pnlvlbody\\pndec}A\\par B\\par", "nx|x", 1, nullptr},
        {"the numbering ends with its group", "{\\pard{\\*\\pn\\pnlvlbody\\pndec}A\\par}B\\par", "nx|x", 1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RtfDocument doc = readOrFail(QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}") + c.body + "}");
        EXPECT_EQ(numberingItems(doc), std::string(c.items));
        const QByteArray written = RtfWriter::Write(doc);
        // groups counts every "{\*\pn\" in the output, so each paragraph that inherited the
        // numbering writes its own copy of the group. In the first case, A, B and C each write one
        // and D, after \pard, writes none.
        EXPECT_EQ(written.count("{\\*\\pn\\"), c.groups) << written.toStdString();
        if (c.second) {
            EXPECT_TRUE(written.contains(c.second)) << written.toStdString();
        }
        expectSameAfterWriting(doc);
    }
}

TEST(RtfOtherWriters, MarksAndSectionEndsKeepTheirPlaceAndLook)
{
    // A mark or page number is written in its own group carrying its own look, apart from the text
    // before it. \sect ends the paragraph it stands in. Right after \par it adds no empty
    // paragraph, so "A\par\sect B" gives "A\nB" and nothing writes \sect\par. A paragraph holding
    // only \sect keeps its own \par, giving the empty middle paragraph.
    expectBodies({
        {"a footnote's mark in its own group", "A{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Note.} B\\par", "A B",
         "\\plain A{\\plain\\super\\chftn}{\\footnote", "\\plain A\\chftn"},
        {"a mark in the text's own look", "{\\b A\\chftn{\\footnote\\pard Note.}} B\\par", "A B", "A{\\plain\\b\\chftn}{\\footnote",
         "A\\chftn"},
        {"a page number after bold text", "{\\b A}{\\i\\chpgn}\\par", "A", "{\\plain\\i\\chpgn}", "\\b\\chpgn"},
        {"a section's end ends its paragraph", "A\\sect\\sectd B\\par", "A\nB", "\\plain A\\sect", "\\sect\\par"},
        {"a section's end after a paragraph's makes no paragraph", "A\\par\\sect B\\par", "A\nB", "A\\par", "\\sect\\par"},
        {"a paragraph holding only a section's end keeps its own end", "A\\par\\sect\\par B\\par", "A\n\nB", "\\sect\\par",
         "\\sect\\pard"},
        {"a section's end before a table", "A\\sect\\trowd\\cellx1000\\pard\\intbl B\\cell\\row", "A\nB\n",
         "\\plain A\\sect", "\\intbl\\plain A"},
    });
}

TEST(RtfOtherWriters, NestedTablesAreReadAsTheirCellsParagraphs)
{
    const struct {
        const char *name;
        const char *body;
        const char *text;       // paragraphs joined by "\n"
        const char *notWritten; // nowhere in the written RTF
    } cases[] = {
        {"a nested row as Word writes it",
         "A\\par\\itap2 n1\\nestcell n2\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}"
         "{\\nonesttables older\\par}\\pard\\intbl\\itap1 B\\cell\\row",
         "A\nn1\nn2\nB\n", "older"},
        {"the nested cells' text inside the row's properties",
         "\\itap2{\\*\\nesttableprops\\trowd\\trleft0\\cellx1000 x\\par y\\nestcell\\nestrow}\\itap1 B\\cell\\row", "x\ny\nB\n",
         "\\cellx1000"},
        {"the nested row's borders go with it",
         "\\itap2{\\*\\nesttableprops\\trowd\\clbrdrt\\brdrs\\brdrw10\\clcbpat2\\cellx1000 z\\nestcell\\nestrow}\\itap1 B\\cell\\row",
         "z\nB\n", "\\brdrw10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each body sits inside an outer row defined as \trowd\cellx3000. Each notWritten is
        // something of the nested row, such as its \cellx1000 or its border width, or the
        // \nonesttables text.
        const RtfDocument doc = readOrFail(QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}"
                                                      "\\trowd\\cellx3000\\pard\\intbl ")
                                           + c.body + "}");
        // Every paragraph, the nested cells' included, must keep the outer row's definition.
        for (const RtfParagraph &p : doc.paragraphs)
            EXPECT_EQ(p.rowDefinition.toStdString(), "\\trowd\\cellx3000");
        expectReadAndWritten(doc, c.text, nullptr, c.notWritten);
    }
}

TEST(RtfOtherWriters, ALongListOfRepeatedSettingsStaysItsSize)
{
    // 2,000 paragraphs each setting the same tab stop and border again.
    QByteArray rtf("{\\rtf1\\ansi\\pard ");
    // Each paragraph repeats settings it already inherits. Because a repeat replaces rather than
    // appends, every paragraph keeps just these four words, and the written RTF stays under twice
    // the input's size.
    const int count = 2000;
    for (int i = 0; i < count; ++i)
        rtf += "\\tx1\\brdrb\\brdrs\\brdrw10 x\\par";
    rtf += "}";
    const RtfDocument doc = readOrFail(rtf);
    ASSERT_EQ(doc.paragraphs.size(), size_t(count));
    EXPECT_EQ(doc.paragraphs[0].format.extra, QByteArray("\\tx1\\brdrb\\brdrs\\brdrw10"));
    EXPECT_EQ(doc.paragraphs[count - 1].format.extra, QByteArray("\\tx1\\brdrb\\brdrs\\brdrw10"));
    EXPECT_LT(RtfWriter::Write(doc).size(), rtf.size() * 2);
}

TEST(RtfOtherWriters, CharacterSetsNameTheirCodePage)
{
    // The two \mac cases show an explicit \ansicpg deciding the code page on either side of \mac.
    // For example, \mac\ansicpg1252 reads \'8e as the plain \ansi case does.
    const struct {
        const char *name;
        const char *header;
        const char *body;
        const char *text;
    } cases[] = {
        {"Macintosh", "\\mac", "lanc\\'8e", "lanc\xc3\xa9"},
        {"IBM PC", "\\pc", "caf\\'82", "caf\xc3\xa9"},
        {"IBM PC, code page 850", "\\pca", "\\'d4t\\'82", "\xc3\x88t\xc3\xa9"},
        {"a code page given after the character set", "\\mac\\ansicpg1252", "\\'8e", "\xc5\xbd"},
        {"a code page given before it", "\\ansicpg1251\\mac", "\\'cf", "\xd0\x9f"},
        {"Windows", "\\ansi", "\\'8e", "\xc5\xbd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RtfDocument doc =
            readOrFail(QByteArray("{\\rtf1") + c.header + "\\deff0{\\fonttbl{\\f0 Times;}}\\pard " + c.body + "\\par}");
        EXPECT_EQ(paragraphTexts(doc), QString::fromUtf8(c.text));
        const QByteArray written = RtfWriter::Write(doc);
        // Whatever character set the input named, the output declares \ansi with code page 1252.
        // The round trip then checks the text still reads the same.
        EXPECT_TRUE(written.startsWith("{\\rtf1\\ansi\\ansicpg1252")) << written.toStdString();
        expectSameAfterWriting(doc);
    }
}

// The header's fonts as "number name", "|"-separated.
std::string fontList(const RtfDocument &doc)
{
    std::string out;
    for (const RtfFont &f : doc.fonts)
        out += (out.empty() ? "" : "|") + std::to_string(f.number) + " " + f.name.toStdString();
    return out;
}

TEST(RtfOtherWriters, HeaderTablesInOtherWritersForms)
{
    const struct {
        const char *name;
        const char *header;
        const char *fonts;      // the fonts read
        int colors;             // entries of the colour table read
        const char *text;       // the body's paragraphs joined by "\n"
        const char *written;    // in the written header (before the first \pard)
        const char *notWritten; // nowhere in the written RTF
    } cases[] = {
        {"Word 97's ANSI table beside its Unicode copy",
         "{\\upr{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}{\\*\\ud{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}}}"
         "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\listtable{\\list\\listid7{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}}}",
         "0 Times|1 Arial", 2, "x", "{\\*\\listtable{\\list\\listid7", "\\upr"},
        {"the pair's Unicode copy is not written again",
         "{\\upr{\\fonttbl{\\f0 Times;}}{\\*\\ud{\\fonttbl{\\f0 Times;}}}}{\\info{\\author A}}", "0 Times", 0, "x",
         "{\\info{\\author A}}", "\\ud"},
        {"a font table opened after a blank", "{ \\fonttbl{\\f0 Times;}{\\f1 Arial;}}{\\colortbl;\\red0\\green0\\blue255;}",
         "0 Times|1 Arial", 2, " x", "{\\fonttbl{\\f0 Times;}{\\f1 Arial;}}", "\\plain\\fonttbl"},
        {"a colour table opened after a blank", "{\\fonttbl{\\f0 Times;}}{ \\colortbl;\\red0\\green0\\blue255;}", "0 Times", 2,
         " x", "{\\colortbl", "\\plain\\colortbl"},
        {"a table written a font a line",
         "{\\fonttbl\n  {\\f0\\froman{\\*\\panose 02020603050405020304}\n    Times New Roman;}\n  {\\f1 Arial ;}\n}",
         "0 Times New Roman|1 Arial", 0, "x", "\\panose 02020603050405020304}Times New Roman;}", "} Times"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each header goes between \deff0 and a one-paragraph body.
        const RtfDocument doc = readOrFail(QByteArray("{\\rtf1\\ansi\\deff0") + c.header + "\\pard x\\par}");
        EXPECT_EQ(fontList(doc), std::string(c.fonts));
        // colors counts table entries. "\colortbl;\red255\green0\blue0;" gives two: the empty
        // first entry and red.
        EXPECT_EQ(doc.colors.size(), size_t(c.colors));
        EXPECT_EQ(paragraphTexts(doc).toStdString(), std::string(c.text)) << dumpDocument(doc);
        const QByteArray written = RtfWriter::Write(doc);
        EXPECT_TRUE(written.left(written.indexOf("\\pard")).contains(c.written)) << written.toStdString();
        EXPECT_FALSE(written.contains(c.notWritten)) << written.toStdString();
        expectSameAfterWriting(doc);
    }
}

TEST(RtfOtherWriters, NegativeStyleNumbersMeanNone)
{
    // \sbasedon-4 and \snext-1 must both read as -1, meaning none. Non-negative numbers are kept
    // as given.
    const RtfDocument doc = readOrFail(
        "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon-4\\snext-1 Heading;}{\\s2\\sbasedon0\\snext2 Body;}}"
        "\\pard\\s1 x\\par}");
    ASSERT_EQ(doc.styles.size(), 3u);
    EXPECT_EQ(doc.styles[1].basedOn, -1);
    EXPECT_EQ(doc.styles[1].next, -1);
    EXPECT_EQ(doc.styles[2].basedOn, 0);
    EXPECT_EQ(doc.styles[2].next, 2);
    expectSameAfterWriting(doc);
}

TEST(RtfOtherWriters, BorderDistanceStaysWithItsBorder)
{
    const struct {
        const char *name;
        const char *body;
        const char *written;
    } cases[] = {
        {"a page border", "\\pgbrdrt\\brdrs\\brdrw10\\brsp24\\pgbrdrb\\brdrs\\brsp24\\pard x\\par",
         "\\pgbrdrt\\brdrs\\brdrw10\\brsp24\\pgbrdrb\\brdrs\\brsp24"},
        {"a character border", "\\pard {\\chbrdr\\brdrs\\brsp20 x}\\par", "\\chbrdr\\brdrs\\brsp20 x"},
        {"a paragraph border", "\\pard\\brdrb\\brdrs\\brsp40 x\\par", "\\pard\\brdrb\\brdrs\\brsp40"},
        {"a cell border", "\\trowd\\clbrdrt\\brdrs\\brsp20\\cellx1000\\pard\\intbl x\\cell\\row",
         "\\trowd\\clbrdrt\\brdrs\\brsp20\\cellx1000"},
    };
    // Each \brsp must stay right after its own border's words and must not be repeated elsewhere.
    // The output's count of \brsp must equal the expected string's, for example two for the page
    // border.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RtfDocument doc = readOrFail(QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}") + c.body + "}");
        const QByteArray written = RtfWriter::Write(doc);
        EXPECT_TRUE(written.contains(c.written)) << written.toStdString();
        EXPECT_EQ(written.count("\\brsp"), QByteArray(c.written).count("\\brsp")) << written.toStdString();
        expectSameAfterWriting(doc);
    }
}

// A font table of `count` fonts; every tenth one Cyrillic.
QByteArray manyFonts(int count, int firstNumber)
{
    // Font i gets number firstNumber + i. Fonts with i % 10 == 9 are \fcharset204, the others
    // \fcharset0. Names repeat every 500, and because 500 is a multiple of 10, all fonts sharing a
    // name share a charset: six each in a table of 3000.
    QByteArray table("{\\fonttbl");
    for (int i = 0; i < count; ++i) {
        table += "{\\f" + QByteArray::number(firstNumber + i) + (i % 10 == 9 ? "\\fcharset204" : "\\fcharset0")
            + " Font " + QByteArray::number(i % 500) + ";}";
    }
    return table + "}";
}

TEST(RtfOtherWriters, DocumentsWithManyFontsKeepEachRunsFont)
{
    const int count = 3000;
    QByteArray rtf = "{\\rtf1\\ansi\\deff0" + manyFonts(count, 0) + "\\pard ";
    // Runs use fonts 2999, 2992, … going down by 7, each holding byte \'cf. A run is Cyrillic when
    // its font number ends in 9: 2999 is, 2992 is not.
    for (int i = count - 1; i >= 0; i -= 7)
        rtf += "{\\f" + QByteArray::number(i) + " \\'cf}";
    rtf += "\\par}";
    const RtfDocument doc = readOrFail(rtf);
    ASSERT_EQ(doc.fonts.size(), size_t(count));
    // Each run in its font's code page: Cyrillic fonts read the byte as a letter.
    int cyrillic = 0, latin = 0;
    // The two characters counted are what \'cf becomes under the Cyrillic and the Latin charset,
    // so each run adds to exactly one count.
    for (const RtfInline &i : doc.paragraphs[0].items) {
        const QString t = i.text.toString();
        cyrillic += int(t.count(QChar(0x041F)));
        latin += int(t.count(QChar(0x00CF)));
    }
    int expectedCyrillic = 0, expectedLatin = 0;
    for (int i = count - 1; i >= 0; i -= 7)
        (i % 10 == 9 ? expectedCyrillic : expectedLatin) += 1;
    EXPECT_EQ(cyrillic, expectedCyrillic);
    EXPECT_EQ(latin, expectedLatin);
    expectSameAfterWriting(doc);

    // Pasted into a document with fonts of its own: each run's font is the
    // one of the same name and charset, added once.
    RtfDocument target = readOrFail("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}{\\f7\\fcharset0 Font 3;}}\\pard x\\par}");
    // Inserting merges the pasted fonts into the target's table. The pair of name and whether the
    // font is Cyrillic must be unique, so the 3000 fonts collapse per name. The target's own Font
    // 3, number 7 with charset 0, is reused rather than added again.
    target.InsertDocument(0, doc);
    std::set<QString> names;
    for (const RtfFont &f : target.fonts)
        EXPECT_TRUE(names.insert(f.name + QString::number(f.charset == 204)).second) << f.name.toStdString();
    // Each run of paragraph 0 that sets a font must point at a font whose charset still matches
    // whether its text holds the Cyrillic letter.
    for (const RtfInline &i : target.paragraphs[0].items) {
        if (i.kind != RtfInline::Text || !(i.format.set & RtfCharFormat::FontBit))
            continue;
        const RtfFont *font = target.FindFont(i.format.font);
        ASSERT_NE(font, nullptr);
        const bool cyr = i.text.toString().contains(QChar(0x041F));
        EXPECT_EQ(font->charset == 204, cyr) << font->name.toStdString();
    }
    EXPECT_EQ(target.FontNumberByName(QStringLiteral("Font 3")), 7);
    // The merged document writes and reads back with the same paragraph texts.
    EXPECT_EQ(paragraphTexts(readOrFail(RtfWriter::Write(target))), paragraphTexts(target));
}

} // namespace
