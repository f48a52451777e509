#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Reads the little-endian items of a handheld file from bytes already in
// memory. Every read checks the bytes that are left first: a read that
// would run past the end fails, consumes nothing and leaves the target as
// it was.
class DeviceByteReader
{
public:
    explicit DeviceByteReader(const QByteArray &bytes) : m_bytes(bytes) {}

    qsizetype Remaining() const { return m_bytes.size() - m_position; }
    bool ReadInt32(qint32 &value);
    // count bytes, or false when fewer are left.
    bool ReadBytes(qsizetype count, QByteArray &target);
    // A DeviceNameRecord: a 32-bit count L, then L UTF-16LE units with no
    // terminator. A negative L or one beyond the bytes left fails.
    bool ReadName(QString &name);

    // Text of UTF-16 units, with an unpaired surrogate turned into U+FFFD.
    static QString DecodeUtf16(const QByteArray &littleEndianUnits);

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
};
