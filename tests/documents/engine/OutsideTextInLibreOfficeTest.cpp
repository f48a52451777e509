// Small documents in the forms other programs write, opened, worked on and
// saved by the engine: LibreOffice must read the saved file with the text it
// reads from the original. All cases go through LibreOffice in one run.

#include "EngineTestSupport.h"
#include "InsertedShapesSupport.h"
#include "MergeLoopSupport.h"

#include "common/FlatOdtTemplate.h"
#include "common/HandMadeZip.h"
#include "common/LibreOfficeReader.h"
#include "documents/LibreOfficeConverter.h"

#include <functional>

using namespace enginetest;

namespace {

// One document that a test opens, may work on, and saves. name labels failure output and names its
// files, rtf is written out as the original, and text is what both the engine and LibreOffice must
// find.
struct OutsideCase {
    const char *name;
    const char *rtf;
    // The text every reader must find, paragraphs joined by "\n".
    QString text;
    // What the merge does to the document before it is saved (nothing when empty).
    std::function<void(RtfWordEngine &)> work;
    // False where LibreOffice's own reading of the original differs (text the
    // engine puts in), so only the saved file is compared.
    bool originalHasText = true;
};

// Turns CRLF into LF, so the engine's and LibreOffice's texts can be searched for a case's text,
// whose paragraphs are joined by a bare "\n".
QString normalized(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}


std::vector<OutsideCase> cases()
{
    // The equation cases expect only the text after the equation, so whatever stands for the
    // equation itself is not compared.
    return {
        // A superscript run followed by more text in the same paragraph.
        {"superscript",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard The slab covers 120 m{\\super 2} of the "
         "site.\\par\\pard Next {\\sub x}{\\v hidden}{\\caps c}{\\strike s}{\\up6 u}{\\dn6 d} end.\\par}",
         QStringLiteral("The slab covers 120 m2 of the site.\nNext xhiddencsud end."), {}},
        // Text outside code page 1252's reach of the font's charset.
        {"fcharset204",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\pard Caf\\u233? "
         "\\u8212? \\u8364?10 \\u8217?s\\par}",
         QString::fromUtf8("Caf\u00e9 \u2014 \u20ac10 \u2019s"), {}},
        {"fcharset128",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS Mincho;}}\\pard "
         "Caol\\u225?n \\u8364?10\\par}",
         QString::fromUtf8("Caol\u00e1n \u20ac10"), {}},
        {"fcharset238",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial CE;}}\\pard "
         "Caf\\u233? \\u8364?10 \\u269?\\par}",
         QString::fromUtf8("Caf\u00e9 \u20ac10 \u010d"), {}},
        {"fcharset1",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset1 Arial;}}\\pard Caf\\u233?\\par}",
         QStringLiteral("Caf\u00e9"), {}},
        // A character outside the Basic Multilingual Plane as LibreOffice writes it.
        {"emoji",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard Smile \\uc0 \\u55357\\uc1 \\u56832\\'3f now\\par}",
         QString::fromUtf8("Smile \U0001F600 now"), {}},
        // WordPad's form: bytes in the fonts' own code pages under \ansicpg1252.
        {"wordpad",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}{\\f1\\fnil\\fcharset161 "
         "Arial;}{\\f2\\fnil\\fcharset0 Arial;}}\\pard\\f0\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par\\f1\\'c3\\'e5\\'e9\\'e1\\par"
         "\\f2 Caf\\'e9\\par}",
         QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442\n\u0393\u03b5\u03b9\u03b1\nCaf\u00e9"), {}},
        // Destinations opened after other words of their group.
        {"bookmark after a word",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard Start {\\v\\*\\bkmkstart X}marked{\\*\\bkmkend X} "
         "text.\\par\\pard After.\\par}",
         QStringLiteral("Start marked text.\nAfter."), {}},
        {"field after a word",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f3 Arial;}}\\pard See {\\f3 \\field{\\*\\fldinst "
         "HYPERLINK \"http://example.com/\"}{\\fldrslt the site}} now.\\par\\pard After.\\par}",
         QStringLiteral("See the site now.\nAfter."), {}},
        // An equation with its picture for older readers, beside it and inside it.
        {"equation picture beside",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f34 Cambria Math;}}\\pard The area is "
         "{\\mmath{\\*\\moMath{\\mr x}}}{\\mmathPict{\\*\\shppict{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a}}} "
         "square metres.\\par\\pard After the equation.\\par}",
         QStringLiteral("square metres.\nAfter the equation."), {}},
        {"equation after a word",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f34 Cambria Math;}}\\pard The area is {\\i\\f34 "
         "\\mmath{\\*\\moMath{\\mr x}}{\\mmathPict{\\*\\shppict{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a}}}} "
         "square metres.\\par\\pard After the equation.\\par}",
         QStringLiteral("square metres.\nAfter the equation."), {}},
        // A Macintosh document: its bytes in the Macintosh code page.
        {"mac", "{\\rtf1\\mac\\deff0{\\fonttbl{\\f0 Times;}}\\pard lanc\\'8e \\'87t\\'8e\\par}",
         QString::fromUtf8("lanc\u00e9 \u00e1t\u00e9"), {}},
    };
}

