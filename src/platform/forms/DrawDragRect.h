#pragma once

#include <QRect>
#include <optional>

class QWidget;

// The dragged outline of a splitter or a drag: shows an outline (a rubber
// band) over a widget and takes away the one shown before, so an outline can
// follow the mouse without repainting the widget.
//
// One outline is kept for the whole program, shared by every caller, together
// with the last rectangle taken away; both start empty (all zero).
// - With a rectangle equal to the kept one nothing changes and the rectangle
//   is returned.
// - With another rectangle the kept outline goes, the new one is shown over
//   the widget (in its coordinates; screen coordinates when widget is null)
//   and kept; the last rectangle taken away is returned.
// - Without a rectangle the kept outline goes and is returned (all zero when
//   none was shown, and then nothing changes); the widget is not used.
QRect DrawDragRect(QWidget *widget, const std::optional<QRect> &rect);
