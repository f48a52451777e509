#pragma once

#include <QString>

// The trace log: one line per step of loading, saving and closing
// questionnaires and of loading survey answers, appended to
// "ReportdeskLog.log" in the current directory. Each line is written at once
// (open, append, close) so the record survives a crash; an orderly close
// deletes the file.
class AppLog
{
public:
    static const char *const FileName; // "ReportdeskLog.log"

    // Appends: the source path from its last separator on (written with a
    // backslash), " [", label, ":", line number, "] ", text, "\n". A line that
    // cannot be written is dropped silently.
    void WriteLogLine(const QString &sourcePath, const QString &label, const QString &text, qint32 lineNumber) const;
    void DeleteLogFile() const;
    // The line WriteLogLine would write, without its line feed.
    static QByteArray FormatLine(const QString &sourcePath, const QString &label, const QString &text, qint32 lineNumber);
};
