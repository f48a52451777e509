#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <functional>
#include <map>
#include <memory>

class RtfDocument;
struct SAnswer;

// The RTF pasted into the report: an answer's text shaped after the heading
// paragraph the word processor copied, or, for the repeated groups, table
// rows. The answer (a report text with its fields filled) is read once, by
// RtfReader.
class AnswerRtf
{
public:
    // Width of every table cell, in twips.
    static constexpr int CellWidth = 2000;

    // The heading's RTF with the answer's runs in place of the paragraph's
    // text group. Each run keeps the answer's bold, italic and underline and
    // the heading's font size, language and a reset colour; paragraph breaks
    // become "\par". A table answer becomes a header row (with `firstRow`,
    // from a tab-separated first line) and a data row, unless the question's
    // own answer has no instances. Empty when the heading has no \pard.
    static QByteArray RewriteAnswerRtf(QByteArrayView heading, QByteArrayView answer, bool firstRow, bool table,
                                       const SAnswer &ownAnswer);

    // One table row of cells 2000 twips wide. The cells are put in as they
    // stand, their own "\cell " separators included. The row closes one
    // group more than it opens: it is the tail of a group that holds it.
    static QByteArray BuildRtfTable(const QList<QByteArray> &cells);

    // A rewritten answer as it goes into the engine's clipboard slot.
    struct Fragment {
        // What the RTF reads as, when that could be made without reading
        // the RTF; null otherwise.
        std::shared_ptr<const RtfDocument> document;
        // Writes RewriteAnswerRtf's RTF; empty when there is nothing to
        // paste (the heading has no \pard).
        std::function<QByteArray()> rtf;
    };
    // RewriteAnswerRtf for the headings of one run. An answer of text runs
    // becomes its document at once: the heading's frame (RtfRunFrame, read
    // once for every heading of the same shape) takes the answer's runs.
    // Tables, and characters the frame's probe did not show, leave the
    // document null.
    Fragment Rewrite(QByteArrayView heading, QByteArrayView answer, bool firstRow, bool table,
                     const SAnswer &ownAnswer);

    // A heading's shape for text runs, with its frame.
    struct Frame;

private:
    // The frame of a heading for an answer of text runs; null when the
    // heading has no \pard.
    std::shared_ptr<const Frame> frameFor(QByteArrayView heading);

    std::shared_ptr<const Frame> m_lastFrame; // the frame of the heading before
    std::map<QByteArray, std::shared_ptr<const Frame>> m_frames; // by the heading's shape
};
