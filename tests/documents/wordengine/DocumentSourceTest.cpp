/*
 * Tests DocumentSource::Read, which tells a file's kind from its content and keeps RTF as bytes
 * and plain text as decoded text. It refuses pictures, binary data, missing paths, folders,
 * oversized files and Word binaries with a WordEngineError whose message the tests match by a
 * phrase. PictureSource::Read is checked the same way for pictures. Sizes on either side of
 * DocumentKind::SampleSize check that the in-memory and the on-file ways of reading agree.
 */
#include "documents/DocumentSource.h"
#include "documents/PictureSource.h"
#include "documents/WordEngineError.h"

#include "common/TempDir.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Neither open nor write is checked. The QFile closes and writes its data out when it leaves scope
// after fileName() is taken, so the file is whole before the caller reads it.
QString writeFile(const TempDir &dir, const QString &name, const QByteArray &data)
{
    QFile file(dir.file(name));
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return file.fileName();
}

// Returns the refusal's message, or an empty string when Read accepts the file, so a refusal check
// on an accepted file fails.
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
    // Named .txt but starting with {\rtf1, so the content decides: the file is kept as RTF bytes,
    // unchanged.
    const DocumentSource rtf = DocumentSource::Read(writeFile(dir, QStringLiteral("a.txt"), "{\\rtf1 Notes}"), nullptr);
    EXPECT_EQ(rtf.kind, DocumentKind::Rtf);
    EXPECT_EQ(rtf.rtf, QByteArray("{\\rtf1 Notes}"));
    EXPECT_FALSE(rtf.isText());

    // The UTF-8 BOM is dropped from the text, and the \r\n is kept as it is.
    const DocumentSource utf8 = DocumentSource::Read(writeFile(dir, QStringLiteral("u.txt"), "\xEF\xBB\xBF" "Caf\xC3\xA9\r\n"), nullptr);
    EXPECT_TRUE(utf8.isText());
    EXPECT_EQ(utf8.text, QStringLiteral("Caf\u00E9\r\n"));
    // Not valid UTF-8, so the bytes are decoded as Windows-1252: 0x80 is the euro sign, and 0x93
    // and 0x94 are curly double quotes.
    const DocumentSource ansi = DocumentSource::Read(writeFile(dir, QStringLiteral("w.txt"), "Caf\xE9 \x80 \x93quoted\x94"), nullptr);
    EXPECT_EQ(ansi.text, QStringLiteral("Caf\u00E9 \u20AC \u201Cquoted\u201D"));

    EXPECT_TRUE(messageOf(writeFile(dir, QStringLiteral("p.png"), QByteArray::fromHex("89504E470D0A1A0A0000000D49484452000000010000000108020000009077"
                                                                                      "53DE0000000C4944415408D763F8FFFF3F0005FE02FEA7356D910000000049454E44AE426082")))
                    .contains(QStringLiteral("is a picture")));
    EXPECT_TRUE(messageOf(writeFile(dir, QStringLiteral("b.bin"), QByteArray("\x00\x01\x02", 3))).contains(QStringLiteral("only RTF")));
    EXPECT_TRUE(messageOf(dir.file(QStringLiteral("missing.rtf"))).contains(QStringLiteral("does not exist")));
    EXPECT_TRUE(messageOf(dir.path()).contains(QStringLiteral("folder")));
    // Refused by its size before it is read (sparse: the size costs no disk).
    const QString oversized = writeFile(dir, QStringLiteral("big.rtf"), "{\\rtf1 Big");
    // One byte over the limit is enough for the refusal.
    ASSERT_TRUE(QFile::resize(oversized, DocumentSource::MaxBytes + 1));
    EXPECT_TRUE(messageOf(oversized).contains(QStringLiteral("too large")));

    QByteArray ole = QByteArray::fromHex("D0CF11E0A1B11AE1");
    ole += QByteArray(504, '\0');
    // The same Word binary header as in the kind tests is refused with a message naming
    // LibreOffice.
    EXPECT_TRUE(messageOf(writeFile(dir, QStringLiteral("old.doc"), ole)).contains(QStringLiteral("without LibreOffice")));
}

