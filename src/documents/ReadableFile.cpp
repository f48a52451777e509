#include "ReadableFile.h"

#include "WordEngineError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QString ReadableFile::Open(const QString &path, QFile &file, qint64 *size)
{
    if (size)
        *size = -1;
    if (path.trimmed().isEmpty())
        return QStringLiteral("No file name was given.");
    if (QDir::isRelativePath(path))
        return QStringLiteral("The file '%1' is not given with its full path.").arg(path);
#ifdef Q_OS_UNIX
    // One stat tells all three; QFileInfo does not tell pipes and devices
    // from files everywhere. The file is opened only once it is known to be
    // a regular file: opening a pipe would wait for a writer.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        // What Qt sees that the system does not (a resource) is no file either.
        if (QFileInfo::exists(path))
            return QStringLiteral("'%1' is not a regular file.").arg(path);
        return QStringLiteral("The file '%1' does not exist.").arg(path);
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("'%1' is a folder, not a file.").arg(path);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("'%1' is not a regular file.").arg(path);
    const qint64 checkedSize = qint64(st.st_size);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The file '%1' does not exist.").arg(path);
    if (info.isDir())
        return QStringLiteral("'%1' is a folder, not a file.").arg(path);
    if (!info.isFile())
        return QStringLiteral("'%1' is not a regular file.").arg(path);
    const qint64 checkedSize = info.size();
#endif
    file.setFileName(path);
    // Its readers take the file whole or in a few pieces of their own size:
    // a read buffer would only be one more copy.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QStringLiteral("The file '%1' cannot be read.").arg(path);
    if (size)
        *size = checkedSize;
    return QString();
}

QString ReadableFile::Problem(const QString &path)
{
    QFile file;
    return Open(path, file);
}

void ReadableFile::Require(const QString &path)
{
    QFile file;
    Require(path, file);
}

void ReadableFile::Require(const QString &path, QFile &file, qint64 *size)
{
    const QString problem = Open(path, file, size);
    if (!problem.isEmpty())
        throw WordEngineError(problem);
}
