/*
 * Implements the state a transfer job's worker and the user-interface thread share, all kept
 * behind one mutex, with a condition variable that wakes a paused worker. The worker calls
 * PassPausePoint once before its locked work, and from then on Pause refuses. The worker calls
 * Synchronize for each step that must run on the user-interface thread. Cancel sets the flag,
 * wakes any pause wait and marks the pending hand-over abandoned, so a worker waiting on a step
 * that has not begun returns at once.
 */
#include "JobControl.h"

#include <QCoreApplication>
#include <QThread>

// One hand-over to the user-interface thread. A cancelled hand-over that has
// not begun never runs; one that has begun is waited for to its end.
struct JobControl::HandOver
{
    std::mutex mutex;
    std::condition_variable cv;
    // The posted call sets started just before the step runs; the worker waits for done, or for
    // abandoned while started is still false.
    bool started = false;
    bool done = false;
    bool abandoned = false;
};

JobControl::JobControl(QString deviceRoot) : m_deviceRoot(std::move(deviceRoot)) {}

QString JobControl::DeviceRoot() const
{
    std::lock_guard lock(m_mutex);
    return m_deviceRoot;
}

bool JobControl::Pause()
{
    std::lock_guard lock(m_mutex);
    if (m_pastPausePoint || m_cancelled || m_finished)
        return false;
    m_paused = true;
    return true;
}

void JobControl::Resume(const QString &deviceRoot)
{
    std::lock_guard lock(m_mutex);
    m_deviceRoot = deviceRoot;
    m_paused = false;
    m_wake.notify_all();
}

void JobControl::Resume()
{
    std::lock_guard lock(m_mutex);
    m_paused = false;
    m_wake.notify_all();
}

bool JobControl::IsPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

bool JobControl::PassPausePoint()
{
    std::unique_lock lock(m_mutex);
    // Cancel also wakes this wait, so a paused job that is cancelled leaves with false;
    // m_pastPausePoint is set either way.
    m_wake.wait(lock, [this] { return !m_paused || m_cancelled; });
    m_pastPausePoint = true;
    return !m_cancelled;
}

void JobControl::Cancel()
{
    std::shared_ptr<HandOver> pending;
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        pending = m_pending;
        m_wake.notify_all();
    }
    // The job's mutex is released before the hand-over's is taken; the two are never held
    // together, here or in Synchronize and InStep.
    if (pending) {
        std::lock_guard lock(pending->mutex);
        pending->abandoned = true;
        pending->cv.notify_all();
    }
}

bool JobControl::IsCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void JobControl::MarkFinished()
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
}

bool JobControl::IsFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

bool JobControl::Synchronize(const std::function<void()> &step, const std::weak_ptr<const void> &keepAlive)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // On the user-interface thread the step runs directly, with no cancel check and no use of
    // keepAlive.
    if (QThread::currentThread() == app->thread()) {
        step();
        return true;
    }
    auto handOver = std::make_shared<HandOver>();
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return false;
        m_pending = handOver;
    }
    // The posted call keeps the job alive while its step runs; the job is
    // released (and joined) only after the step has ended.
    QMetaObject::invokeMethod(
        app,
        [handOver, keepAlive, step] {
            const std::shared_ptr<const void> owner = keepAlive.lock();
            {
                std::lock_guard lock(handOver->mutex);
                // When the job was already released, or Cancel abandoned the hand-over first, the
                // step never runs and the waiting worker is woken.
                if (handOver->abandoned || !owner) {
                    handOver->abandoned = true;
                    handOver->cv.notify_all();
                    return;
                }
                handOver->started = true;
            }
            step();
            std::lock_guard lock(handOver->mutex);
            handOver->done = true;
            handOver->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handOver->mutex);
    // After Cancel, abandoned ends the wait only while started is false, so a step that has begun
    // is waited for to its end.
    handOver->cv.wait(lock, [&] { return handOver->done || (handOver->abandoned && !handOver->started); });
    const bool done = handOver->done;
    lock.unlock();
    std::lock_guard jobLock(m_mutex);
    m_pending.reset();
    // A step that ran while the job was cancelled still yields false.
    return done && !m_cancelled;
}

bool JobControl::InStep() const
{
    std::shared_ptr<HandOver> pending;
    {
        std::lock_guard lock(m_mutex);
        pending = m_pending;
    }
    if (!pending)
        return false;
    std::lock_guard lock(pending->mutex);
    return pending->started && !pending->done;
}
