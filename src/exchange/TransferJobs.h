#pragma once

#include "TransferMode.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class ImportThread;
class TransferOwner;

// Every transfer job of the program while it runs. Finished jobs are joined
// and released on the user-interface thread. At shutdown CancelAll ends the
// waits and hand-overs of every job and joins it; after that no job starts.
class TransferJobs : public QObject
{
    Q_OBJECT
public:
    explicit TransferJobs(QObject *parent = nullptr);
    ~TransferJobs() override;

    // Starts the job and keeps it until it ends. False (the job not started)
    // after CancelAll or when the job refuses to start.
    bool Start(const std::shared_ptr<ImportThread> &job);
    // The unfinished job of the owner in the mode, if any.
    std::shared_ptr<ImportThread> Find(const TransferOwner *owner, TransferMode mode) const;
    // Get Projects and Export: a job of this owner and mode that was paused
    // is resumed and returned (no second job is made); otherwise one made by
    // create is started. Null when nothing could start.
    std::shared_ptr<ImportThread> StartOrResume(const TransferOwner *owner, TransferMode mode,
                                                const std::function<std::shared_ptr<ImportThread>()> &create);
    void CancelAll();
    bool ShuttingDown() const { return m_shuttingDown; }
    int Count() const { return int(m_jobs.size()); }

private:
    void Release(ImportThread *job);

    std::vector<std::shared_ptr<ImportThread>> m_jobs;
    bool m_shuttingDown = false;
};
