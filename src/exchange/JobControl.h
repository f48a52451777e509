#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// What the user-interface thread and a transfer job's worker share while the
// job runs: whether it is cancelled or paused, the folder it waits for, and
// the hand-over of a step to the user-interface thread the worker waits on.
// Every member is thread-safe.
class JobControl
{
public:
    explicit JobControl(QString deviceRoot);
    JobControl(const JobControl &) = delete;
    JobControl &operator=(const JobControl &) = delete;

    QString DeviceRoot() const;

    // Asks a job that has not reached its pause point to stop there. False
    // when it is past that point, cancelled or finished.
    bool Pause();
    // Lets a paused job go on, waiting for the folder given.
    void Resume(const QString &deviceRoot);
    void Resume();
    bool IsPaused() const;
    // Worker: waits while the job is paused; false once it is cancelled.
    // From here on Pause refuses.
    bool PassPausePoint();

    // Ends a pause and any hand-over that has not begun.
    void Cancel();
    bool IsCancelled() const;
    // Worker: the job's work is over.
    void MarkFinished();
    bool IsFinished() const;

    // Runs step on the user-interface thread and waits for it; at once when
    // called there. A step that has begun is always waited for to its end,
    // even when the job is cancelled meanwhile, so a step may use what the
    // caller holds on its stack. Once the job is cancelled a step that has
    // not begun never runs and false is returned: a join then never waits
    // on a hand-over the interface thread cannot run. keepAlive is held
    // while the step runs; a step whose owner is gone never runs.
    bool Synchronize(const std::function<void()> &step, const std::weak_ptr<const void> &keepAlive);
    // True while a step runs on the user-interface thread (a box it shows
    // may run further events meanwhile).
    bool InStep() const;

private:
    struct HandOver;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QString m_deviceRoot;
    bool m_cancelled = false;
    bool m_paused = false;
    bool m_pastPausePoint = false;
    bool m_finished = false;
    std::shared_ptr<HandOver> m_pending;
};
