#pragma once

#include "platform/Database.h"

#include <QString>
#include <vector>

// The schema of the questionnaire database "ZizudOQuestionnaires.mdb", whose
// tables this subsystem owns.
class QuestionnaireSchema
{
public:
    static QString FileName(); // "ZizudOQuestionnaires.mdb"
    static QString Sql();
    // The schema's history since the blank layout (see Database::SetSchemaSteps).
    static std::vector<Database::SchemaStep> Steps();
    // Makes a blank questionnaire database at the path; never replaces a file.
    static bool CreateBlank(const QString &path, QString *error = nullptr);
};
