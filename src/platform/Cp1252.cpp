/*
 * Builds the 256-entry decode table at compile time and encodes characters back by a range check
 * and a search.
 */
#include "Cp1252.h"

namespace {
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Starts from the identity mapping and then overwrites bytes 0x80 to 0x9F from kHigh, so s_table
// below is filled from constants.
struct Table {
    char16_t chars[256];
    constexpr Table() : chars()
    {
        for (int i = 0; i < 256; ++i)
            chars[i] = char16_t(i);
        for (int i = 0; i < 32; ++i)
            chars[0x80 + i] = kHigh[i];
    }
};
constexpr Table kTable;
} // namespace

const char16_t Cp1252::s_table[256] = {
#define R(i) kTable.chars[i], kTable.chars[i + 1], kTable.chars[i + 2], kTable.chars[i + 3], \
             kTable.chars[i + 4], kTable.chars[i + 5], kTable.chars[i + 6], kTable.chars[i + 7]
    R(0), R(8), R(16), R(24), R(32), R(40), R(48), R(56),
    R(64), R(72), R(80), R(88), R(96), R(104), R(112), R(120),
    R(128), R(136), R(144), R(152), R(160), R(168), R(176), R(184),
    R(192), R(200), R(208), R(216), R(224), R(232), R(240), R(248),
#undef R
};

int Cp1252::Encode(char16_t ch)
{
    // Outside 0x80 to 0x9F byte and character agree; the rest are found by a linear search of
    // kHigh, where position i gives byte 0x80 + i.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == ch)
            return 0x80 + i;
    }
    return -1;
}
