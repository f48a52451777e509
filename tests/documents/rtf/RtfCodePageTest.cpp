#include "documents/RtfCodePage.h"
#include "documents/RtfReader.h"
#include "documents/RtfWriter.h"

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

} // namespace
