#include "ReadableFile.h"

#include "WordEngineError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QString ReadableFile::Problem(const QString &path)
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("No file name was given.");
    if (QDir::isRelativePath(path))
        return QStringLiteral("The file '%1' is not given with its full path.").arg(path);
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The file '%1' does not exist.").arg(path);
    if (info.isDir())
        return QStringLiteral("'%1' is a folder, not a file.").arg(path);
#ifdef Q_OS_UNIX
    // QFileInfo does not tell pipes and devices from files everywhere.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("'%1' is not a regular file.").arg(path);
#else
    if (!info.isFile())
        return QStringLiteral("'%1' is not a regular file.").arg(path);
#endif
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file '%1' cannot be read.").arg(path);
    return QString();
}

void ReadableFile::Require(const QString &path)
{
    const QString problem = Problem(path);
    if (!problem.isEmpty())
        throw WordEngineError(problem);
}
