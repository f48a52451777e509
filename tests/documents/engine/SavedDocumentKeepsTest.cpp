// What a saved document keeps as it was read: equations in their group, the
// look of a field's result, border line styles and distances, footnotes and
// equation fields of an inserted file. Each case is read back by our reader and through LibreOffice.

#include "EngineTestSupport.h"

#include "common/LibreOfficeReader.h"
#include "documents/rtf/RtfTestSupport.h"
#include "documents/LibreOfficeConverter.h"
#include "documents/RtfWriter.h"

#include <functional>

using namespace enginetest;

namespace {

// RTF header put before every case's body; the test adds the closing brace. Cases rely on what it
// declares. \f1 is Arial, so a result in \f1\fs16 reads back as Arial 8pt. \f34 serves the math
// runs, and \cs15 is the hyperlink character style. The \ts11 table style's row borders are one of
// the fragments the borders case expects to be kept.
const char *const Head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}"
                         "{\\f34\\froman Cambria Math;}}{\\colortbl;\\red0\\green0\\blue255;}"
                         "{\\stylesheet{\\s0 Normal;}{\\*\\cs15\\ul\\cf1 Hyperlink;}"
                         "{\\*\\ts11\\tsrowd\\trbrdrt\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10\\tsvertalt Table Grid;}}";

// One document under test. The test writes Head, body and a closing brace to "<name>.in.rtf" and
// saves it as "<name>.rtf". It then checks the file in two rounds: kept and text against our own
// reader, then outside against LibreOffice's conversion.
struct Case {
    const char *name;
    // RTF that goes between the header and the closing brace; it may use the fonts, colour and
    // styles that Head declares.
    const char *body;
    bool inserted;       // put into a new document with InsertFile, else opened and saved
    QList<QByteArray> kept; // in the saved RTF as written
    QString text;        // what every reader reads, paragraphs joined by "\n"
    // Checks LibreOffice's reading of the saved file (flat OpenDocument XML).
    std::function<void(const QByteArray &)> outside;
};

// The properties of the automatic text style of the span that holds `text`.
QByteArray spanLook(const QByteArray &xml, const QByteArray &text)
{
    // Only the first occurrence of text is looked at, so callers pass a string that is unique in
    // the XML, such as ">boxed<" with its tag brackets.
    const qsizetype at = xml.indexOf(text);
    if (at < 0)
        return "(not found: " + text + ")";
    const QByteArray open = "<text:span text:style-name=\"";
    // The span holding the text is taken to be the nearest span opening before it, found by
    // searching backwards from the match.
    const qsizetype span = xml.lastIndexOf(open, at);
    if (span < 0)
        return "(no span)";
    const qsizetype nameFrom = span + open.size();
    // The style name runs up to the next quote, e.g. "T3" from text:style-name="T3".
    const QByteArray name = xml.mid(nameFrom, xml.indexOf('"', nameFrom) - nameFrom);
    // The style is looked up by its name together with the text family, so a style of another
    // family with the same name is passed over.
    const qsizetype style = xml.indexOf("style:name=\"" + name + "\" style:family=\"text\"");
    const qsizetype props = xml.indexOf("<style:text-properties", style);
    // The result is the text-properties element without its closing "/>". Callers test it with
    // contains, e.g. for "8pt" or border="0.51pt solid.
    return style < 0 || props < 0 ? QByteArray("(no style)") : xml.mid(props, xml.indexOf("/>", props) - props);
}

