#include "documents/RtfCodePage.h"
#include "documents/RtfReader.h"
#include "documents/RtfWriter.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Every code page a document may name reads, with a non-ASCII byte in each
// kind of group the reader copies as it stands, and what is written reads
// back the same. Some of these code pages have decoders on this platform
// that carry no name; the reader must not need one.
TEST(RtfCodePages, EveryCodePageReadsAByteInEveryCopiedGroup)
{
    struct Group {
        const char *what;
        const char *before; // between the header and the font table's font entry end
        const char *fontExtra;
        const char *body;
    } groups[] = {
        {"tiny document", "", "", "{\\pn \xff"},
        {"list number group", "", "", "\\pard{\\pntext \xe9}{\\*\\pn\\pnlvlbody{\\pntxta \xe9}}Text\\par"},
        {"unknown kept group", "", "", "\\pard Text{\\*\\mykept \\'e9\xe9}\\par"},
        {"group in the header", "{\\*\\generator Writer \xe9;}", "", "\\pard Text\\par"},
        {"group in a font entry", "", "{\\*\\falt Caf\xe9}", "\\pard Text\\par"},
        {"group in a style", "", "", "\\pard Text\\par"},
        {"field kept whole", "", "",
         "\\pard {\\field{\\*\\fldinst HYPERLINK \"http://x/\xe9\"}{\\fldrslt Caf\\'e9}}\\par"},
        {"form field", "", "",
         "\\pard {\\field{\\*\\fldinst FORMTEXT {\\*\\formfield{\\fftype0{\\*\\ffname N\xe9}}}}"
         "{\\fldrslt \xe9}}\\par"},
        {"picture group", "", "", "\\pard {\\pict{\\*\\blipuid \xe9}\\pngblip 00}\\par"},
        {"text in the body", "", "", "\\pard Caf\\'e9 \xe9\\par"},
    };
    for (const int codePage : RtfCodePage::Known()) {
        for (const Group &g : groups) {
            SCOPED_TRACE(std::to_string(codePage) + ": " + g.what);
            QByteArray rtf = "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(codePage);
            if (QByteArray(g.what) == "tiny document") {
                rtf += g.body; // the shortest input that once brought the reader down
            } else {
                rtf += QByteArray("\\deff0") + g.before + "{\\fonttbl{\\f0\\fswiss Arial" + g.fontExtra
                    + ";}}{\\stylesheet{\\s1 Heading{\\*\\mykept \xe9};}}" + g.body + "}";
            }
            RtfReaderOptions lenient;
            lenient.lenient = true;
            RtfReader reader(lenient);
            RtfDocument doc;
            ASSERT_TRUE(reader.Read(rtf, &doc)) << reader.ErrorString().toStdString();
            const QByteArray once = RtfWriter::Write(doc);
            RtfDocument again;
            ASSERT_TRUE(RtfReader().Read(once, &again)) << once.toStdString();
            EXPECT_EQ(again.PlainText(), doc.PlainText());
            EXPECT_EQ(RtfWriter::Write(again), once);
            if (QByteArray(g.what) == "text in the body") {
                // The byte means what the document's code page says it means.
                const RtfCodePage *page = RtfCodePage::Get(codePage);
                if (codePage != RtfCodePage::Symbol && page && !page->MultiByte()) {
                    EXPECT_TRUE(doc.PlainText().contains(QChar(page->DecodeByte(0xe9))))
                        << doc.PlainText().toStdString();
                }
            }
        }
    }
}

