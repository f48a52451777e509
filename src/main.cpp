// The program's entry point: splash window, services, main window, message loop.
#include "app/DesktopServices.h"
#include "app/forms/MainExchangeHost.h"
#include "app/forms/MainProjectsHost.h"
#include "app/forms/MainQuestionsHost.h"
#include "app/forms/TMainForm.h"
#include "app/forms/TSplash.h"
#include "platform/PromptService.h"
#include "documents/RtfWordEngine.h"
#include "core/SettingsDefaults.h"
#include "exchange/forms/TBlankQuestionnaireForm.h"
#include "platform/forms/QtPromptService.h"
#include "platform/forms/ReportdeskApplication.h"

#include <QApplication>

int main(int argc, char **argv)
{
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
        TMainForm mainForm;
        MainQuestions questionnaires(mainForm.QuestionDB, mainForm.Settings, &mainForm.ProgramLog,
                                     MainQuestionsHost::For(mainForm));
        // Before any questionnaire window opens: each takes the hooks it is given.
        questionnaires.Hooks.BlankForm = &TBlankQuestionnaireForm::Open;
        mainForm.SetQuestionnaireCommands(&questionnaires);
        MainProjects projects(mainForm.ProjectDB, mainForm.DataDB, mainForm.Settings,
                              MainProjectsHost::For(mainForm, &questionnaires));
        mainForm.SetProjectCommands(&projects);
        const std::unique_ptr<HandheldExchange> exchange = MainExchangeHost::Make(mainForm, questionnaires, &projects);
        mainForm.SetExchangeCommands(exchange.get());

        mainForm.SetSplash(splash);
        mainForm.FormCreate();
        mainForm.showMaximized();
        app.exec();
        mainForm.SetExchangeCommands(nullptr);
        mainForm.SetProjectCommands(nullptr);
        mainForm.SetQuestionnaireCommands(nullptr);
    }
    AppServices::Install(nullptr);
    PromptService::Install(nullptr);
    return 0;
}
