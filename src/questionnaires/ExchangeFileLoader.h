#pragma once

#include <QString>

class QBuffer;

// Exchange files are parsed from memory: one read instead of many small ones.
class ExchangeFileLoader
{
public:
    // Reads the whole file at `path` into `buffer` and opens it for reading.
    // False when the file does not open (no message: the caller decides) or
    // when reading it fails (shows `errorText` under `errorCaption`).
    static bool Load(const QString &path, QBuffer &buffer, const QString &errorText, const QString &errorCaption);
};
