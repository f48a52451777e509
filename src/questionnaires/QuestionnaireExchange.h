#pragma once

#include "QuestionnaireFile.h"

#include <QString>
#include <vector>

class Database;
class QuestionnaireList;

// The main window's Export and Import commands without their dialogs: a
// stored questionnaire to a ".qtn" file and its ".rpt" companion, and such a
// pair back into the database.
class QuestionnaireExchange
{
public:
    // Writes entry `index` to `questionnairePath` and its texts to the
    // companion path. Both files list the questions in the same order, read
    // once. Fails when either file could not be written completely, with
    // ExchangeFileAccess::Save's message; silently for an unusable index or
    // path.
    static Outcome Export(Database &db, const QuestionnaireList &list, int index, const QString &questionnairePath);

    struct ImportResult
    {
        bool Imported = false;    // a new stored questionnaire was made
        bool ReportsRead = false; // its report texts came from the companion
        std::vector<Outcome> Failures; // what to tell the user, in order
    };
    // Imports the questionnaire file and then its companion, as one
    // transaction. A broken questionnaire file changes nothing (its failure
    // as ReadQuestionnaireFile's); a missing companion (looked for in any
    // letter case) leaves the questionnaire without report texts, a broken
    // one adds its failure and leaves the questionnaire imported without
    // them. A database that fails at the end changes nothing and is the one
    // failure told. The new entry is the list's last. Shows nothing: the
    // window tells Failures.
    static ImportResult Import(Database &db, QuestionnaireList &list, const QString &questionnairePath,
                               const QuestionnaireFile::NameResolver &resolveName);
};
