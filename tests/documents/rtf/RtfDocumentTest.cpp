#include "RtfTestSupport.h"

#include "documents/MergeField.h"
#include "documents/RtfReader.h"
#include "documents/RtfWriter.h"

#include <gtest/gtest.h>

namespace {

RtfDocument parse(const QByteArray &rtf)
{
    QString error;
    const auto doc = RtfReader::Parse(rtf, &error);
    EXPECT_TRUE(doc) << error.toStdString();
    return doc.value_or(RtfDocument());
}

// A template-like document: two headings in the style "Section Heading"
// (alias "Phase 1 ESA"), text, a check box and a field.
const QByteArray kTemplate(
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
    "{\\colortbl;\\red255\\green0\\blue0;}"
    "{\\stylesheet{\\fs20 Normal;}{\\s3\\sb120\\b\\f1\\fs28\\sbasedon0 Section Heading,Phase 1 ESA;}}\r\n"
    "\\pard\\s3\\plain\\b\\f1\\fs28 Site Description\\par\r\n"              // 0..16
    "\\pard\\plain\\fs20 Ab{\\field{\\*\\fldinst{ FORMCHECKBOX {\\*\\formfield{\\fftype1\\ffres0}}}}{\\fldrslt }}cd\\par\r\n" // 17..22
    "\\pard\\s3\\plain\\b\\f1\\fs28 Records\\par\r\n"                        // 23..30
    "\\pard\\plain\\fs20\\cf1 Age {\\field{\\*\\fldinst{MERGEFIELD Age }}#\\'abAge\\'bb}\\par\r\n" // 31..41
    "}");

TEST(RtfDocument, PositionsAndText)
{
    const RtfDocument doc = parse(kTemplate);
    ASSERT_EQ(doc.paragraphs.size(), 4u);
    EXPECT_EQ(doc.paragraphs[0].Length(), 17);
    EXPECT_EQ(doc.paragraphs[1].Length(), 6); // A b box c d + mark
    EXPECT_EQ(doc.Length(), 17 + 6 + 8 + 10);
    EXPECT_EQ(doc.TextBetween(0, 4), QStringLiteral("Site"));
    EXPECT_EQ(doc.TextBetween(11, 20), QString::fromUtf8("ption\rAb\uFFFC"));
    EXPECT_EQ(doc.TextBetween(31, 41), QString::fromUtf8("Age \u00abAge\u00bb\r"));
    EXPECT_EQ(doc.TextBetween(5, 5), QString());
    EXPECT_EQ(doc.TextBetween(40, 1000), QStringLiteral("\r"));
}

TEST(RtfDocument, FindParagraphsByStyle)
{
    const RtfDocument doc = parse(kTemplate);
    // A word processor's find by style: each heading in turn, found by the
    // style's name or its alias; the search goes on after the last found.
    QStringList headings;
    int start = 0, end = 0;
    for (int from = 0; doc.FindParagraphWithStyle(QStringLiteral("Phase 1 ESA"), from, &start, &end); from = end)
        headings.append(doc.TextBetween(start, end).trimmed());
    EXPECT_EQ(headings, (QStringList{"Site Description", "Records"}));
    EXPECT_TRUE(doc.FindParagraphWithStyle(QStringLiteral("section heading"), 0, &start, &end));
    EXPECT_EQ(start, 0);
    EXPECT_FALSE(doc.FindParagraphWithStyle(QStringLiteral("No Such Style"), 0, &start, &end));
    EXPECT_FALSE(doc.FindParagraphWithStyle(QStringLiteral("Normal"), 0, &start, &end)); // no \s0 paragraphs
}

// A style answers to its name and each alias, trimmed and in any case,
// and never to an empty name or a part of one.
TEST(RtfDocument, StyleNamesAndAliases)
{
    RtfStyle style;
    style.name = QStringLiteral(" Section Heading , Phase 1 ESA,,ESA ");
    EXPECT_EQ(style.Names(), (QStringList{"Section Heading", "Phase 1 ESA", "ESA"}));
    const struct {
        const char *asked;
        bool has;
    } cases[] = {
        {"Section Heading", true}, {"section heading", true}, {"  ESA\t", true}, {"phase 1 esa", true},
        {"Section", false},        {"Phase 1 ESA,ESA", false}, {"", false},        {" ", false},
        {"ES", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(style.HasName(QString::fromLatin1(c.asked)), c.has) << c.asked;
    RtfStyle unnamed;
    EXPECT_FALSE(unnamed.HasName(QString()));
}

TEST(RtfDocument, CopyRangeIsStandaloneAndFlattened)
{
    const RtfDocument doc = parse(kTemplate);
    // From inside the heading to inside the next paragraph.
    const RtfDocument copy = doc.CopyRange(5, 19);
    EXPECT_TRUE(copy.styles.empty());
    EXPECT_EQ(copy.fonts.size(), doc.fonts.size());
    ASSERT_EQ(copy.paragraphs.size(), 2u);
    EXPECT_EQ(copy.paragraphs[0].Text(), QStringLiteral("Description"));
    EXPECT_EQ(copy.paragraphs[0].end, RtfParagraph::Par);
    EXPECT_FALSE(copy.paragraphs[0].format.set & RtfParaFormat::StyleBit);
    EXPECT_EQ(copy.paragraphs[0].format.spaceBefore, 120); // from the style
    EXPECT_EQ(copy.paragraphs[1].Text(), QStringLiteral("Ab"));
    EXPECT_EQ(copy.paragraphs[1].end, RtfParagraph::None);
    // Written and read again it is the same standalone text.
    const QByteArray rtf = RtfWriter::Write(copy);
    EXPECT_FALSE(rtf.contains("\\s3"));
    EXPECT_EQ(parse(rtf).PlainText(), QStringLiteral("Description\r\nAb"));

    // A paragraph style whose properties were not repeated on the paragraph:
    // the copy gets them as direct formatting.
    const RtfDocument bare = parse("{\\rtf1{\\stylesheet{\\s1\\qc\\i\\fs40 Title;}}\\pard\\s1 Hello\\par}");
    const RtfDocument flat = bare.CopyRange(0, bare.Length());
    ASSERT_EQ(flat.paragraphs.size(), 1u);
    EXPECT_EQ(flat.paragraphs[0].format.align, RtfParaFormat::Center);
    EXPECT_TRUE(flat.paragraphs[0].items[0].format.italic);
    EXPECT_EQ(flat.paragraphs[0].items[0].format.size, 40);
}

// Flattening a style into its runs keeps each of the style's other words
// once: the run's own copy (and its own value) wins.
TEST(RtfDocument, CopyRangeDoesNotRepeatTheStylesOtherWords)
{
    struct Case {
        const char *styleWords;
        const char *runWords;
        const char *expected;
    } cases[] = {
        {"\\super\\expnd2", "\\super\\expnd2", "\\super\\expnd2"},
        {"\\super\\expnd2", "\\super", "\\expnd2\\super"},
        {"\\expnd2", "\\expnd4", "\\expnd4"},
        {"\\super", "", "\\super"},
        {"", "\\strike", "\\strike"},
        {"\\strike\\super\\expnd2", "\\expnd2\\strike0", "\\super\\expnd2\\strike0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.styleWords) + " / " + c.runWords);
        const RtfDocument doc = parse(QByteArray("{\\rtf1{\\stylesheet{\\s1") + c.styleWords + " Sup;}}\\pard\\s1\\plain"
                                      + c.runWords + " x\\par}");
        const RtfDocument flat = doc.CopyRange(0, doc.Length());
        ASSERT_FALSE(flat.paragraphs.empty());
        ASSERT_FALSE(flat.paragraphs[0].items.empty()) << dumpDocument(flat);
        EXPECT_EQ(flat.paragraphs[0].items[0].format.extra, QByteArray(c.expected));
        // Flattening twice changes nothing more.
        const RtfDocument again = flat.CopyRange(0, flat.Length());
        EXPECT_EQ(again.paragraphs[0].items[0].format.extra, QByteArray(c.expected));
    }
}

TEST(RtfDocument, InsertFragmentMapsTables)
{
    RtfDocument doc = parse(kTemplate);
    // A fragment with its own tables: font 0 is Courier New, colour 1 blue,
    // style 1 "Quote"; and a font that exists in the target under another number.
    const RtfDocument fragment = parse(
        "{\\rtf1{\\fonttbl{\\f0\\fmodern Courier New;}{\\f5\\froman Times New Roman;}}"
        "{\\colortbl;\\red0\\green0\\blue255;}{\\stylesheet{\\s1\\li720 Quote;}}"
        "\\pard\\s1\\plain\\f0\\cf1 one\\par\\pard\\plain\\f5 two}");
    // Insert inside "Records" after "Rec".
    doc.InsertDocument(23 + 3, fragment);
    EXPECT_EQ(doc.TextBetween(23, 23 + 15), QStringLiteral("Recone\rtwoords\r"));
    const RtfParagraph &head = doc.paragraphs[2];
    const RtfParagraph &tail = doc.paragraphs[3];
    EXPECT_EQ(head.Text(), QStringLiteral("Recone"));
    EXPECT_EQ(tail.Text(), QStringLiteral("twoords"));
    // The head takes the fragment paragraph's format (its mark), the tail keeps the heading's.
    const RtfStyle *quote = doc.FindStyleByName(QStringLiteral("Quote"));
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(head.format.style, quote->number);
    EXPECT_EQ(tail.format.style, 3);
    const RtfInline &one = head.items[1];
    EXPECT_EQ(doc.FindFont(one.format.font)->name, QStringLiteral("Courier New"));
    EXPECT_EQ(doc.colors[one.format.color].blue, 255);
    EXPECT_EQ(tail.items[0].format.font, 1); // Times New Roman is font 1 here
    // The result is still a sound document.
    EXPECT_TRUE(parse(RtfWriter::Write(doc)) == doc);
}

TEST(RtfDocument, InsertFragmentMatchesStylesByAnyNameAndDropsUndefinedOnes)
{
    RtfDocument doc = parse(kTemplate);
    const size_t styleCount = doc.styles.size();
    // "phase 1 esa" is an alias of the template's heading style 3; the
    // fragment's own style 3 is not defined, so that paragraph must not
    // become a heading.
    const RtfDocument fragment = parse(
        "{\\rtf1{\\stylesheet{\\s7\\b Other Name, phase 1 esa ;}{\\s8\\qc Section Heading;}}"
        "\\pard\\s7 Styled\\par\\pard\\s8 Named\\par\\pard\\s3 Undefined\\par\\pard\\s0 Zero\\par}");
    doc.InsertDocument(17, fragment);
    ASSERT_GE(doc.paragraphs.size(), 5u);
    struct Case {
        int paragraph;
        const char *text;
        int style; // -1: no style
    } cases[] = {{1, "Styled", 3}, {2, "Named", 3}, {3, "Undefined", -1}, {4, "Zero", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const RtfParagraph &p = doc.paragraphs[size_t(c.paragraph)];
        EXPECT_EQ(p.Text(), QString::fromLatin1(c.text));
        if (c.style < 0) {
            EXPECT_FALSE(p.format.set & RtfParaFormat::StyleBit) << p.format.style;
        } else {
            EXPECT_TRUE(p.format.set & RtfParaFormat::StyleBit);
            EXPECT_EQ(p.format.style, c.style);
        }
    }
    EXPECT_EQ(doc.styles.size(), styleCount); // nothing added
    EXPECT_TRUE(parse(RtfWriter::Write(doc)) == doc);
}

// Runs without a font of their own are in the fragment's default font, not
// the document's.
TEST(RtfDocument, InsertFragmentKeepsItsDefaultFont)
{
    struct Case {
        const char *header; // the fragment's \\deff and font table
        const char *plainFont; // expected font of the plain run, "" for none
    } cases[] = {
        {"\\deff2{\\fonttbl{\\f0 Arial;}{\\f2 Courier New;}}", "Courier New"},
        {"\\deff0{\\fonttbl{\\f0 arial;}{\\f2 Courier New;}}", ""}, // the document's default already
        {"{\\fonttbl{\\f0 Arial;}{\\f2 Courier New;}}", ""},          // no \\deff
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        RtfDocument doc = parse(kTemplate); // \\deff0 Arial
        const RtfDocument fragment = parse(QByteArray("{\\rtf1") + c.header
                                           + "{\\stylesheet{\\s1\\f0 Styled;}}\\pard\\plain plain\\par"
                                             "\\pard\\s1\\plain styled\\par\\pard\\plain\\f0 arial\\par}");
        doc.InsertDocument(17, fragment);
        ASSERT_GE(doc.paragraphs.size(), 4u);
        const RtfCharFormat &plain = doc.paragraphs[1].items.at(0).format;
        if (*c.plainFont) {
            ASSERT_TRUE(plain.set & RtfCharFormat::FontBit);
            ASSERT_NE(doc.FindFont(plain.font), nullptr);
            EXPECT_EQ(doc.FindFont(plain.font)->name, QString::fromLatin1(c.plainFont));
        } else {
            EXPECT_FALSE(plain.set & RtfCharFormat::FontBit);
        }
        // A run whose style gives the font keeps the style's.
        EXPECT_FALSE(doc.paragraphs[2].items.at(0).format.set & RtfCharFormat::FontBit) << dumpDocument(doc);
        const RtfCharFormat &arial = doc.paragraphs[3].items.at(0).format;
        EXPECT_EQ(arial.font, 0);
    }
}

TEST(RtfDocument, ItemsShareTheirDataUntilChanged)
{
    RtfDocument doc = parse(kTemplate);
    const RtfDocument copy = doc;
    doc.FillMergeFields([](const QString &) { return QStringLiteral("42"); });
    doc.paragraphs[3].items[1].Object().marker = QStringLiteral("$");
    EXPECT_EQ(copy.paragraphs[3].items[1].Object().marker, QStringLiteral("#"));
    EXPECT_EQ(copy.paragraphs[3].items[1].text, MergeField::DisplayText(QStringLiteral("Age")));
    EXPECT_EQ(doc.paragraphs[3].items[1].text, QStringLiteral("42"));
}

TEST(RtfDocument, KeptGroupsAndTextsShareUntilChanged)
{
    RtfDocument doc = parse("{\\rtf1\\ansi caf\\'e9 {\\*\\other\\d-2 q} more\\par}");
    ASSERT_EQ(doc.paragraphs[0].items.size(), 3u);
    const RtfDocument copy = doc;
    RtfInline &kept = doc.paragraphs[0].items[1];
    ASSERT_EQ(kept.kind, RtfInline::Raw);
    kept.SetRawRtf("{\\*\\other changed}");
    doc.paragraphs[0].items[0].text += QStringLiteral("\u20ac");
    EXPECT_EQ(copy.paragraphs[0].items[1].RawRtf(), QByteArray("{\\*\\other\\d-2 q}"));
    EXPECT_EQ(copy.paragraphs[0].items[0].text, QStringLiteral("caf\u00e9 "));
    EXPECT_EQ(doc.paragraphs[0].items[0].text, QStringLiteral("caf\u00e9 \u20ac"));
    EXPECT_FALSE(doc.paragraphs[0].items[0].text.IsLatin1());
    EXPECT_NE(doc, copy);
    doc.paragraphs[0].items[1].SetRawRtf(copy.paragraphs[0].items[1].RawRtf());
    doc.paragraphs[0].items[0].text = copy.paragraphs[0].items[0].text;
    EXPECT_EQ(doc, copy);
}

} // namespace
