/*
 * Supplies the questionnaire database's file name and creation script, and builds a blank database
 * from that script.
 */
#include "QuestionnaireSchema.h"

#include "settings/DatabaseFiles.h"
#include "platform/Database.h"

QString QuestionnaireSchemaText(const QString &fileName);

QString QuestionnaireSchema::FileName()
{
    return DatabaseFiles::Questionnaires();
}

QString QuestionnaireSchema::Sql()
{
    return QuestionnaireSchemaText(FileName());
}

bool QuestionnaireSchema::CreateBlank(const QString &path, QString *error)
{
    return Database::CreateFromScript(path, Sql(), error);
}

std::vector<Database::SchemaStep> QuestionnaireSchema::Steps()
{
    // Empty: no step applies on top of the blank layout.
    return {};
}
