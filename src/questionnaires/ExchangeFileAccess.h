#pragma once

#include "platform/Outcome.h"

#include <QString>

#include <functional>

class QBuffer;
class QIODevice;

// Whole-file reading and writing of the exchange files.
class ExchangeFileAccess
{
public:
    // Reads the whole file at `path` into `buffer` and opens it for reading:
    // parsed from memory, one read instead of many small ones. A missing
    // file fails silently (the caller decides); a file that is there but
    // cannot be opened or read carries `errorText` under `errorCaption`.
    static Outcome Load(const QString &path, QBuffer &buffer, const QString &errorText, const QString &errorCaption);

    // Writes the file through `write` into memory and then replaces `path`
    // with it through AtomicFile, so an existing file stays whole unless all
    // of the new one was written. A failure (`write` threw ExchangeFileError
    // or DatabaseError, or the file could not be replaced) carries
    // "The questionnaire could not be written to '<path>': <reason>" under
    // "Write Error", the reason in the file system's own words.
    static Outcome Save(const QString &path, const std::function<void(QIODevice &)> &write);

    // What an import tells when the questionnaire database, not the file,
    // failed: "The questionnaire database could not be written: " + reason.
    static Outcome DatabaseFailed(const QString &reason);
};
