#include "RtfTestSupport.h"

#include "documents/RtfReader.h"
#include "documents/RtfText.h"
#include "documents/RtfWriter.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

bool isSevenBit(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

TEST(RtfRoundTrip, FixturesSurviveOpenSaveOpen)
{
    for (const char *name : {"report-text.rtf", "word-document.rtf"}) {
        SCOPED_TRACE(name);
        const QByteArray source = readFixture(QString::fromLatin1(name));
        ASSERT_FALSE(source.isEmpty());
        const RtfDocument first = readOrFail(source);
        for (auto form : {RtfWriterOptions::PlainRuns, RtfWriterOptions::GroupedRuns}) {
            RtfWriterOptions options;
            options.runs = form;
            const QByteArray saved = RtfWriter::Write(first, options);
            EXPECT_TRUE(isSevenBit(saved));
            EXPECT_TRUE(saved.endsWith('}'));
            const RtfDocument second = readOrFail(saved);
            EXPECT_TRUE(second == first) << saved.toStdString() << "\n--- first\n"
                                         << dumpDocument(first) << "--- second\n" << dumpDocument(second);
            // Deterministic: the same document gives the same bytes.
            EXPECT_EQ(RtfWriter::Write(second, options), saved);
        }
    }
}

TEST(RtfRoundTrip, WordDocumentModel)
{
    const RtfDocument doc = readOrFail(readFixture(QStringLiteral("word-document.rtf")));
    ASSERT_EQ(doc.fonts.size(), 3u);
    EXPECT_EQ(doc.fonts[0].name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(doc.fonts[1].family, QByteArray("fswiss"));
    EXPECT_EQ(doc.fonts[1].charset, 0);
    EXPECT_EQ(doc.fonts[1].pitch, 2);
    EXPECT_TRUE(doc.fonts[1].extra.contains("panose"));
    ASSERT_EQ(doc.colors.size(), 4u);
    EXPECT_TRUE(doc.colors[0].isAuto);
    EXPECT_EQ(doc.colors[3].red, 255);

    ASSERT_EQ(doc.styles.size(), 3u);
    const RtfStyle *heading = doc.FindStyleByName(QStringLiteral("Phase 1 ESA"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->number, 1);
    EXPECT_EQ(heading->Names(), (QStringList{"heading 1", "Phase 1 ESA", "H1"}));
    EXPECT_EQ(doc.FindStyleByName(QStringLiteral("h1")), heading);
    EXPECT_EQ(heading->basedOn, 0);
    EXPECT_TRUE(heading->chr.bold);
    EXPECT_EQ(heading->chr.size, 32);
    EXPECT_EQ(heading->para.spaceBefore, 240);
    EXPECT_EQ(doc.styles[2].kind, RtfStyle::Character);
    EXPECT_EQ(doc.FindStyleByName(QStringLiteral("Default Paragraph Font")), nullptr);

    EXPECT_TRUE(doc.headerExtra.contains("{\\info"));
    EXPECT_TRUE(doc.headerExtra.contains("\\paperw12240"));
    EXPECT_TRUE(doc.headerExtra.contains("{\\*\\listtable"));

    ASSERT_GE(doc.paragraphs.size(), 10u);
    EXPECT_EQ(doc.paragraphs[0].format.style, 1);
    EXPECT_EQ(doc.paragraphs[0].Text(), QStringLiteral("Site Description"));
    const QString body = doc.paragraphs[1].Text();
    EXPECT_EQ(body, QString::fromUtf8("The property bold and italic and under\ttab\u2028line \u201cquoted\u201d \u2014 \u00a0nbsp. Mark"));
    EXPECT_TRUE(doc.paragraphs[1].items[1].format.bold);

    // The list paragraph keeps its \listtext group, whose text reads as text.
    EXPECT_EQ(doc.paragraphs[2].items[0].kind, RtfInline::Raw);
    EXPECT_EQ(doc.paragraphs[2].items[0].text, QString::fromUtf8("\uf0b7\t"));

    // Check box.
    const RtfParagraph &check = doc.paragraphs[3];
    ASSERT_EQ(check.items.size(), 3u);
    EXPECT_EQ(check.items[1].kind, RtfInline::CheckBox);
    EXPECT_EQ(check.items[1].Object().box.name, QStringLiteral("Check1"));
    EXPECT_TRUE(check.items[1].Object().box.Checked());
    EXPECT_EQ(check.items[1].Object().box.halfPoints, 20);

    // Picture from \shppict; the \nonshppict alternative kept as it stands.
    const RtfParagraph &pict = doc.paragraphs[4];
    ASSERT_EQ(pict.items.size(), 3u);
    ASSERT_EQ(pict.items[1].kind, RtfInline::Picture);
    EXPECT_EQ(pict.items[1].Object().picture.format, RtfPicture::Png);
    EXPECT_EQ(pict.items[1].Object().picture.goalWidth, 1500);
    EXPECT_EQ(pict.items[1].Object().picture.scaleX, 50);
    EXPECT_EQ(pict.items[1].Object().picture.data.left(8), QByteArray::fromHex("89504e470d0a1a0a"));
    EXPECT_EQ(pict.items[1].Object().picture.data.size(), 29);
    EXPECT_EQ(pict.items[2].kind, RtfInline::Raw);

    // A hyperlink field with a formatted result stays a field; a field whose
    // result holds a paragraph mark is kept whole.
    const RtfParagraph &fields = doc.paragraphs[5];
    ASSERT_EQ(fields.items[0].kind, RtfInline::Field);
    EXPECT_EQ(fields.items[0].text, QStringLiteral("Example"));
    EXPECT_FALSE(fields.items[0].Object().markerForm);
    EXPECT_EQ(fields.items.back().kind, RtfInline::Raw);
    EXPECT_EQ(fields.items.back().text, QStringLiteral("2004"));

    // Table: two cells and the row end, with the row definition.
    EXPECT_EQ(doc.paragraphs[6].end, RtfParagraph::Cell);
    EXPECT_EQ(doc.paragraphs[7].end, RtfParagraph::Cell);
    EXPECT_EQ(doc.paragraphs[8].end, RtfParagraph::Row);
    EXPECT_TRUE(doc.paragraphs[6].rowDefinition.startsWith("\\trowd\\trgaph108"));
    EXPECT_TRUE(doc.paragraphs[6].rowDefinition.contains("\\cellx4000"));
    EXPECT_TRUE(doc.paragraphs[6].format.inTable);

    const RtfParagraph &last = doc.paragraphs.back();
    EXPECT_EQ(last.end, RtfParagraph::None);
    EXPECT_EQ(last.Text(), QString::fromUtf8("\u00c4\u20ac \U0001F600 end"));
}

TEST(RtfRoundTrip, CodePageAndUnicodeText)
{
    const QByteArray source("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 \\u1078? \\uc0\\u-10179\\u-8704  \\'93x\\'94}");
    const RtfDocument doc = readOrFail(source);
    const QString expected = QString::fromUtf8("caf\u00e9 \u20ac \u0436 \U0001F600 \u201cx\u201d");
    EXPECT_EQ(doc.PlainText(), expected);
    const QByteArray saved = RtfWriter::Write(doc);
    EXPECT_TRUE(saved.contains("caf\\'e9 \\'80 \\u1078? \\u-10179?\\u-8704? \\'93x\\'94")) << saved.toStdString();
    EXPECT_EQ(readOrFail(saved).PlainText(), expected);
    EXPECT_EQ(RtfText::PlainAnsiText(saved), QByteArray("caf\xe9 \x80 ? ? \x93x\x94"));
}

TEST(RtfRoundTrip, OtherCodePage)
{
    // \ansicpg1251: Cyrillic bytes; written back as \u (the writer's code page is 1252).
    const QByteArray source("{\\rtf1\\ansi\\ansicpg1251 \\'e6\\'e0}");
    const RtfDocument doc = readOrFail(source);
    const QString text = doc.PlainText();
    if (text == QString::fromUtf8("\u0436\u0430")) {
        EXPECT_EQ(readOrFail(RtfWriter::Write(doc)).PlainText(), text);
    } else {
        // Without a codec for 1251 the bytes read as cp1252.
        EXPECT_EQ(text, QString::fromUtf8("\u00e6\u00e0"));
    }
}

TEST(RtfRoundTrip, PlainTextAsAnEditorSavesIt)
{
    const struct {
        const char *rtf;
        const char *plain;
    } cases[] = {
        {"{\\rtf1 Hello\\par}", "Hello\r\n"},
        {"{\\rtf1 Hello}", "Hello"},
        {"{\\rtf1 }", ""},
        {"{\\rtf1 a\\tab b\\line c\\par d\\par}", "a\tb\r\nc\r\nd\r\n"},
        {"{\\rtf1 x {\\field{\\*\\fldinst{MERGEFIELD Age }}#\\'abAge\\'bb} y}", "x \xc2\xab" "Age\xc2\xbb y"},
        {"{\\rtf1 {\\*\\unknown hidden}{\\info{\\title T}}shown}", "shown"},
        {"plain \xe9 text", "plain \xc3\xa9 text"}, // not RTF: taken as cp1252 text
    };
    for (const auto &c : cases)
        EXPECT_EQ(RtfText::PlainText(QByteArray(c.rtf)), QString::fromUtf8(c.plain)) << c.rtf;
}

TEST(RtfRoundTrip, KeptGroupsAreCanonicalAndStable)
{
    // Unknown destinations come back in one canonical 7-bit form that does
    // not change on further round trips.
    const QByteArray source("{\\rtf1{\\*\\mine \\a1  b\\'E9{\\c}\\u300 x\\bin2 ab}\\pard x{\\*\\other\\d-2 q}\\par}");
    const RtfDocument doc = readOrFail(source);
    EXPECT_EQ(doc.headerExtra, QByteArray("{\\*\\mine\\a1  b\\'e9{\\c}\\u300?\\bin2 ab}"));
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    ASSERT_EQ(doc.paragraphs[0].items.size(), 2u);
    EXPECT_EQ(doc.paragraphs[0].items[1].RawRtf(), QByteArray("{\\*\\other\\d-2 q}"));
    const RtfDocument again = readOrFail(RtfWriter::Write(doc));
    EXPECT_TRUE(again == doc) << dumpDocument(again);
}

TEST(RtfRoundTrip, SmallTexts)
{
    // Shapes that once changed on a second reading.
    const char *const texts[] = {
        "{\\rtf1{\\foo}x}",
        "{\\rtf1\\f0 {\\*\\x y}a\\par b}",
        "{\\rtf1{\\fonttbl{\\f0 A\\'e9\\'0c;}{\\f1 Times }}{\\stylesheet{\\s1 H\\tab x;}}x}",
        "{\\rtf1 a\\cellx100 b\\cell\\row \\cellx200 c\\cell\\row}",
        "{\\rtf1{\\field{\\*\\fldinst{\\*\\fldinst X}\\page}{\\fldrslt y}}}",
        "{\\rtf1{\\*\\p \\'01x\\'a{}}}",
        "{\\rtf1\\uc2 {\\listtext \\u233??x}}",
        "{\\rtf1 \\\xb9 \\' x}",
        "{\\rtf1{\\field{\\*\\fldinst{ FORMCHECKBOX {\\*\\formfield{\\fftype1{\\*\\ffname a\\'0cb\\tab c}}}}}{\\fldrslt }}}",
        "{\\rtf1{\\stylesheet{;}{Plain;}{\\s2 Two;}{\\*\\cs3 Three;}}x}",
        "{\\rtf1 a\\\tb{\\field{\\*\\fldinst X}{\\fldrslt c\\\td\\par}}}",
        "{\\rtf1{\\*\\shppict{\\p x}{\\pict\\pngblip 00}}}",
        "{\\rtf1{\\pict\\wmetafile8\\jpegblip\\pich 616}}",
        "{\\rtf1{\\fonttbl}{\\colortbl;}x{\\*\\fonttbl here}{\\fonttbl{\\f1 B;}}{\\stylesheet{\\s1 A;}}}",
        "{\\rtf1\\ansi\\ansicpg1251{\\*\\x \\'8d}{\\pntext \\'e6}{\\field{\\*\\fldinst X}{\\fldrslt \\'e6\\par}}x}",
        "{\\rtf{\\fonttbl\\f0\\fcharset-8",
        "{\\rtf1{\\fonttbl{\\f0\\fprq-2\\fcharset-8 Arial;}}\\f0 x}",
        // Texts read in a font's own code page.
        "{\\rtf{\\fonttbl\\f0\\fcharset2}\\f1{\\field{\\fldrslt\\par'9",
        "{\\rtf\\d{\\fonttbl\\f0f\\fcharset128a\xff",
        "{\\rtf{\\fonttbl{\\f0\\fcharset2tb}\n}\xffr{\\stylesheet{\\\\b",
        "{\\rtf{\\field{\\fldinst{\\*\\\x01\\p{\\field", // a backslash before a control character
        "{\\rtf{\\field{\\fldinst{\\field{\\'\\fldrslt t", // a \\' without its digits inside a nested field
        "{\\rtf\\ansicpg1025{\\field{\\fldrslt\\par\\;", // "\\;" in a field's result, in an EBCDIC code page
        // A lead byte without its second byte, which stands for nothing, between "{\\*" and a word.
        "{\\rtf\\ansicpg932{\\field{\\fldrslt{\\*\x82\\i7d\\par",
        "{\\rtf\\ansicpg932 a{\\*\x82\\i7 d}b}",
        // A nested table, read as paragraphs of the outer cell.
        "{\\rtf1\\trowd\\cellx100\\pard\\intbl\\itap2 a\\nestcell{\\*\\nesttableprops\\trowd\\cellx50\\nestrow}"
        "{\\nonesttables\\par}\\pard\\intbl b\\cell\\row}",
        "{\\rtf1\\deff0{\\fonttbl{\\f0\\fcharset2 Symbol;}}{\\colortbl;\\red1\\green2\\blue3;}{\\pict\\pngblip abcdef}x}",
        "{\\rtf1{\\fonttbl{\\f0\\fcharset2 Symbol;}{\\f1\\fcharset204 A;}{\\f2\\fcharset128 B;}}\\f0 abc\\u97?\\f1\\'e9\\u233?\\f2\\'82\\'a0\\'82}",
        "{\\rtf1{\\fonttbl{\\f0\\fcharset204 \\'cf;}}{\\stylesheet{\\s1 \\'cf;}}\\f0{\\field{\\*\\fldinst \\'cf}{\\fldrslt \\'cf}}}",
    };
    std::vector<QByteArray> cases(std::begin(texts), std::end(texts));
    // Names that reach their limit: a check box's name read in pieces (a NUL
    // byte ends one, and the copy has none) where the last piece is longer
    // than the room left, and a font's and a style's name whose last room is
    // half of a surrogate pair.
    const QByteArray pair = "\\u55357?\\u56832?";
    cases.push_back("{\\rtf1{\\field{\\*\\fldinst{ FORMCHECKBOX {\\*\\formfield{\\fftype1{\\*\\ffname "
                    + QByteArray("ab\0c", 4).repeated(200) + "}}}}}{\\fldrslt }}}");
    cases.push_back("{\\rtf1{\\fonttbl{\\f0 " + QByteArray(255, 'a') + pair + ";}}\\f0 x}");
    cases.push_back("{\\rtf1{\\stylesheet{\\s1 " + QByteArray(1023, 'a') + pair + ";}}\\s1 x}");
    for (const QByteArray &text : cases) {
        RtfReaderOptions lenient;
        lenient.lenient = true;
        const auto doc = RtfReader::Parse(text, nullptr, lenient);
        ASSERT_TRUE(doc) << text.constData();
        for (auto form : {RtfWriterOptions::PlainRuns, RtfWriterOptions::GroupedRuns}) {
            RtfWriterOptions options;
            options.runs = form;
            const QByteArray saved = RtfWriter::Write(*doc, options);
            const RtfDocument again = readOrFail(saved);
            EXPECT_TRUE(again == *doc) << text.constData() << "\n" << saved.toStdString() << "\n" << dumpDocument(*doc) << "---\n"
                                       << dumpDocument(again);
        }
    }
}

} // namespace
