#pragma once

// Files with text boxes and frames, as Word and LibreOffice write them, and
// the template they are inserted into.
#include <QString>
#include <QStringList>
#include <vector>

namespace insertedshapes {

struct ShapeCase {
    const char *name;
    const char *rtf;
    // Texts that stand in a text box or frame of the file, as every reader
    // must find them after the insertion.
    QStringList boxTexts;
    // The text is kept in a shape group (else in positioned paragraphs).
    bool shape;
};

// Its font 1 is a symbol font and its colours are few: text that kept the
// inserted file's numbers would change font, and with it its characters.
inline const char *const Template = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
                                    "{\\f1\\ftech\\fcharset2 Symbol;}{\\f2\\fswiss Arial;}}"
                                    "\\pard Template start.\\par\\pard Template end.\\par}";

inline std::vector<ShapeCase> Cases()
{
    return {
        // Word's text box: the shape with its text, a fallback drawing for
        // older readers, a link field and Cyrillic bytes in a font's own code page.
        {"textbox",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}"
         "{\\f2\\fswiss\\fcharset204 Arial Cyr;}}{\\colortbl;\\red255\\green0\\blue0;}"
         "\\pard Before the box.\\par\\pard {\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright3000\\shpbottom1000"
         "\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz0\\shplid1025{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn fFlipH}{\\sv 0}}"
         "{\\shptxt \\pard\\plain\\f1\\cf1 Box line one\\par\\pard\\plain\\f1 See {\\field{\\*\\fldinst HYPERLINK "
         "\"http://example.com/\"}{\\fldrslt the records}} now\\par\\pard\\plain\\f2 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par}}"
         "{\\shprslt{\\*\\do\\dobxcolumn\\dobypara\\dodhgt8192\\dptxbx{\\dptxbxtext\\pard\\plain\\f1 Box line one\\par}}}}"
         "After the box.\\par}",
         {QStringLiteral("Box line one"), QStringLiteral("See the records now"),
          QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442")},
         true},
        // LibreOffice's RTF of a Word text box: a SHAPE field whose result is the shape.
        {"shapefield",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
         "\\pard Before the field.{\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst\\shpleft0\\shptop1"
         "\\shpright2999\\shpbottom1000\\shpwr2\\shpbxignore\\shpbyignore\\shpz0{\\sp{\\sn shapeType}{\\sv 1}}"
         "{\\sp{\\sn wzName}{\\sv Frame1}}{\\shptxt\\pard\\plain\\f1 Shape field text\\par\\pard}}}}}\\par"
         "\\pard After the field.\\par}",
         {QStringLiteral("Shape field text")},
         true},
        // Frames: paragraphs placed by position, beside the margin and on the page.
        {"frame",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
         "\\pard Before the frame.\\par"
         "\\pard\\absw3000\\posx1440\\posy720\\phmrg\\pvpara\\dxfrtext180\\f1 Framed text\\par"
         "\\pard\\pvpg\\phpg\\posx2000\\posy3000\\absw2000 Page frame\\par"
         "\\pard\\plain After the frame.\\par}",
         {QStringLiteral("Framed text"), QStringLiteral("Page frame")},
         false},
    };
}

} // namespace insertedshapes
