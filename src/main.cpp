// The program's entry point: splash window, services, main window, message loop.
#include "app/DesktopServices.h"
#include "app/forms/ProgramWindows.h"
#include "app/forms/StartupWarmUp.h"
#include "app/forms/TSplash.h"
#include "platform/PromptService.h"
#include "documents/RtfWordEngine.h"
#include "settings/SettingsDefaults.h"
#include "platform/forms/QtPromptService.h"
#include "platform/forms/ReportdeskApplication.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // Reads the font configuration while the application object and the
    // windows are made.
    StartupWarmUp warmUp;
    // Shows any error that escapes an event handler instead of ending the program.
    ReportdeskApplication app(argc, argv);

    // Visible at once, while everything else is created.
    auto *splash = new TSplash;
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    QApplication::setApplicationName(QString::fromLatin1(SettingsDefaults::Application));
    QApplication::setOrganizationName(QString::fromLatin1(SettingsDefaults::Organisation));

    QtPromptService prompts;
    PromptService::Install(&prompts);
    // Report documents are built by our own engine over RTF.
    RtfWordEngine::InstallAsDefault();
    DesktopServices services;
    AppServices::Install(&services);

    {
        ProgramWindows windows;
        windows.Show(splash);
        app.exec();
    }
    AppServices::Install(nullptr);
    PromptService::Install(nullptr);
    return 0;
}
