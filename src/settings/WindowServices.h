#pragma once

class AppLog;
class Database;
class ProgramSettings;

// What a window on the questionnaires or on a survey reaches outside itself
// in either case: the questionnaire database, the settings and the trace
// log. The windows' own contexts add what only they need.
struct WindowServices
{
    Database *QuestionDB = nullptr;
    const ProgramSettings *Settings = nullptr;
    const AppLog *Log = nullptr;
};
