#pragma once

#include "TempDir.h"

#include <QByteArray>
#include <QFile>
#include <QTextStream>

// Stands in for the desktop's xdg-open for the lifetime of the guard: a
// script first on PATH that records its argument and answers with the given
// exit status and error output, as xdg-open does when the desktop has no
// program for a file (status 3 or 4, the reason on stderr only).
class FakeXdgOpen
{
public:
    FakeXdgOpen(int exitCode, const QString &errorOutput)
        : m_path(qgetenv("PATH"))
    {
        QFile script(m_dir.file(QStringLiteral("xdg-open")));
        if (script.open(QIODevice::WriteOnly)) {
            QTextStream out(&script);
            out << "#!/bin/sh\n"
                << "printf '%s\\n' \"$1\" >> '" << Log() << "'\n"
                << "printf '%s\\n' '" << errorOutput << "' >&2\n"
                << "exit " << exitCode << "\n";
        }
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + m_path);
    }
    ~FakeXdgOpen() { qputenv("PATH", m_path); }
    FakeXdgOpen(const FakeXdgOpen &) = delete;
    FakeXdgOpen &operator=(const FakeXdgOpen &) = delete;

    // The files handed over, one a line.
    QString Log() const { return m_dir.file(QStringLiteral("opened.log")); }
    QStringList Opened() const
    {
        QFile log(Log());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    TempDir m_dir;
    QByteArray m_path;
};