// The order matters: LibreOffice's results are matched back to the cases by index.
std::vector<Case> cases()
{
    return {
        {"equation",
         "\\pard The area is {\\mmath{\\*\\moMath{\\*\\msSup{\\*\\me{\\mr\\i\\f34 x}}{\\*\\msup{\\mr\\i\\f34 2}}}}}"
         " square metres.\\par",
         false,
         {"{\\mmath{\\*\\moMath"},
         QStringLiteral("The area is  square metres."),
         [](const QByteArray &xml) { EXPECT_TRUE(xml.contains("square metres.")); }},
        {"field results",
         "\\pard See {\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt{\\cs15\\ul\\cf1 the site}}}"
         " now.\\par\\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt{\\f1\\fs16 3}}} end.\\par",
         false,
         {"\\cf1\\ul\\cs15 {\\field", "\\f1\\fs16 {\\field"},
         QStringLiteral("See the site now.\nPage 3 end."),
         [](const QByteArray &xml) {
             // The PAGE field's result was written \f1\fs16. \f1 is Arial in Head, and \fs counts
             // half-points, so 16 gives 8pt.
             const QByteArray page = spanLook(xml, "<text:page-number");
             EXPECT_TRUE(page.contains("Arial") && page.contains("8pt")) << page.toStdString();
         }},
        {"borders",
         "\\pgbrdrt\\brdrs\\brdrw10\\pgbrdrb\\brdrdb\\brdrw15\\pard A {\\chbrdr\\brdrs\\brdrw10 boxed} word.\\par"
         "\\trowd\\trbrdrt\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10\\cellx3000\\pard\\intbl Cell\\cell\\row"
         "\\pard After.\\par\\sect\\sectd\\pgbrdrl\\brdrdot\\brdrw20\\pard Second section.\\par",
         false,
         {"\\pgbrdrt\\brdrs\\brdrw10\\pgbrdrb\\brdrdb\\brdrw15", "\\chbrdr\\brdrs\\brdrw10 boxed",
          "\\tsrowd\\trbrdrt\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10\\tsvertalt",
          "\\trowd\\trbrdrt\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10\\cellx3000",
          "\\pgbrdrl\\brdrdot\\brdrw20"},
         QStringLiteral("A boxed word.\nCell\n\nAfter.\nSecond section."),
         [](const QByteArray &xml) {
             // \brdrw10 is 10 twips, half a point, which LibreOffice reports as 0.51pt.
             EXPECT_TRUE(xml.contains("fo:border-top=\"0.51pt solid")) << "page border";
             EXPECT_TRUE(xml.contains("fo:border-bottom=\"2.24pt double")) << "page border";
             // The character border \chbrdr must end up on the span that holds "boxed".
             EXPECT_TRUE(spanLook(xml, ">boxed<").contains("border=\"0.51pt solid")) << spanLook(xml, ">boxed<").toStdString();
         }},
        {"inserted footnote",
         "\\pard Note{\\footnote\\pard\\plain\\chftn See {\\field{\\*\\fldinst HYPERLINK \"http://x/\"}"
         "{\\fldrslt{\\ul the x site}}}, {\\field{\\*\\fldinst REF a}{\\fldrslt {\\field{\\*\\fldinst PAGE}"
         "{\\fldrslt 7}} pages}} and{\\object\\objemb{\\*\\objdata 0105}{\\result{ the object}}}.} here.\\par",
         true,
         {"{\\footnote", "{{\\ul the x site}}"},
         QStringLiteral("Note here.\n"),
         [](const QByteArray &xml) {
             const qsizetype note = xml.indexOf("<text:note-body>");
             ASSERT_GE(note, 0);
             EXPECT_LT(note, xml.indexOf("the x site"));
             EXPECT_TRUE(spanLook(xml, ">the x site<").contains("underline-style=\"solid")) << "the link's look";
             // Both results nested in the footnote must be shown after it opens: the REF whose
             // result holds a PAGE result "7", and the object's result.
             for (const char *shown : {"7 pages", "and the object."})
                 EXPECT_GT(xml.indexOf(shown), note) << shown;
         }},
        // A page border's distance from the text.
        {"border distance",
         "\\pgbrdrt\\brdrs\\brdrw10\\brsp24\\pgbrdrb\\brdrs\\brdrw10\\brsp24\\pard Framed page.\\par",
         false,
         {"\\pgbrdrt\\brdrs\\brdrw10\\brsp24\\pgbrdrb\\brdrs\\brdrw10\\brsp24", "\\pard\\plain Framed"},
         QStringLiteral("Framed page."),
         [](const QByteArray &xml) {
             // Only the page layout element's own attributes are checked, up to its closing '>'.
             const qsizetype at = xml.indexOf("<style:page-layout-properties fo:page-width");
             ASSERT_GE(at, 0);
             const QByteArray page = xml.mid(at, xml.indexOf('>', at) - at);
             EXPECT_TRUE(page.contains("fo:border-top=\"0.51pt solid")) << page.toStdString();
             // \brsp24 asks for space between border and text. A padding that is present and not
             // "0in" shows the space came through.
             EXPECT_TRUE(page.contains("fo:padding-top=\"") && !page.contains("fo:padding-top=\"0in\""))
                 << page.toStdString();
         }},
        // LibreOffice's form of a footnote, behind a star, with a field in it.
        {"inserted starred footnote",
         "\\pard Note{\\super \\chftn}{\\*\\footnote\\pard\\plain{\\super \\chftn} See {\\field{\\*\\fldinst HYPERLINK "
         "\"http://x/\"}{\\fldrslt{\\ul the x site}}} now.} here.\\par",
         true,
         {"{\\*\\footnote", "{{\\ul the x site}}"},
         QStringLiteral("Note here.\n"),
         [](const QByteArray &xml) {
             const qsizetype note = xml.indexOf("<text:note-body>");
             ASSERT_GE(note, 0);
             EXPECT_GT(xml.indexOf("the x site"), note);
             // The footnote sits behind \* with its own superscript \chftn, and LibreOffice still
             // numbers it, here 1.
             EXPECT_TRUE(xml.contains("<text:note-citation>1</text:note-citation>")) << "the footnote's number";
         }},
        // Equation fields Word shows without a stored result.
        {"inserted equation fields",
         "\\pard Area 12 m{\\field{\\*\\fldinst EQ \\\\s\\\\up8(2)}{\\fldrslt }}, half {\\field{\\*\\fldinst "
         "EQ \\\\f(1,2)}} and {\\field{\\*\\fldinst  eq \\\\o(\\\\s\\\\up5(a),b\\\\,c)}} end."
         "{\\footnote\\pard\\plain\\chftn  Volume in m{\\field{\\*\\fldinst EQ \\\\s\\\\up8(3)}}.}\\par",
         true,
         {"Area 12 m2, half 1/2 and ab,c end.", " Volume in m{3}.}"},
         QStringLiteral("Area 12 m2, half 1/2 and ab,c end.\n"),
         [](const QByteArray &xml) {
             EXPECT_TRUE(xml.contains("Area 12 m2, half 1/2 and ab,c end."));
             const qsizetype note = xml.indexOf("<text:note-body>");
             ASSERT_GE(note, 0);
             EXPECT_GT(xml.indexOf("Volume in m3."), note);
         }},
    };
}

} // namespace

