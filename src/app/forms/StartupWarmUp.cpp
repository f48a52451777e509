#include "StartupWarmUp.h"

#include <system_error>

#ifdef RD_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {
StartupWarmUp *running = nullptr; // set and read by the main thread only
} // namespace

StartupWarmUp::StartupWarmUp()
{
#ifdef RD_HAVE_FONTCONFIG
    try {
        // fontconfig keeps the configuration for the process; Qt's own call
        // then finds it made.
        m_thread = std::thread([] { FcInit(); });
        running = this;
    } catch (const std::system_error &) {
        // No thread to spare: the fonts are read where first used, as ever.
    }
#endif
}

StartupWarmUp::~StartupWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
    if (running == this)
        running = nullptr;
}

void StartupWarmUp::WaitForFonts()
{
    if (running && running->m_thread.joinable())
        running->m_thread.join();
}
