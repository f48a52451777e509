#pragma once

#include "QuestionnaireModel.h"

#include <QString>

class AppLog;
class Database;
class QuestionnaireList;

// Writes the questionnaire of one questionnaire window to the questionnaire
// database, in the order its tree shows the questions.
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
    // transaction, after a backup copy of the database. `tree` is the
    // window's outline: section and subsection names in tree order and, per
    // subsection, the indexes into header.Questions that its question nodes
    // carry. Each index is written once, in tree order, with consecutive
    // QuestionNum values and the QuestionSection of its node's position; an
    // index outside Questions or seen before writes nothing.
    //
    // The list entry of the name is updated or added, the list sorted and
    // written back (when it was loaded from this database) in the same
    // transaction, after backup copies to both folders; only after the
    // commit do the list in memory and the report texts' changed flag
    // follow. Returns the number of questions written. A database error
    // throws DatabaseError with the database, the list and the header
    // exactly as they were.
    static int Save(Database &questionDB, const Folders &folders, tagTEMPLATEHEADER &header,
                    const QuestionnaireOutline &tree, QuestionnaireList &list, const AppLog *log = nullptr);
};
