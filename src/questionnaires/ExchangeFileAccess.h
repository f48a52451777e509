#pragma once

#include <QString>

#include <functional>

class QBuffer;
class QIODevice;

// Whole-file reading and writing of the exchange files.
class ExchangeFileAccess
{
public:
    // Reads the whole file at `path` into `buffer` and opens it for reading:
    // parsed from memory, one read instead of many small ones. False when the
    // file does not open (no message: the caller decides) or when reading it
    // fails (shows `errorText` under `errorCaption`).
    static bool Load(const QString &path, QBuffer &buffer, const QString &errorText, const QString &errorCaption);

    // Writes the file through `write`, replacing `path` only when all of it
    // was written. False when the file does not open, `write` throws
    // ExchangeFileError or DatabaseError, or the commit fails.
    static bool Save(const QString &path, const std::function<void(QIODevice &)> &write);
};
