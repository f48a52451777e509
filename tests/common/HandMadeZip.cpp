/*
 * Builds zip archives byte by byte, with stored (uncompressed) entries. Stored appends each
 * entry's local header, name and data to the archive while collecting its central directory record
 * in a second buffer. It then appends that directory and an end record giving the entry count,
 * directory size and directory offset. Put16, Put32 and Crc32 supply the little-endian fields and
 * checksums both records need.
 */
#include "HandMadeZip.h"

void HandMadeZip::Put16(QByteArray &b, quint16 v)
{
    // The low byte comes first: 0x1234 is written as 0x34, then 0x12.
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void HandMadeZip::Put32(QByteArray &b, quint32 v)
{
    Put16(b, quint16(v & 0xFFFF));
    Put16(b, quint16(v >> 16));
}

quint32 HandMadeZip::Crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    // This is a bitwise CRC-32 processed low bit first. The mask 0u - (crc & 1u) is all ones when
    // the low bit is set and zero otherwise, so the polynomial is XORed in only then.
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray HandMadeZip::Stored(const QList<QPair<QByteArray, QByteArray>> &entries)
{
    QByteArray zip;
    QByteArray directory;
    for (const auto &[name, data] : entries) {
        // The central record stores this offset of the local header. Sizes are cut to 32 bits and
        // name lengths to 16 bits.
        const auto offset = quint32(zip.size());
        Put32(zip, 0x04034b50u);
        Put16(zip, 20); Put16(zip, 0); Put16(zip, 0); Put16(zip, 0); Put16(zip, 0);
        Put32(zip, Crc32(data)); Put32(zip, quint32(data.size())); Put32(zip, quint32(data.size()));
        Put16(zip, quint16(name.size())); Put16(zip, 0);
        zip += name;
        zip += data;

        Put32(directory, 0x02014b50u);
        Put16(directory, 20); Put16(directory, 20); Put16(directory, 0); Put16(directory, 0);
        Put16(directory, 0); Put16(directory, 0);
        Put32(directory, Crc32(data)); Put32(directory, quint32(data.size())); Put32(directory, quint32(data.size()));
        Put16(directory, quint16(name.size())); Put16(directory, 0); Put16(directory, 0);
        Put16(directory, 0); Put16(directory, 0); Put32(directory, 0); Put32(directory, offset);
        directory += name;
    }
    const auto directoryOffset = quint32(zip.size());
    zip += directory;
    Put32(zip, 0x06054b50u);
    Put16(zip, 0); Put16(zip, 0);
    Put16(zip, quint16(entries.size())); Put16(zip, quint16(entries.size()));
    Put32(zip, quint32(directory.size())); Put32(zip, directoryOffset);
    Put16(zip, 0);
    return zip;
}
