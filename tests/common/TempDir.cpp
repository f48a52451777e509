#include "TempDir.h"

#include <QFile>

TempDir::TempDir() = default;

QString TempDir::fixture(const QString &relative)
{
    return QStringLiteral(RD_SOURCE_DIR "/tests/") + relative;
}

QString TempDir::write(const QString &name, const QByteArray &contents) const
{
    const QString path = file(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(contents) != contents.size())
        return QString();
    return path;
}
