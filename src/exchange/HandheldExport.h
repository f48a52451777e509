#pragma once

#include "questionnaires/QuestionnaireModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class Database;
class DeviceFileAccess;

// The writing side of the handheld export. Every file is built in memory
// first (the same bytes as the desktop's own export), names are checked
// before they become paths, and every write is checked, so the export
// reports success only when everything arrived.
class HandheldExport
{
public:
    struct MacroSection
    {
        QString Name;
        QStringList Texts;
    };
    struct File
    {
        QString Name; // the questionnaire's or section's name, for the status texts
        QString Path; // on the handheld
        QByteArray Bytes;
    };
    struct Plan
    {
        bool UpdateMacros = false;
        std::vector<File> Macros;
        std::vector<File> Questionnaires;
        QStringList Problems; // what was refused while building, one line each
    };

    // The folders made before each export, parents first, without the
    // leading backslash.
    static QStringList Folders();
    // The text-macro library of the main database: every section in table
    // order (a name stored twice once) with its texts in query order.
    // Throws DatabaseError.
    static std::vector<MacroSection> ReadMacroSections(Database &mainDB);

    // Builds the files of the checked entries (indexes into entries) and,
    // when updateMacros, of every macro section.
    static Plan BuildPlan(Database &questionDB, const std::vector<SQList> &entries, const std::vector<int> &checked,
                          bool updateMacros, const std::vector<MacroSection> &macros);

    // Writes the plan: the folders, the macro files (new ones first; old ones
    // no section rewrote are deleted only when every new one was written),
    // the questionnaires, then "QuestionnaireList.txt" from the handheld's
    // own "*.qtn" files. status gets each status text and answers false to
    // stop. Returns what failed, one line each; empty when everything was
    // written.
    static QStringList Send(const DeviceFileAccess &files, const Plan &plan,
                            const std::function<bool(const QString &)> &status);
};
