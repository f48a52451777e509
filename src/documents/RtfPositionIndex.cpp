/*
 * Keeps paragraph start positions, computed lazily. Changed and ChangedLength forget the starts
 * after an edited paragraph; Start and IndexAt compute the missing ones one at a time through
 * extend. The cached length is adjusted, forgotten, or filled in once every start is known.
 */
#include "RtfPositionIndex.h"

#include <algorithm>

void RtfPositionIndex::Reset()
{
    m_known = 0;
    m_length = -1;
}

void RtfPositionIndex::Changed(int first, int lengthDelta)
{
    // The edited paragraph's own start still holds, since the paragraphs before it are unchanged,
    // so starts up to it stay known.
    m_known = std::min(m_known, std::max(first, 0) + 1);
    if (m_length >= 0)
        m_length += lengthDelta;
}

void RtfPositionIndex::ChangedLength(int first)
{
    m_known = std::min(m_known, std::max(first, 0) + 1);
    m_length = -1;
}

void RtfPositionIndex::extend(const RtfDocument &doc)
{
    const int count = int(doc.paragraphs.size());
    // Grown with a quarter more room, so a document that keeps growing does not reallocate at each
    // new paragraph.
    if (m_starts.size() < size_t(count) + 1)
        m_starts.resize(size_t(count) + 1 + size_t(count) / 4);
    if (m_known == 0) {
        m_starts[0] = 0;
        m_known = 1;
        return;
    }
    const int i = m_known - 1; // the last known start; its paragraph's length gives the next
    m_starts[size_t(i) + 1] = m_starts[size_t(i)] + doc.paragraphs[size_t(i)].Length();
    ++m_known;
    if (m_known == count + 1)
        m_length = m_starts[size_t(count)];
}

int RtfPositionIndex::Start(const RtfDocument &doc, int paragraph)
{
    const int count = int(doc.paragraphs.size());
    paragraph = std::clamp(paragraph, 0, count);
    // The document may have lost paragraphs since; starts past its end are dropped.
    if (m_known > count + 1)
        m_known = count + 1;
    while (m_known <= paragraph)
        extend(doc);
    return m_starts[size_t(paragraph)];
}

int RtfPositionIndex::IndexAt(const RtfDocument &doc, int position)
{
    const int count = int(doc.paragraphs.size());
    if (count == 0)
        return 0;
    if (m_known > count + 1)
        m_known = count + 1;
    if (m_known == 0)
        extend(doc);
    while (m_known <= count && m_starts[size_t(m_known) - 1] <= position)
        extend(doc);
    // The last start at or before the position.
    const auto begin = m_starts.begin();
    // With starts 0, 5 and 8 for two paragraphs, position 5 finds the 8 and gives paragraph 1;
    // position 8 gives 2, which is clamped to the last paragraph, 1.
    const auto it = std::upper_bound(begin, begin + m_known, position);
    const int index = int(it - begin) - 1;
    return std::clamp(index, 0, count - 1);
}

int RtfPositionIndex::Length(const RtfDocument &doc)
{
    if (m_length >= 0)
        return m_length;
    int n = 0;
    for (const RtfParagraph &p : doc.paragraphs)
        n += p.Length();
    m_length = n;
    return n;
}
