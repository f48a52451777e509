#pragma once

#include "SMacroText.h"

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

    // What an import or export tells the user; nothing when `message` is empty.
    struct Outcome
    {
        bool ok = false;
        QString message;
        QString caption;
        std::vector<SMacroText> sections; // the sections read (Load)
    };

    // Serialises; throws ExchangeFileError when the device refuses a write
    // or a text is too long for a record.
    static void Write(QIODevice &file, const std::vector<SMacroText> &sections);
    // Parses the whole device. Every count is checked against the bytes left
    // and every record against the record limit; any defect throws
    // ExchangeFileError, so nothing half-read is ever used.
    static std::vector<SMacroText> Read(QIODevice &file);

    // Writes the file in one piece: the old file stays as it was unless all
    // of the new one was written. A failure names the file.
    static Outcome Save(const QString &path, const std::vector<SMacroText> &sections);
    // Reads a file for an import. A file that cannot be opened gives no
    // message (the user chose it from a file dialog a moment ago, and
    // nothing changes); a broken file gives ReadErrorText. Names another
    // section of the file already has get the "(1)" form; a name that cannot
    // be a file name on the handheld refuses the whole file, naming the section.
    static Outcome Load(const QString &path);
    // The same checks on sections parsed from a device.
    static Outcome Import(QIODevice &file);
};
