/*
 * Checks that DocumentSource::Read accepts RTF and plain-text files and refuses every other input
 * with a WordEngineError whose message names the reason. Each file is written into a scratch
 * TempDir, and messageOf turns a refusal into its message text.
 */
#include "platform/DocumentSource.h"
#include "platform/WordEngineError.h"

#include "common/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Writes the bytes under the given name in the scratch folder and returns the full path; the
// results of open and write are not checked.
QString writeFile(const TempDir &dir, const QString &name, const QByteArray &data)
{
    QFile file(dir.file(name));
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return file.fileName();
}

// Returns the message of the WordEngineError that Read throws, or an empty string when Read
// succeeds, so a file that wrongly reads still fails the contains() checks below.
QString messageOf(const QString &path)
{
    try {
        DocumentSource::Read(path, nullptr);
    } catch (const WordEngineError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

TEST(DocumentSource, ReadsRtfAndTextAndRefusesTheRest)
{
    TempDir dir;
    // The content is found to be RTF although the file is named .txt, and its bytes are kept
    // unchanged.
    const DocumentSource rtf = DocumentSource::Read(writeFile(dir, QStringLiteral("a.txt"), "{\\rtf1 Notes}"), nullptr);
    EXPECT_EQ(rtf.kind, DocumentKind::Rtf);
    EXPECT_EQ(rtf.rtf, QByteArray("{\\rtf1 Notes}"));
    EXPECT_FALSE(rtf.isText());

    // The three leading bytes do not reach the text, the rest is read as UTF-8, and the CR LF
    // ending is kept.
    const DocumentSource utf8 = DocumentSource::Read(writeFile(dir, QStringLiteral("u.txt"), "\xEF\xBB\xBF" "Caf\xC3\xA9\r\n"), nullptr);
    EXPECT_TRUE(utf8.isText());
    EXPECT_EQ(utf8.text, QStringLiteral("Caf\u00E9\r\n"));
    // Without those leading bytes, each byte above 0x7F becomes one character, as the expected
    // string shows.
    const DocumentSource ansi = DocumentSource::Read(writeFile(dir, QStringLiteral("w.txt"), "Caf\xE9 \x80 \x93quoted\x94"), nullptr);
    EXPECT_EQ(ansi.text, QStringLiteral("Caf\u00E9 \u20AC \u201Cquoted\u201D"));

    EXPECT_TRUE(messageOf(writeFile(dir, QStringLiteral("p.png"), QByteArray::fromHex("89504E470D0A1A0A0000000D49484452000000010000000108020000009077"
                                                                                      "53DE0000000C4944415408D763F8FFFF3F0005FE02FEA7356D910000000049454E44AE426082")))
                    .contains(QStringLiteral("is a picture")));
    // Binary bytes are refused as neither RTF nor text; a missing path and a folder each get their
    // own message.
    EXPECT_TRUE(messageOf(writeFile(dir, QStringLiteral("b.bin"), QByteArray("\x00\x01\x02", 3))).contains(QStringLiteral("only RTF")));
    EXPECT_TRUE(messageOf(dir.file(QStringLiteral("missing.rtf"))).contains(QStringLiteral("does not exist")));
    EXPECT_TRUE(messageOf(dir.path()).contains(QStringLiteral("folder")));

    // Eight header bytes padded with 504 zeros make a 512-byte file, which gets its own refusal
    // message.
    QByteArray ole = QByteArray::fromHex("D0CF11E0A1B11AE1");
    ole += QByteArray(504, '\0');
    EXPECT_TRUE(messageOf(writeFile(dir, QStringLiteral("old.doc"), ole)).contains(QStringLiteral("without LibreOffice")));
}
