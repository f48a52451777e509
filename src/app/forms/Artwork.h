#pragma once

#include <QPixmap>

// The program's built-in picture, shown by the splash window and the about
// box unless an "image.bmp" replaces it.
class Artwork
{
public:
    static QPixmap Picture(const QSize &size);
    // The picture in the file when it is a readable image; null otherwise.
    static QPixmap FromFile(const QString &path);
};
