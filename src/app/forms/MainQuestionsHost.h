#pragma once

#include "questionnaires/forms/MainQuestions.h"

class TMainForm;

// Connects the questionnaire commands to the main window: child windows,
// the recent list and the merge-field command dispatch.
class MainQuestionsHost
{
public:
    static MainQuestions::Host For(TMainForm &mainForm);
};
