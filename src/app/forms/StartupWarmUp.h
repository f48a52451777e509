#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

// Work the first painting of a window needs, done on a thread of its own
// while the program starts. Reading the system's font configuration (dozens
// of configuration files and the font caches) costs more than everything
// else the main window does before it is painted; on its own thread it runs
// while the platform is connected, the windows are built and the settings
// and lists are read.
//
// Made at the top of main(), before the application object. Once told that
// the application object exists, the thread goes on to fill Qt's font list,
// to look up the fonts that stand in for characters the application's font
// lacks, and to start the helper threads Qt's painting hands long lines to.
// Once the program's style is in place, a second thread reads the main
// window's toolbar pictures. Each thread starts on a CPU other than the
// main thread's, where it would otherwise take turns with it. The main
// thread calls WaitForFonts() before its first use of a font, so that the
// configuration is never read twice at once.
class StartupWarmUp
{
public:
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp &) = delete;
    StartupWarmUp &operator=(const StartupWarmUp &) = delete;

    // The application object exists: the work that needs it may start.
    void ApplicationReady();
    // The program's style is in place: reads the main window's toolbar
    // pictures on a thread of their own. Nothing when no warm-up runs.
    static void ReadAheadToolbarPictures();
    // Returns once the font configuration is read; at once when no
    // warm-up runs.
    static void WaitForFonts();

private:
    void run();
    void finish();
    void mayRunAnywhere();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_fontsConfigured = false;
    bool m_applicationReady = false;
    bool m_ending = false;
    std::thread m_thread;
    std::thread m_pictures;
#ifdef __linux__
    // The CPUs the thread may use once the configuration is read, while it
    // is kept off the main thread's; none kept when it never was.
    cpu_set_t m_cpus{};
    bool m_keptOff = false;
#endif
};
