#pragma once

#include <QObject>

class QToolBar;

// Takes a tool button's hint out of the status bar when the mouse leaves
// the toolbar. A button clears its own hint only when it gets the leave
// itself, which a button disabled or hidden under the mouse (Close, Save
// after the window closed) never does.
class ToolBarHints : public QObject
{
public:
    // Watches the toolbar for as long as it lives.
    static void ClearOnLeave(QToolBar *bar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ToolBarHints(QObject *parent) : QObject(parent) {}
};
