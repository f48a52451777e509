#pragma once

#include "platform/Database.h"

#include <QString>
#include <vector>
#include <QStringList>

// The three databases that must exist before the program runs. The program
// itself never creates them; the set-up command and the tests do, through
// this class and the schemas kept under resources/schema.
class BlankDatabases
{
public:
    static const QString MainDatabase;          // "ZizudODatabase.mdb"
    static const QString QuestionnaireDatabase; // "ZizudOQuestionnaires.mdb"
    static const QString BlankProjectDatabase;  // "ZizudOprjBlank.mdb"

    static QStringList FileNames();
    // The history of one of the schemas above since its blank layout (see
    // Database::SetSchemaSteps); the main and project databases' steps are
    // kept here, the questionnaire database's by QuestionnaireSchema.
    static std::vector<Database::SchemaStep> SchemaSteps(const QString &fileName);
    // The SQL that creates one of the files above; empty for any other name.
    static QString Schema(const QString &fileName);
    // Creates the named database in a folder from its schema. Refuses to
    // touch an existing file. Returns false with a message on failure.
    static bool Create(const QString &folder, const QString &fileName, QString *error = nullptr);
    // Creates whichever of the three is missing in the folder (which is made
    // when needed). Returns the names created.
    static QStringList CreateMissing(const QString &folder, QString *error = nullptr);
};
