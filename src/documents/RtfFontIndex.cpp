#include "RtfFontIndex.h"

namespace {
constexpr size_t ScannedSize = 16; // below this a scan is cheaper than the index
}

const RtfFont *RtfFontIndex::Find(int number)
{
    const std::vector<RtfFont> &fonts = *m_fonts;
    if (fonts.size() <= ScannedSize) {
        for (const RtfFont &f : fonts) {
            if (f.number == number)
                return &f;
        }
        return nullptr;
    }
    if (m_indexed > fonts.size()) { // the table was replaced by a smaller one
        m_at.clear();
        m_indexed = 0;
    }
    for (; m_indexed < fonts.size(); ++m_indexed) {
        if (!m_at.contains(fonts[m_indexed].number))
            m_at.insert(fonts[m_indexed].number, qsizetype(m_indexed));
    }
    const auto it = m_at.constFind(number);
    return it == m_at.cend() ? nullptr : &fonts[size_t(*it)];
}
