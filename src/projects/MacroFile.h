#pragma once

#include "SMacroText.h"
#include "platform/Outcome.h"

#include <QString>
#include <vector>

class QIODevice;

// The macro file ".mcb", little-endian with no header: the section count N,
// then per section its name (a counted UTF-16 string), its text count M and
// the M texts (counted UTF-16 strings), in library order.
class MacroFile
{
public:
    static const QString ReadErrorText;     // "Cannot read Macro file."
    static const QString ReadErrorCaption;  // "Error"
    static const QString WriteErrorCaption; // "Write Error"

    // The sections of an import, taken only when `outcome` is a success.
    struct Imported
    {
        Outcome outcome;
        std::vector<SMacroText> sections;
    };

    // Serialises; throws ExchangeFileError when the device refuses a write
    // or a text is too long for a record.
    static void Write(QIODevice &file, const std::vector<SMacroText> &sections);
    // Parses the whole device. Every count is checked against the bytes left
    // and every record against the record limit; any defect throws
    // ExchangeFileError, so nothing half-read is ever used; so do bytes
    // after the last section.
    static std::vector<SMacroText> Read(QIODevice &file);

    // Writes the file in one piece: the old file stays as it was unless all
    // of the new one was written. A failure names the file.
    static Outcome Save(const QString &path, const std::vector<SMacroText> &sections);
    // Reads a file for an import. A missing file gives a failure without a
    // message (nothing changes); a file that cannot be read or is broken
    // gives ReadErrorText. Names another section of the file already has get
    // the "(1)" form; a name that cannot be a file name on the handheld
    // refuses the whole file, naming the section.
    static Imported Load(const QString &path);
    // The same checks on sections parsed from a device.
    static Imported Import(QIODevice &file);
};
