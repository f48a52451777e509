/*
 * Reads a picture file into bytes that RTF can embed. ReadableFile checks the path and opens it,
 * and the bytes are read once. DocumentKind sniffs the content, then QImageReader fully decodes it
 * from an in-memory buffer. PNG and JPEG bytes are kept unchanged, and any other format Qt decodes
 * is re-encoded as PNG. Each failure throws WordEngineError naming the path with native
 * separators.
 */
#include "PictureSource.h"

#include "DocumentKind.h"
#include "documents/ReadableFile.h"
#include "WordEngineError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

PictureSource PictureSource::Read(const QString &path)
{
    QFile file;
    ReadableFile::Require(path, file);
    const QString shown = QDir::toNativeSeparators(path);
    const QByteArray bytes = file.readAll();
    if (DocumentKind::DetectData(bytes) != DocumentKind::Picture)
        throw WordEngineError(QStringLiteral("'%1' is not a picture that can be inserted.").arg(shown));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    // Reading the image also proves the file is not a damaged one.
    const QImage image = reader.read();
    if (image.isNull())
        throw WordEngineError(QStringLiteral("The picture '%1' cannot be read: %2").arg(shown, reader.errorString()));

    PictureSource picture;
    picture.size = image.size();
    if (format == "png" || format == "jpeg" || format == "jpg") {
        picture.data = bytes;
        // Both "jpeg" and "jpg" are stored as "jpeg", so format only ever holds "png" or "jpeg".
        picture.format = format == "png" ? QStringLiteral("png") : QStringLiteral("jpeg");
        return picture;
    }
    QBuffer png(&picture.data);
    png.open(QIODevice::WriteOnly);
    if (!image.save(&png, "PNG"))
        throw WordEngineError(QStringLiteral("The picture '%1' could not be converted for the document.").arg(shown));
    picture.format = QStringLiteral("png");
    return picture;
}
