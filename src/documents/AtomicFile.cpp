#include "AtomicFile.h"

#include "WordEngineError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool AtomicFile::Write(const QString &path, const QByteArray &data, QString *error)
{
    QString reason;
    if (Replace(path, data, &reason))
        return true;
    if (error)
        *error = QStringLiteral("The document '%1' could not be saved: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

bool AtomicFile::Replace(const QString &path, const QByteArray &data, QString *reason)
{
    const auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name was given."));
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("it is a folder."));
    QSaveFile file(path);
    // Never fall back to writing the target in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(data) != data.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

void AtomicFile::WriteOrThrow(const QString &path, const QByteArray &data)
{
    QString error;
    if (!Write(path, data, &error))
        throw WordEngineError(error);
}
