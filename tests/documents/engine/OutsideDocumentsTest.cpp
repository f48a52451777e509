// Documents other programs wrote, in the shapes that once went wrong
// (no outside program needed).
#include "EngineTestSupport.h"
#include "MergeLoopSupport.h"

using namespace enginetest;
using namespace mergeloop;

namespace {

// Each row holds as many cells as its definition gives them.
void expectWholeRows(const RtfDocument &doc)
{
    int cells = 0;
    for (const RtfParagraph &p : doc.paragraphs) {
        if (p.end == RtfParagraph::Cell)
            ++cells;
        if (p.end == RtfParagraph::Row) {
            EXPECT_EQ(cells, int(p.rowDefinition.count("\\cellx"))) << p.rowDefinition.toStdString();
            cells = 0;
        }
    }
}

TEST(OutsideDocuments, MergeUnderHeadingsInCellsAndAfterPicturesAndFields)
{
    TempDir dir;
    const QString path = TestFiles::Write(dir.file(QStringLiteral("template.rtf")), mergeTemplate());
    RtfWordEngine engine;
    engine.FileOpen(path);
    mergeAnswers(engine);
    const RtfDocument &doc = engine.Document();
    expectWholeRows(doc);
    const QString text = doc.PlainText();
    for (const char *expected : {"Answer 1", "Right cell", "Answer 2", "Text after the picture heading.", "Answer 3",
                                 "Closing text."})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    // Picture data and shape or field words never turn into text or bare words.
    EXPECT_FALSE(text.contains(QStringLiteral("89504e"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("12/12/2026Answer"))) << text.toStdString();
    for (const RtfParagraph &p : doc.paragraphs) {
        for (const RtfInline &i : p.items) {
            if (i.kind == RtfInline::Raw) {
                for (const char *word : {"\\sv", "\\sn", "\\sp", "\\fldrslt", "\\pngblip"})
                    EXPECT_FALSE(i.raw.startsWith(word)) << i.raw.toStdString();
            }
        }
    }
}

// A numbered list as word processors write it: its list and override
// tables in the header, its paragraphs pointing at them with \ls.
QByteArray listDocument(int listId, const char *firstItem)
{
    return QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fnil\\fcharset2 Wingdings;}}"
                      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
                      "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid")
        + QByteArray::number(listId) + "}}{\\*\\listoverridetable{\\listoverride\\listid" + QByteArray::number(listId)
        + "\\listoverridecount0\\ls1}}"
          "\\pard\\ls1\\ilvl0\\fi-360\\li720{\\listtext 1.\\tab}" + firstItem + "\\par"
          "\\pard\\ls1\\ilvl0\\fi-360\\li720{\\listtext 2.\\tab}Second item\\par"
          "\\pard Tick {\\f1 \\'fc} and {\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt }} bullet\\par}";
}

TEST(OutsideDocuments, InsertedFilesBringTheirListsSymbolsAndSymbolFonts)
{
    TempDir dir;
    const QString list = TestFiles::Write(dir.file(QStringLiteral("list.rtf")), listDocument(7, "First item"));
    // Into a document without lists: the tables come along as they are.
    // (Its "Wingdings" is a text font: the inserted symbol font must not merge with it.)
    const QString plain = TestFiles::Write(dir.file(QStringLiteral("plain.rtf")),
                                           "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f3\\fnil\\fcharset0 Wingdings;}}"
                                           "\\pard {\\f3 x}\\par}");
    RtfWordEngine engine;
    engine.FileOpen(plain);
    engine.InsertFile(list);
    {
        const RtfDocument &doc = engine.Document();
        EXPECT_TRUE(doc.headerExtra.contains("{\\*\\listtable{\\list")) << doc.headerExtra.toStdString();
        EXPECT_TRUE(doc.headerExtra.contains("\\listoverride\\listid7")) << doc.headerExtra.toStdString();
        const QString text = doc.PlainText();
        // The SYMBOL field's glyph, though its result was empty.
        EXPECT_TRUE(text.contains(QString::fromUtf8("and \u2022 bullet"))) << text.toStdString();
        // The Wingdings tick stays in a symbol font, not the blank document's text fonts.
        bool tickInSymbolFont = false;
        for (const RtfParagraph &p : doc.paragraphs) {
            for (const RtfInline &i : p.items) {
                if (i.kind == RtfInline::Text && i.text.contains(QChar(0xF0FC))) {
                    const RtfFont *font = doc.FindFont(i.format.font);
                    tickInSymbolFont = font && font->charset == 2 && font->name == QLatin1String("Wingdings");
                }
            }
        }
        EXPECT_TRUE(tickInSymbolFont);
    }
    // Into a document with a list of the same numbers: the inserted one is renumbered.
    const QString own = TestFiles::Write(dir.file(QStringLiteral("own.rtf")), listDocument(7, "Own item"));
    engine.FileOpen(own);
    engine.EndOfLine();
    engine.LineDown();
    engine.LineDown();
    engine.InsertFile(list);
    const RtfDocument &doc = engine.Document();
    EXPECT_EQ(doc.headerExtra.count("\\listoverride\\"), 2) << doc.headerExtra.toStdString();
    EXPECT_TRUE(doc.headerExtra.contains("\\ls2}")) << doc.headerExtra.toStdString();
    int ownItems = 0, insertedItems = 0;
    for (const RtfParagraph &p : doc.paragraphs) {
        if (p.Text().contains(QStringLiteral("Own item")) || p.Text().contains(QStringLiteral("Second item")))
            ownItems += p.format.extra.contains("\\ls1\\") ? 1 : 0;
        if (p.Text().contains(QStringLiteral("First item")))
            insertedItems += p.format.extra.contains("\\ls2\\") ? 1 : 0;
    }
    EXPECT_GE(ownItems, 2);
    EXPECT_EQ(insertedItems, 1);
}

TEST(OutsideDocuments, TextOfNestedFieldsIsText)
{
    // Citation fields hold further fields in their result.
    TempDir dir;
    const QString path = TestFiles::Write(
        dir.file(QStringLiteral("cite.rtf")),
        "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}{\\s1 Phase 1 ESA;}}\\pard\\s1 See {\\field{\\*\\fldinst ADDIN CITE}"
        "{\\fldrslt {\\field{\\*\\fldinst REF x}{\\fldrslt (Smith 2001)}}}} here\\par\\pard\\s0 Body\\par}");
    RtfWordEngine engine;
    engine.FileOpen(path);
    engine.EditFindStyle(QStringLiteral("Phase 1 ESA"));
    engine.EditFind();
    ASSERT_NE(engine.EditFindFound(), 0);
    EXPECT_EQ(engine.GetText(engine.GetSelStartPos(), engine.GetSelEndPos()), QStringLiteral("See (Smith 2001) here\r"));
    EXPECT_EQ(engine.GetText(0, 1000), QStringLiteral("See (Smith 2001) here\rBody\r"));
}

TEST(OutsideDocuments, RtfWithAStrayBraceOpensUpToItsEnd)
{
    TempDir dir;
    const QString path = TestFiles::Write(dir.file(QStringLiteral("stray.rtf")),
                                          "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard First\\par Second\\par}} Not text\\par}");
    RtfWordEngine engine;
    engine.FileOpen(path);
    EXPECT_EQ(engine.Document().PlainText(), QStringLiteral("First\r\nSecond\r\n"));
    // Inserted the same way.
    engine.FileNew();
    engine.InsertFile(path);
    EXPECT_TRUE(engine.Document().PlainText().startsWith(QStringLiteral("First\r\nSecond\r\n")))
        << engine.Document().PlainText().toStdString();
}

} // namespace
