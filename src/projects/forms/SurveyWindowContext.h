#pragma once

#include "settings/WindowServices.h"

class Database;
class TMacroEditor;

// What a survey window reaches outside itself: besides the questionnaire
// database, the settings (the storage tank contents, the project directory)
// and the trace log, the open project's database and the main window's macro
// editor, which Insert Macro shows as a picker.
struct SurveyWindowContext : WindowServices
{
    Database *DataDB = nullptr;
    TMacroEditor *MacroEditor = nullptr;
};
