#include "app/forms/LazyIconStyle.h"

#include <QApplication>
#include <QMainWindow>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
QImage picture(const QIcon &icon, int size, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(size, size), mode).toImage();
}
} // namespace

// The buttons' pictures it keeps for later, and the ones it passes on, are
// the base style's own at every size and mode.
TEST(LazyIconStyle, DrawsTheBaseStylesPictures)
{
    LazyIconStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    QStyle *base = style.baseStyle();
    const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
        QStyle::SP_TitleBarNormalButton, QStyle::SP_TitleBarCloseButton, QStyle::SP_DockWidgetCloseButton,
        QStyle::SP_FileIcon, QStyle::SP_MessageBoxWarning};
    // Asked as Qt's own toolbars and dock windows ask: with an option made
    // from the widget.
    QWidget widget;
    QStyleOption fromWidget;
    fromWidget.initFrom(&widget);
    const QStyleOption *const options[] = {nullptr, &fromWidget};
    for (QStyle::StandardPixmap which : pictures) {
        for (const QStyleOption *option : options) {
            const QIcon ours = style.standardIcon(which, option);
            const QIcon theirs = base->standardIcon(which, option);
            EXPECT_EQ(ours.availableSizes(), theirs.availableSizes()) << "picture " << int(which);
            for (int size : {8, 10, 16, 20, 32}) {
                for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
                    EXPECT_EQ(picture(ours, size, mode), picture(theirs, size, mode))
                        << "picture " << int(which) << " at " << size << " mode " << int(mode);
            }
        }
    }
    // Right to left, the style is asked itself.
    QStyleOption option;
    option.direction = Qt::RightToLeft;
    EXPECT_EQ(picture(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option), 16),
              picture(base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option), 16));
}

// Installed, it wraps the application's style once, and a toolbar too narrow
// for its buttons still shows the base style's overflow arrow.
TEST(LazyIconStyle, AnOverflowingToolbarShowsItsArrow)
{
    LazyIconStyle::Install();
    QStyle *installed = QApplication::style();
    ASSERT_TRUE(qobject_cast<LazyIconStyle *>(installed));
    LazyIconStyle::Install();
    EXPECT_EQ(QApplication::style(), installed);
    QStyle *base = static_cast<LazyIconStyle *>(installed)->baseStyle();
    EXPECT_EQ(base->name().toLower(), QStringLiteral("fusion"));

    QMainWindow window;
    QToolBar *bar = window.addToolBar(QStringLiteral("Tools"));
    for (int i = 0; i < 20; ++i)
        bar->addAction(QStringLiteral("Command %1").arg(i));
    window.resize(200, 120);
    window.show();
    QApplication::processEvents();
    QToolButton *arrow = nullptr;
    for (QToolButton *button : bar->findChildren<QToolButton *>()) {
        if (button->objectName() == QLatin1String("qt_toolbar_ext_button"))
            arrow = button;
    }
    ASSERT_TRUE(arrow);
    EXPECT_TRUE(arrow->isVisible());
    const int size = arrow->iconSize().width();
    EXPECT_EQ(picture(arrow->icon(), size),
              picture(base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), size));
}
