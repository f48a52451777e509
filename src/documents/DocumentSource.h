#pragma once

#include "DocumentKind.h"

#include <QByteArray>
#include <QString>

class LibreOfficeConverter;

// A document read for FileOpen or InsertFile: RTF as it stands, Word and
// OpenDocument files converted to RTF by LibreOffice, plain text decoded.
// Pictures and anything unrecognised are refused with a message, as is
// whatever is not a readable regular file or is too large.
class DocumentSource
{
public:
    DocumentKind::Kind kind = DocumentKind::Unknown;
    QByteArray rtf;   // for every kind but PlainText
    QString text;     // for PlainText

    bool isText() const { return kind == DocumentKind::PlainText; }

    // Larger files are refused before they are read: no report template or
    // inserted document comes near this, and reading one whole would only
    // exhaust memory.
    static constexpr qint64 MaxBytes = 256LL * 1024 * 1024;

    // Throws WordEngineError. converter may be null: then only RTF and
    // plain text can be read.
    static DocumentSource Read(const QString &path, LibreOfficeConverter *converter);
    // Text decoded as UTF-8 when it is valid UTF-8, else as Windows-1252
    // (what the old program's ANSI files hold); a UTF-8 byte-order mark is dropped.
    static QString DecodeText(const QByteArray &bytes);
};
