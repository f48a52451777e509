#pragma once

#include "EngineTestSupport.h"

#include <QByteArray>

// The report output's merge loop over a template, as the outside-document
// tests drive it.
namespace mergeloop {

// Headings in the places other programs put them: in a table cell, after a
// picture with shape properties, after a field.
inline QByteArray mergeTemplate()
{
    return QByteArray(
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s1 Phase 1 ESA;}}\r\n"
    "\\pard\\plain\\s0 Title\\par\r\n"
    "\\trowd\\cellx3000\\cellx6000\r\n"
    "\\pard\\plain\\intbl\\s1 Cell Heading\\cell\\pard\\plain\\intbl\\s0 Right cell\\cell\\row\r\n"
    "\\pard\\plain\\s1{\\pict{\\*\\picprop{\\sp{\\sn shapeType}{\\sv 75}}}\\pngblip\\picw10\\pich10 ") + enginetest::picture(4, 4, "PNG").toHex() + "}"
    "Picture Heading\\par\r\n"
    "\\pard\\plain\\s0 Text after the picture heading.\\par\r\n"
    "\\pard\\plain\\s1{\\field{\\*\\fldinst{ DATE }}{\\fldrslt{12/12/2026}}} Field Heading\\par\r\n"
    "\\pard\\plain\\s0 Closing text.\\par\r\n"
    "}";
}

// The report output's rewrite of a heading's copy: the text up to the first
// "}" after the paragraph's start is cut and the answer put in its place.
inline QByteArray rewrite(const QByteArray &copy, const QByteArray &answer)
{
    const qsizetype pard = copy.indexOf("\\pard");
    const qsizetype brace = copy.indexOf('}', pard);
    return copy.left(pard) + "\\pard\\plain {" + answer + "}" + copy.mid(brace + 1);
}

// The merge loop: each heading found, copied, rewritten and pasted below it.
inline void mergeAnswers(RtfWordEngine &engine)
{
    engine.StartOfDocument();
    engine.EditFindClearFormatting();
    engine.EditFindStyle(QStringLiteral("Phase 1 ESA"));
    engine.EditFind();
    int n = 0;
    while (engine.EditFindFound() != 0) {
        engine.EditCopy();
        const QByteArray copy = engine.ClipboardRtf();
        engine.EndOfLine();
        engine.LineDown();
        engine.SetClipboardRtf(rewrite(copy, "Answer " + QByteArray::number(++n)));
        engine.EditPasteSpecial();
        engine.EditFind();
    }
}

} // namespace mergeloop
