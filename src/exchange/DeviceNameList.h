#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// One entry of a handheld listing: a name and its number.
struct DeviceNameEntry
{
    QString Name;
    qint32 Number = 0;
    bool operator==(const DeviceNameEntry &) const = default;
};

// What a listing read gives: the entries read, and whether the whole file
// was read. A file cut short, with a count beyond its bytes or the cap, or
// with bytes after its last entry stops with Complete false and Problem
// saying why; the entries before the fault are sound.
struct DeviceNameListRead
{
    QList<DeviceNameEntry> Entries;
    bool Complete = false;
    qint32 Count = 0; // the count the file gives, when it could be read
    QString Problem;  // empty when Complete
};

// The layout both handheld listings share: a 32-bit count, then per entry a
// DeviceNameRecord (count L, L UTF-16LE units, no terminator) and a 32-bit
// number. Names are decoded as full UTF-16.
class DeviceNameList
{
public:
    // maxEntries: a count above it is refused before anything is read.
    static DeviceNameListRead Read(const QByteArray &bytes, qint32 maxEntries);
    static QByteArray Write(const QList<DeviceNameEntry> &entries);
    // A DeviceNameRecord on its own: the count of units (no terminator
    // counted) and the units (no terminator written).
    static void AppendName(QByteArray &out, const QString &name);
    static void AppendInt32(QByteArray &out, qint32 value);
};
