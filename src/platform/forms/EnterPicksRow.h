#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Enter (without Ctrl or Alt) on a list picks its selected row, as a double
// click does: the pick runs as a user command of the list's dialog.
class EnterPicksRow : public QObject
{
public:
    // Watches `list` for the life of the list; `owner` owns an error's box.
    static void Install(QWidget *list, QWidget *owner, std::function<void()> pick);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EnterPicksRow(QWidget *list, QWidget *owner, std::function<void()> pick);

    QWidget *m_owner;
    std::function<void()> m_pick;
};
