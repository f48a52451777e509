#pragma once

#include "RtfDocument.h"

#include <vector>

// Where each paragraph of a document starts, kept while the document is
// edited. Starts are found on demand from the last known one onward and an
// edit forgets only those after the paragraph it touched, so working forward
// through a long document costs what the work passes over, not the
// document's length each time.
class RtfPositionIndex
{
public:
    // Everything unknown (a new document).
    void Reset();
    // The paragraphs from `first` on changed; the document's length changed
    // by `lengthDelta`.
    void Changed(int first, int lengthDelta);
    // The same, with the new length unknown.
    void ChangedLength(int first);

    // The position of a paragraph's first character (`paragraph` may be the
    // paragraph count: the document's length).
    int Start(const RtfDocument &doc, int paragraph);
    // The paragraph holding a position; positions past the end give the last.
    int IndexAt(const RtfDocument &doc, int position);
    int Length(const RtfDocument &doc);

private:
    void extend(const RtfDocument &doc);

    std::vector<int> m_starts; // m_starts[i] known for i < m_known
    int m_known = 0;
    int m_length = -1;
};
