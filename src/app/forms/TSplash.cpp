/*
 * Builds a fixed-size frameless splash window centred on the primary screen: a one-pixel black box
 * around a 360×270 picture, with small white version and maker labels anchored to its bottom right
 * corner. Every time the window is shown, a picture file in the current folder, when one loads,
 * takes the built-in picture's place.
 */
#include "TSplash.h"

#include "Artwork.h"
#include "StartupWarmUp.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TSplash::TSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Splash"));
    // 362×272 is the 360×270 picture plus the one-pixel border on each side, which is why the
    // picture sits at (1, 1).
    setFixedSize(362, 272);

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setStyleSheet(QStringLiteral("QFrame { border: 1px solid black; }"));
    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setStyleSheet(QStringLiteral("border: none;"));
    Image1->setPixmap(Artwork::Picture(QSize(360, 270)));
    Image1->setScaledContents(false);
    Image1->move(1, 1);

    // The labels below measure their text: the first use of a font.
    StartupWarmUp::WaitForFonts();
    auto *version = new QLabel(QStringLiteral("Version 1.06"), panel);
    auto *maker = new QLabel(QStringLiteral("Velmora"), panel);
    for (QLabel *label : {version, maker}) {
        QFont font = label->font();
        font.setPointSize(7);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("border: none; color: white; background: transparent;"));
        // Sized after the 7-point font is set, so the width and height used for placing below fit
        // the text.
        label->adjustSize();
    }
    // The maker label sits 8 pixels from the right edge and 6 from the bottom; the version label
    // is stacked straight above it with the same right margin.
    maker->move(362 - maker->width() - 8, 272 - maker->height() - 6);
    version->move(362 - version->width() - 8, maker->y() - version->height());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);

    // Without a primary screen the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplash::showEvent(QShowEvent *event)
{
    // Runs on every show, not only the first, and before the base class handles the event.
    FormActivate();
    QWidget::showEvent(event);
}

void TSplash::FormActivate()
{
    // An "image.bmp" in the current folder replaces the built-in picture.
    const QPixmap picture = Artwork::FromFile(QStringLiteral("image.bmp"));
    if (!picture.isNull()) {
        Image1->setPixmap(picture);
        // The label takes the file picture's own size while the window keeps its fixed 362×272.
        Image1->adjustSize();
    }
}
