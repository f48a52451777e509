#pragma once

#include <functional>

class QProcess;

// Waits for an outside program (LibreOffice, xdg-open) without stopping the
// event loop of the thread that waits: its windows keep painting, and a wait
// can be cancelled. Without an observer, user input is held back until the
// wait ends, so no window can be closed under the code that waits; a window
// that installs an observer takes input during the wait and guards itself
// (disables what must not run meanwhile, offers Cancel).
class ProcessWait
{
public:
    enum class Result { Done, TimedOut, Cancelled, Failed };

    // Told true when a wait begins and false when it ends, on the waiting
    // thread's user-interface thread only.
    using Observer = std::function<void(bool waiting)>;
    // Installs an observer (empty removes it); returns the one it replaces.
    static Observer SetObserver(Observer observer);

    // Something the user-interface thread holds that the events a wait runs
    // must not find held (a read transaction a queued call or a timer would
    // write into): `pause` is called before a wait there lets events run,
    // `resume` once it has ended. Lives on that thread's stack while held;
    // several nest, the innermost paused first.
    class Interruption
    {
    public:
        Interruption(std::function<void()> pause, std::function<void()> resume);
        ~Interruption();
        Interruption(const Interruption &) = delete;
        Interruption &operator=(const Interruption &) = delete;
        // Called by the waits.
        void Pause() const { m_pause(); }
        void Resume() const { m_resume(); }

    private:
        std::function<void()> m_pause;
        std::function<void()> m_resume;
        bool m_held = false; // made on the user-interface thread, where waits run events
    };

    // Ends every wait running now with Cancelled; the waiter ends its program.
    static void CancelRunning();

    // Starts the process and waits until it runs (Failed when it cannot).
    static Result Start(QProcess &process, int timeoutMs);
    // Waits until the process ends (Done), at most timeoutMs (negative: no
    // limit). A process that ended before the call counts as Done.
    static Result Finish(QProcess &process, int timeoutMs);
};
