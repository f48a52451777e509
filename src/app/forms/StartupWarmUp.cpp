#include "StartupWarmUp.h"

#include "TMainForm.h"
#include "platform/forms/StandardIcon.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>
#include <QImage>
#include <QPainter>
#include <system_error>

#ifdef __linux__
#include <pthread.h>
#endif

#ifdef RD_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {
StartupWarmUp *running = nullptr; // set and read by the main thread only

#ifdef __linux__
// A new thread starts on the CPU of the thread that made it and takes turns
// with it there, for milliseconds, until the kernel spreads the load: the
// work meant to run beside the main thread would hold it up instead. Moves
// the thread to the other CPUs it may use; `cpus` receives those it had.
bool keepOffThisCpu(std::thread &thread, cpu_set_t &cpus)
{
    const int cpu = sched_getcpu();
    if (cpu < 0 || pthread_getaffinity_np(thread.native_handle(), sizeof cpus, &cpus) != 0)
        return false;
    cpu_set_t others = cpus;
    CPU_CLR(cpu, &others);
    if (CPU_COUNT(&others) == 0)
        return false;
    return pthread_setaffinity_np(thread.native_handle(), sizeof others, &others) == 0;
}
#endif

// Qt's painting splits a long line or a wide fill among helper threads,
// which it starts the first time; the main window's toolbars are the first
// such painting, and starting the threads then delays the first frame.
void startPaintingHelpers()
{
    QImage image(1024, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(0, 0, 0, 60));
    painter.drawLine(0, 0, image.width() - 1, 0);
}
} // namespace

StartupWarmUp::StartupWarmUp()
{
    try {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_thread = std::thread([this] { run(); });
#ifdef __linux__
        m_keptOff = keepOffThisCpu(m_thread, m_cpus);
#endif
        running = this;
    } catch (const std::system_error &) {
        // No thread to spare: the fonts are read where first used, as ever.
    }
}

void StartupWarmUp::mayRunAnywhere()
{
#ifdef __linux__
    // Called with the mutex held. Threads started from here on (Qt's
    // painting helpers among them) may run anywhere too.
    if (m_keptOff)
        pthread_setaffinity_np(pthread_self(), sizeof m_cpus, &m_cpus);
    m_keptOff = false;
#endif
}

StartupWarmUp::~StartupWarmUp()
{
    finish();
    if (running == this)
        running = nullptr;
}

void StartupWarmUp::finish()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_pictures.joinable())
        m_pictures.join();
}

void StartupWarmUp::ApplicationReady()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_applicationReady)
            return;
        m_applicationReady = true;
    }
    m_changed.notify_all();
    // The threads work with the application's fonts, pictures and painting:
    // they end before the application object does.
    qAddPostRoutine([] {
        if (running)
            running->finish();
    });
}

void StartupWarmUp::ReadAheadToolbarPictures()
{
    if (!running || running->m_pictures.joinable())
        return;
    // The size the toolbars draw their pictures at asks the style, which
    // belongs to this thread.
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    const QSize size = QSize(extent, extent) * qApp->devicePixelRatio();
    try {
        running->m_pictures = std::thread([size] {
            for (QStyle::StandardPixmap which : TMainForm::ToolbarPictures())
                StandardIcon::ReadAhead(which, size);
        });
#ifdef __linux__
        cpu_set_t cpus;
        keepOffThisCpu(running->m_pictures, cpus);
#endif
    } catch (const std::system_error &) {
        // The pictures are read where first drawn.
    }
}

void StartupWarmUp::WaitForFonts()
{
    if (!running)
        return;
    std::unique_lock<std::mutex> lock(running->m_mutex);
    running->m_changed.wait(lock, [] { return running->m_fontsConfigured; });
}

void StartupWarmUp::run()
{
#ifdef RD_HAVE_FONTCONFIG
    // The configuration Qt's font list is read from. fontconfig keeps it for
    // the process; Qt's own call then finds it made.
    FcInit();
#endif
    std::unique_lock<std::mutex> lock(m_mutex);
    mayRunAnywhere();
    m_fontsConfigured = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_applicationReady || m_ending; });
    if (m_ending)
        return;
    lock.unlock();
    // Qt's font list may be used from any thread; a main thread that needs
    // it before it is filled waits on Qt's own lock.
    QFontDatabase::families();
    // The fonts that stand in for characters the application's font lacks
    // are looked up once for the process; the main thread then finds them.
    QFontMetrics(QGuiApplication::font()).height();
    startPaintingHelpers();
}
