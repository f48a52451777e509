#include "MainExchangeHost.h"

#include "TMainForm.h"
#include "exchange/RapiBinding.h"
#include "questionnaires/forms/MainQuestions.h"

std::unique_ptr<HandheldExchange> MainExchangeHost::Make(TMainForm &mainForm, MainQuestions &questionnaires,
                                                         const RapiBinding *link)
{
    if (!link)
        link = &RapiBinding::Shared();
    TMainForm *window = &mainForm;
    MainQuestions *list = &questionnaires;
    auto deviceRoot = [window] { return window->Settings.PocketPCDirectory; };
    auto entries = [list]() -> const std::vector<SQList> & { return list->List.QuestionnaireEntries; };

    TImportForm::Host import;
    import.Link = link;
    import.Jobs = &mainForm.Jobs();
    import.DeviceRoot = deviceRoot;
    import.Questionnaires = entries;

    TExportForm::Host exportHost;
    exportHost.Link = link;
    exportHost.Jobs = &mainForm.Jobs();
    exportHost.DeviceRoot = deviceRoot;
    exportHost.Questionnaires = entries;
    exportHost.QuestionDB = &mainForm.QuestionDB;
    exportHost.MainDB = &mainForm.ProjectDB;
    return std::make_unique<HandheldExchange>(std::move(import), std::move(exportHost), &mainForm);
}
