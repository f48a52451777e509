#pragma once

#include <QByteArray>

// Bytes of the exchange files written out from the file layout, independent
// of the writers.
class GoldenBytes
{
public:
    // A 32-bit little-endian integer.
    static QByteArray Le32(quint32 v)
    {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (8 * i)) & 0xFF);
        return b;
    }
};
