#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// A picture read for InsertPicture, in a form RTF can embed: PNG and JPEG
// files as they stand, every other picture format Qt reads turned into PNG.
// Refuses what is not a readable regular file or not a picture.
class PictureSource
{
public:
    QByteArray data;
    QString format;   // "png" or "jpeg"
    QSize size;       // in pixels

    // Throws WordEngineError.
    static PictureSource Read(const QString &path);
};
