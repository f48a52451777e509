#include "StandardIcon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QProxyStyle>

namespace {
// The style under any proxies, which may hand out these very icons.
QStyle *ownStyle()
{
    QStyle *style = QApplication::style();
    while (auto *proxy = qobject_cast<QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style;
}

// The style's icons, one per picture, made on first use.
const QIcon &made(QStyle::StandardPixmap which)
{
    static QHash<int, QIcon> icons;
    auto it = icons.find(int(which));
    if (it == icons.end())
        it = icons.insert(int(which), ownStyle()->standardIcon(which));
    return *it;
}

class LazyStandardIconEngine : public QIconEngine
{
public:
    explicit LazyStandardIconEngine(QStyle::StandardPixmap which) : m_which(which) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        made(m_which).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made(m_which).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        // The size asked for is already in device pixels.
        return made(m_which).pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made(m_which).actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return made(m_which).availableSizes(mode, state);
    }
    QIconEngine *clone() const override { return new LazyStandardIconEngine(m_which); }
    QString key() const override { return QStringLiteral("LazyStandardIconEngine"); }
    // Never null: every style has a picture (or an empty one) for each name,
    // and asking would decode it.
    bool isNull() override { return false; }

private:
    QStyle::StandardPixmap m_which;
};
} // namespace

QIcon StandardIcon::Get(QStyle::StandardPixmap which)
{
    return QIcon(new LazyStandardIconEngine(which));
}
