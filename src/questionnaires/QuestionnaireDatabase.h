#pragma once

#include "QuestionnaireModel.h"

#include <QString>
#include <vector>

class Database;

// The questionnaire database "ZizudOQuestionnaires.mdb": its file names, the
// backup copy made before rows are rewritten, and the reads shared by the
// loader and the exchange-file writers. Every questionnaire's rows are joined
// by its Name only; all values are bound, never spliced into SQL.
class QuestionnaireDatabase
{
public:
    static const QString FileName;       // "ZizudOQuestionnaires.mdb"
    static const QString BackupFileName; // "ZizudOQuestionnaires.bak"

    static QString FilePath(const QString &questionDirectory);
    // Copies the open database to BackupFileName in `folder`, replacing an
    // older copy. The result is only informative: a failed copy never stops
    // the write that follows.
    static bool Backup(Database &db, const QString &folder);

    // The questionnaire's Questions rows ordered by QuestionNum (rows with an
    // equal number in insertion order), each with as many multiple-choice
    // texts as its type stores, taken in row order; a missing one is empty.
    // `storedNums` receives each question's stored number, fitted to 32 bits
    // (a number outside them becomes INT_MIN, which no report row carries).
    static std::vector<tagRQuestion> ReadQuestions(Database &db, const QString &name,
                                                   std::vector<qint32> *storedNums = nullptr);
    // Sections in row order, each with the subsections whose SectionNum is
    // the section's position, in row order.
    static QuestionnaireOutline ReadSections(Database &db, const QString &name);
    // The first Questionnaires row of the name; false when there is none.
    static bool ReadQuestionnaireRow(Database &db, const QString &name, SQList &row);
    static int CountQuestions(Database &db, const QString &name);

    // Deletes every row of the questionnaire from the six tables in one
    // transaction, after the backup copy in `questionDirectory`.
    static void DeleteQuestionnaire(Database &db, const QString &questionDirectory, const QString &name);
};
