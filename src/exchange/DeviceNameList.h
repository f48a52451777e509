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
// was read. A file cut short, or with a count beyond its bytes, stops with
// Complete false; the entries before the fault are sound.
struct DeviceNameListRead
{
    QList<DeviceNameEntry> Entries;
    bool Complete = false;
};

// The layout both handheld listings share: a 32-bit count, then per entry a
// DeviceNameRecord (count L, L UTF-16LE units, no terminator) and a 32-bit
// number. Names are decoded as full UTF-16.
class DeviceNameList
{
public:
    static DeviceNameListRead Read(const QByteArray &bytes);
    static QByteArray Write(const QList<DeviceNameEntry> &entries);
    // A DeviceNameRecord on its own: the count of units (no terminator
    // counted) and the units (no terminator written).
    static void AppendName(QByteArray &out, const QString &name);
    static void AppendInt32(QByteArray &out, qint32 value);
};
