#include "Artwork.h"

#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>

QPixmap Artwork::Picture(const QSize &size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    sky.setColorAt(0.65, QColor(0x7f, 0xb3, 0xd5));
    sky.setColorAt(0.66, QColor(0x5d, 0x8a, 0x3c));
    sky.setColorAt(1, QColor(0x3b, 0x5e, 0x24));
    painter.fillRect(picture.rect(), sky);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(std::max(12, size.height() / 6));
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect().adjusted(0, 0, 0, -size.height() / 3), Qt::AlignCenter, QStringLiteral("Sitelark"));
    return picture;
}

QIcon Artwork::ProgramIcon()
{
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64}) {
        QPixmap picture(side, side);
        QPainter painter(&picture);
        QLinearGradient sky(0, 0, 0, side);
        sky.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
        sky.setColorAt(0.65, QColor(0x7f, 0xb3, 0xd5));
        sky.setColorAt(0.66, QColor(0x5d, 0x8a, 0x3c));
        sky.setColorAt(1, QColor(0x3b, 0x5e, 0x24));
        painter.fillRect(picture.rect(), sky);
        QFont initial(QStringLiteral("Arial"));
        initial.setPixelSize(side * 3 / 4);
        initial.setBold(true);
        painter.setFont(initial);
        painter.setPen(Qt::white);
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("S"));
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

QPixmap Artwork::FromFile(const QString &path)
{
    QPixmap picture;
    if (QFileInfo(path).isFile())
        picture.load(path);
    return picture;
}
