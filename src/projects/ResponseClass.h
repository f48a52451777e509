#pragma once

#include "ProjectResult.h"
#include "SAnswer.h"
#include "SQuestion.h"

#include <QObject>
#include <QString>
#include <vector>

class AppLog;
class Database;
class LoadProgress;
class SurveyLoadProgress;

// The view of one question handed out by ResponseClass. Answer and Question
// point into the document and stay valid until Answers or Questions is
// resized (a load or Close); a change made through Answer changes the survey.
struct _RESPONSE
{
    SAnswer *Answer = nullptr;
    SQuestion *Question = nullptr;
    qint32 QuestionNumber = 0; // the index + 1
};

// One survey in memory: its header, its questionnaire's questions and one
// answer per question. The survey window observes it; the report outputs
// fill their own from the database. Answers reach the database only through
// SaveResponsesToFile, which rewrites every row of the survey at once.
class ResponseClass : public QObject
{
    Q_OBJECT

public:
    // dataDB is the open project's database, questionDB the questionnaire
    // database; the log receives the load's trace lines when given.
    ResponseClass(Database &dataDB, Database &questionDB, const AppLog *log = nullptr, QObject *parent = nullptr);

    QString SurveyName;
    QString Questionnaire;
    QString Standard;
    QString QuestionnaireName; // the name last loaded by OpenQuestionFile
    QString ReportTemplate;
    qint32 nQuestions = 0;
    std::vector<SQuestion> Questions;
    std::vector<SAnswer> Answers;
    qint32 Current = 0;
    // The stored QuestionNum of each entry of Questions: what
    // ReportStream::LoadReportTexts takes so that report text i is question i's.
    std::vector<qint32> QuestionNums;

    // Loads the survey's answers and its questionnaire. Refused with the
    // questionnaire-not-located message when the questionnaire is gone.
    // Database errors are thrown.
    ProjectResult GetResponsesFromFile(qint32 surveyID, SurveyLoadProgress *progress = nullptr);
    // Loads the named questionnaire's header and questions; false (and no
    // message) when no questionnaire has the name.
    bool OpenQuestionFile(const QString &name, LoadProgress *progress = nullptr);
    // Replaces every answer row of the survey by the answers in memory, all
    // or nothing. Refused when the survey's row is gone or an answer holds
    // more instances than can be stored; a failure leaves the rows as they were.
    ProjectResult SaveResponsesToFile(qint32 surveyID, LoadProgress *progress = nullptr);
    void SelectResponse(int index, _RESPONSE &response);
    void CurrentResponse(_RESPONSE &response);
    void Close();

    // Stores an edited answer at the index; returns whether it changed the
    // survey (AnswersDiffer, or a different set of instances or Visited flag).
    bool StoreAnswer(int index, const SAnswer &answer);
    bool IsModified() const { return m_modified; }

    // Whether the strings (exactly), integers or flags differ; Visited and
    // the instances are not compared.
    static bool AnswersDiffer(const SAnswer &a, const SAnswer &b);

    static const QString TraceSource; // "\ResponseClass"
    static QString QuestionnaireMissingText(const QString &name);
    const SAnswer &AnswerAt(int index) const;
    const SQuestion &QuestionAt(int index) const;

Q_SIGNALS:
    void surveyLoaded();
    void surveySaved();
    void closed();
    void currentChanged(int index);
    void answerChanged(int index);
    void modifiedChanged(bool modified);

private:
    void trace(const QString &label, const QString &text, qint32 line) const;
    void setModified(bool modified);
    void readAnswerRows(qint32 surveyID, qint64 storedCount);

    Database &m_dataDB;
    Database &m_questionDB;
    const AppLog *m_log;
    bool m_modified = false;
};
