/*
 * Names the three blank databases from DatabaseFiles and builds them from schema SQL: Schema picks
 * the text by name, Create runs it into a file in a folder through Database::CreateFromScript, and
 * CreateMissing makes the folder, then creates, in FileNames order, each file not yet there.
 */
#include "BlankDatabases.h"

#include "settings/DatabaseFiles.h"
#include "platform/Database.h"
#include "questionnaires/QuestionnaireSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ProjectSchemaText(const QString &fileName);

const QString BlankDatabases::MainDatabase = DatabaseFiles::Main();
const QString BlankDatabases::QuestionnaireDatabase = DatabaseFiles::Questionnaires();
const QString BlankDatabases::BlankProjectDatabase = DatabaseFiles::BlankProject();

QStringList BlankDatabases::FileNames()
{
    return {MainDatabase, QuestionnaireDatabase, BlankProjectDatabase};
}

QString BlankDatabases::Schema(const QString &fileName)
{
    if (fileName == QuestionnaireDatabase)
        return QuestionnaireSchema::Sql();
    // The main and project names, and any other name, go to ProjectSchemaText; an empty text from
    // it makes Create refuse the name.
    return ProjectSchemaText(fileName);
}

std::vector<Database::SchemaStep> BlankDatabases::SchemaSteps(const QString &fileName)
{
    if (fileName == QuestionnaireDatabase)
        return QuestionnaireSchema::Steps();
    // Only the questionnaire database has steps; every other name gets an empty history.
    return {};
}

bool BlankDatabases::Create(const QString &folder, const QString &fileName, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QString sql = Schema(fileName);
    if (sql.isEmpty())
        return fail(QStringLiteral("'%1' is not one of the program's databases.").arg(fileName));
    const QString path = QDir(folder).filePath(fileName);
    return Database::CreateFromScript(path, sql, error);
}

QStringList BlankDatabases::CreateMissing(const QString &folder, QString *error)
{
    QStringList created;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("The folder '%1' cannot be created.").arg(folder);
        return created;
    }
    for (const QString &name : FileNames()) {
        // An existing file is skipped, never overwritten.
        if (QFileInfo::exists(QDir(folder).filePath(name)))
            continue;
        // A failure stops the loop: the list holds only the files made before it, and the names
        // after it are not tried.
        if (!Create(folder, name, error))
            return created;
        created.append(name);
    }
    return created;
}