// Runs in two passes. The first loop writes, opens, checks and saves each case. Then LibreOffice
// reads the originals and the saved files together, and the second loop pairs them by index.
TEST(OutsideTextInLibreOffice, SavedDocumentsReadAsTheOriginals)
{
    RD_REQUIRE_LIBREOFFICE();
    TempDir dir;
    const std::vector<OutsideCase> all = cases();
    QStringList originals, saved;
    for (const OutsideCase &c : all) {
        const QString name = QString::fromLatin1(c.name);
        // Each original is written under its case name, for example "emoji.rtf", and its save
        // becomes "emoji-saved.rtf".
        originals << TestFiles::Write(dir.file(name + QStringLiteral(".rtf")), QByteArray(c.rtf));
        RtfWordEngine engine;
        engine.FileOpen(originals.back());
        // The engine reads the text itself as LibreOffice does.
        EXPECT_TRUE(normalized(engine.Document().PlainText()).contains(c.text)) << c.name;
        // When a case sets work, it runs before the save, so the saved file includes what the
        // merge did.
        if (c.work)
            c.work(engine);
        saved << dir.file(name + QStringLiteral("-saved.rtf"));
        engine.FileSaveAs(saved.back());
        // The document was just saved under its new name, so leaving without saving loses nothing
        // the comparison needs.
        engine.FileExit(WordEngine::DoNotSaveChanges);
    }
    // The list holds the originals followed by the saved files, so text i is case i's original and
    // text i + all.size() is its save. With the twelve cases, case 0's saved text is at index 12.
    const QStringList texts = LibreOfficeReader::Texts(originals + saved);
    // One text per file is needed, or the index pairing below would point at the wrong files.
    ASSERT_EQ(texts.size(), originals.size() * 2);
    for (size_t i = 0; i < all.size(); ++i) {
        const QString original = normalized(texts[qsizetype(i)]);
        const QString ours = normalized(texts[qsizetype(i + all.size())]);
        // The original is checked only for cases whose originalHasText is true; the saved file is
        // checked for every case.
        if (all[i].originalHasText) {
            EXPECT_TRUE(original.contains(all[i].text)) << all[i].name << ": LibreOffice reads the original as\n"
                                                        << original.toStdString();
        }
        // The message includes the saved RTF itself, to show what was written.
        EXPECT_TRUE(ours.contains(all[i].text)) << all[i].name << ": LibreOffice reads our file as\n"
                                                << ours.toStdString() << "\nexpected\n"
                                                << all[i].text.toStdString() << "\nfile:\n"
                                                << readFile(saved[qsizetype(i)]).toStdString();
    }
}

