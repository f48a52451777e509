#include "EngineTestSupport.h"

#include "common/LibreOfficeReader.h"
#include "documents/LibreOfficeConverter.h"
#include "documents/RtfWriter.h"

#include <QRegularExpression>

using namespace enginetest;

namespace {

// A heading, then `after` (RTF for the paragraphs that follow it).
QByteArray templateWith(const QByteArray &after)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
           "{\\stylesheet{\\s0 Normal;}{\\s1\\b\\f1\\fs28\\sbasedon0\\snext0 Phase 1 ESA;}}"
           "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\leveljc0\\levelfollow0\\levelstartat1"
           "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid7}}"
           "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
           "\\pard\\plain\\s1\\b\\f1\\fs28 Site Description\\par\r\n"
           + after + "\\pard\\plain\\s0 End.\\par}";
}

// Opens the template, finds its heading and moves below it as the merge
// writes an answer under a heading.
void openBelowHeading(TestEngine &word, const TempDir &dir, const QByteArray &rtf)
{
    const QString path = TestFiles::Write(dir.file(QStringLiteral("template.rtf")), rtf);
    word->FileOpen(path);
    word->StartOfDocument();
    word->EditFindClearFormatting();
    word->EditFindStyle(QStringLiteral("Phase 1 ESA"));
    word->EditFind();
    ASSERT_NE(word->EditFindFound(), 0);
    word->EditCopy();
    word->EndOfLine();
    word->LineDown();
}

// The saved document, read back.
RtfDocument saved(TestEngine &word, const TempDir &dir)
{
    const QString out = dir.file(QStringLiteral("report.rtf"));
    word->FileSaveAs(out);
    return readDocument(out);
}

QStringList texts(const RtfDocument &doc)
{
    QStringList result;
    for (const RtfParagraph &p : doc.paragraphs)
        result << p.Text();
    return result;
}

bool holdsRaw(const RtfParagraph &p, const char *word)
{
    return std::any_of(p.items.begin(), p.items.end(), [&](const RtfInline &i) {
        return (i.kind == RtfInline::Raw && i.RawRtf().contains(word))
            || (i.kind == RtfInline::Field && i.Object().instruction.contains(QLatin1String(word)));
    });
}

} // namespace

