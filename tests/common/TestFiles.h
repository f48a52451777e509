#pragma once

#include <QByteArray>
#include <QString>

// Files a test lays out for the code under test.
class TestFiles
{
public:
    // Writes `data` to `path` (a file that does not open fails the test) and
    // returns `path`; `executable` makes it runnable by its owner.
    static QString Write(const QString &path, const QByteArray &data, bool executable = false);
};
