#pragma once

class AppLog;
class Database;
class ProgramSettings;

// What a survey window reaches outside itself: the open project's database,
// the questionnaire database, the settings (the storage tank contents) and
// the trace log.
struct SurveyWindowContext
{
    Database *DataDB = nullptr;
    Database *QuestionDB = nullptr;
    const ProgramSettings *Settings = nullptr;
    const AppLog *Log = nullptr;
};
