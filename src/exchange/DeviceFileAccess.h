#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class RapiBinding;

// Whole-file reads and writes on the handheld through the link. Every call's
// result is checked: a read ends with all of the file or fails, a write
// fails unless every byte went out and the file was closed. Failures carry a
// reason fit to show to the user.
class DeviceFileAccess
{
public:
    explicit DeviceFileAccess(const RapiBinding &link) : m_link(link) {}

    // The whole file; refused without reading when it is larger than
    // maxBytes. shareRead: let others read the file meanwhile.
    bool ReadAll(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *error = nullptr,
                 bool shareRead = true) const;
    // At most count bytes from the start of the file (fewer when it is shorter).
    bool ReadStart(const QString &path, qint64 count, QByteArray &bytes, QString *error = nullptr) const;
    // Creates or replaces the file with exactly these bytes.
    bool WriteAll(const QString &path, const QByteArray &bytes, QString *error = nullptr) const;
    // Creates the folder; true when it exists afterwards.
    bool EnsureDirectory(const QString &path) const;
    // The names of the files (not folders) a search pattern finds, in the
    // order the handheld returns them.
    QStringList FindFiles(const QString &pattern) const;
    bool Delete(const QString &path) const;

private:
    bool read(const QString &path, qint64 limit, bool wholeOnly, bool shareRead, QByteArray &bytes,
              QString *error) const;

    const RapiBinding &m_link;
};
