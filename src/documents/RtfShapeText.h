#pragma once

#include "RtfDocument.h"

#include <functional>

// Text boxes and frames drawn as shapes ({\shp ... {\shptxt ...}}) are kept
// as they stand, but the text inside them is RTF of their own document: its
// \f, \cf and \s numbers point into that document's tables. A document
// inserted into another brings its shapes along with their text written in
// the other document's numbers.
class RtfShapeText
{
public:
    // Rewrites the fragment's shapes for the document it goes into: a field
    // whose result is a shape (LibreOffice writes Word text boxes as SHAPE
    // fields) gives way to the shape; each shape's text is read in the
    // fragment's tables, passed to `clean` and written in the document's
    // numbers (fonts, colours and styles it lacks are added to its tables).
    // The shape's result for readers without shapes (\shprslt) is left out:
    // its text is the same, in the fragment's numbers.
    static void Carry(RtfDocument &document, RtfDocument &fragment, const std::function<void(RtfDocument &)> &clean);
};
