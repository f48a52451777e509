#pragma once

#include "platform/Error.h"

#include <QString>
#include <QtGlobal>
#include <stdexcept>

class QIODevice;

// The one little-endian reader and writer of the binary files: the
// questionnaire, report-text, survey, macro and handheld listing files.
// The three items every binary exchange file is built from: a counted
// UTF-16LE string (WideStringRecord), a 32-bit little-endian integer and a
// one-byte flag. The functions read and write at the device's current
// position and keep no state.
//
// A short read or a failed write throws ExchangeFileError, so a caller never
// goes on with a garbage value; the readers of whole files catch it.
class ExchangeFileError : public Error
{
public:
    using Error::Error;
};

// Largest count (terminating zero unit included) a reader accepts.
constexpr quint32 MaxWideStringUnits = 255000;

// Writes the count N (UTF-16 units of the text plus one), the units and a
// terminating zero unit.
void WriteWideString(QIODevice &file, const QString &text);
// Reads one record. Returns false, leaving the position just behind the count
// and the target unchanged, when the count is above MaxWideStringUnits
// (compared unsigned). Otherwise consumes all N units and stores the text up
// to the first zero unit, each unpaired surrogate unit replaced by U+FFFD
// (a text that is not valid Unicode cannot be stored or compared as read);
// `repaired`, when given, gets the number of units replaced.
bool ReadWideString(QIODevice &file, QString &target, int *repaired = nullptr);
// The handheld listings' name record: a 32-bit unit count L, then L units
// with no terminator (a zero unit is kept as text). Returns false, target
// unchanged, when L is negative or larger than the bytes the device has
// left; unpaired surrogates are replaced as ReadWideString does. A count
// cut short throws ExchangeFileError.
bool ReadUnterminatedWideString(QIODevice &file, QString &target, int *repaired = nullptr);
// Replaces each unpaired UTF-16 surrogate unit by U+FFFD; returns how many.
// The one repair every reader of these files uses.
int RepairLoneSurrogates(QString &text);
void WriteInt(QIODevice &file, qint32 value);
qint32 ReadInt(QIODevice &file);
quint8 ReadByte(QIODevice &file);
