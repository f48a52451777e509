#pragma once

#include <QString>

class QFile;

// Paths of pictures and files to insert come from answer texts, that is
// from outside input: before anything opens one it must be a regular file
// given with its full path that this process can read (not a folder, a
// device or a pipe, which would hang or feed endless data).
class ReadableFile
{
public:
    // The empty text when the path is such a file; else a message for the user.
    static QString Problem(const QString &path);
    // Throws WordEngineError with that message when there is a problem.
    static void Require(const QString &path);
    // Problem(), leaving `file` open for reading when there is none: whoever
    // goes on to read the file checks it and opens it once. *size, when
    // given, is the file's size as it was checked (-1 where not known).
    static QString Open(const QString &path, QFile &file, qint64 *size = nullptr);
    // Require(), leaving `file` open for reading.
    static void Require(const QString &path, QFile &file, qint64 *size = nullptr);
};
