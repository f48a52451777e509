#pragma once

#include "exchange/forms/HandheldExchange.h"

#include <memory>

class MainQuestions;
class RapiBinding;
class TMainForm;

// Connects the handheld commands to the main window: the handheld link, the
// transfer jobs, the device folder of the settings, the stored
// questionnaires, the databases, and the project side for the import.
class MainExchangeHost
{
public:
    // The import's project side is left empty until the project commands
    // are installed; the import then says that projects are unavailable.
    // link: the program's own binding unless a test gives another.
    static std::unique_ptr<HandheldExchange> Make(TMainForm &mainForm, MainQuestions &questionnaires,
                                                  const RapiBinding *link = nullptr);
};
