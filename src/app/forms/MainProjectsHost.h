#pragma once

#include "projects/forms/MainProjects.h"

class MainQuestions;
class TMainForm;

// Connects the project commands to the main window: its project tree and
// project controls, child windows, the recent list, the directory picker and
// the stored questionnaires new surveys are made from.
class MainProjectsHost
{
public:
    static MainProjects::Host For(TMainForm &mainForm, const MainQuestions *questionnaires);
};
