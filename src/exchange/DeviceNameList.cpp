/*
 * Reads and writes the handheld's name list: a 32-bit count, then for each entry a counted UTF-16
 * name followed by a 32-bit number. Read reports its first problem in Problem rather than
 * throwing, and keeps the entries it read before the problem. It sets Complete only when the count
 * is within maxEntries, every entry was read and no bytes trail. Write builds the same layout
 * directly with AppendName and AppendInt32.
 */
#include "DeviceNameList.h"

#include "questionnaires/Pocketfuncs.h"

#include <QBuffer>

#include <QtEndian>

DeviceNameListRead DeviceNameList::Read(const QByteArray &bytes, qint32 maxEntries)
{
    DeviceNameListRead result;
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    const auto left = [&] { return in.size() - in.pos(); };
    // -1 marks that the count itself was never read; the catch uses it to choose between the two
    // messages.
    qint32 count = -1;
    qint32 index = 0;
    try {
        count = ReadInt(in);
        if (count < 0) {
            result.Problem = QStringLiteral("its count of entries cannot be read");
            return result;
        }
        result.Count = count;
        if (count > maxEntries) {
            result.Problem
                = QStringLiteral("it gives %1 entries, more than the %2 a handheld holds").arg(count).arg(maxEntries);
            return result;
        }
        // Each entry takes at least eight bytes, so a count beyond that is a
        // damaged file, not a reason to reserve memory.
        if (qint64(count) > left() / 8) {
            result.Problem = QStringLiteral("it gives %1 entries but is too short for them").arg(count);
            return result;
        }
        // A name that cannot be read is thrown to the shared catch, so it gets the same per-entry
        // message as a failed number.
        for (index = 0; index < count; ++index) {
            DeviceNameEntry entry;
            if (!ReadUnterminatedWideString(in, entry.Name))
                throw ExchangeFileError(QString());
            entry.Number = ReadInt(in);
            result.Entries.append(entry);
        }
    } catch (const ExchangeFileError &) {
        // The message numbers entries from 1: a failure at index 2 of 5 reads "entry 3 of 5".
        result.Problem = count < 0 ? QStringLiteral("its count of entries cannot be read")
                                   : QStringLiteral("entry %1 of %2 cannot be read").arg(index + 1).arg(count);
        return result;
    }
    // Bytes left after the last entry mean the file does not match its count, so the list is not
    // marked complete.
    if (left() != 0) {
        result.Problem = QStringLiteral("it goes on after its last entry");
        return result;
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
    // The length is the number of UTF-16 units, not characters, which matches the units written
    // below.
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
