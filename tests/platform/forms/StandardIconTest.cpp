#include "platform/forms/StandardIcon.h"
#include "platform/forms/ToolbarImageList.h"

#include <QApplication>
#include <QImage>
#include <QToolButton>
#include <gtest/gtest.h>

// Made late, the picture is still the style's own, at every size asked for.
TEST(StandardIcon, DrawsWhatTheStyleDraws)
{
    const QStyle::StandardPixmap pictures[] = {QStyle::SP_DirOpenIcon, QStyle::SP_FileIcon, QStyle::SP_ArrowDown,
                                               QStyle::SP_DialogSaveButton, QStyle::SP_TrashIcon};
    for (QStyle::StandardPixmap which : pictures) {
        const QIcon lazy = StandardIcon::Get(which);
        const QIcon direct = QApplication::style()->standardIcon(which);
        EXPECT_FALSE(lazy.isNull());
        for (int size : {16, 24, 32}) {
            SCOPED_TRACE(testing::Message() << "picture " << int(which) << " at " << size);
            EXPECT_EQ(lazy.actualSize(QSize(size, size)), direct.actualSize(QSize(size, size)));
            EXPECT_EQ(lazy.pixmap(size).toImage(), direct.pixmap(size).toImage());
            EXPECT_EQ(lazy.pixmap(size, QIcon::Disabled).toImage(), direct.pixmap(size, QIcon::Disabled).toImage());
        }
    }
    // The image list hands out the same pictures.
    EXPECT_EQ(ToolbarImageList::Icon(9).pixmap(16).toImage(),
              QApplication::style()->standardIcon(QStyle::SP_DirIcon).pixmap(16).toImage());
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
