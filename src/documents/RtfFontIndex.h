#pragma once

#include "RtfDocument.h"

#include <QHash>
#include <vector>

// A font table looked up by number, for callers that look up a font for
// every run (reading, writing): a document may hold tens of thousands of
// fonts. Tables of a few fonts are scanned, larger ones indexed. The table
// may grow while the index is in use (fonts appended); entries must not be
// changed or removed meanwhile.
class RtfFontIndex
{
public:
    explicit RtfFontIndex(const std::vector<RtfFont> &fonts) : m_fonts(&fonts) {}

    // The first font with the number, as RtfDocument::FindFont; nullptr when none.
    const RtfFont *Find(int number);

private:
    const std::vector<RtfFont> *m_fonts;
    size_t m_indexed = 0;     // entries taken into m_at so far
    QHash<int, qsizetype> m_at; // number -> position of its first entry
};
