#pragma once

#include "QuestionnaireModel.h"
#include "platform/Outcome.h"

#include <QString>
#include <vector>

class Database;

// The list of stored questionnaires (the main window's QuestionnaireEntries),
// kept in step with table Questionnaires. The list remembers which database
// file it was loaded from and is written back only there, and never after a
// load that failed, so a list that does not belong to a file cannot replace
// that file's rows.
class QuestionnaireList
{
public:
    std::vector<SQList> QuestionnaireEntries;
    int QuestionnaireCount() const { return int(QuestionnaireEntries.size()); }

    // The message told when the questionnaire database file is missing.
    static const QString MissingDatabaseText;
    static const QString MissingDatabaseCaption;

    // Fills the list from table Questionnaires and sorts it. A missing file
    // fails with MissingDatabaseText, a database error with its message
    // (caption "Error", error icon); any failure keeps the entries as they
    // were and leaves the list unsaveable until a load succeeds.
    Outcome LoadQuestionnaireList(Database &questionDB);
    // Rewrites table Questionnaires from the list in one transaction, after
    // copying the database to "ZizudOQuestionnaires.bak" in `backupFolder`
    // (the project directory). Fails when the file is missing (with
    // MissingDatabaseText), or silently when the list was not loaded from
    // this very file. A database error throws DatabaseError.
    Outcome SaveQuestionnaireList(Database &questionDB, const QString &backupFolder);
    // The two halves of SaveQuestionnaireList, for a caller that writes the
    // list in a transaction of its own: whether the list may be written into
    // this database (it exists and the list was loaded from it; the failure
    // as SaveQuestionnaireList's), and the rewrite of table Questionnaires
    // from `entries`, inside the caller's transaction.
    Outcome CheckSaveable(Database &questionDB) const;
    static void WriteEntries(Database &questionDB, const std::vector<SQList> &entries);
    // The file the list was last loaded from; empty when the last load failed.
    QString LoadedFrom() const { return m_loadedFrom; }

    // Index of the first entry named exactly `name`, or -1.
    int Find(const QString &name) const;
    // Updates the first entry of that name (FileName and ID stay) or appends
    // a new one; returns its index before sorting.
    int AddOrUpdate(const QString &name, const QString &standard, const QString &reportTemplate, qint32 numberOfQuestions);
    // Removes entry `index`: the last entry takes its place. False for an index outside the list.
    bool Remove(int index);
    // Ascending by Name, comparing the UTF-8 bytes as unsigned values.
    void Sort();
    static bool NameLess(const QString &a, const QString &b);

private:
    QString m_loadedFrom;
};
