#include "DialogTransferOwner.h"

#include "platform/forms/CommandBoundary.h"

DialogTransferOwner::DialogTransferOwner(Calls calls, QObject *parent) : TransferOwner(parent), m_calls(std::move(calls))
{
}

// Each call arrives from a job's hand-over, outside any user command, so an
// error escaping it is shown here instead of unwinding through the event
// loop.
void DialogTransferOwner::ShowTransferStatus(StatusBarTarget bar, const QString &text)
{
    if (m_calls.ShowTransferStatus)
        CommandBoundary::Run([&] { m_calls.ShowTransferStatus(bar, text); }, parent());
}

void DialogTransferOwner::LockDialog(ImportThread &job)
{
    if (m_calls.LockDialog)
        CommandBoundary::Run([&] { m_calls.LockDialog(job); }, parent());
}

void DialogTransferOwner::ThreadDone(ImportThread &job)
{
    if (m_calls.ThreadDone)
        CommandBoundary::Run([&] { m_calls.ThreadDone(job); }, parent());
}

void DialogTransferOwner::RunStep(ImportThread &job, TransferStep step)
{
    if (m_calls.RunStep)
        CommandBoundary::Run([&] { m_calls.RunStep(job, step); }, parent());
}
