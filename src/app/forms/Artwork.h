#pragma once

#include <QIcon>
#include <QPixmap>

// The program's built-in picture, shown by the splash window and the about
// box unless an "image.bmp" replaces it.
class Artwork
{
public:
    static QPixmap Picture(const QSize &size);
    // The program's icon: the picture's sky and land under a sun, at
    // the sizes title bars and task bars ask for.
    static QIcon ProgramIcon();
    // The picture in the file when it is a readable image; null otherwise.
    static QPixmap FromFile(const QString &path);
};
