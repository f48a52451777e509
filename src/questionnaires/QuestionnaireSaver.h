#pragma once

#include "QuestionnaireModel.h"

#include <QString>

class AppLog;
class Database;
class QuestionnaireDocument;
class QuestionnaireList;

// Writes an open questionnaire to the questionnaire database, in the order
// its outline places the questions.
class QuestionnaireSaver
{
public:
    struct Folders
    {
        QString QuestionDirectory; // where the backup before the rewrite goes
        QString ProjectDirectory;  // where the list's backup goes
    };

    // Rewrites the questionnaire's rows of Questions, Reports,
    // MultipleAnswers, Questionnaires, Sections and Subsections in one
    // transaction, after a backup copy of the database. The document's
    // outline gives section and subsection names in order and, per
    // subsection, the indexes of its questions. Each index is written once,
    // in outline order, with consecutive QuestionNum values and the
    // QuestionSection of its place; an index outside the questions or seen
    // before writes nothing, and a question without a place is not written.
    //
    // The list entry of the name is updated or added, the list sorted and
    // written back (when it was loaded from this database) in the same
    // transaction, after backup copies to both folders; only after the
    // commit do the list in memory and the document count as saved.
    // Returns the number of questions written. A database error throws
    // DatabaseError with the database, the list and the document exactly as
    // they were.
    static int Save(Database &questionDB, const Folders &folders, QuestionnaireDocument &document,
                    QuestionnaireList &list, const AppLog *log = nullptr);
};
