#pragma once

#include <QProxyStyle>

// The program's style: the platform's own, except that the pictures of the
// buttons Qt builds into every toolbar, menu bar and dock window (overflow
// arrows, float and close buttons) are shared icons decoded when first drawn.
// Qt decodes each of them at every size for every toolbar it makes, though
// they show only when a toolbar overflows or a dock window floats.
class LazyIconStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit LazyIconStyle(QStyle *base = nullptr);

    // Makes a LazyIconStyle over the application's style, once.
    static void Install();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
