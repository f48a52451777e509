#include "LinedStatusBar.h"

#include <QPainter>

namespace {

// The room the plain bar leaves around its message.
constexpr int Margin = 4;

} // namespace

LinedStatusBar::LinedStatusBar(QWidget *parent) : QStatusBar(parent)
{
    connect(this, &QStatusBar::messageChanged, this, &LinedStatusBar::FitLines);
}

void LinedStatusBar::FitLines(const QString &message)
{
    const qsizetype lines = message.count(u'\n') + 1;
    // One line keeps the plain bar's own height.
    setMinimumHeight(lines > 1 ? int(lines) * fontMetrics().lineSpacing() + 2 * Margin : 0);
}

void LinedStatusBar::paintEvent(QPaintEvent *event)
{
    const QString message = currentMessage();
    if (!message.contains(u'\n')) {
        QStatusBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().windowText().color());
    painter.drawText(rect().adjusted(Margin, Margin, -Margin, -Margin), Qt::AlignLeading | Qt::AlignVCenter, message);
}
