#pragma once

#include "RtfDocument.h"

#include <QByteArray>

struct RtfWriterOptions {
    enum RunForm {
        // The editor form of stored texts: every text run starts with \plain
        // and its character properties, a paragraph ends with \par and CR LF.
        PlainRuns,
        // The form of a copied selection: after \pard\plain and the paragraph
        // properties each run is a group {props text}.
        GroupedRuns,
    };
    RunForm runs = PlainRuns;
    // PlainRuns only: a run with a property some readers do not end at the
    // next \plain (LibreOffice carries \super to the paragraph's end and
    // drops the text after it) is written as a group. For documents other
    // programs read; stored texts keep their form.
    bool groupLingeringRuns = false;
};

// Writes an RtfDocument as 7-bit RTF, deterministically: the same document
// always gives the same bytes. Text outside ASCII is written \'hh where code
// page 1252 has the character, else \uN?; the text always ends with "}".
class RtfWriter
{
public:
    static QByteArray Write(const RtfDocument &document, const RtfWriterOptions &options = RtfWriterOptions());
    // The paragraphs alone, as Write writes them after the header: for text
    // that goes into a group of the same document (its tables give the numbers).
    static QByteArray WriteParagraphs(const RtfDocument &document,
                                      const RtfWriterOptions &options = RtfWriterOptions());

    // Building blocks, for callers that build RTF around them.
    static void WriteCharFormat(class RtfEmitter &out, const RtfCharFormat &format);
    static void WriteParaFormat(class RtfEmitter &out, const RtfParaFormat &format);
    static void WriteInline(class RtfEmitter &out, const RtfInline &item);
};
