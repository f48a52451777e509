/*
 * Reads 32-bit integers, byte runs and counted UTF-16 names from an in-memory copy of the bytes,
 * advancing one position as it goes. ReadName is built on ReadInt32 and ReadBytes, and rewinds to
 * its start when either fails.
 */
#include "DeviceByteReader.h"

#include <QChar>
#include <QtEndian>

bool DeviceByteReader::ReadInt32(qint32 &value)
{
    if (Remaining() < 4)
        return false;
    // qFromLittleEndian reads the four bytes wherever they lie, so the position need not be
    // aligned.
    value = qFromLittleEndian<qint32>(m_bytes.constData() + m_position);
    m_position += 4;
    return true;
}

bool DeviceByteReader::ReadBytes(qsizetype count, QByteArray &target)
{
    if (count < 0 || count > Remaining())
        return false;
    target = m_bytes.mid(m_position, count);
    m_position += count;
    return true;
}

bool DeviceByteReader::ReadName(QString &name)
{
    const qsizetype start = m_position;
    qint32 units = 0;
    QByteArray bytes;
    // The unit count is doubled in qsizetype, so a large count cannot overflow 32 bits; for
    // example 3 units need 6 bytes. The rewind undoes the count when it was read but its units
    // were not.
    if (!ReadInt32(units) || units < 0 || !ReadBytes(qsizetype(units) * 2, bytes)) {
        m_position = start;
        return false;
    }
    name = DecodeUtf16(bytes);
    return true;
}

QString DeviceByteReader::DecodeUtf16(const QByteArray &littleEndianUnits)
{
    // An odd trailing byte has no unit and is dropped.
    const qsizetype count = littleEndianUnits.size() / 2;
    QString text(count, Qt::Uninitialized);
    const char *data = littleEndianUnits.constData();
    for (qsizetype i = 0; i < count; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(data + 2 * i));
    // A second pass over the units: a high surrogate followed by a low one is kept as a pair, and
    // any other surrogate becomes U+FFFD.
    for (qsizetype i = 0; i < count; ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < count && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (unit.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}
