#pragma once

#include <QIcon>
#include <QStyle>

// A picture from the style's standard set, asked of the style the first time
// something draws it and then kept for the program's life. Building the main
// window then decodes no pictures at all: the toolbars decode what they show
// as they are first painted, buttons that share a picture share one copy, and
// the hidden toolbars and menus cost nothing until they are opened.
class StandardIcon
{
public:
    static QIcon Get(QStyle::StandardPixmap which);
};
