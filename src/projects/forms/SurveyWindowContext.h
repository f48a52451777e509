#pragma once

class AppLog;
class Database;
class ProgramSettings;
class TMacroEditor;

// What a survey window reaches outside itself: the open project's database,
// the questionnaire database, the settings (the storage tank contents, the
// project directory), the trace log and the main window's macro editor, which
// Insert Macro shows as a picker.
struct SurveyWindowContext
{
    Database *DataDB = nullptr;
    Database *QuestionDB = nullptr;
    const ProgramSettings *Settings = nullptr;
    const AppLog *Log = nullptr;
    TMacroEditor *MacroEditor = nullptr;
};
