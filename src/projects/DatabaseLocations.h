#pragma once

#include <QString>

class ProgramSettings;

// Where the program's database files are, from the settings: the main
// database in the main database directory, the questionnaire database in
// the question directory, a project's database beside its other files.
class DatabaseLocations
{
public:
    static QString MainDatabaseFile(const ProgramSettings &settings);
    static QString QuestionnaireDatabaseFile(const ProgramSettings &settings);
    // The folder, the project's name and "zizudOprj.mdb".
    static QString ProjectDatabaseFile(const QString &directory, const QString &projectName);
    static const QString ProjectDatabaseSuffix; // "zizudOprj.mdb"

    // A folder and a file name, joined by one separator.
    static QString InFolder(const QString &folder, const QString &fileName);
};