// Runs the same merge loop as the outside-documents tests, then has LibreOffice, not the engine's
// own reader, read the saved file.
TEST(OutsideTextInLibreOffice, MergedTemplateKeepsEveryTextAndCell)
{
    RD_REQUIRE_LIBREOFFICE();
    TempDir dir;
    const QString path = TestFiles::Write(dir.file(QStringLiteral("template.rtf")), mergeloop::mergeTemplate());
    RtfWordEngine engine;
    engine.FileOpen(path);
    // Puts "Answer 1" to "Answer 3" below three headings, in this order: the one in a table cell,
    // the one after a picture, and the one after a date field.
    mergeloop::mergeAnswers(engine);
    const QString merged = dir.file(QStringLiteral("merged.rtf"));
    engine.FileSaveAs(merged);
    const QString text = normalized(LibreOfficeReader::Text(merged));
    for (const char *expected : {"Title", "Answer 1", "Right cell", "Answer 2", "Text after the picture heading.",
                                 "Answer 3", "Closing text."})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << " missing from\n" << text.toStdString();
    // The leading hex of the picture's data must not appear as text; if it did, the picture group
    // was written out as plain words.
    EXPECT_FALSE(text.contains(QStringLiteral("89504e"))) << text.toStdString();
}

// Checks three ways a numbered list arrives. A plain list is inserted into a new document. A Word
// 97 list is opened and saved. The same Word 97 file is inserted into a template whose own \ls1 is
// a bullet list.
TEST(OutsideTextInLibreOffice, InsertedListKeepsItsNumbers)
{
    RD_REQUIRE_LIBREOFFICE();
    TempDir dir;
    const QString list = TestFiles::Write(
        dir.file(QStringLiteral("list.rtf")),
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
        "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7"
        "\\listoverridecount0\\ls1}}"
        "\\pard\\ls1\\ilvl0\\fi-360\\li720{\\listtext 1.\\tab}First item\\par"
        "\\pard\\ls1\\ilvl0\\fi-360\\li720{\\listtext 2.\\tab}Second item\\par}");
    RtfWordEngine engine;
    // A new document has no list table of its own for the inserted list to clash with.
    engine.FileNew();
    engine.InsertFile(list);
    const QString saved = dir.file(QStringLiteral("saved.rtf"));
    engine.FileSaveAs(saved);
    // Word 97's form: each item's older numbering group before its \ls,
    // naming the list again. Opened and saved, and inserted into a template
    // whose own list 1 is bullets.
    const QString word97 = TestFiles::Write(
        dir.file(QStringLiteral("word97.rtf")),
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
        "{\\*\\listtable{\\list\\listtemplateid2{\\listlevel\\levelnfc2\\levelstartat1{\\leveltext\\'02\\'00.;}"
        "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid555}}{\\*\\listoverridetable{\\listoverride\\listid555"
        "\\listoverridecount0\\ls1}}"
        "{\\pntext i.\\tab}\\pard\\fi-360\\li720{\\*\\pn\\pnlvlbody\\ilvl0\\ls1\\pnrnot0\\pnlcrm\\pnstart1"
        "\\pnindent360\\pnhang{\\pntxta .}}\\ls1\\ilvl0 Roman one\\par"
        "{\\pntext ii.\\tab}\\pard\\fi-360\\li720{\\*\\pn\\pnlvlbody\\ilvl0\\ls1\\pnrnot0\\pnlcrm\\pnstart1"
        "\\pnindent360\\pnhang{\\pntxta .}}\\ls1\\ilvl0 Roman two\\par}");
    const QString bullets = TestFiles::Write(
        dir.file(QStringLiteral("bullets.rtf")),
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u8226 ?;}"
        "{\\levelnumbers;}\\fi-360\\li720}\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7"
        "\\listoverridecount0\\ls1}}"
        "\\pard\\ls1\\ilvl0\\fi-360\\li720{\\listtext \\u8226 ?\\tab}Bullet item\\par\\pard Template end.\\par}");
    RtfWordEngine withBullets;
    withBullets.FileOpen(bullets);
    // Both files use \ls1, so the inserted items must not end up numbered by the template's bullet
    // list.
    withBullets.InsertFile(word97);
    const QString saved97 = dir.file(QStringLiteral("saved97.rtf"));
    withBullets.FileSaveAs(saved97);
    RtfWordEngine opener;
    opener.FileOpen(word97);
    const QString opened97 = dir.file(QStringLiteral("opened97.rtf"));
    opener.FileSaveAs(opened97);
    // The order matters for the checks below. Texts 0 and 1 are the plain list and its save. Texts
    // 2 to 4 are the Word 97 file, its opened-and-saved copy, and the template it was inserted
    // into.
    const QStringList texts = LibreOfficeReader::Texts({list, saved, word97, opened97, saved97});
    ASSERT_EQ(texts.size(), 5);
    for (const QString &text : texts.mid(0, 2)) {
        EXPECT_TRUE(text.contains(QStringLiteral("1. First item"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("2. Second item"))) << text.toStdString();
    }
    // Each item numbered as the file numbers it, neither in arabic numbers
    // nor bulleted as the template's list.
    for (const QString &text : texts.mid(2)) {
        for (const QString &item : {QStringLiteral("i. Roman one"), QStringLiteral("ii. Roman two")})
            EXPECT_TRUE(text.contains(item)) << item.toStdString() << " in\n" << text.toStdString();
    }
    // The template's own bullet item must survive the insertion.
    EXPECT_TRUE(texts[4].contains(QStringLiteral("Bullet item"))) << texts[4].toStdString();
}

