#include "ToolBarHints.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStatusTipEvent>
#include <QToolBar>

void ToolBarHints::ClearOnLeave(QToolBar *bar)
{
    bar->installEventFilter(new ToolBarHints(bar));
}

bool ToolBarHints::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        // Reaches the status bar of the main window the toolbar is in.
        QStatusTipEvent tip{QString()};
        QCoreApplication::sendEvent(watched, &tip);
    }
    return QObject::eventFilter(watched, event);
}
