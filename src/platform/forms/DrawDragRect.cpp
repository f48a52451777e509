#include "DrawDragRect.h"

#include <QPointer>
#include <QRubberBand>

namespace {
struct DragOutline {
    QRect kept;
    QRect lastErased;
    QPointer<QRubberBand> band;
};

DragOutline &outline()
{
    static DragOutline state;
    return state;
}

void removeBand(DragOutline &state)
{
    // Deleted rather than hidden: a top-level band must not outlive the
    // application, and a band over a destroyed widget is already gone.
    delete state.band.data();
    state.band.clear();
}
} // namespace

QRect DrawDragRect(QWidget *widget, const std::optional<QRect> &rect)
{
    DragOutline &state = outline();
    if (rect && *rect == state.kept)
        return *rect;
    removeBand(state);
    if (!rect) {
        state.lastErased = state.kept;
        state.kept = QRect();
        return state.lastErased;
    }
    state.kept = *rect;
    const QRect area = rect->normalized();
    if (!area.isEmpty()) {
        state.band = new QRubberBand(QRubberBand::Rectangle, widget);
        state.band->setGeometry(area);
        state.band->show();
    }
    return state.lastErased;
}
