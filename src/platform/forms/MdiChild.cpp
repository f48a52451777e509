#include "MdiChild.h"

#include <QCloseEvent>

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