TEST(PictureSource, KeepsPngAndJpegConvertsOthersAndRefusesTheRest)
{
    TempDir dir;
    QImage image(6, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The format is told from the content, not the name, since b.photo is JPEG. PNG and JPEG come
    // through byte for byte, while BMP is converted to PNG, so its data differs from the file but
    // still decodes to 6x3.
    const struct {
        const char *save;
        const char *name;
        QString format;
        bool asStored;
    } cases[] = {
        {"PNG", "a.png", QStringLiteral("png"), true},
        {"JPEG", "b.photo", QStringLiteral("jpeg"), true},
        {"BMP", "c.bmp", QStringLiteral("png"), false},
    };
    for (const auto &c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name));
        ASSERT_TRUE(image.save(path, c.save));
        // Opened before Read, so its bytes can be compared with what Read returns.
        QFile stored(path);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        const PictureSource picture = PictureSource::Read(path);
        EXPECT_EQ(picture.format, c.format) << c.name;
        EXPECT_EQ(picture.size, QSize(6, 3)) << c.name;
        EXPECT_EQ(picture.data == stored.readAll(), c.asStored) << c.name;
        EXPECT_EQ(QImage::fromData(picture.data).size(), QSize(6, 3)) << c.name;
    }

    const auto messageOfPicture = [](const QString &path) {
        try {
            PictureSource::Read(path);
        } catch (const WordEngineError &error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_TRUE(messageOfPicture(writeFile(dir, QStringLiteral("n.jpg"), "{\\rtf1 no picture}")).contains(QStringLiteral("not a picture")));
    QFile png(dir.file(QStringLiteral("a.png")));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // The first 40 bytes of a real PNG begin like a picture but cannot be decoded.
    const QString damaged = writeFile(dir, QStringLiteral("cut.png"), png.readAll().left(40));
    EXPECT_TRUE(messageOfPicture(damaged).contains(QStringLiteral("cannot be read"))) << messageOfPicture(damaged).toStdString();
    EXPECT_TRUE(messageOfPicture(dir.path()).contains(QStringLiteral("folder")));
    // A relative name is refused with a message asking for a full path.
    EXPECT_TRUE(messageOfPicture(QStringLiteral("relative.png")).contains(QStringLiteral("full path")));
}

// A file up to the size its kind is told from is read once and told apart
// in memory, a larger one on the open file: both ways give the same.
TEST(DocumentSource, ReadsFilesAlikeOnEitherSideOfTheSampleSize)
{
    TempDir dir;
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452000000010000000108020000009077"
                                               "53DE0000000C4944415408D763F8FFFF3F0005FE02FEA7356D910000000049454E44AE426082");
    struct Case {
        const char *name;
        QByteArray head;
        char fill;
        QByteArray tail;
        DocumentKind::Kind kind; // Unknown: refused with `refusal`
        const char *refusal;
    };
    const Case cases[] = {
        {"rtf", "{\\rtf1 Notes ", 'x', "}", DocumentKind::Rtf, ""},
        {"text", "Caf\xC3\xA9 ", 'y', "\r\n", DocumentKind::PlainText, ""},
        {"picture", png, '\0', "", DocumentKind::Unknown, "is a picture"},
        {"binary", QByteArray("\x00\x01", 2), '\x02', "", DocumentKind::Unknown, "only RTF"},
    };
    for (const Case &c : cases) {
        for (const qint64 size : {DocumentKind::SampleSize, DocumentKind::SampleSize + 1}) {
            SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(size) + " bytes");
            QByteArray data = c.head;
            // The fill takes what head and tail leave. The 13-byte rtf head "{\rtf1 Notes " and
            // the 1-byte tail leave SampleSize - 14 fill bytes; the assert below catches a head
            // and tail longer than the size.
            data += QByteArray(size - c.head.size() - c.tail.size(), c.fill);
            data += c.tail;
            ASSERT_EQ(data.size(), size);
            const QString path = writeFile(dir, QStringLiteral("%1-%2").arg(QLatin1String(c.name)).arg(size), data);
            // Refused kinds are checked only by the phrase in their message.
            if (c.kind == DocumentKind::Unknown) {
                EXPECT_TRUE(messageOf(path).contains(QLatin1String(c.refusal))) << messageOf(path).toStdString();
                continue;
            }
            const DocumentSource source = DocumentSource::Read(path, nullptr);
            EXPECT_EQ(source.kind, c.kind);
            // The text case is valid UTF-8, so the decoded text must equal the bytes read as
            // UTF-8.
            if (c.kind == DocumentKind::Rtf)
                EXPECT_EQ(source.rtf, data);
            else
                EXPECT_EQ(source.text, QString::fromUtf8(data));
        }
    }
}

TEST(DocumentSource, ReadsEveryByteWhateverSizeTheFileClaims)
{
    TempDir dir;
    // Sizes round the 64 KB a file's kind is told from: below it the file is
    // read whole at once, above it told apart first and read afterwards.
    for (const qint64 size : {qint64(1), DocumentKind::SampleSize - 1, DocumentKind::SampleSize, DocumentKind::SampleSize + 1}) {
        QByteArray text(qsizetype(size), 'a');
        // A line end every 61 bytes, starting at byte 0; in the one-byte file the z overwrites it,
        // leaving "z". Every byte is ASCII, so fromLatin1 gives the expected text.
        for (qsizetype i = 0; i < text.size(); i += 61)
            text[i] = '\n';
        text[text.size() - 1] = 'z'; // the last byte counts too
        const DocumentSource source = DocumentSource::Read(writeFile(dir, QStringLiteral("t%1.txt").arg(size), text), nullptr);
        EXPECT_EQ(source.kind, DocumentKind::PlainText) << size;
        EXPECT_EQ(source.text, QString::fromLatin1(text)) << size;
    }
    // The system's own files say they hold nothing and are read to their end.
    if (QFile::exists(QStringLiteral("/proc/version"))) {
        // Runs only where the file exists; read to its end, its text starts with the kernel's
        // name.
        EXPECT_TRUE(DocumentSource::Read(QStringLiteral("/proc/version"), nullptr).text.startsWith(QStringLiteral("Linux")));
    }
}
