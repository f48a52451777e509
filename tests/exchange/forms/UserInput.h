/*
 * Test helpers that send synthetic input straight to a widget. Each call delivers a press and then
 * a release through QApplication::sendEvent, so the widget has handled both before the call
 * returns.
 */
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// A left click at pos (the widget's centre when none), as the mouse gives it.
inline void Click(QWidget *widget, QPoint pos = QPoint(-1, -1))
{
    // (-1,-1) is the marker for "no position given", so that exact point can never be clicked.
    if (pos == QPoint(-1, -1))
        pos = widget->rect().center();
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

inline void Key(QWidget *widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

