#pragma once

#include "RtfDocument.h"

// The list tables of a document's header (\listtable, \listoverridetable),
// which numbered and bulleted paragraphs point into with \lsN. A document
// inserted into another brings its lists along, or its numbers and bullets
// are lost.
class RtfListTables
{
public:
    // Adds the fragment's lists to the document's tables. Where the document
    // has lists of its own, the fragment's list and override numbers are
    // changed to free ones, in its tables and in its paragraphs (those in
    // its shapes' text too).
    static void Carry(RtfDocument &document, RtfDocument &fragment);
};
