#include "DeviceNameList.h"

#include "DeviceByteReader.h"

#include <QtEndian>

DeviceNameListRead DeviceNameList::Read(const QByteArray &bytes)
{
    DeviceNameListRead result;
    DeviceByteReader in(bytes);
    qint32 count = 0;
    // Each entry takes at least eight bytes, so a count beyond that is a
    // damaged file, not a reason to reserve memory.
    if (!in.ReadInt32(count) || count < 0 || qsizetype(count) > in.Remaining() / 8)
        return result;
    for (qint32 i = 0; i < count; ++i) {
        DeviceNameEntry entry;
        if (!in.ReadName(entry.Name) || !in.ReadInt32(entry.Number))
            return result;
        result.Entries.append(entry);
    }
    result.Complete = true;
    return result;
}

QByteArray DeviceNameList::Write(const QList<DeviceNameEntry> &entries)
{
    QByteArray out;
    AppendInt32(out, qint32(entries.size()));
    for (const DeviceNameEntry &entry : entries) {
        AppendName(out, entry.Name);
        AppendInt32(out, entry.Number);
    }
    return out;
}

void DeviceNameList::AppendName(QByteArray &out, const QString &name)
{
    AppendInt32(out, qint32(name.size()));
    for (QChar unit : name) {
        char bytes[2];
        qToLittleEndian<quint16>(unit.unicode(), bytes);
        out.append(bytes, 2);
    }
}

void DeviceNameList::AppendInt32(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    out.append(bytes, 4);
}
