// Imports a macro file from arbitrary bytes: the whole parse, the count
// checks against the bytes left, and the names: an accepted file's sections
// all have names, none twice (the library finds a section by its name).
#include "projects/MacroFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QSet>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const MacroFile::Imported imported = MacroFile::Import(buffer);
    if (!imported.outcome.Ok() && (!imported.outcome.HasMessage() || !imported.sections.empty()))
        __builtin_trap(); // a file is either taken whole or refused with the message
    QSet<QString> names;
    for (const SMacroText &section : imported.sections) {
        if (section.SectionName.isEmpty() || names.contains(section.SectionName))
            __builtin_trap();
        names.insert(section.SectionName);
    }
    return 0;
}