// In a multi-byte code page a character's lead byte may come as \'hh and its
// trail byte as the plain letter after it. Wherever the pair stands (body
// text, a field's result, a field kept whole, a kept group with text of its
// own) it reads as one character, and what is written reads back the same.
TEST(RtfCodePages, MultiByteCharacterSplitBetweenTokensReadsTheSameEverywhere)
{
    struct Page {
        int codePage;
        const char *lead; // \'hh, followed by "a" as the trail byte
        char16_t character;
    } pages[] = {
        {932, "\\'82", 0xFF22}, {936, "\\'81", 0x4E64}, {949, "\\'81", 0xAC35},
        {950, "\\'a4", 0x5140}, {10001, "\\'82", 0xFF22},
    };
    struct Place {
        const char *what;
        const char *before; // the character goes between these
        const char *after;
        bool shown; // the character is in the document's text
        bool whole = true; // the two bytes meet with nothing between them
    } places[] = {
        {"body text", "\\pard ", "\\par", true},
        {"field result", "\\pard {\\field{\\*\\fldinst PAGE }{\\fldrslt ", "}}\\par", true},
        {"result of a field kept whole", "\\pard {\\field{\\*\\fldinst PAGE }{\\fldrslt {\\pn}", "}}\\par", true},
        {"result without an instruction", "{\\field{\\fldrslt{\\pn}", "\n}", true},
        {"instruction of a field kept whole", "\\pard {\\field{\\*\\fldinst PAGE ", "}{\\fldrslt {\\pn}x}}\\par",
         false},
        {"kept group with its own text", "\\pard{\\pntext ", "}Text\\par", false},
        {"unknown kept group", "\\pard Text{\\*\\mykept ", "}\\par", false},
        {"field copy with a Unicode skip count after the lead", "\\pard {\\field{\\fldrslt{\\pn}", "\\uc1 }}\\par",
         false, false},
    };
    for (const Page &page : pages) {
        if (!RtfCodePage::Get(page.codePage))
            continue; // no decoder on this platform
        for (const Place &place : places) {
            SCOPED_TRACE(std::to_string(page.codePage) + ": " + place.what);
            const QByteArray rtf = "{\\rtf1\\ansicpg" + QByteArray::number(page.codePage) + " " + place.before
                + page.lead + "a" + place.after + "}";
            RtfReaderOptions lenient;
            lenient.lenient = true;
            RtfReader reader(lenient);
            RtfDocument doc;
            ASSERT_TRUE(reader.Read(rtf, &doc)) << reader.ErrorString().toStdString();
            if (place.shown) {
                EXPECT_TRUE(doc.PlainText().contains(QChar(page.character))) << doc.PlainText().toStdString();
            }
            const QByteArray once = RtfWriter::Write(doc);
            RtfDocument again;
            ASSERT_TRUE(RtfReader().Read(once, &again)) << once.toStdString();
            EXPECT_TRUE(again == doc) << once.toStdString();
            EXPECT_EQ(RtfWriter::Write(again), once);
            // A kept copy holds the character, not a lone lead byte's stand-in.
            if (place.whole) {
                EXPECT_FALSE(QString::fromLatin1(once).contains(QRegularExpression(QStringLiteral("\\\\u-3(?![0-9])"))))
                    << once.toStdString();
            }
        }
    }
}

// A lead byte with no trail byte before the group ends stands for nothing
// readable, and the document still reads back the same.
TEST(RtfCodePages, LeadByteAtAGroupsEndReadsBackTheSame)
{
    const char *bodies[] = {
        "\\pard A{\\b \\'82}a\\par",
        "\\pard {\\field{\\*\\fldinst PAGE }{\\fldrslt {\\pn}\\'82}}a\\par",
        "\\pard {\\field{\\*\\fldinst PAGE }{\\fldrslt \\'82}}a\\par",
        "\\pard{\\pntext \\'82}a\\par",
        "\\pard {\\*\\mykept \\'82}a\\par",
    };
    for (const int codePage : {932, 936, 949, 950, 10001, 65001}) {
        if (!RtfCodePage::Get(codePage))
            continue;
        for (const char *body : bodies) {
            SCOPED_TRACE(std::to_string(codePage) + ": " + body);
            const QByteArray rtf = "{\\rtf1\\ansicpg" + QByteArray::number(codePage) + " " + body + "}";
            RtfDocument doc;
            RtfReader reader;
            ASSERT_TRUE(reader.Read(rtf, &doc)) << reader.ErrorString().toStdString();
            EXPECT_TRUE(doc.PlainText().contains(u'a')) << doc.PlainText().toStdString();
            const QByteArray once = RtfWriter::Write(doc);
            RtfDocument again;
            ASSERT_TRUE(RtfReader().Read(once, &again)) << once.toStdString();
            EXPECT_TRUE(again == doc) << once.toStdString();
        }
    }
}

