/*
 * Tests RtfTextDocument, which puts a parsed RtfDocument into a QTextDocument with Load and takes
 * it back out with Extract, which is also given the document that was loaded. Each test parses
 * kHeader plus a body and then does one of four things: compares the extracted document with the
 * original, reads the Qt block and character formats that Load set, edits in Qt and checks what
 * Extract returns, or extracts a range of positions. The edit test shows words that Qt has no
 * format for, such as \lang1033, coming back out of the original's runs. The vertical-alignment
 * helpers are checked on a bare RtfCharFormat, with no documents involved.
 */
#include "documents/MergeField.h"
#include "documents/RtfReader.h"
#include "documents/RtfTextDocument.h"
#include "documents/RtfWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {
// Parses leniently. On failure the EXPECT records the error and the RTF, and an empty RtfDocument
// is returned so the test goes on instead of reading an empty optional.
RtfDocument parse(const QByteArray &rtf)
{
    RtfReaderOptions options;
    options.lenient = true;
    QString error;
    const auto doc = RtfReader::Parse(rtf, &error, options);
    EXPECT_TRUE(doc.has_value()) << error.toStdString() << " in " << rtf.toStdString();
    return doc.value_or(RtfDocument());
}

// Every test body is appended to this header. Font 0 is Arial and font 1 is Times New Roman.
// Colour entry 0 is empty, so \cf1 is red and \cf2 is blue. The header opens the outer group, so
// each body must end with the closing brace.
const QByteArray kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                           "{\\f1\\froman\\fcharset0 Times New Roman;}}"
                           "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n";
} // namespace

// Every kind of content survives RtfDocument -> QTextDocument -> RtfDocument
// unchanged: text, formats, paragraph formats and ends, fields, objects.
TEST(RtfTextDocumentTest, RoundTripKeepsEveryDocument)
{
    // Each body covers one kind of content. The last body is only the closing brace, an empty
    // document. One body ends without \par, to cover a paragraph with no end mark.
    const QByteArray bodies[] = {
        "\\pard\\plain\\f0\\fs22 Hello\\par\r\n\\pard\\plain\\f0\\fs22\\b bold\\plain\\f0\\fs22  and \\i italic\\par\r\n}",
        "\\pard\\qc\\li720\\ri360\\fi-180\\sb120\\sa240\\plain\\f1\\fs28\\cf1\\ul centred red\\par\r\n"
        "\\pard\\qr right\\par\r\n\\pard\\qj justified}",
        "\\pard\\plain\\f0\\fs22 See {\\field{\\*\\fldinst{MERGEFIELD \"Additional Information\" }}#\\'abAdditional "
        "Information\\'bb}{\\field{\\*\\fldinst{MERGEFIELD Age }}#\\'abAge\\'bb}{\\field{\\*\\fldinst{MERGEFIELD Age "
        "}}#\\'abAge\\'bb} end\\par\r\n}",
        "\\pard caf\\'e9 \\u8364? tab\\tab line\\line break \\'0d cr and \\'0a lf\\par\r\n}",
        "\\pard\\plain\\f0\\fs22\\super up\\plain\\f0\\fs22\\sub down\\plain\\f0\\fs22\\strike gone\\par\r\n}",
        "\\pard\\par\r\n\\pard\\par\r\n\\pard text after empty paragraphs\\par\r\n\\pard\\par\r\n}",
        "\\pard {\\field{\\*\\fldinst{HYPERLINK \"http://x\"}}{\\fldrslt{link}}} and "
        "{\\field{\\*\\fldinst{ FORMCHECKBOX {\\*\\formfield{\\fftype1\\ffres1\\ffhps20\\ffdefres0}}}}{\\fldrslt }}"
        " box\\par\r\n}",
        "\\pard {\\*\\bkmkstart here}marked{\\*\\bkmkend here} text\\par\r\n}",
        "\\pard {\\pict\\pngblip\\picw1\\pich1\\picwgoal15\\pichgoal15 "
        "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154789c63f8cfc0000003010100"
        "c9fe92ef0000000049454e44ae426082}\\par\r\n}",
        "\\trowd\\cellx1000\\cellx2000\\pard\\intbl one\\cell two\\cell\\row\r\n\\pard after}",
        "\\pard\\plain\\f0\\fs22 ends without a paragraph mark}",
        "}",
    };
    for (const QByteArray &body : bodies) {
        const RtfDocument original = parse(kHeader + body);
        QTextDocument qt;
        RtfTextDocument::Load(&qt, original);
        const RtfDocument back = RtfTextDocument::Extract(qt, original);
        // The two are compared first as structures and then as written RTF; the message writes out
        // what came back.
        EXPECT_EQ(back, original) << body.toStdString() << "\ngave " << RtfWriter::Write(back).toStdString();
        EXPECT_EQ(RtfWriter::Write(back), RtfWriter::Write(original)) << body.toStdString();
    }
}

