#include "Artwork.h"

#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace {
// The splash picture's sky over its land.
void paintSkyAndLand(QPainter &painter, const QRect &area)
{
    QLinearGradient sky(0, area.top(), 0, area.bottom() + 1);
    sky.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    sky.setColorAt(0.65, QColor(0x7f, 0xb3, 0xd5));
    sky.setColorAt(0.66, QColor(0x5d, 0x8a, 0x3c));
    sky.setColorAt(1, QColor(0x3b, 0x5e, 0x24));
    painter.fillRect(area, sky);
}
} // namespace

QPixmap Artwork::Picture(const QSize &size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    paintSkyAndLand(painter, picture.rect());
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
    // Drawn without a font: the title bar asks for the icon as the main
    // window first shows, and a font looked up then delays that.
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64}) {
        QPixmap picture(side, side);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSkyAndLand(painter, picture.rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xff, 0xf4, 0xc2));
        const qreal sun = side * 0.36;
        painter.drawEllipse(QRectF(side * 0.5 - sun / 2, side * 0.18, sun, sun));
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
