#pragma once

#include <QIcon>
#include <QStyle>

// The pictures on the program's own tool buttons, trees and lists, named by
// the style's role for them. They are built into the program (the Tango set,
// resources/pictures) at 16, 22, 24 and 32 pixels, so every desktop shows the
// same pictures and each costs a few small decodes the first time it is
// asked for; the style's own pictures first search the desktop's icon theme
// and decode every size they come in. A role the set has no picture for gets
// the style's picture.
class ProgramPictures
{
public:
    static QIcon Get(QStyle::StandardPixmap role);
    // Whether the program has a picture of its own for the role.
    static bool HasOwn(QStyle::StandardPixmap role);
};
