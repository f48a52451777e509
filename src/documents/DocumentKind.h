#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// What a file holds, told by its content rather than its name: a report
// template or an inserted file may carry any extension.
class DocumentKind
{
public:
    enum Kind {
        Unknown,     // none of the below, or not a readable regular file
        Rtf,         // starts with "{\rtf"
        WordBinary,  // OLE compound file: Word 97-2003 ".doc"
        Docx,        // Office Open XML word-processing package
        Odt,         // OpenDocument text package
        PlainText,   // UTF-8 or Windows-1252 text without NULs or stray control characters
        Picture,     // an image format Qt can read
        FlatOdt,     // flat OpenDocument text: one XML file (".fodt")
    };

    // How much of the start of a file tells its kind and judges it as text.
    static constexpr qint64 SampleSize = 64 * 1024;

    // The kind of the file at path (Unknown for a missing, unreadable or
    // irregular file).
    static Kind Detect(const QString &path);
    // The kind of a document held in memory.
    static Kind DetectData(const QByteArray &data);
    // The kind of what a random-access device holds from position 0.
    static Kind DetectDevice(QIODevice &device);

    // For messages: "RTF document", "Word document", ...
    static QString Name(Kind kind);
    // Formats only LibreOffice can turn into RTF.
    static bool NeedsConversion(Kind kind) { return kind == WordBinary || kind == Docx || kind == Odt || kind == FlatOdt; }
    // What may be opened as a document or inserted with InsertFile.
    static bool IsDocument(Kind kind) { return kind == Rtf || NeedsConversion(kind) || kind == PlainText; }

    // True when the bytes are text as described for PlainText. A truncated
    // sample may end inside a UTF-8 sequence (sampleIsComplete false).
    static bool LooksLikeText(const QByteArray &bytes, bool sampleIsComplete = true);
    // True when the open file starts as a zip archive does, whether or not
    // this detection knows its parts (LibreOffice may still read it).
    static bool IsZip(QIODevice &device);
};
