// Documents other programs wrote, in the shapes that once went wrong
// (no outside program needed).
#include "EngineTestSupport.h"

using namespace enginetest;

namespace {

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
