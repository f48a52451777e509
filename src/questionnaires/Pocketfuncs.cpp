/*
 * Reads and writes the primitives of the binary exchange files: little-endian 32-bit integers,
 * single bytes, zero-terminated counted UTF-16 strings, and the unterminated strings of the
 * handheld listings. The helpers writeAll and readAll turn a short write or read into
 * ExchangeFileError. Decoded text always passes through RepairLoneSurrogates, so a string that is
 * read never holds an unpaired surrogate.
 */
#include "Pocketfuncs.h"

#include <QIODevice>
#include <QtEndian>
#include <vector>

namespace {
void writeAll(QIODevice &file, const char *data, qint64 size)
{
    if (file.write(data, size) != size)
        throw ExchangeFileError(QStringLiteral("The file could not be written."));
}

void readAll(QIODevice &file, char *data, qint64 size)
{
    qint64 done = 0;
    // read may return fewer bytes than asked, so it is called again until size bytes have arrived;
    // a return of 0 or -1 throws.
    while (done < size) {
        const qint64 n = file.read(data + done, size - done);
        if (n <= 0)
            throw ExchangeFileError(QStringLiteral("The file ends too early."));
        done += n;
    }
}

// length UTF-16LE units, lone surrogates repaired.
QString decodeUnits(const char *bytes, qsizetype length, int *repaired)
{
    // Every unit is overwritten in the loop below, so the string is not filled first.
    QString text(length, Qt::Uninitialized);
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < length; ++i)
        units[i] = qFromLittleEndian<quint16>(bytes + 2 * i);
    const int replaced = RepairLoneSurrogates(text);
    if (repaired)
        *repaired = replaced;
    return text;
}
} // namespace

void WriteWideString(QIODevice &file, const QString &text)
{
    const qsizetype units = text.size();
    // The stored count includes the terminator, so 254999 units is the longest text accepted:
    // 254999 + 1 = 255000.
    if (units + 1 > qsizetype(MaxWideStringUnits))
        throw ExchangeFileError(QStringLiteral("A text is too long for the file."));
    // The record is a 4-byte count followed by units + 1 two-byte units. For example, "ab" takes 4
    // + 6 = 10 bytes: the count 3, then 'a', 'b' and 0.
    std::vector<char> bytes(size_t(4 + 2 * (units + 1)));
    qToLittleEndian<quint32>(quint32(units + 1), bytes.data());
    const char16_t *utf16 = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < units; ++i)
        qToLittleEndian<quint16>(quint16(utf16[i]), bytes.data() + 4 + 2 * i);
    qToLittleEndian<quint16>(0, bytes.data() + 4 + 2 * units);
    writeAll(file, bytes.data(), qint64(bytes.size()));
}

int RepairLoneSurrogates(QString &text)
{
    int repaired = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A well-formed pair is skipped whole; only an unpaired high or low unit is replaced.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            text[i] = QChar(QChar::ReplacementCharacter);
            ++repaired;
        }
    }
    return repaired;
}

bool ReadWideString(QIODevice &file, QString &target, int *repaired)
{
    char countBytes[4];
    readAll(file, countBytes, 4);
    const quint32 count = qFromLittleEndian<quint32>(countBytes);
    // The comparison is unsigned, so count bytes that would read as a negative number form a huge
    // value and are rejected here.
    if (count > MaxWideStringUnits)
        return false;
    std::vector<char> bytes(size_t(count) * 2);
    if (count > 0)
        readAll(file, bytes.data(), qint64(bytes.size()));
    // The text ends at the first zero unit; all N units are consumed anyway.
    quint32 length = 0;
    // For example, count 3 with the units 'a', 0, 'b' yields "a", while all six bytes are still
    // consumed.
    while (length < count && (bytes[2 * length] != 0 || bytes[2 * length + 1] != 0))
        ++length;
    target = decodeUnits(bytes.data(), qsizetype(length), repaired);
    return true;
}

bool ReadUnterminatedWideString(QIODevice &file, QString &target, int *repaired)
{
    const qint32 count = ReadInt(file);
    // The count is checked against what is left before anything is reserved.
    if (count < 0 || (!file.isSequential() && qint64(count) * 2 > file.size() - file.pos()))
        return false;
    std::vector<char> bytes(size_t(count) * 2);
    if (count > 0)
        readAll(file, bytes.data(), qint64(bytes.size()));
    // All count units become text, zeros included; there is no scan for a terminator.
    target = decodeUnits(bytes.data(), qsizetype(count), repaired);
    return true;
}

void WriteInt(QIODevice &file, qint32 value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    writeAll(file, bytes, 4);
}

qint32 ReadInt(QIODevice &file)
{
    char bytes[4];
    readAll(file, bytes, 4);
    return qFromLittleEndian<qint32>(bytes);
}

quint8 ReadByte(QIODevice &file)
{
    char byte;
    readAll(file, &byte, 1);
    return quint8(byte);
}
