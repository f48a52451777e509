#pragma once

#include <QString>

// The schema of the questionnaire database "ZizudOQuestionnaires.mdb", whose
// tables this subsystem owns.
class QuestionnaireSchema
{
public:
    static QString FileName(); // "ZizudOQuestionnaires.mdb"
    static QString Sql();
    // Makes a blank questionnaire database at the path; never replaces a file.
    static bool CreateBlank(const QString &path, QString *error = nullptr);
};
