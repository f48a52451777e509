#pragma once

#include "RtfDocument.h"

#include <QString>
#include <QStringView>
#include <array>
#include <memory>
#include <vector>

// The document a text of plain runs reads as in one place of an RTF text,
// put together without reading the runs. The frame is the reader's reading
// of the RTF with the probe runs in that place: one run of each mix of bold,
// italic and underline (its kind), each after a paragraph mark but the
// first, and each holding every character the probe shows. That one reading
// shows each kind's format, how a paragraph mark between runs ends a
// paragraph, and what stands before and after the runs.
class RtfRunFrame
{
public:
    static constexpr int Kinds = 8;

    // A run of the text: its kind (1 bold, 2 italic, 4 underline), the
    // paragraph marks before it, its characters.
    struct Run {
        int kind = 0;
        int breaks = 0;
        QStringView text;
    };

    // The text of the probe run of a kind: a letter for the kind, then
    // printable ASCII, "MERGEFIELD", the characters of code page 1252 from
    // U+00A0 on (but the soft hyphen) and one character no single-byte code
    // page holds.
    static QString ProbeText(int kind);

    // The frame from the reading of the probe RTF; not usable when the
    // reading does not show the probe runs as runs of their own, each in a
    // paragraph of the same format.
    explicit RtfRunFrame(RtfDocument probeReading);
    bool Usable() const { return m_usable; }

    // What the RTF with these runs in the probe's place reads as (the runs'
    // characters being ones the probe showed); null when the frame is not
    // usable.
    std::shared_ptr<const RtfDocument> Document(const std::vector<Run> &runs) const;

private:
    bool m_usable = false;
    RtfDocument m_header;                 // the tables, no paragraphs
    std::vector<RtfParagraph> m_leading;  // paragraphs before the runs'
    std::vector<RtfParagraph> m_trailing; // and after them
    RtfParagraph m_first;  // the runs' first paragraph, with what precedes them in it
    RtfParagraph m_middle; // a paragraph the runs end, empty
    RtfParagraph m_last;   // the runs' last paragraph, with what follows them in it
    std::array<RtfCharFormat, Kinds> m_formats;
};
