// Reads the items of an exchange file from arbitrary bytes: strings,
// integers and flags in the order the input's own bytes pick, until the
// input ends or a read refuses it.
#include "questionnaires/Pocketfuncs.h"

#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QString text;
    try {
        while (!buffer.atEnd()) {
            switch (ReadByte(buffer) % 3) {
            case 0:
                if (!ReadWideString(buffer, text))
                    return 0; // a refused count ends the file for its readers
                break;
            case 1:
                ReadInt(buffer);
                break;
            default:
                ReadByte(buffer);
                break;
            }
        }
    } catch (const ExchangeFileError &) {
        // A cut file: the readers stop here.
    }
    return 0;
}
