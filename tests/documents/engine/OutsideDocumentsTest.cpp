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
