// The program's entry point: splash window, services, main window, message loop.
#include "app/DesktopServices.h"
#include "app/forms/TMainForm.h"
#include "app/forms/TSplash.h"
#include "app/RecentLists.h"
#include "platform/SettingsDefaults.h"
#include "questionnaires/forms/MainQuestions.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    // Visible at once, while everything else is created.
    auto *splash = new TSplash;
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    QApplication::setApplicationName(QString::fromLatin1(SettingsDefaults::Application));
    QApplication::setOrganizationName(QString::fromLatin1(SettingsDefaults::Organisation));

    TMainForm mainForm;
    DesktopServices services(mainForm.HelpFilePath);
    AppServices::Install(&services);

    MainQuestions::Host host;
    host.Window = &mainForm;
    host.AddChild = [&mainForm](MdiChild *child) { mainForm.AddChild(child); };
    host.Children = [&mainForm] { return mainForm.Children(); };
    host.ActivateChild = [&mainForm](MdiChild *child) { mainForm.ActivateChild(child); };
    host.AddRecentQuestionnaire = [&mainForm](const QString &name) {
        mainForm.AddRecentItem(name, RecentLists::QuestionnaireKind, name);
    };
    // The question editor's insert-field menu goes through the main window.
    host.SendCommand = [&mainForm](int command) { mainForm.WMCommand(command); };
    MainQuestions questionnaires(mainForm.QuestionDB, mainForm.Settings, &mainForm.ProgramLog, host);
    mainForm.SetQuestionnaireCommands(&questionnaires);

    mainForm.SetSplash(splash);
    mainForm.FormCreate();
    mainForm.showMaximized();
    app.exec();
    mainForm.SetQuestionnaireCommands(nullptr);
    AppServices::Install(nullptr);
    return 0;
}
