#include "AtomicFile.h"

#include "WordEngineError.h"

#include <QDir>
#include <QDirIterator>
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
    // The data goes in unbuffered: a write buffer would only copy it once more.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    // A write that stops short (the disk filled up) reports no error; the
    // next one fails and says why.
    for (qsizetype done = 0; done < data.size();) {
        const qint64 written = file.write(data.constData() + done, data.size() - done);
        if (written <= 0) {
            const QString why = file.error() == QFileDevice::NoError
                                    ? QStringLiteral("nothing more could be written.")
                                    : file.errorString();
            file.cancelWriting();
            return fail(why);
        }
        done += qsizetype(written);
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

bool AtomicFile::HeldOpenElsewhere(const QString &path)
{
    const QFileInfo file(path);
    const QString name = file.fileName();
    if (name.isEmpty())
        return false;
    const QDir folder = file.absoluteDir();
    // LibreOffice's lock file, and Word's owner file ("~$" in place of the
    // first two letters of a long name, before a short one).
    const QString locks[] = {QStringLiteral(".~lock.") + name + QLatin1Char('#'), QStringLiteral("~$") + name.mid(2),
                             QStringLiteral("~$") + name};
    for (const QString &lock : locks) {
        if (QFileInfo(folder.filePath(lock)).isFile())
            return true;
    }
    return false;
}

QString AtomicFile::SaveFailedText(const QString &path, const QString &notSaved, const QString &reason)
{
    QString text = notSaved;
    if (HeldOpenElsewhere(path))
        text += QStringLiteral(" since the file is already open");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return text;
}

void AtomicFile::RemoveLeftovers(const QString &path)
{
    const QFileInfo output(path);
    const QString name = output.fileName();
    if (name.isEmpty())
        return;
    // The names are compared here rather than through a name filter, which
    // would build a pattern for every merge.
    QDirIterator entries(output.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QString file = entries.fileName();
        if (file.size() != name.size() + 7 || file.at(name.size()) != QLatin1Char('.') || !file.startsWith(name))
            continue;
        bool saveName = true;
        for (const QChar c : QStringView(file).mid(name.size() + 1))
            saveName = saveName && c.unicode() < 0x80 && c.isLetterOrNumber();
        // Never through a link: only files of the folder itself go.
        const QFileInfo entry = entries.fileInfo();
        if (saveName && !entry.isSymLink())
            QFile::remove(entry.filePath());
    }
}
