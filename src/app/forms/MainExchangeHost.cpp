/*
 * Builds the handheld exchange for the main window. It fills an import host and an export host
 * with the same link, job list, device-folder getter and questionnaire-list getter, then passes
 * both, with the main window, to a new HandheldExchange. The getters capture raw pointers to the
 * main form and the questionnaire owner, so both must outlive the exchange. Only the export host
 * gets the databases, and only the import host gets the project callbacks.
 */
#include "MainExchangeHost.h"

#include "TMainForm.h"
#include "exchange/RapiBinding.h"
#include "projects/forms/ProjectAccess.h"
#include "questionnaires/forms/MainQuestions.h"

std::unique_ptr<HandheldExchange> MainExchangeHost::Make(TMainForm &mainForm, MainQuestions &questionnaires,
                                                         ProjectAccess *projects, const RapiBinding *link)
{
    // A null link falls back to the program's shared binding, so a caller can pass its own and
    // leave the default untouched.
    if (!link)
        link = &RapiBinding::Shared();
    TMainForm *window = &mainForm;
    MainQuestions *list = &questionnaires;
    // The folder is read each time a transfer asks, not now, so a changed device folder in the
    // settings reaches the next transfer.
    auto deviceRoot = [window] { return window->Settings.PocketPCDirectory; };
    auto entries = [list]() -> const std::vector<SQList> & { return list->List.QuestionnaireEntries; };

    TImportForm::Host import;
    import.Link = link;
    import.Jobs = &mainForm.Jobs();
    import.DeviceRoot = deviceRoot;
    import.Questionnaires = entries;
    // Without a project owner the import host's project callbacks stay empty.
    if (projects) {
        import.Project = [projects] { return &projects->Project(); };
        import.OpenProject = [projects] { projects->OpenProject(); };
        import.CreateProject = [projects](const QString &name) { return projects->CreateProject(name); };
        // The project side's CreateProject puts the new project on the recent list itself.
    }

    TExportForm::Host exportHost;
    exportHost.Link = link;
    exportHost.Jobs = &mainForm.Jobs();
    exportHost.DeviceRoot = deviceRoot;
    exportHost.Questionnaires = entries;
    exportHost.QuestionDB = &mainForm.QuestionDB;
    exportHost.MainDB = &mainForm.ProjectDB;
    return std::make_unique<HandheldExchange>(std::move(import), std::move(exportHost), &mainForm);
}
