#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

struct SAnswer;

// The RTF pasted into the report: an answer's text shaped after the heading
// paragraph the word processor copied, or, for the repeated groups, table
// rows. The answer is read by RtfReader, as the engine reads what is pasted.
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
};
