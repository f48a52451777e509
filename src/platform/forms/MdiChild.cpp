/*
 * Keeps the answer of AskToClose in m_closeAgreed, so QueryClose asks only until the user agrees.
 * closeEvent runs the question through CommandBoundary, and CloseWithoutAsking sets the flag first
 * so the question is skipped.
 */
#include "MdiChild.h"

#include "CommandBoundary.h"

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
    // A question that failed keeps the window open: nothing is lost.
    bool agreed = false;
    if (CommandBoundary::Run([&] { agreed = QueryClose(); }, this) && agreed)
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
