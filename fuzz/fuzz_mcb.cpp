// Imports a macro file from arbitrary bytes: the whole parse, the count
// checks against the bytes left and the name checks.
#include "projects/MacroFile.h"

#include <QBuffer>
#include <QByteArray>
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
    return 0;
}
