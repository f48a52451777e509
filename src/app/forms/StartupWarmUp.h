#pragma once

#include <thread>

// Reads the system's font configuration (dozens of configuration files and
// the font caches, more work than anything else before the first paint) on
// a thread of its own while the application object, the windows, the
// settings and the lists are made. Made at the top of main(); the main
// thread calls WaitForFonts() before its first use of a font, so that the
// configuration is never read twice at once.
class StartupWarmUp
{
public:
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp &) = delete;
    StartupWarmUp &operator=(const StartupWarmUp &) = delete;

    // Returns once the font configuration is read; at once when no warm-up
    // runs. Main thread only.
    static void WaitForFonts();

private:
    std::thread m_thread;
};
