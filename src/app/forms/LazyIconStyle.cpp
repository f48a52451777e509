#include "LazyIconStyle.h"

#include "platform/forms/StandardIcon.h"

#include <QApplication>
#include <QStyleOption>
#include <QStyleFactory>

LazyIconStyle::LazyIconStyle(QStyle *base) : QProxyStyle(base)
{
}

void LazyIconStyle::Install()
{
    // The application deletes the style it replaces: the proxy needs its own.
    if (qobject_cast<LazyIconStyle *>(QApplication::style()))
        return;
    if (QStyle *base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new LazyIconStyle(base));
}

QIcon LazyIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    // Kept once per picture, so only for the direction the program runs in;
    // the direction is all these pictures take from an option.
    const bool plain = (option ? option->direction : QGuiApplication::layoutDirection()) == Qt::LeftToRight
        && QGuiApplication::layoutDirection() == Qt::LeftToRight;
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
    case SP_TitleBarNormalButton:
    case SP_TitleBarCloseButton:
    case SP_DockWidgetCloseButton:
        if (plain)
            return StandardIcon::Get(standardIcon);
        break;
    default:
        break;
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
