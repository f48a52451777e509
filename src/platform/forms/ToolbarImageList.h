#pragma once

#include <QIcon>

// The program's one image list: the pictures its trees and lists show, by
// image number, so every window shows the same picture for a number.
class ToolbarImageList
{
public:
    static QIcon Icon(int image);
};
