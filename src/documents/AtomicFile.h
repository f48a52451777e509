#pragma once

#include <QByteArray>
#include <QString>

// Saving a document must never leave a half-written file in place of the
// old one: the bytes go to a temporary file in the target's folder, which
// is renamed over the target only once everything was written.
class AtomicFile
{
public:
    // True when the file now holds exactly the data. False when anything
    // failed, with a message for the user in *error; the old file, if any,
    // is then untouched.
    [[nodiscard]] static bool Write(const QString &path, const QByteArray &data, QString *error = nullptr);
    // The same with the bare reason of a failure (the file system's own
    // words, as QSaveFile gives them) in *reason.
    [[nodiscard]] static bool Replace(const QString &path, const QByteArray &data, QString *reason);
    // The same as Write, throwing WordEngineError with the message on failure.
    static void WriteOrThrow(const QString &path, const QByteArray &data);
    // Whether an office program has the file open: LibreOffice and Word
    // leave a lock file beside a document they hold.
    static bool HeldOpenElsewhere(const QString &path);
    // What a save of the file that failed tells the user: `notSaved`, the
    // output's own words for it, with " since the file is already open"
    // only where an office program holds the file open (the system's
    // reason for a refusal says nothing of that), then the reason, if
    // any, on a line of its own.
    static QString SaveFailedText(const QString &path, const QString &notSaved, const QString &reason);
    // Removes what writes of the file killed between writing and renaming
    // left beside it: files named as the file plus "." and six letters or
    // digits. Links and other names stay.
    static void RemoveLeftovers(const QString &path);
};
