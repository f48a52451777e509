#pragma once

#include <QChar>

// Windows code page 1252, the code page of the stored rich texts, decoded
// with our own table so that reading RTF never depends on the platform's
// codec support.
class Cp1252
{
public:
    // The character of a byte. Bytes the code page leaves undefined map to
    // the control character of the same number, as Windows does.
    static char16_t Decode(unsigned char byte) { return s_table[byte]; }
    // The byte of a character, or -1 when the code page has none.
    static int Encode(char16_t ch);

private:
    static const char16_t s_table[256];
};