TEST(RtfTextDocumentTest, QtFormatsShowTheRunsAndParagraphs)
{
    // \li1440 is 1440 twips, which the test expects as a 96-pixel margin (1440 / 15). \fs28 counts
    // half-points, so 14 points. \cf2 picks the blue entry of kHeader's colour table.
    const RtfDocument doc = parse(kHeader + "\\pard\\qc\\li1440 \\plain\\f1\\fs28\\b\\i\\ul\\cf2 x}");
    QTextDocument qt;
    RtfTextDocument::Load(&qt, doc);
    const QTextBlock block = qt.firstBlock();
    // Only the horizontal alignment bits are compared.
    EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(block.blockFormat().leftMargin(), 96.0);
    const QTextCharFormat f = block.begin().fragment().charFormat();
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 14.0);
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_TRUE(f.fontItalic());
    EXPECT_TRUE(f.fontUnderline());
    EXPECT_EQ(f.foreground().color(), QColor(0, 0, 255));
}

// A change made in Qt goes into the run; all else the run had stays.
TEST(RtfTextDocumentTest, EditedFormatsKeepWhatWasNotChanged)
{
    RtfDocument doc = parse(kHeader + "\\pard\\plain\\f0\\fs22\\b\\lang1033 abc\\par\r\n}");
    QTextDocument qt;
    RtfTextDocument::Load(&qt, doc);
    QTextCursor c(&qt);
    // Selects positions 1 to 2, the "b" of "abc", so the single run must come back split into
    // three items: a, b, c.
    c.setPosition(1);
    c.setPosition(2, QTextCursor::KeepAnchor);
    QTextCharFormat change;
    change.setFontWeight(QFont::Normal);
    change.setFontItalic(true);
    change.setForeground(QColor(0, 128, 0));
    change.setFontFamilies({QStringLiteral("Courier New")});
    c.mergeCharFormat(change);
    c.setPosition(0);
    QTextBlockFormat para;
    para.setAlignment(Qt::AlignRight);
    para.setLeftMargin(48);
    c.mergeBlockFormat(para);

    const RtfDocument out = RtfTextDocument::Extract(qt, doc);
    ASSERT_EQ(out.paragraphs.size(), 1u);
    const RtfParagraph &p = out.paragraphs[0];
    EXPECT_EQ(p.format.align, RtfParaFormat::Right);
    // The 48-pixel margin set in Qt comes back as 720 twips, the same factor of 15 the previous
    // test showed.
    EXPECT_EQ(p.format.leftIndent, 720);
    ASSERT_EQ(p.items.size(), 3u);
    // The untouched first item keeps its original format exactly.
    EXPECT_EQ(p.items[0].format, doc.paragraphs[0].items[0].format);
    const RtfCharFormat &b = p.items[1].format;
    EXPECT_FALSE(b.set & RtfCharFormat::BoldBit);
    EXPECT_TRUE(b.italic);
    // \lang1033 has no Qt format, yet it stays in the edited run's extra.
    EXPECT_EQ(b.extra, QByteArray("\\lang1033"));
    ASSERT_TRUE(out.FindFont(b.font));
    EXPECT_EQ(out.FindFont(b.font)->name, QStringLiteral("Courier New"));
    ASSERT_LT(size_t(b.color), out.colors.size());
    EXPECT_EQ(out.colors[size_t(b.color)].green, 128);
    // The header of the caller stays as it was; the added font and colour
    // are in the extracted document only.
    EXPECT_EQ(doc.fonts.size(), 2u);
    // Courier New is appended as a third font to the header's two.
    EXPECT_EQ(out.fonts.size(), 3u);
}

TEST(RtfTextDocumentTest, SuperscriptAndSubscriptAreKeptAmongTheOtherWords)
{
    RtfCharFormat f;
    f.extra = "\\strike\\super\\lang1033";
    // VerticalOf finds \super among the other words in extra. SetVertical removes it and appends
    // the new word at the end. Normal only removes it, and the other words keep their order.
    EXPECT_EQ(RtfTextDocument::VerticalOf(f), RtfTextDocument::Super);
    RtfTextDocument::SetVertical(f, RtfTextDocument::Sub);
    EXPECT_EQ(f.extra, QByteArray("\\strike\\lang1033\\sub"));
    RtfTextDocument::SetVertical(f, RtfTextDocument::Normal);
    EXPECT_EQ(f.extra, QByteArray("\\strike\\lang1033"));
    EXPECT_EQ(RtfTextDocument::VerticalOf(f), RtfTextDocument::Normal);
}

TEST(RtfTextDocumentTest, ExtractOfARangeCutsTextAndEndsWithAnOpenParagraph)
{
    const RtfDocument doc = parse(kHeader + "\\pard one two\\par\r\n\\pard three {\\field{\\*\\fldinst{MERGEFIELD Age "
                                            "}}#\\'abAge\\'bb} four\\par\r\n}");
    QTextDocument qt;
    RtfTextDocument::Load(&qt, doc);
    // "two\r" + "three " + field
    const RtfDocument part = RtfTextDocument::Extract(qt, doc, 4, 15);
    ASSERT_EQ(part.paragraphs.size(), 2u);
    EXPECT_EQ(part.paragraphs[0].Text(), QStringLiteral("two"));
    EXPECT_EQ(part.paragraphs[0].end, RtfParagraph::Par);
    // The range stops inside the second paragraph, so its copy has no end mark.
    EXPECT_EQ(part.paragraphs[1].end, RtfParagraph::None);
    EXPECT_EQ(part.MergeFieldNames(), QStringList{QStringLiteral("Age")});
}
