/*
 * Joins folders from ProgramSettings with the fixed database file names; every path goes through
 * InFolder.
 */
#include "DatabaseLocations.h"

#include "projects/BlankDatabases.h"
#include "settings/ProgramSettings.h"

const QString DatabaseLocations::ProjectDatabaseSuffix = QStringLiteral("zizudOprj.mdb");

QString DatabaseLocations::InFolder(const QString &folder, const QString &fileName)
{
    // As the old program did ("folder" + "\name"): an empty folder is the root.
    if (folder.endsWith(QLatin1Char('/')))
        return folder + fileName;
    // Only '/' is checked: "C:/data/" and "x.mdb" give "C:/data/x.mdb", but a folder ending in a
    // backslash still gets a '/' added.
    return folder + QLatin1Char('/') + fileName;
}

QString DatabaseLocations::MainDatabaseFile(const ProgramSettings &settings)
{
    return InFolder(settings.MainDatabaseDirectory, BlankDatabases::MainDatabase);
}

QString DatabaseLocations::QuestionnaireDatabaseFile(const ProgramSettings &settings)
{
    return InFolder(settings.QuestionDirectory, BlankDatabases::QuestionnaireDatabase);
}

QString DatabaseLocations::ProjectDatabaseFile(const QString &directory, const QString &projectName)
{
    // The suffix is appended straight to the name: project "Alpha" gives "AlphazizudOprj.mdb".
    return InFolder(directory, projectName + ProjectDatabaseSuffix);
}
