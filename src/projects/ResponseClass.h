#pragma once

#include "SAnswer.h"
#include "SQuestion.h"
#include "SurveyResponse.h"
#include "platform/Outcome.h"

#include <QObject>
#include <QString>
#include <vector>

class AppLog;
class Database;
class LoadProgress;
class SurveyLoadProgress;

// One survey in memory: its header, its questionnaire's questions and one
// answer per question. The answers change only through the methods below,
// which keep the one modified flag and tell observers (the survey window)
// what changed. Answers reach the database only through SaveResponsesToFile,
// which rewrites every row of the survey at once. The rows are read and
// written by ResponseStore; the questions come from QuestionnaireDatabase.
class ResponseClass : public QObject
{
    Q_OBJECT

public:
    // dataDB is the open project's database, questionDB the questionnaire
    // database; the log receives the load's trace lines when given.
    ResponseClass(Database &dataDB, Database &questionDB, const AppLog *log = nullptr, QObject *parent = nullptr);

    // The survey's header as last loaded: its name, its questionnaire's
    // stored name, standard and report template.
    const QString &SurveyName() const { return m_surveyName; }
    const QString &Questionnaire() const { return m_questionnaire; }
    const QString &Standard() const { return m_standard; }
    const QString &ReportTemplate() const { return m_reportTemplate; }
    // The name last loaded by OpenQuestionFile, as it was asked for.
    const QString &QuestionnaireName() const { return m_questionnaireName; }
    // The stored QuestionNum of each entry of Questions: what
    // ReportStream::LoadReportTexts takes so that report text i is question i's.
    const std::vector<qint32> &QuestionNums() const { return m_questionNums; }

    // Loads the survey's answers and its questionnaire. Refused with the
    // questionnaire-not-located message when the questionnaire is gone.
    // Database errors are thrown.
    // With AnswerRows::Later the answers are left empty, for a caller that
    // needs only some of them and reads those with LoadAnswers.
    enum class AnswerRows { All, Later };
    Outcome GetResponsesFromFile(qint32 surveyID, SurveyLoadProgress *progress = nullptr,
                                 AnswerRows rows = AnswerRows::All);
    // Reads the stored values of the answers first to last - 1 (clamped to
    // the questions) as GetResponsesFromFile reads them; with
    // VisitedMarks::Skipped their visited marks stay as they are (a reader
    // of the values alone, such as the merge, needs none).
    enum class VisitedMarks { Read, Skipped };
    void LoadAnswers(qint32 surveyID, int first, int last, VisitedMarks marks = VisitedMarks::Read);
    // Loads the named questionnaire's header and questions; false (and no
    // message) when no questionnaire has the name.
    bool OpenQuestionFile(const QString &name, LoadProgress *progress = nullptr);
    // Replaces every answer row of the survey by the answers in memory, all
    // or nothing. Refused when the survey's row is gone or an answer holds
    // more instances than can be stored; a failure leaves the rows as they were.
    Outcome SaveResponsesToFile(qint32 surveyID, LoadProgress *progress = nullptr);
    // Makes the index the current question and hands out its view (empty
    // when the index is out of range).
    void SelectResponse(int index, SurveyResponse &response);
    void CurrentResponse(SurveyResponse &response) const;
    SurveyResponse ResponseAt(int index) const;
    void Close();

    int AnswerCount() const { return int(m_answers.size()); }
    int QuestionCount() const { return int(m_questions.size()); }
    // An empty answer or question when the index is out of range.
    const SAnswer &AnswerAt(int index) const;
    const SQuestion &QuestionAt(int index) const;
    const std::vector<SAnswer> &Answers() const { return m_answers; }
    const std::vector<SQuestion> &Questions() const { return m_questions; }
    int CurrentIndex() const { return m_current; }

    // Replaces the answer at the index, instances and Visited included;
    // returns whether that changed the survey (AnswersDiffer, or other
    // instances). Visited alone is not a change the user is asked to save.
    bool StoreAnswer(int index, const SAnswer &answer);
    // Stores the values (strings, integers, flags) of the answer itself
    // (entry -1) or of its entry k of the repeated group; returns whether
    // they differ from those held.
    bool StoreValues(int index, int entry, const SAnswer &values);
    // Marks the question seen (or not); false when it already was.
    bool SetVisited(int index, bool visited);
    // Grows or shrinks the repeated group to count entries (new ones empty);
    // false when the count is out of range or already so.
    bool SetInstances(int index, int count);
    bool IsModified() const { return m_modified; }
    // Where the index tree placed the question; not a change of the survey.
    void SetPosition(int index, qint32 position);

    // Whether the strings (exactly), integers or flags differ; Visited and
    // the instances are not compared.
    static bool AnswersDiffer(const SAnswer &a, const SAnswer &b);

    static const QString TraceSource; // "\ResponseClass"
    static QString QuestionnaireMissingText(const QString &name);

Q_SIGNALS:
    void surveyLoaded();
    void surveySaved();
    void closed();
    void currentChanged(int index);
    void answerChanged(int index);
    void visitedChanged(int index);
    void modifiedChanged(bool modified);

private:
    void trace(const QString &label, const QString &text, qint32 line) const;
    void setModified(bool modified);
    // Every row of the survey, or (last >= 0) those of answers first to last - 1.
    void readAnswerRows(qint32 surveyID, qint64 storedCount, int first = 0, int last = -1,
                        VisitedMarks marks = VisitedMarks::Read);
    void answerEdited(int index);

    Database &m_dataDB;
    Database &m_questionDB;
    const AppLog *m_log;
    QString m_surveyName;
    QString m_questionnaire;
    QString m_standard;
    QString m_questionnaireName;
    QString m_reportTemplate;
    std::vector<qint32> m_questionNums;
    std::vector<SQuestion> m_questions;
    std::vector<SAnswer> m_answers;
    int m_current = 0;
    bool m_modified = false;
};
