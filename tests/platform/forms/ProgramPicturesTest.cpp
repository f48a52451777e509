#include "platform/forms/ProgramPictures.h"
#include "platform/forms/StandardIcon.h"
#include "platform/forms/ToolbarImageList.h"

#include <QApplication>
#include <QImage>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Whether the picture holds anything but transparent pixels.
bool drawsSomething(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
        }
    }
    return false;
}
} // namespace

// Every role the program shows has its own picture at each size it is built
// in, drawn at exactly that size, and a disabled form the style makes from it.
TEST(ProgramPictures, EachRoleHasItsPictureAtEverySize)
{
    const QStyle::StandardPixmap roles[] = {
        QStyle::SP_ArrowDown,           QStyle::SP_ArrowUp,           QStyle::SP_ArrowLeft,
        QStyle::SP_ArrowRight,          QStyle::SP_BrowserReload,     QStyle::SP_DialogCloseButton,
        QStyle::SP_DialogHelpButton,    QStyle::SP_DialogOpenButton,  QStyle::SP_DialogSaveButton,
        QStyle::SP_DirIcon,             QStyle::SP_DirClosedIcon,     QStyle::SP_DirOpenIcon,
        QStyle::SP_DriveFDIcon,         QStyle::SP_DriveHDIcon,       QStyle::SP_FileDialogContentsView,
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogInfoView, QStyle::SP_MessageBoxInformation,
        QStyle::SP_FileDialogNewFolder, QStyle::SP_FileIcon,          QStyle::SP_MediaSeekBackward,
        QStyle::SP_MediaSeekForward,    QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSkipForward,
        QStyle::SP_TitleBarCloseButton, QStyle::SP_TrashIcon};
    const QList<QSize> built{{16, 16}, {22, 22}, {24, 24}, {32, 32}};
    for (QStyle::StandardPixmap role : roles) {
        SCOPED_TRACE(testing::Message() << "role " << int(role));
        ASSERT_TRUE(ProgramPictures::HasOwn(role));
        const QIcon icon = ProgramPictures::Get(role);
        EXPECT_EQ(icon.availableSizes(), built);
        for (const QSize size : built) {
            const QImage image = icon.pixmap(size).toImage();
            EXPECT_EQ(image.size(), size);
            EXPECT_TRUE(drawsSomething(image));
            EXPECT_NE(icon.pixmap(size, QIcon::Disabled).toImage(), image);
        }
        // Between the sizes, the next larger one scaled down; on a screen of
        // twice the density, twice the pixels.
        EXPECT_EQ(icon.pixmap(QSize(20, 20)).size(), QSize(20, 20));
        EXPECT_EQ(icon.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
        // One copy, however many buttons show it.
        EXPECT_EQ(ProgramPictures::Get(role).cacheKey(), icon.cacheKey());
    }
    // Roles that stand for the same thing share their picture; others differ.
    EXPECT_EQ(ProgramPictures::Get(QStyle::SP_DirIcon).cacheKey(), ProgramPictures::Get(QStyle::SP_DirClosedIcon).cacheKey());
    EXPECT_NE(ProgramPictures::Get(QStyle::SP_DirIcon).pixmap(16).toImage(),
              ProgramPictures::Get(QStyle::SP_DirOpenIcon).pixmap(16).toImage());
}

// A role the program has no picture for shows the style's.
TEST(ProgramPictures, OtherRolesShowTheStylesPicture)
{
    for (QStyle::StandardPixmap role : {QStyle::SP_ComputerIcon, QStyle::SP_DesktopIcon}) {
        EXPECT_FALSE(ProgramPictures::HasOwn(role));
        for (int size : {16, 24})
            EXPECT_EQ(ProgramPictures::Get(role).pixmap(size).toImage(),
                      QApplication::style()->standardIcon(role).pixmap(size).toImage())
                << "role " << int(role) << " at " << size;
    }
}

// The image list and a tool button show the same pictures.
TEST(ProgramPictures, TheImageListAndAToolButtonShowThem)
{
    EXPECT_EQ(ToolbarImageList::Icon(9).pixmap(16).toImage(), ProgramPictures::Get(QStyle::SP_DirIcon).pixmap(16).toImage());
    EXPECT_EQ(ToolbarImageList::Icon(13).pixmap(16).toImage(), ProgramPictures::Get(QStyle::SP_DriveHDIcon).pixmap(16).toImage());

    QToolButton button;
    button.setToolButtonStyle(Qt::ToolButtonIconOnly);
    button.setIconSize(QSize(22, 22));
    button.setIcon(ProgramPictures::Get(QStyle::SP_DialogOpenButton));
    button.resize(button.sizeHint());
    const QImage shown = button.grab().toImage();
    const QImage picture = ProgramPictures::Get(QStyle::SP_DialogOpenButton).pixmap(22).toImage();
    // The picture's pixels are in the grab, centred as the button draws them.
    const QRect where(QPoint((shown.width() - 22) / 2, (shown.height() - 22) / 2), QSize(22, 22));
    int alike = 0;
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 22; ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qAlpha(p) == 255 && shown.pixel(where.topLeft() + QPoint(x, y)) == p)
                ++alike;
        }
    }
    EXPECT_GT(alike, 100);
}