TEST(SavedDocumentKeepsLibreOffice, WhatItReadReadsBackTheSame)
{
    // Holds every input and output file for this run.
    TempDir dir;
    // Collects each output path so that all of them go to LibreOffice in one conversion at the
    // end.
    QStringList saved;
    const std::vector<Case> all = cases();
    for (const Case &c : all) {
        SCOPED_TRACE(c.name);
        // Writes Head, body and the closing brace.
        const QString in = TestFiles::Write(dir.file(QString::fromLatin1(c.name) + QStringLiteral(".in.rtf")),
                                            QByteArray(Head) + c.body + "}");
        TestEngine word;
        // An inserted case goes into a fresh document through InsertFile; the other cases are
        // opened and saved as they stand.
        if (c.inserted) {
            word->FileNew();
            word->InsertFile(in);
        } else {
            word->FileOpen(in);
        }
        const QString out = dir.file(QString::fromLatin1(c.name) + QStringLiteral(".rtf"));
        word->FileSaveAs(out);
        saved << out;
        const QByteArray rtf = readFile(out);
        for (const QByteArray &kept : c.kept)
            EXPECT_TRUE(rtf.contains(kept)) << kept.toStdString() << "\n" << rtf.toStdString();
        // An inserted file brings what its fields and objects show, never the fields or objects.
        for (const char *active : {"\\field", "\\object", "\\objdata"})
            EXPECT_TRUE(!c.inserted || !rtf.contains(active)) << active << "\n" << rtf.toStdString();
        // Our reader: the same text, and written again the same.
        const RtfDocument doc = readDocument(out);
        EXPECT_EQ(paragraphTexts(doc).toStdString(), c.text.toStdString());
        // The file is read twice, and writing each reading must give equal bytes.
        EXPECT_EQ(RtfWriter::Write(doc, RtfWriterOptions()), RtfWriter::Write(readDocument(out), RtfWriterOptions()));
    }
    // Everything from here on needs LibreOffice; by this point the checks against our own reader
    // have run for every case.
    RD_REQUIRE_LIBREOFFICE();
    // One conversion of all saved files to flat OpenDocument text. The results are taken in the
    // order of saved, which is the order of the cases.
    const QList<QByteArray> xml = LibreOfficeReader::Converter().Convert(saved, QStringLiteral("fodt"));
    // One XML per case, or the index match below would pair a case with another case's result.
    ASSERT_EQ(xml.size(), qsizetype(all.size()));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        all[i].outside(xml[qsizetype(i)]);
    }
}
