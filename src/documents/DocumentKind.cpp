#include "DocumentKind.h"

#include "documents/ReadableFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QStringDecoder>

namespace {

// How every zip archive (and so every .docx and .odt file) starts.
constexpr QByteArrayView ZipSignature("PK\x03\x04", 4);

quint16 le16(const QByteArray &b, qsizetype at)
{
    return static_cast<quint16>(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(le16(b, at)) | quint32(le16(b, at + 2)) << 16;
}

bool readAt(QIODevice &device, qint64 offset, qint64 length, QByteArray &out)
{
    if (offset < 0 || length < 0 || offset > device.size() || length > device.size() - offset)
        return false;
    if (!device.seek(offset))
        return false;
    out = device.read(length);
    return out.size() == length;
}

// The entry names of a zip archive from its central directory, plus the
// stored content of its "mimetype" entry (OpenDocument puts it first and
// uncompressed). Returns false for anything that is not a sound archive.
bool readZipDirectory(QIODevice &device, QSet<QString> &names, QByteArray &mimetype)
{
    const qint64 size = device.size();
    constexpr qint64 EndRecordSize = 22;
    if (size < EndRecordSize)
        return false;
    // The end record sits at the end, after a comment of up to 64 KB.
    const qint64 tailLength = qMin(size, EndRecordSize + 0xFFFF);
    QByteArray tail;
    if (!readAt(device, size - tailLength, tailLength, tail))
        return false;
    qsizetype end = -1;
    for (qsizetype i = tail.size() - EndRecordSize; i >= 0; --i) {
        if (le32(tail, i) == 0x06054b50u) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return false;
    const quint16 entries = le16(tail, end + 10);
    const quint32 directorySize = le32(tail, end + 12);
    const quint32 directoryOffset = le32(tail, end + 16);
    QByteArray directory;
    if (directorySize > 16u * 1024 * 1024 || !readAt(device, directoryOffset, directorySize, directory))
        return false;
    qsizetype at = 0;
    for (int i = 0; i < entries; ++i) {
        constexpr qsizetype EntryHeader = 46;
        if (at + EntryHeader > directory.size() || le32(directory, at) != 0x02014b50u)
            return false;
        const quint16 method = le16(directory, at + 10);
        const quint32 compressedSize = le32(directory, at + 20);
        const quint16 nameLength = le16(directory, at + 28);
        const quint16 extraLength = le16(directory, at + 30);
        const quint16 commentLength = le16(directory, at + 32);
        const quint32 localOffset = le32(directory, at + 42);
        if (at + EntryHeader + nameLength > directory.size())
            return false;
        const QString name = QString::fromUtf8(directory.mid(at + EntryHeader, nameLength));
        names.insert(name);
        if (name == QLatin1String("mimetype") && method == 0 && compressedSize <= 256) {
            QByteArray local;
            if (readAt(device, localOffset, 30, local) && le32(local, 0) == 0x04034b50u) {
                const qint64 dataOffset = qint64(localOffset) + 30 + le16(local, 26) + le16(local, 28);
                readAt(device, dataOffset, compressedSize, mimetype);
            }
        }
        at += EntryHeader + nameLength + extraLength + commentLength;
    }
    return true;
}

DocumentKind::Kind zipKind(QIODevice &device)
{
    QSet<QString> names;
    QByteArray mimetype;
    if (!readZipDirectory(device, names, mimetype))
        return DocumentKind::Unknown;
    if (names.contains(QStringLiteral("[Content_Types].xml")) && names.contains(QStringLiteral("word/document.xml")))
        return DocumentKind::Docx;
    // Also accepts text templates and master documents, which read alike.
    if (mimetype.startsWith("application/vnd.oasis.opendocument.text") && names.contains(QStringLiteral("content.xml")))
        return DocumentKind::Odt;
    return DocumentKind::Unknown;
}

// A flat OpenDocument text: XML whose root is office:document with the
// text mimetype (an XML declaration and comments may come first).
bool isFlatOdt(const QByteArray &head)
{
    QByteArray start = head;
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    start = start.trimmed();
    if (!start.startsWith('<'))
        return false;
    const qsizetype root = start.indexOf("<office:document");
    if (root < 0 || root > 4096 || start.left(root).contains("<office:"))
        return false;
    const qsizetype rootEnd = start.indexOf('>', root);
    const QByteArray rootTag = start.mid(root, rootEnd < 0 ? -1 : rootEnd - root);
    return rootTag.contains("office:mimetype=\"application/vnd.oasis.opendocument.text");
}

} // namespace

bool DocumentKind::LooksLikeText(const QByteArray &bytes, bool sampleIsComplete)
{
    if (bytes.isEmpty())
        return false;
    for (const char c : bytes) {
        const auto u = quint8(c);
        // Tab, line feed, form feed and carriage return are the only control
        // characters a text file holds; NUL or the rest mean binary data.
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0C && u != 0x0D) || u == 0x7F)
            return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, sampleIsComplete ? QStringDecoder::Flag::Stateless
                                                               : QStringDecoder::Flag::Default);
    const QString decoded = utf8.decode(bytes);
    Q_UNUSED(decoded);
    if (!utf8.hasError())
        return true;
    // Windows-1252 leaves these five bytes undefined.
    for (const char c : bytes) {
        const auto u = quint8(c);
        if (u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
            return false;
    }
    return true;
}

DocumentKind::Kind DocumentKind::DetectDevice(QIODevice &device)
{
    if (!device.isOpen() || device.isSequential() || !device.seek(0))
        return Unknown;
    // No more than the device holds: a buffer of the whole sample for a
    // short file costs more than the rest of the detection.
    const QByteArray head = device.peek(qMin(DocumentKind::SampleSize, device.size()));
    if (head.isEmpty())
        return Unknown;

    QByteArray start = head.left(64);
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    if (start.trimmed().startsWith("{\\rtf"))
        return Rtf;
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return WordBinary;
    if (head.startsWith(ZipSignature)) {
        const Kind kind = zipKind(device);
        device.seek(0);
        return kind;
    }
    if (isFlatOdt(head))
        return FlatOdt;
    // QImageReader peeks, it does not consume.
    if (!QImageReader::imageFormat(&device).isEmpty())
        return Picture;
    device.seek(0);
    if (LooksLikeText(head, device.size() <= SampleSize))
        return PlainText;
    return Unknown;
}

DocumentKind::Kind DocumentKind::Detect(const QString &path)
{
    QFile file;
    if (!ReadableFile::Open(path, file).isEmpty())
        return Unknown;
    return DetectDevice(file);
}

DocumentKind::Kind DocumentKind::DetectData(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return DetectDevice(buffer);
}

QString DocumentKind::Name(Kind kind)
{
    switch (kind) {
    case Rtf: return QStringLiteral("RTF document");
    case WordBinary: return QStringLiteral("Word 97-2003 document");
    case Docx: return QStringLiteral("Word document");
    case Odt: return QStringLiteral("OpenDocument text");
    case PlainText: return QStringLiteral("plain text");
    case Picture: return QStringLiteral("picture");
    case FlatOdt: return QStringLiteral("flat OpenDocument text");
    case Unknown: break;
    }
    return QStringLiteral("unknown file");
}

bool DocumentKind::IsZip(QIODevice &device)
{
    return device.seek(0) && device.read(ZipSignature.size()) == ZipSignature;
}
