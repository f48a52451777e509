#pragma once

#include "exchange/forms/HandheldExchange.h"

#include <memory>

class MainQuestions;
class ProjectAccess;
class RapiBinding;
class TMainForm;

// Connects the handheld commands to the main window: the handheld link, the
// transfer jobs, the device folder of the settings, the stored
// questionnaires, the databases, and the project side for the import.
class MainExchangeHost
{
public:
    // projects: the open project, the New Project dialog, the open-project
    // command and the recent list; without it the import says that projects
    // are unavailable. link: the program's own binding unless a test gives
    // another.
    static std::unique_ptr<HandheldExchange> Make(TMainForm &mainForm, MainQuestions &questionnaires,
                                                  ProjectAccess *projects, const RapiBinding *link = nullptr);
};
