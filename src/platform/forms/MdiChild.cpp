#include "MdiChild.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

bool MdiChild::QueryClose()
{
    if (!m_closeAgreed)
        m_closeAgreed = AskToClose();
    return m_closeAgreed;
}

void MdiChild::closeEvent(QCloseEvent *event)
{
    if (QueryClose())
        event->accept();
    else
        event->ignore();
}

bool MdiChild::CloseWithoutAsking()
{
    m_closeAgreed = true;
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return frame->close();
    return close();
}
