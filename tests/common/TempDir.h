#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A scratch folder for one test, removed when the test ends.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Path of a file under the repository's tests/ folder.
    static QString fixture(const QString &relative);

private:
    QTemporaryDir m_dir;
};
