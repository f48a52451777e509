#include "TransferJobs.h"

#include "ImportThread.h"

#include <QThread>
#include <algorithm>

TransferJobs::TransferJobs(QObject *parent) : QObject(parent) {}

TransferJobs::~TransferJobs()
{
    CancelAll();
}

bool TransferJobs::Start(const std::shared_ptr<ImportThread> &job)
{
    if (m_shuttingDown || !job || job->IsStarted())
        return false;
    ImportThread *raw = job.get();
    // Queued to this object's thread, so the job is joined and released on
    // the user-interface thread once its own thread has ended.
    job->OnFinished(this, [this, raw] { Release(raw); });
    if (!job->Start())
        return false;
    m_jobs.push_back(job);
    return true;
}

std::shared_ptr<ImportThread> TransferJobs::Find(const TransferOwner *owner, TransferMode mode) const
{
    for (const std::shared_ptr<ImportThread> &job : m_jobs)
        if (job->Mode() == mode && job->Owner() == owner && !job->IsFinished())
            return job;
    return nullptr;
}

std::shared_ptr<ImportThread> TransferJobs::StartOrResume(const TransferOwner *owner, TransferMode mode,
                                                          const std::function<std::shared_ptr<ImportThread>()> &create)
{
    if (m_shuttingDown)
        return nullptr;
    if (std::shared_ptr<ImportThread> running = Find(owner, mode)) {
        running->Resume();
        return running;
    }
    std::shared_ptr<ImportThread> job = create();
    return Start(job) ? job : nullptr;
}

void TransferJobs::CancelAll()
{
    m_shuttingDown = true;
    for (const std::shared_ptr<ImportThread> &job : m_jobs)
        job->Cancel();
    // A job whose step runs below us (a box the step shows is running this
    // shutdown) cannot end before that step returns; its hand-over holds it
    // and joins it when the step is over.
    for (const std::shared_ptr<ImportThread> &job : m_jobs)
        if (!job->InStep())
            job->Join();
    m_jobs.clear();
}

void TransferJobs::Release(ImportThread *job)
{
    const auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [job](const auto &held) { return held.get() == job; });
    if (it == m_jobs.end())
        return;
    std::shared_ptr<ImportThread> kept = *it;
    m_jobs.erase(it);
    kept->Join();
}
