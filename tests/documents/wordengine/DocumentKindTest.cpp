/*
 * Checks that DocumentKind tells a file's kind from its bytes rather than its name. DetectData is
 * tried on samples built in memory, LooksLikeText on a sample cut inside a character, Detect on
 * files in a TempDir, and IsDocument and NeedsConversion on the kinds themselves. Zip archives are
 * built with HandMadeZip and pictures with QImage, so every case is made by the test itself.
 */
#include "documents/DocumentKind.h"

#include "common/HandMadeZip.h"
#include "common/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Encodes a 4x4 red picture in the named Qt image format in memory, so the picture cases hold real
// PNG, JPEG and BMP bytes without touching the disk.
QByteArray image(const char *format)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return buffer.data();
}

} // namespace

TEST(DocumentKind, TellsKindsByContent)
{
    // The archives differ only in their entries: the docx has [Content_Types].xml and
    // word/document.xml, the xlsx the first but not the second, and the OpenDocument ones a
    // mimetype entry whose text decides between text, template and spreadsheet.
    const QByteArray docx = HandMadeZip::Stored({{"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", "<r/>"}, {"word/document.xml", "<w:document/>"}});
    const QByteArray odt = HandMadeZip::Stored({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<c/>"}});
    const QByteArray ott = HandMadeZip::Stored({{"mimetype", "application/vnd.oasis.opendocument.text-template"}, {"content.xml", "<c/>"}});
    const QByteArray ods = HandMadeZip::Stored({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<c/>"}});
    const QByteArray xlsx = HandMadeZip::Stored({{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.xml", "<w/>"}});
    QByteArray odtWithComment = odt;
    // Drop the end record's trailing two-byte comment length, write 5 in its place and append the
    // five bytes of "hello", so the end record no longer sits at the very end of the data.
    odtWithComment.chop(2);
    HandMadeZip::Put16(odtWithComment, 5);
    odtWithComment += "hello";
    QByteArray brokenDirectory = docx;
    brokenDirectory[brokenDirectory.size() - 6] = char(0x7F); // directory offset far past the end
    // The OLE header bytes padded with zeros to 512 bytes, which the table expects to be told as
    // WordBinary.
    QByteArray ole = QByteArray::fromHex("D0CF11E0A1B11AE1");
    ole += QByteArray(504, '\0');

    // RTF counts only when {\rtf leads, after at most a BOM and blanks; otherwise the text rules
    // apply. Text is UTF-8 or Windows-1252 with tabs, line ends and form feeds allowed, while a
    // NUL, another control byte or a byte undefined in Windows-1252 makes it Unknown. XML is
    // FlatOdt only for an office:document carrying the text mimetype.
    const struct {
        const char *name;
        QByteArray data;
        DocumentKind::Kind kind;
    } cases[] = {
        {"rtf", "{\\rtf1\\ansi Hello}", DocumentKind::Rtf},
        {"rtf after BOM and blanks", "\xEF\xBB\xBF \r\n{\\rtf1 x}", DocumentKind::Rtf},
        {"word 97", ole, DocumentKind::WordBinary},
        {"docx", docx, DocumentKind::Docx},
        {"odt", odt, DocumentKind::Odt},
        {"odt template", ott, DocumentKind::Odt},
        {"odt with archive comment", odtWithComment, DocumentKind::Odt},
        {"ods", ods, DocumentKind::Unknown},
        {"xlsx", xlsx, DocumentKind::Unknown},
        {"zip cut short", docx.left(docx.size() - 30), DocumentKind::Unknown},
        {"zip directory out of range", brokenDirectory, DocumentKind::Unknown},
        {"png", image("PNG"), DocumentKind::Picture},
        {"jpeg", image("JPEG"), DocumentKind::Picture},
        {"bmp", image("BMP"), DocumentKind::Picture},
        {"utf-8 text", "Site Description\r\n\tTank \xE2\x82\xAC 5\f", DocumentKind::PlainText},
        {"windows-1252 text", "Caf\xE9 \x80 5", DocumentKind::PlainText},
        {"undefined windows-1252 byte", "Caf\xE9 \x81", DocumentKind::Unknown},
        {"text with NUL", QByteArray("abc\0def", 7), DocumentKind::Unknown},
        {"text with control character", "abc\x01" "def", DocumentKind::Unknown},
        {"empty", QByteArray(), DocumentKind::Unknown},
        {"rtf word not at start", "text {\\rtf1}", DocumentKind::PlainText},
        {"flat odt", "<?xml version=\"1.0\"?>\n<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                     "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body/></office:document>",
         DocumentKind::FlatOdt},
        {"flat ods", "<?xml version=\"1.0\"?><office:document office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"/>",
         DocumentKind::PlainText},
        {"other xml", "<?xml version=\"1.0\"?><root>office:mimetype=\"application/vnd.oasis.opendocument.text\"</root>",
         DocumentKind::PlainText},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DocumentKind::DetectData(c.data), c.kind) << c.name;
}

TEST(DocumentKind, TextSampleMayEndInsideACharacter)
{
    // U+2041 is E2 81 81; cut after two bytes the sample is neither complete
    // UTF-8 nor Windows-1252 (0x81 is undefined there).
    const QByteArray cut = QByteArray("Caret \xE2\x81\x81").left(8);
    EXPECT_TRUE(DocumentKind::LooksLikeText(cut, false)) << "a sample may stop inside a character";
    EXPECT_FALSE(DocumentKind::LooksLikeText(cut, true)) << "a whole file may not";
}

TEST(DocumentKind, DetectsFilesAndRefusesWhatIsNoFile)
{
    TempDir dir;
    QFile rtf(dir.file(QStringLiteral("template.doc"))); // the name does not decide
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.write("{\\rtf1 Report}");
    rtf.close();
    // A long text: the start alone is sampled.
    QFile text(dir.file(QStringLiteral("long.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // Each line is 12 bytes, so the file is 240000 bytes; a sample cut that misses a line end may
    // stop inside the two-byte é, which must still count as text.
    for (int i = 0; i < 20000; ++i)
        text.write("Caf\xC3\xA9 line\r\n");
    text.close();

    EXPECT_EQ(DocumentKind::Detect(rtf.fileName()), DocumentKind::Rtf);
    EXPECT_EQ(DocumentKind::Detect(text.fileName()), DocumentKind::PlainText);
    // A missing file, a folder and an empty name come back as Unknown rather than as an error.
    EXPECT_EQ(DocumentKind::Detect(dir.file(QStringLiteral("missing.rtf"))), DocumentKind::Unknown);
    EXPECT_EQ(DocumentKind::Detect(dir.path()), DocumentKind::Unknown);
    EXPECT_EQ(DocumentKind::Detect(QString()), DocumentKind::Unknown);
}

TEST(DocumentKind, DocumentKindsForOpeningAndInserting)
{
    // Picture and Unknown are not documents; RTF needs no conversion, while Docx and FlatOdt do.
    EXPECT_TRUE(DocumentKind::IsDocument(DocumentKind::Rtf));
    EXPECT_TRUE(DocumentKind::IsDocument(DocumentKind::WordBinary));
    EXPECT_TRUE(DocumentKind::IsDocument(DocumentKind::Docx));
    EXPECT_TRUE(DocumentKind::IsDocument(DocumentKind::Odt));
    EXPECT_TRUE(DocumentKind::IsDocument(DocumentKind::PlainText));
    EXPECT_FALSE(DocumentKind::IsDocument(DocumentKind::Picture));
    EXPECT_FALSE(DocumentKind::IsDocument(DocumentKind::Unknown));
    EXPECT_FALSE(DocumentKind::NeedsConversion(DocumentKind::Rtf));
    EXPECT_TRUE(DocumentKind::NeedsConversion(DocumentKind::Docx));
    EXPECT_TRUE(DocumentKind::NeedsConversion(DocumentKind::FlatOdt));
    EXPECT_TRUE(DocumentKind::IsDocument(DocumentKind::FlatOdt));
}
