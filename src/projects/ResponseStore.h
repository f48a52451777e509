#pragma once

#include "SAnswer.h"
#include "platform/Outcome.h"

#include <QString>
#include <functional>
#include <vector>

class Database;
class LoadProgress;

// The rows of one survey in the project database: its row of table Surveys
// and its answer rows in SurveyStrings, SurveyInts, SurveyBools and
// Visited, each value under its answer's index and its packed AnswerSlot.
// A ResponseClass is read from and written to them here; database errors
// throw DatabaseError unless an Outcome is returned.
class ResponseStore
{
public:
    // The survey's row of table Surveys; empty texts and 0 when there is none.
    struct SurveyRow
    {
        QString Questionnaire;
        QString Standard;
        QString SurveyName;
        QString ReportTemplate;
        qint64 QuestionCount = 0;
    };
    static SurveyRow ReadSurvey(Database &db, qint32 surveyID);

    // Told of each stored row that names no answer or slot, and is skipped.
    using SkippedRow = std::function<void(const QString &what)>;
    // Reads the stored values into `answers`: every row of the survey, or
    // (last >= 0) those of answers first to last - 1, with or without the
    // visited marks. Answers past the end are made only as far as
    // `storedCount` and the rows reach. Each answer read gets its
    // InstanceCount from its instances.
    static void ReadAnswers(Database &db, qint32 surveyID, std::vector<SAnswer> &answers, qint64 storedCount,
                            int first, int last, bool visitedMarks, const SkippedRow &skipped);

    // Replaces every answer row of the survey by `answers` in one
    // transaction and gives its Surveys row the report template and
    // question count: each answer's Visited row, its own values, then its
    // instances from the last. Refused when the survey's row is gone or an
    // answer holds more instances than can be stored; a failure leaves the
    // rows as they were.
    static Outcome SaveAnswers(Database &db, qint32 surveyID, const QString &reportTemplate, qint32 questionCount,
                               const std::vector<SAnswer> &answers, LoadProgress *progress = nullptr);
    // Replaces every answer row of the survey by those of a survey file:
    // each answer's own values, its Visited row, then its instances in
    // order. One transaction, or the caller's when one is open.
    static Outcome ImportAnswers(Database &db, qint32 surveyID, const std::vector<SAnswer> &answers);
    // Removes the answer rows of the survey from the four tables (Visited
    // when there is one); the caller holds the transaction.
    static void DeleteAnswerRows(Database &db, qint32 surveyID);

    // Creates table Visited when the database lacks it; true when it did.
    static bool EnsureVisitedTable(Database &db);
};
