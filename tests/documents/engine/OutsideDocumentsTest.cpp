// Documents other programs wrote, in the shapes that once went wrong
// (no outside program needed).
#include "EngineTestSupport.h"
#include "InsertedShapesSupport.h"
#include "MergeLoopSupport.h"

#include "documents/RtfWriter.h"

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
                    EXPECT_FALSE(i.RawRtf().startsWith(word)) << i.RawRtf().toStdString();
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
                if (i.kind == RtfInline::Text && i.text.toString().contains(QChar(0xF0FC))) {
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

// The text of an inserted shape, read back in the document's tables.
QString shapeText(const RtfDocument &doc, const QByteArray &shape)
{
    const qsizetype start = shape.indexOf("{\\shptxt");
    if (start < 0)
        return QString();
    RtfDocument tables = doc;
    tables.paragraphs.clear();
    QByteArray rtf = RtfWriter::Write(tables);
    rtf.chop(1);
    const std::optional<RtfDocument> text = RtfReader::Parse(rtf + shape.mid(start + 8) + '}', nullptr,
                                                              RtfReaderOptions{true, true, RtfLimits()});
    return text ? text->PlainText() : QString();
}

TEST(OutsideDocuments, InsertedTextBoxesAndFramesKeepTheirText)
{
    TempDir dir;
    const QString target = TestFiles::Write(dir.file(QStringLiteral("template.rtf")), insertedshapes::Template);
    for (const insertedshapes::ShapeCase &c : insertedshapes::Cases()) {
        SCOPED_TRACE(c.name);
        const QString path = TestFiles::Write(dir.file(QLatin1String(c.name) + QStringLiteral(".rtf")), c.rtf);
        RtfWordEngine engine;
        engine.FileOpen(target);
        engine.EndOfLine();
        engine.InsertFile(path);
        const RtfDocument &doc = engine.Document();
        QString boxText;   // text in shapes
        QString frameText; // text of positioned paragraphs
        for (const RtfParagraph &p : doc.paragraphs) {
            if (p.format.extra.contains("\\absw"))
                frameText += p.Text();
            for (const RtfInline &i : p.items) {
                if (i.kind != RtfInline::Raw)
                    continue;
                if (!i.RawRtf().startsWith("{\\shp"))
                    continue;
                // Nothing of the file that runs or updates, and no fallback in the file's numbers.
                EXPECT_FALSE(i.RawRtf().contains("\\field")) << i.RawRtf().toStdString();
                EXPECT_FALSE(i.RawRtf().contains("\\shprslt")) << i.RawRtf().toStdString();
                boxText += shapeText(doc, i.RawRtf());
                // Courier New is the inserted file's \f1; here \f1 is Symbol.
                const int courier = doc.FontNumberByName(QStringLiteral("Courier New"));
                ASSERT_GE(courier, 0);
                EXPECT_TRUE(i.RawRtf().contains("\\f" + QByteArray::number(courier) + "\\")
                            || i.RawRtf().contains("\\f" + QByteArray::number(courier) + " "))
                    << i.RawRtf().toStdString();
            }
        }
        const QString kept = c.shape ? boxText : frameText;
        for (const QString &text : c.boxTexts)
            EXPECT_TRUE(kept.contains(text)) << text.toStdString() << " not in\n" << kept.toStdString();
        // The box text is the shape's, never the body's too.
        if (c.shape) {
            for (const QString &text : c.boxTexts)
                EXPECT_FALSE(doc.PlainText().contains(text)) << text.toStdString();
        }
    }
}

TEST(OutsideDocuments, ListsInInsertedTextBoxesKeepTheirNumbers)
{
    TempDir dir;
    const QString own = TestFiles::Write(dir.file(QStringLiteral("own.rtf")), listDocument(7, "Own item"));
    // The same list numbers, used in a text box.
    QByteArray boxed = listDocument(7, "First item");
    boxed.insert(boxed.indexOf("\\pard\\ls1"),
                 "\\pard {\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt\\pard\\ls1\\ilvl0\\fi-360\\li720"
                 "{\\listtext 1.\\tab}Boxed item\\par}}}\\par");
    const QString path = TestFiles::Write(dir.file(QStringLiteral("boxed.rtf")), boxed);
    RtfWordEngine engine;
    engine.FileOpen(own);
    engine.InsertFile(path);
    QByteArray shape;
    for (const RtfParagraph &p : engine.Document().paragraphs) {
        for (const RtfInline &i : p.items) {
            if (i.kind == RtfInline::Raw && i.RawRtf().startsWith("{\\shp"))
                shape = i.RawRtf();
        }
    }
    ASSERT_TRUE(shape.contains("Boxed item")) << shape.toStdString();
    // The document's list 1 is its own; the inserted one is list 2, in the box too.
    EXPECT_TRUE(shape.contains("\\ls2\\")) << shape.toStdString();
    EXPECT_FALSE(shape.contains("\\ls1\\")) << shape.toStdString();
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
