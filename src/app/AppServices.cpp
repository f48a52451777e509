/*
 * Holds one process-wide service pointer: Current returns the installed service, or a shared
 * do-nothing instance while none is installed, and Install swaps the pointer without taking
 * ownership.
 */
#include "AppServices.h"

namespace {
// Until the program installs its services nothing leaves the process.
class NoServices : public AppServices
{
public:
    Outcome OpenHelpContents() override { return Outcome::Failed(); }
    Outcome OpenHelpIndex() override { return Outcome::Failed(); }
    Outcome OpenHelpTopic(int) override { return Outcome::Failed(); }
    bool OpenMail(const QString &) override { return false; }
    bool OpenWeb(const QString &) override { return false; }
};

AppServices *g_current = nullptr;
} // namespace

AppServices &AppServices::Current()
{
    if (!g_current) {
        static NoServices none;
        return none;
    }
    return *g_current;
}

AppServices *AppServices::Install(AppServices *services)
{
    // Returning the previous pointer lets a caller, such as a test, put it back when it is done.
    AppServices *previous = g_current;
    g_current = services;
    return previous;
}
