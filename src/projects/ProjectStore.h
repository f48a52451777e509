#pragma once

#include "UserProject.h"

#include <QString>
#include <vector>

class Database;

// The open project's database: the file the main window's DataDB is pointed
// at and its table Surveys, one row per survey. UserProject holds what is
// read here; the answer rows of a survey are ResponseStore's. Database
// errors throw DatabaseError.
class ProjectStore
{
public:
    // Points `db` at a project database file (closing what it had open).
    static void Open(Database &db, const QString &path);
    // Every survey in table order.
    static std::vector<UserProject::Survey> ReadSurveys(Database &db);
    // Adds the survey's row; returns its SurveyID. Only the row is written:
    // the caller adds the survey to the open project once it is there for
    // good (UserProject::AddSurveyEntry).
    static qint32 InsertSurvey(Database &db, const QString &name, const SQList &questionnaire);
    // Removes the survey's row and its answer rows in one transaction.
    static void DeleteSurvey(Database &db, qint32 surveyID);
};
