/*
 * Tests RtfShapeText::Carry, which brings text-bearing shapes from an inserted file into a target
 * document and renumbers fonts, colours and styles into the target's own tables. Each case parses
 * the fixed Target and a file made of FileHeader, "\pard ", a body and "\par}". It then calls
 * Carry with a callback and gathers the Raw items of the file's first paragraph as RTF. The
 * expected strings show \f1 becoming \f2 and \s3 becoming \s1, with \plain added after \pard,
 * while \shprslt and a SHAPE field's wrapper are dropped. A second test checks that the target's
 * tables gain each needed entry once.
 */
#include "documents/RtfReader.h"
#include "documents/RtfShapeText.h"

#include <gtest/gtest.h>

namespace {

// The document shapes go into: its \f1 is Symbol and it has no colours or
// styles beyond Normal.
const char *const Target = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1\\fcharset2 Symbol;}}"
                           "{\\stylesheet{\\s0 Normal;}}\\pard x\\par}";
// The inserted file's tables: \f1 Courier New, \cf1 red, \s3 "Box Text".
const char *const FileHeader = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Courier New;}}"
                               "{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}{\\s3\\i Box Text;}}";

struct ShapeCase {
    const char *name;
    // Written as one paragraph, so the kept groups land in paragraphs[0].
    const char *body;         // the file's body
    const char *expected;     // what its kept group reads after Carry
};

TEST(RtfShapeText, ShapesComeWithTheirTextInTheDocumentsNumbers)
{
    // In the target, Courier New becomes \f2, red \cf1, "Box Text" \s1.
    const ShapeCase cases[] = {
        {"text box",
         "{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt\\pard\\s3\\f1\\cf1 Box\\par}}"
         "{\\shprslt{\\*\\do\\dptxbx{\\dptxbxtext\\pard\\f1 Box\\par}}}}",
         "{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt\\pard\\s1\\plain\\f2\\cf1 Box\\par}}}"},
        {"shape field",
         "{\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst{\\shptxt\\pard\\f1 In field\\par}}}}}",
         "{\\shp{\\*\\shpinst{\\shptxt\\pard\\plain\\f2 In field\\par}}}"},
        {"group of shapes",
         "{\\shpgrp{\\*\\shpinst\\shpleft0}{\\shp{\\*\\shpinst{\\shptxt\\pard\\f1 One\\par}}}"
         "{\\shp{\\*\\shpinst{\\shptxt\\pard\\f0 Two\\par}}}}",
         "{\\shpgrp{\\*\\shpinst\\shpleft0}{\\shp{\\*\\shpinst{\\shptxt\\pard\\plain\\f2 One\\par}}}"
         "{\\shp{\\*\\shpinst{\\shptxt\\pard\\plain\\f0 Two\\par}}}}"},
        // Nothing to carry: a picture shape, and a field whose result is no shape.
        {"picture shape",
         "{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv{\\pict\\pngblip 89}}}}}",
         "{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv{\\pict\\pngblip 89}}}}}"},
        {"field of paragraphs",
         "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1\\par 2}}",
         "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1\\par 2}}"},
    };
    // Both documents are parsed afresh per case because Carry changes the target's tables.
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<RtfDocument> document = RtfReader::Parse(Target);
        std::optional<RtfDocument> file =
            RtfReader::Parse(QByteArray(FileHeader) + "\\pard " + c.body + "\\par}");
        ASSERT_TRUE(document && file);
        // Counts callback calls; one per carried \shptxt, so "group of shapes" expects 2 and
        // "picture shape" expects 0.
        int cleaned = 0;
        RtfShapeText::Carry(*document, *file, [&](RtfDocument &) { ++cleaned; });
        QByteArray kept;
        for (const RtfInline &i : file->paragraphs[0].items) {
            // Only Raw items hold the kept groups; text runs such as a field's plain result are
            // not compared.
            if (i.kind == RtfInline::Raw)
                kept += i.RawRtf();
        }
        EXPECT_EQ(kept.toStdString(), std::string(c.expected));
        EXPECT_EQ(cleaned, int(QByteArray(c.expected).count("\\shptxt")));
    }
}

// Two shapes that both use Courier New, red and "Box Text" must add each only once: three fonts
// (Courier New after Symbol, so \f2), two colours with red at 1, and two styles.
TEST(RtfShapeText, TablesGrowOnlyByWhatTheTextNeeds)
{
    std::optional<RtfDocument> document = RtfReader::Parse(Target);
    std::optional<RtfDocument> file = RtfReader::Parse(
        QByteArray(FileHeader) + "\\pard {\\shp{\\*\\shpinst{\\shptxt\\pard\\s3\\f1\\cf1 A\\par}}}"
                                 "{\\shp{\\*\\shpinst{\\shptxt\\pard\\s3\\f1\\cf1 B\\par}}}\\par}");
    ASSERT_TRUE(document && file);
    RtfShapeText::Carry(*document, *file, [](RtfDocument &) {});
    EXPECT_EQ(document->fonts.size(), 3u);
    EXPECT_EQ(document->FontNumberByName(QStringLiteral("Courier New")), 2);
    ASSERT_EQ(document->colors.size(), 2u);
    EXPECT_EQ(document->colors[1].red, 255);
    ASSERT_NE(document->FindStyleByName(QStringLiteral("Box Text")), nullptr);
    EXPECT_EQ(document->styles.size(), 2u);
}

} // namespace