// Some code pages a document may name read ASCII bytes as other characters
// (the EBCDIC ones). Text copied as it stands into a kept group or a field
// kept whole must still read back as what the document's code page says.
TEST(RtfCodePages, CodePageReadingAsciiBytesOtherwiseReadsBackTheSame)
{
    struct Place {
        const char *what;
        const char *body;
        bool shown; // "Ab0" is in the document's text
    } places[] = {
        {"unclosed field kept whole", "{\\field{\\fldrslt{Ab0\\par", true},
        {"result of a field kept whole", "\\pard {\\field{\\*\\fldinst PAGE }{\\fldrslt {\\pn}Ab0}}\\par", true},
        {"instruction of a field kept whole", "\\pard {\\field{\\*\\fldinst Ab0 }{\\fldrslt {\\pn}x}}\\par", false},
        {"escaped bytes in a field kept whole", "\\pard {\\field{\\*\\fldinst PAGE }{\\fldrslt {\\pn}\\'41\\'62\\'30}}\\par",
         true},
        {"kept group with its own text", "\\pard{\\pntext Ab0}Text\\par", false},
        {"unknown kept group", "\\pard Text{\\*\\mykept Ab0}\\par", false},
        {"body text", "\\pard Ab0\\par", true},
    };
    int tried = 0;
    for (const int codePage : {37, 500, 875, 1025, 1026}) {
        const RtfCodePage *page = RtfCodePage::Get(codePage);
        if (!page || page->DecodeByte('0') == u'0')
            continue;
        ++tried;
        const QString text = page->Decode("Ab0");
        for (const Place &place : places) {
            SCOPED_TRACE(std::to_string(codePage) + ": " + place.what);
            const QByteArray rtf = "{\\rtf1\\ansicpg" + QByteArray::number(codePage) + " " + place.body + "}";
            RtfReaderOptions lenient;
            lenient.lenient = true;
            RtfReader reader(lenient);
            RtfDocument doc;
            ASSERT_TRUE(reader.Read(rtf, &doc)) << reader.ErrorString().toStdString();
            if (place.shown) {
                EXPECT_TRUE(doc.PlainText().contains(text)) << doc.PlainText().toStdString();
            }
            const QByteArray once = RtfWriter::Write(doc);
            RtfDocument again;
            ASSERT_TRUE(RtfReader().Read(once, &again)) << once.toStdString();
            EXPECT_TRUE(again == doc) << once.toStdString();
            EXPECT_EQ(RtfWriter::Write(again), once);
        }
    }
    if (tried == 0)
        GTEST_SKIP() << "no such code page on this platform";
}

} // namespace

// Each run is decoded on its own: a lead byte left at one run's end never
// joins the next run's first byte, however often the page decodes.
TEST(RtfCodePages, MultiByteRunsAreDecodedEachOnItsOwn)
{
    const struct {
        int codePage;
        const char *character; // two bytes
        char16_t decoded;
    } pages[] = {
        {932, "\x82" "a", 0xFF22}, {936, "\x81" "a", 0x4E64}, {949, "\x81" "a", 0xAC35}, {950, "\xa4" "a", 0x5140},
    };
    for (const auto &page : pages) {
        const RtfCodePage *codePage = RtfCodePage::Get(page.codePage);
        if (!codePage)
            continue; // no decoder on this platform
        SCOPED_TRACE(page.codePage);
        const QByteArray whole(page.character);
        const QString expected(QChar(page.decoded));
        ASSERT_EQ(codePage->Decode(whole), expected);
        for (int round = 0; round < 2; ++round) {
            const QString cut = codePage->Decode(whole.left(1)); // a lead byte alone
            EXPECT_FALSE(cut.contains(expected));
            EXPECT_EQ(codePage->Decode("a"), QStringLiteral("a")) << "the lead byte is gone with its run";
            EXPECT_EQ(codePage->Decode("x" + whole), QStringLiteral("x") + expected);
        }
    }
}
