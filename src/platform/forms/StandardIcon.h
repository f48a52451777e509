#pragma once

#include <QIcon>
#include <QStyle>

// A picture from the style's standard set, asked of the style the first time
// something draws it and then kept for the program's life: the buttons Qt
// builds into toolbars and dock windows, and the roles the program has no
// picture of its own for (ProgramPictures). Windows that hold them decode
// nothing until they are painted, and buttons that share a picture share one
// copy.
class StandardIcon
{
public:
    static QIcon Get(QStyle::StandardPixmap which);
};
