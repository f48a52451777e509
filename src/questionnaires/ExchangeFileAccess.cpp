/*
 * Loads an exchange file whole into an in-memory buffer, and saves one by rendering it into memory
 * first and then replacing the target through AtomicFile. Every failure becomes an Outcome that
 * carries a message, a caption and, for writes, the error icon. DatabaseFailed builds the matching
 * outcome when the database, not the file, is at fault.
 */
#include "ExchangeFileAccess.h"

#include "Pocketfuncs.h"
#include "documents/AtomicFile.h"
#include "platform/DatabaseError.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

Outcome ExchangeFileAccess::Load(const QString &path, QBuffer &buffer, const QString &errorText,
                                 const QString &errorCaption)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file the user may not read is a file that cannot be read.
        if (QFileInfo::exists(path))
            return Outcome::Failed(errorText, errorCaption);
        // A missing file gives a failure with no text, so the caller chooses what, if anything, to
        // show.
        return Outcome::Failed();
    }
    buffer.setData(file.readAll());
    // A read error after a successful open is reported with the caller's text, and the buffer is
    // left unopened.
    if (file.error() != QFileDevice::NoError)
        return Outcome::Failed(errorText, errorCaption);
    buffer.open(QIODevice::ReadOnly);
    return Outcome();
}

Outcome ExchangeFileAccess::Save(const QString &path, const std::function<void(QIODevice &)> &write)
{
    const auto fail = [&](const QString &reason) {
        return Outcome::Failed(QStringLiteral("The questionnaire could not be written to '%1': %2").arg(path, reason),
                               QStringLiteral("Write Error"), Outcome::ErrorIcon);
    };
    QByteArray data;
    try {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        // Only Error and its subclasses are caught here; any other exception passes on to the
        // caller.
        write(buffer);
    } catch (const Error &e) {
        // The exchange-file and database errors the writers throw.
        return fail(e.message());
    }
    QString reason;
    // The file on disk is touched only after the writer has produced all of data, so a throwing
    // writer leaves the existing file as it was.
    if (!AtomicFile::Replace(path, data, &reason))
        return fail(reason);
    return Outcome();
}

Outcome ExchangeFileAccess::DatabaseFailed(const QString &reason)
{
    return Outcome::Failed(QStringLiteral("The questionnaire database could not be written: ") + reason,
                           QStringLiteral("Error"), Outcome::ErrorIcon);
}