// Whether LibreOffice reads the text in a text box or frame.
bool inFrame(const QList<LibreOfficeReader::Paragraph> &paragraphs, const QString &text)
{
    // Returns true as soon as one paragraph that LibreOffice places in a frame contains the text;
    // the same text found only in the body does not count.
    for (const LibreOfficeReader::Paragraph &p : paragraphs) {
        if (p.inFrame && p.text.contains(text))
            return true;
    }
    return false;
}

QString describe(const QList<LibreOfficeReader::Paragraph> &paragraphs)
{
    // Writes every paragraph on its own line and marks the framed ones. The result serves failure
    // messages and the check for the template's own paragraphs.
    QString all;
    for (const LibreOfficeReader::Paragraph &p : paragraphs)
        all += (p.inFrame ? QStringLiteral("[frame] ") : QString()) + p.text + QLatin1Char('\n');
    return all;
}

// Inserts each case twice into the template, once as its RTF and once as LibreOffice's docx
// conversion of it. LibreOffice then converts the originals and every saved result to flat ODT,
// and the test checks that each box text stands in a frame in both.
TEST(OutsideTextInLibreOffice, InsertedTextBoxesAndFramesReadAsInTheFiles)
{
    RD_REQUIRE_LIBREOFFICE();
    TempDir dir;
    const QString target = TestFiles::Write(dir.file(QStringLiteral("template.rtf")), insertedshapes::Template);
    const std::vector<insertedshapes::ShapeCase> all = insertedshapes::Cases();
    QStringList files;
    for (const insertedshapes::ShapeCase &c : all)
        files << TestFiles::Write(dir.file(QLatin1String(c.name) + QStringLiteral(".rtf")), QByteArray(c.rtf));
    // The same files as Word documents: LibreOffice turns their text boxes
    // and frames into fields whose result is the shape when it converts them.
    const QList<QByteArray> docx = LibreOfficeReader::Converter().Convert(files, QStringLiteral("docx"));
    ASSERT_EQ(docx.size(), files.size());
    // inserted holds the RTF files first and the docx files after them, in the same case order.
    QStringList inserted = files;
    for (qsizetype i = 0; i < docx.size(); ++i)
        inserted << TestFiles::Write(dir.file(QLatin1String(all[size_t(i)].name) + QStringLiteral(".docx")), docx[i]);
    QStringList saved;
    for (const QString &file : inserted) {
        RtfWordEngine engine;
        engine.FileOpen(target);
        engine.InsertFile(file);
        // The save is named after its source, so "textbox.rtf" and "textbox.docx" give
        // "textbox.rtf-saved.rtf" and "textbox.docx-saved.rtf".
        saved << file + QStringLiteral("-saved.rtf");
        engine.FileSaveAs(saved.back());
        engine.FileExit(WordEngine::DoNotSaveChanges);
    }
    // The originals and the saved files go to LibreOffice together; the first files.size() results
    // are the originals.
    const QList<QByteArray> xml = LibreOfficeReader::Converter().Convert(files + saved, QStringLiteral("fodt"));
    ASSERT_EQ(xml.size(), files.size() + saved.size());
    for (qsizetype i = 0; i < saved.size(); ++i) {
        // i and i + files.size() are the RTF and docx insertions of the same case. With three
        // cases, i = 4 is the docx of "shapefield": it is compared against xml[1] and read from
        // xml[7].
        const insertedshapes::ShapeCase &c = all[size_t(i % files.size())];
        const auto original = LibreOfficeReader::ParseFlatOdt(xml[i % files.size()]);
        const auto ours = LibreOfficeReader::ParseFlatOdt(xml[files.size() + i]);
        const std::string from = inserted[i].toStdString();
        for (const QString &text : c.boxTexts) {
            EXPECT_TRUE(inFrame(original, text)) << c.name << ": " << text.toStdString() << " in the file reads\n"
                                                 << describe(original).toStdString();
            EXPECT_TRUE(inFrame(ours, text)) << from << ": " << text.toStdString() << " in our file reads\n"
                                             << describe(ours).toStdString() << "\nfile:\n"
                                             << readFile(saved[i]).toStdString();
        }
        // The template's own paragraphs must remain around whatever was inserted.
        for (const char *around : {"Template start.", "Template end."})
            EXPECT_TRUE(describe(ours).contains(QLatin1String(around))) << from << ": " << around;
    }
}