// What a paragraph starts with before its first character (a bookmark, its
// list number, a placeholder field, an anchored frame) belongs to it: an
// answer pasted at its start goes before those, so they stay where they were.
TEST(PasteUnderHeading, ItemsHiddenAtTheParagraphStartStayWithTheirParagraph)
{
    struct Case {
        const char *what;
        const char *paragraph; // the paragraph under the heading
        const char *mark;      // what must stay in it
        const char *extra;     // a paragraph property that must stay with it, or ""
    } cases[] = {
        {"bookmark start", "\\pard\\plain\\s0 {\\*\\bkmkstart site}Body text{\\*\\bkmkend site}\\par\r\n",
         "bkmkstart", ""},
        {"list number", "\\pard\\plain\\s0\\ls1\\ilvl0\\fi-360\\li720{\\listtext 1.\\tab}Body text\\par\r\n",
         "listtext", "\\ls1"},
        {"placeholder field",
         "\\pard\\plain\\s0 {\\field{\\*\\fldinst MACROBUTTON NoMacro [Type here]}{\\fldrslt }}Body text\\par\r\n",
         "MACROBUTTON", ""},
        {"anchored text box",
         "\\pard\\plain\\s0 {\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2000\\shpbottom1000\\shpfhdr0\\shpbxcolumn"
         "\\shpbypara\\shpwr3\\shpz0{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard Box\\par}}}Body text\\par\r\n",
         "\\shp", ""},
        {"positioned paragraph", "\\pard\\plain\\s0\\posx1440\\posy720\\absw3000 Body text\\par\r\n", nullptr,
         "\\absw3000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TestEngine word;
        openBelowHeading(word, dir, templateWith(c.paragraph));
        const int at = word->GetSelStartPos();
        word->SetClipboardRtf(RtfText::FromPlainText(QStringLiteral("The answer.\r")));
        word->EditPasteSpecial();
        EXPECT_EQ(word->GetText(at, word->GetSelStartPos()), QStringLiteral("The answer.\r"));

        const RtfDocument doc = saved(word, dir);
        ASSERT_EQ(texts(doc).mid(0, 3).join(u'|').toStdString(), "Site Description|The answer.|Body text");
        const RtfParagraph &answer = doc.paragraphs[1];
        const RtfParagraph &body = doc.paragraphs[2];
        if (c.mark) {
            EXPECT_FALSE(holdsRaw(answer, c.mark)) << RtfWriter::Write(doc).toStdString();
            EXPECT_TRUE(holdsRaw(body, c.mark)) << RtfWriter::Write(doc).toStdString();
        }
        if (*c.extra) {
            EXPECT_FALSE(answer.format.extra.contains(c.extra));
            EXPECT_TRUE(body.format.extra.contains(c.extra));
        }
        EXPECT_EQ(answer.format.leftIndent, 0);
    }
}

// The merge inserts an answer's pictures and files after its text. They
// come on lines of their own: the template's next paragraph does not start
// on the picture's line, and the empty line a marker leaves is filled.
TEST(PasteUnderHeading, AttachmentsAfterAPastedTextTakeLinesOfTheirOwn)
{
    TempDir dir;
    const QString photo = TestFiles::Write(dir.file(QStringLiteral("tank.png")), picture(8, 8, "PNG"));
    const QString notes = TestFiles::Write(dir.file(QStringLiteral("notes.txt")), "Notes line\r\n");
    const QString O = QString(QChar(0xFFFC));
    struct Case {
        const char *what;
        const char *answer; // as pasted
        QList<bool> attachments; // true: the picture, false: the file
        QStringList expected;   // paragraphs from the answer's first to "End."
    } cases[] = {
        {"picture after a text", "Tank photo:\r", {true}, {"Tank photo:", O, "Body text", "End."}},
        {"marker on a line of its own", "Tank photo:\r\r", {true}, {"Tank photo:", O, "Body text", "End."}},
        {"two pictures", "Photos:\r\r", {true, true}, {"Photos:", O, O, "Body text", "End."}},
        {"picture then file", "Photos:\r\r", {true, false}, {"Photos:", O, "Notes line", "Body text", "End."}},
        {"file on a line of its own", "Notes:\r\r", {false}, {"Notes:", "Notes line", "Body text", "End."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine word;
        openBelowHeading(word, dir, templateWith("\\pard\\plain\\s0 Body text\\par\r\n"));
        word->SetClipboardRtf(RtfText::FromPlainText(QString::fromLatin1(c.answer)));
        word->EditPasteSpecial();
        for (const bool isPicture : c.attachments) {
            if (isPicture)
                word->InsertPicture(photo);
            else
                word->InsertFile(notes);
        }
        const RtfDocument doc = saved(word, dir);
        EXPECT_EQ(texts(doc).mid(1).join(u'|').toStdString(), c.expected.join(u'|').toStdString());
        // The picture's line is laid out as the answer, not as a heading.
        for (size_t p = 1; p < doc.paragraphs.size(); ++p) {
            const RtfParaFormat &f = doc.paragraphs[p].format;
            if (doc.paragraphs[p].Text() == O) {
                EXPECT_FALSE((f.set & RtfParaFormat::StyleBit) && f.style == 1);
            }
        }
    }
    // Elsewhere a picture still goes where the insertion point is.
    TestEngine word;
    openBelowHeading(word, dir, templateWith("\\pard\\plain\\s0 Body text\\par\r\n"));
    word->InsertPicture(photo);
    EXPECT_EQ(texts(word->Document()).value(1), O + QStringLiteral("Body text"));
}

namespace {

// The paragraphs of a flat OpenDocument text in order: their text, or
// "[picture]" for one that holds a picture.
QStringList outsideParagraphs(const QByteArray &xml)
{
    static const QRegularExpression paragraph(QStringLiteral("<text:(p|h)\\b[^>]*(/>|>(.*?)</text:\\1>)"),
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QStringList result;
    const QString text = QString::fromUtf8(xml.mid(xml.indexOf("<office:body>")));
    for (auto it = paragraph.globalMatch(text); it.hasNext();) {
        const QString inner = it.next().captured(3);
        if (inner.contains(QLatin1String("<draw:frame")))
            result << QStringLiteral("[picture]");
        else
            result << QString(inner).remove(tag);
    }
    return result;
}

bool insideList(const QByteArray &xml, const QByteArray &text)
{
    const qsizetype at = xml.indexOf(text);
    return at >= 0 && xml.lastIndexOf("<text:list ", at) > xml.lastIndexOf("</text:list>", at);
}

} // namespace

// LibreOffice reads the merged documents the same way: the picture on a line
// of its own, the list number and the bookmark still at the paragraph
// under the answer.
TEST(PasteUnderHeadingLibreOffice, MergedDocumentsReadTheSameOutside)
{
    RD_REQUIRE_LIBREOFFICE();
    TempDir dir;
    const QString photo = TestFiles::Write(dir.file(QStringLiteral("tank.png")), picture(8, 8, "PNG"));
    struct Case {
        const char *name;
        const char *paragraph;
        const char *answer;
        bool withPicture;
    } cases[] = {
        {"picture-after-text", "\\pard\\plain\\s0 Body text\\par\r\n", "Tank photo:\r", true},
        {"picture-own-line", "\\pard\\plain\\s0 Body text\\par\r\n", "Tank photo:\r\r", true},
        {"list", "\\pard\\plain\\s0\\ls1\\ilvl0\\fi-360\\li720{\\listtext 1.\\tab}Body text\\par\r\n",
         "The answer.\r", false},
        {"bookmark", "\\pard\\plain\\s0 {\\*\\bkmkstart site}Body text{\\*\\bkmkend site}\\par\r\n", "The answer.\r",
         false},
    };
    QStringList saved;
    for (const Case &c : cases) {
        TempDir own;
        TestEngine word;
        openBelowHeading(word, own, templateWith(c.paragraph));
        word->SetClipboardRtf(RtfText::FromPlainText(QString::fromLatin1(c.answer)));
        word->EditPasteSpecial();
        if (c.withPicture)
            word->InsertPicture(photo);
        saved << dir.file(QString::fromLatin1(c.name) + QStringLiteral(".rtf"));
        word->FileSaveAs(saved.back());
    }
    const QList<QByteArray> xml = LibreOfficeReader::Converter().Convert(saved, QStringLiteral("fodt"));
    ASSERT_EQ(xml.size(), 4);
    const std::string pictured = "Site Description|Tank photo:|[picture]|Body text|End.";
    EXPECT_EQ(outsideParagraphs(xml[0]).join(u'|').toStdString(), pictured);
    EXPECT_EQ(outsideParagraphs(xml[1]).join(u'|').toStdString(), pictured);
    EXPECT_FALSE(insideList(xml[2], "The answer."));
    EXPECT_TRUE(insideList(xml[2], "Body text"));
    const qsizetype bookmark = xml[3].indexOf("<text:bookmark-start text:name=\"site\"");
    ASSERT_GE(bookmark, 0);
    EXPECT_GT(bookmark, xml[3].indexOf("The answer."));
    EXPECT_LT(bookmark, xml[3].indexOf("Body text"));
}
