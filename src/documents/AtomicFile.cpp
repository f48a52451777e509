#include "AtomicFile.h"

#include "WordEngineError.h"

#include <QDir>
#include <QFile>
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
    // The data goes in one write: a write buffer would only copy it once more.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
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

void AtomicFile::RemoveLeftovers(const QString &path)
{
    const QFileInfo output(path);
    const QString name = output.fileName();
    if (name.isEmpty())
        return;
    const QDir dir = output.absoluteDir();
    const QDir::Filters filter = QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive;
    for (const QFileInfo &entry : dir.entryInfoList({name + QStringLiteral(".??????")}, filter)) {
        const QString tail = entry.fileName().mid(name.size() + 1);
        bool saveName = tail.size() == 6;
        for (const QChar c : tail)
            saveName = saveName && c.unicode() < 0x80 && c.isLetterOrNumber();
        // Never through a link: only files of the folder itself go.
        if (saveName && !entry.isSymLink())
            QFile::remove(entry.filePath());
    }
}