// A Word document whose main part is not word/document.xml: the package's
// relationships name it, as they may.
QByteArray docxWithMainPartElsewhere()
{
    // The content types override and the package relationship both name word/main.xml, and there
    // is no word/document.xml, so only a reader that follows the relationship finds the text.
    return HandMadeZip::Stored(
        {{"[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/word/main.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
         {"_rels/.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"word/main.xml\"/></Relationships>"},
         {"word/main.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
          "<w:p><w:r><w:t>Main part elsewhere</w:t></w:r></w:p></w:body></w:document>"}});
}

// Returns the message of the WordEngineError that FileOpen throws, or an empty string when the
// file opens; other exceptions pass through.
QString openError(const QString &path)
{
    RtfWordEngine engine;
    try {
        engine.FileOpen(path);
    } catch (const WordEngineError &error) {
        return error.message();
    }
    return QString();
}

// Each check uses its own engine, so no state from one file carries into the next.
TEST(OutsideTextInLibreOffice, OpensWhatLibreOfficeOpensAndSaysWhyNot)
{
    RD_REQUIRE_LIBREOFFICE();
    TempDir dir;
    // A flat OpenDocument text is a document, not XML text.
    const QString fodt = TestFiles::Write(dir.file(QStringLiteral("template.fodt")),
                                          FlatOdtTemplate::Build({{FlatOdtTemplate::Standard, "Opening words"},
                                                                  {FlatOdtTemplate::Heading, "Site Description"}},
                                                                 true));
    {
        RtfWordEngine engine;
        engine.FileOpen(fodt);
        const QString text = engine.Document().PlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("Site Description"))) << text.toStdString();
        // An "office:" prefix in the text would mean the XML was read as plain text rather than as
        // a document.
        EXPECT_FALSE(text.contains(QStringLiteral("office:"))) << text.toStdString();
    }
    // A package LibreOffice reads though its parts are not where they usually are.
    const QByteArray docx = docxWithMainPartElsewhere();
    const QString elsewhere = TestFiles::Write(dir.file(QStringLiteral("elsewhere.docx")), docx);
    {
        RtfWordEngine engine;
        engine.FileOpen(elsewhere);
        EXPECT_TRUE(engine.Document().PlainText().contains(QStringLiteral("Main part elsewhere")))
            << engine.Document().PlainText().toStdString();
    }
    // A damaged package: LibreOffice's reason, not a list of formats.
    const QString cut = TestFiles::Write(dir.file(QStringLiteral("cut.docx")), docx.left(docx.size() / 2));
    // The package is cut to its first half, so it cannot open. The message must come from
    // LibreOffice and must not be the one that says "only RTF".
    const QString error = openError(cut);
    EXPECT_TRUE(error.contains(QStringLiteral("LibreOffice"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("only RTF"))) << error.toStdString();
}

} // namespace
