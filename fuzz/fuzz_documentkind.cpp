// Document-kind detection reads files from anywhere (templates, inserted
// files): it must never read out of bounds whatever the bytes claim.
#include "documents/DocumentKind.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    DocumentKind::DetectData(bytes);
    DocumentKind::LooksLikeText(bytes, false);
    return 0;
}
