// The program's entry point: splash window, services, main window, message loop.
#include "app/DesktopServices.h"
#include "app/forms/MainQuestionsHost.h"
#include "app/forms/TMainForm.h"
#include "app/forms/TSplash.h"
#include "platform/SettingsDefaults.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    // Visible at once, while everything else is created.
    auto *splash = new TSplash;
    // The event loop has not started yet, so the splash is painted and pending events handled by
    // hand to make it appear before the slow setup below.
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    QApplication::setApplicationName(QString::fromLatin1(SettingsDefaults::Application));
    QApplication::setOrganizationName(QString::fromLatin1(SettingsDefaults::Organisation));

    TMainForm mainForm;
    DesktopServices services(mainForm.HelpFilePath);
    AppServices::Install(&services);

    MainQuestions questionnaires(mainForm.QuestionDB, mainForm.Settings, &mainForm.ProgramLog,
                                 MainQuestionsHost::For(mainForm));
    mainForm.SetQuestionnaireCommands(&questionnaires);

    // The main form holds the splash so it can remove it when it first shows.
    mainForm.SetSplash(splash);
    mainForm.FormCreate();
    mainForm.showMaximized();
    app.exec();
    // Both are withdrawn before leaving main, because questionnaires and services are destroyed
    // before mainForm and it must not keep pointers to them.
    mainForm.SetQuestionnaireCommands(nullptr);
    AppServices::Install(nullptr);
    return 0;
}
