/*
 * Two auto-repeating arrow buttons step a number by one within a range. With a buddy line edit,
 * the value is read from and written back to the edit's text, and an event filter on the buddy
 * turns its Up and Down keys into the same steps. Each step clamps the result, stores it as the
 * position, rewrites the buddy and emits stepped. Without a buddy, only the stored position is
 * stepped.
 */
#include "UpDown.h"

#include "AnswerBinding.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

UpDown::UpDown(QWidget *parent) : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAutoRepeat(true);
    m_down->setAutoRepeat(true);
    // Without focus, a clicked arrow leaves keyboard focus in the buddy edit, so typing goes on
    // there.
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down->setFocusPolicy(Qt::NoFocus);
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    resize(17, 22);
}

void UpDown::SetRange(int minimum, int maximum)
{
    // Bounds given in either order are accepted: SetRange(100, 0) gives 0..100. The current
    // position is then clamped into the new range.
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    m_position = std::clamp(m_position, m_min, m_max);
}

void UpDown::SetBuddy(QLineEdit *buddy)
{
    // The old buddy's filter is removed, so an edit that is no longer the buddy stops stepping.
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy)
        m_buddy->installEventFilter(this);
}

bool UpDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            // Returning true consumes the key, so the edit does not also act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::SetPosition(int position)
{
    m_position = std::clamp(position, m_min, m_max);
}

void UpDown::step(int delta)
{
    // The edit holds the value; an arrow moves from what it shows.
    const qint64 current = m_buddy ? AnswerBinding::LeadingInteger(m_buddy->text()) : m_position;
    // The sum is formed in 64 bits and clamped before narrowing. For example, text "250" with
    // range 0–100 and the down arrow gives 249, which is clamped to 100.
    const int next = int(std::clamp<qint64>(current + delta, m_min, m_max));
    m_position = next;
    if (m_buddy)
        m_buddy->setText(QString::number(next));
    Q_EMIT stepped();
}

void UpDown::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The lower button takes the odd pixel: height 22 gives 11 and 11, and height 23 gives 11 and
    // 12.
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}
