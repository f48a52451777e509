/*
 * Installs an event filter that is parented to the list it watches, so it is deleted with the
 * list. A Return or Enter press runs the pick through CommandBoundary and is consumed; every other
 * event passes on.
 */
#include "EnterPicksRow.h"

#include "CommandBoundary.h"

#include <QKeyEvent>
#include <QWidget>

EnterPicksRow::EnterPicksRow(QWidget *list, QWidget *owner, std::function<void()> pick)
    : QObject(list), m_owner(owner), m_pick(std::move(pick))
{
    list->installEventFilter(this);
}

void EnterPicksRow::Install(QWidget *list, QWidget *owner, std::function<void()> pick)
{
    // No pointer is kept, because the list owns the filter as its child.
    new EnterPicksRow(list, owner, std::move(pick));
}

bool EnterPicksRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            CommandBoundary::Run(m_pick, m_owner);
            // Returning true stops the list from also handling the key.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
