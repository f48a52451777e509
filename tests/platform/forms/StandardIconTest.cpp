#include "platform/forms/StandardIcon.h"

#include <QApplication>
#include <QImage>
#include <QToolButton>
#include <gtest/gtest.h>

// Made late, the picture is still the style's own, at every size asked for.
TEST(StandardIcon, DrawsWhatTheStyleDraws)
{
    // Every picture the program uses.
    const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogDetailedView,
        QStyle::SP_FileDialogInfoView,     QStyle::SP_ArrowDown,           QStyle::SP_ArrowUp,
        QStyle::SP_ArrowRight,             QStyle::SP_DialogHelpButton,    QStyle::SP_DialogOpenButton,
        QStyle::SP_DialogCloseButton,      QStyle::SP_DialogSaveButton,    QStyle::SP_DialogApplyButton,
        QStyle::SP_FileIcon,               QStyle::SP_TrashIcon,           QStyle::SP_DirIcon,
        QStyle::SP_DirOpenIcon,            QStyle::SP_DirClosedIcon,       QStyle::SP_DriveFDIcon,
        QStyle::SP_DriveHDIcon,            QStyle::SP_TitleBarCloseButton, QStyle::SP_MessageBoxInformation};
    // Sizes at, between, below and beyond the pictures' own sizes; one not square.
    const QSize sizes[] = {{8, 8},   {16, 16}, {17, 17}, {20, 20},   {24, 24},
                           {32, 32}, {48, 48}, {128, 128}, {200, 200}, {40, 20}};
    for (QStyle::StandardPixmap which : pictures) {
        const QIcon lazy = StandardIcon::Get(which);
        const QIcon direct = QApplication::style()->standardIcon(which);
        EXPECT_FALSE(lazy.isNull());
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            for (QIcon::State state : {QIcon::On, QIcon::Off})
                EXPECT_EQ(lazy.availableSizes(mode, state), direct.availableSizes(mode, state)) << "picture " << int(which);
        }
        for (const QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << "picture " << int(which) << " at " << size.width() << "x" << size.height());
            EXPECT_EQ(lazy.actualSize(size), direct.actualSize(size));
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                for (QIcon::State state : {QIcon::On, QIcon::Off}) // a folder has an open form
                    EXPECT_EQ(lazy.pixmap(size, mode, state).toImage(), direct.pixmap(size, mode, state).toImage())
                        << "mode " << int(mode) << " state " << int(state);
            }
            // On a screen of twice the density.
            EXPECT_EQ(lazy.pixmap(size, 2.0).toImage(), direct.pixmap(size, 2.0).toImage());
        }
    }
}

// Under the generic desktop's icon theme the pictures are still the style's.
TEST(StandardIcon, UnderTheFallbackIconTheme)
{
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const bool aware = QGuiApplication::desktopSettingsAware();
    // Pictures from files, and ones no other test asks the style for (it keeps them).
    for (QStyle::StandardPixmap which : {QStyle::SP_FileIcon, QStyle::SP_DirOpenIcon, QStyle::SP_MessageBoxWarning,
                                         QStyle::SP_DriveCDIcon, QStyle::SP_ComputerIcon}) {
        const QIcon lazy = StandardIcon::Get(which);
        const QIcon direct = QApplication::style()->standardIcon(which);
        for (int size : {16, 24, 32}) {
            SCOPED_TRACE(testing::Message() << "picture " << int(which) << " at " << size);
            EXPECT_EQ(lazy.pixmap(size).toImage(), direct.pixmap(size).toImage());
            EXPECT_EQ(lazy.pixmap(size, QIcon::Disabled).toImage(), direct.pixmap(size, QIcon::Disabled).toImage());
        }
    }
    // Asking the style leaves the application as it was.
    EXPECT_EQ(QGuiApplication::desktopSettingsAware(), aware);
    QIcon::setThemeName(theme);
}

// A tool button shows the picture when painted, as with the style's icon.
TEST(StandardIcon, AToolButtonPaintsIt)
{
    auto grab = [](const QIcon &icon) {
        QToolButton button;
        button.setToolButtonStyle(Qt::ToolButtonIconOnly);
        button.setIcon(icon);
        button.resize(button.sizeHint());
        return button.grab().toImage();
    };
    EXPECT_EQ(grab(StandardIcon::Get(QStyle::SP_DialogOpenButton)),
              grab(QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton)));
}
