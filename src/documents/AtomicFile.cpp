#include "AtomicFile.h"

#include "WordEngineError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// A new file, the common case of a save, made in six system calls: an
// unnamed file in the target's folder, written, synced and given its name
// only then (a link never replaces a file, so nothing that appeared
// meanwhile is overwritten). QSaveFile makes the same file in a dozen,
// looking at the target four times over. Anything unusual (the name taken,
// a link, no unnamed files on this file system, any failure) is left to
// QSaveFile, which then says what went wrong in its own words.
enum class Direct { Saved, Folder, Declined };

bool writeAll(int fd, const QByteArray &data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

Direct saveNew(const QString &path, const QByteArray &data)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? Direct::Folder : Direct::Declined;
    if (errno != ENOENT)
        return Direct::Declined;
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0 || slash + 1 == name.size())
        return Direct::Declined;
    const QByteArray folder = slash == 0 ? QByteArray("/") : name.left(slash);
    // The permissions a new file gets anyway: all but what the umask takes.
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return Direct::Declined;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const bool saved = writeAll(fd, data) && ::fdatasync(fd) == 0
                       && ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
    ::close(fd);
    return saved ? Direct::Saved : Direct::Declined;
}
#endif

} // namespace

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
#ifdef Q_OS_LINUX
    switch (saveNew(path, data)) {
    case Direct::Saved: return true;
    case Direct::Folder: return fail(QStringLiteral("it is a folder."));
    case Direct::Declined: break;
    }
#endif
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
