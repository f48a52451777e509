/*
 * Static helpers over a project database and its table Surveys. Open re-points a Database at a
 * file and gives it the blank project schema before opening it. ReadSurveys maps each Surveys row
 * to a survey with its questionnaire fields. InsertSurvey writes one row, and DeleteSurvey removes
 * a survey together with its answer rows.
 */
#include "ProjectStore.h"

#include "BlankDatabases.h"
#include "ResponseStore.h"
#include "platform/Database.h"

void ProjectStore::Open(Database &db, const QString &path)
{
    db.Close();
    db.SetDatabaseFile(path);
    // The schema steps are set before Open, so they are in place when the file opens.
    db.SetSchemaSteps(BlankDatabases::SchemaSteps(BlankDatabases::BlankProjectDatabase));
    db.Open();
}

std::vector<UserProject::Survey> ProjectStore::ReadSurveys(Database &db)
{
    std::vector<UserProject::Survey> surveys;
    auto q = db.Query(QStringLiteral(
        "SELECT SurveyID, SurveyName, Questionnaire, Standard, ReportTemplate, nQuestions FROM Surveys ORDER BY rowid"));
    while (q.Next()) {
        UserProject::Survey survey;
        survey.ID = qint32(q.Int(0));
        survey.Name = q.Text(1);
        survey.Questionnaire.Name = q.Text(2);
        survey.Questionnaire.Standard = q.Text(3);
        survey.Questionnaire.ReportTemplate = q.Text(4);
        survey.Questionnaire.NumberOfQuestions = qint32(q.Int(5));
        surveys.push_back(std::move(survey));
    }
    return surveys;
}

qint32 ProjectStore::InsertSurvey(Database &db, const QString &name, const SQList &questionnaire)
{
    db.Execute(QStringLiteral("INSERT INTO Surveys (SurveyName, Questionnaire, Standard, ReportTemplate, nQuestions) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {name, questionnaire.Name, questionnaire.Standard, questionnaire.ReportTemplate,
                questionnaire.NumberOfQuestions});
    // The ID returned is the database's last inserted row id, narrowed to 32 bits.
    return qint32(db.LastInsertRowId());
}

void ProjectStore::DeleteSurvey(Database &db, qint32 surveyID)
{
    // Both deletes commit together. If either throws, Commit is never reached.
    Transaction transaction(db);
    db.Execute(QStringLiteral("DELETE FROM Surveys WHERE SurveyID = ?"), {surveyID});
    // Visited goes too: a later survey must not inherit stale flags.
    ResponseStore::DeleteAnswerRows(db, surveyID);
    transaction.Commit();
}
