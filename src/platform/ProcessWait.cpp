/*
 * Waits on a QProcess in one of two ways: off the user-interface thread by blocking polls of at
 * most 50 ms, and on it by a nested QEventLoop that wakes on the process's signals and a 25 ms
 * timer. Cancelling increments a shared generation counter, and each wait compares it with the
 * value it read at its start. A wait that runs events first pauses the registered Interruptions
 * and tells the observer, and undoes both when it returns. Start and Finish share this wait and
 * differ only in the condition they pass.
 */
#include "ProcessWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <vector>

namespace {
// Only a wait that read an older value ends. A wait begun after CancelRunning starts from the new
// value and is not cancelled. Wrapping past the maximum still yields a different value.
std::atomic<unsigned> g_cancelGeneration{0};
// The user-interface thread's interruptions, outermost first; only that
// thread touches them.
std::vector<ProcessWait::Interruption *> g_interruptions;
std::mutex g_observerMutex;
ProcessWait::Observer g_observer;

// False when no QCoreApplication exists, so every wait then takes the blocking path.
bool onEventThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Tells the observer of the user-interface thread that a wait runs.
class Announce
{
public:
    Announce()
    {
        if (!onEventThread())
            return;
        {
            const std::lock_guard<std::mutex> lock(g_observerMutex);
            // The copy is taken under the lock, and the destructor tells that same function false,
            // even if SetObserver replaced it meanwhile.
            m_observer = g_observer;
        }
        if (m_observer)
            m_observer(true);
    }
    ~Announce()
    {
        if (m_observer)
            m_observer(false);
    }
    bool Observed() const { return bool(m_observer); }
    Announce(const Announce &) = delete;
    Announce &operator=(const Announce &) = delete;

private:
    ProcessWait::Observer m_observer;
};

// Pauses what the thread holds for as long as a wait runs events.
class Paused
{
public:
    // The list is copied so that Resume reaches exactly the set that was paused, even if
    // Interruptions come or go during the wait.
    Paused() : m_held(g_interruptions)
    {
        for (auto it = m_held.rbegin(); it != m_held.rend(); ++it)
            (*it)->Pause();
    }
    ~Paused()
    {
        for (const ProcessWait::Interruption *held : m_held)
            held->Resume();
    }
    Paused(const Paused &) = delete;
    Paused &operator=(const Paused &) = delete;

private:
    const std::vector<ProcessWait::Interruption *> m_held;
};

// Runs until `done` says so, the deadline passes or a cancel comes.
ProcessWait::Result wait(QProcess &process, int timeoutMs, const std::function<bool()> &done)
{
    const unsigned generation = g_cancelGeneration.load();
    // A negative timeout never expires. With 0, only the first done() check can succeed; otherwise
    // the result is TimedOut.
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    auto cancelled = [generation] { return g_cancelGeneration.load() != generation; };
    // Already done: returns with no observer call, no pause and no events run.
    if (done())
        return ProcessWait::Result::Done;
    if (!onEventThread()) {
        // A worker thread has no windows to keep alive: short blocking
        // waits, still cancellable.
        while (!done()) {
            if (cancelled())
                return ProcessWait::Result::Cancelled;
            if (deadline.hasExpired())
                return ProcessWait::Result::TimedOut;
            // The 50 ms cap rechecks cancel and deadline at least that often.
            if (process.state() == QProcess::Starting)
                process.waitForStarted(50);
            else
                process.waitForFinished(50);
        }
        return ProcessWait::Result::Done;
    }
    Announce announce;
    // Destroyed in reverse order, so interruptions resume before the observer hears false.
    const Paused paused;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(25);
    auto check = [&] {
        if (done() || cancelled() || deadline.hasExpired())
            loop.quit();
    };
    // The loop is the context object, so these connections end when it is destroyed on return.
    QObject::connect(&tick, &QTimer::timeout, &loop, check);
    QObject::connect(&process, &QProcess::started, &loop, check);
    QObject::connect(&process, &QProcess::finished, &loop, check);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, check);
    tick.start();
    // Rechecks after each return from exec. Without an observer, user input stays queued.
    while (!done() && !cancelled() && !deadline.hasExpired())
        loop.exec(announce.Observed() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // A cancel wins over an end that came with it: the program may only
    // have started, and the user asked for no more of it.
    if (cancelled())
        return ProcessWait::Result::Cancelled;
    return done() ? ProcessWait::Result::Done : ProcessWait::Result::TimedOut;
}
} // namespace

// Only the user-interface thread's waits pause anything, so only Interruptions made there are
// listed.
ProcessWait::Interruption::Interruption(std::function<void()> pause, std::function<void()> resume)
    : m_pause(std::move(pause)), m_resume(std::move(resume)), m_held(onEventThread())
{
    if (m_held)
        g_interruptions.push_back(this);
}

ProcessWait::Interruption::~Interruption()
{
    if (m_held)
        std::erase(g_interruptions, this);
}

ProcessWait::Observer ProcessWait::SetObserver(Observer observer)
{
    const std::lock_guard<std::mutex> lock(g_observerMutex);
    Observer previous = std::move(g_observer);
    g_observer = std::move(observer);
    return previous;
}

void ProcessWait::CancelRunning()
{
    ++g_cancelGeneration;
}

ProcessWait::Result ProcessWait::Start(QProcess &process, int timeoutMs)
{
    bool failed = false;
    QObject guard;
    // The guard drops this connection when Start returns, so a later error never writes to the
    // dead `failed`.
    QObject::connect(&process, &QProcess::errorOccurred, &guard, [&failed](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failed = true;
    });
    process.start();
    const Result result = wait(process, timeoutMs, [&] {
        return failed || process.state() == QProcess::Running || process.state() == QProcess::NotRunning;
    });
    if (result != Result::Done)
        return result;
    // A program that started and already exited counts as Done. Only FailedToStart gives Failed.
    return failed || (process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart)
        ? Result::Failed
        : Result::Done;
}

ProcessWait::Result ProcessWait::Finish(QProcess &process, int timeoutMs)
{
    return wait(process, timeoutMs, [&process] { return process.state() == QProcess::NotRunning; });
}
