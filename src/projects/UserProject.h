#pragma once

#include "ProjectResult.h"
#include "SurveyResponseFile.h"
#include "questionnaires/QuestionnaireModel.h"

#include <QByteArray>
#include <QString>
#include <vector>

class Database;
class ProjectList;
class ProjectView;

// The open project: its database (the main window's DataDB), its surveys as
// three parallel lists, and the project tree it fills through the view.
// Exactly one is open at a time; IsOpen says whether one is.
class UserProject
{
public:
    static const QString RootText; // "Phase I ESA Surveys"

    // dataDB is pointed at the project's database while a project is open;
    // the view may be null (tests, the handheld import's own instance).
    explicit UserProject(Database &dataDB, ProjectView *view = nullptr);
    UserProject(const UserProject &) = delete;
    UserProject &operator=(const UserProject &) = delete;

    std::vector<QString> SurveyNames;
    std::vector<qint32> SurveyIDs;
    std::vector<SQList> SurveyQuestionnaires;
    QString DatabasePath;
    QString Directory;
    QString ProjectName;
    // The survey being added: set right before AddSurvey, read only by it.
    QString Questionnaire;
    qint32 nQuestions = 0;
    QString Standard;
    QString ReportTemplate;

    bool IsOpen() const { return m_open; }
    // The database the open project lives in (the main window's DataDB).
    Database &DataDatabase() const { return m_dataDB; }
    void SetView(ProjectView *view) { m_view = view; }

    // Opens the project named by ProjectName in Directory; false (and no
    // project open) when its database file does not exist or the name is
    // not a usable project name. A file that is
    // there but cannot be read throws, with no project left open.
    bool LoadProject();
    bool UnloadProject();
    void BuildProjectTree();
    // Creates the project `name` in `folder` from the blank project database
    // in `mainDatabaseDirectory`, registers it in the list and opens it.
    // Everything is checked before the open project is closed; a refusal
    // leaves the open project, ProjectName and Directory as they were.
    ProjectResult CreateProject(const QString &name, const QString &folder, const QString &mainDatabaseDirectory,
                                ProjectList &list);
    // Registers a survey from the four members above; returns its SurveyID.
    qint32 AddSurvey(const QString &name);
    // Removes the survey's rows from all five tables at once, then from the
    // lists (the last entry takes its place) and the tree.
    void DeleteSurvey(qint32 surveyID);

    // Creates table Visited when the open database lacks it; true when it did.
    bool EnsureVisitedTable();
    static bool EnsureVisitedTable(Database &db);

    // Replaces the survey's answer rows by those of a survey file (the path
    // is read whole, the bytes are the file). The file is parsed in full
    // before anything is written, and the rows are replaced all at once; a
    // damaged file or a failed write leaves the rows as they were. Runs
    // inside a transaction the caller has opened, if any.
    ProjectResult ImportSurveyResponses(const QString &path, qint32 surveyID);
    ProjectResult ImportSurveyResponses(const QByteArray &bytes, qint32 surveyID);
    ProjectResult ImportSurveyResponses(const SurveyResponseFile::Contents &contents, qint32 surveyID);

private:
    void setSurveyCommands(bool enabled);
    void openDatabase(const QString &path);

    Database &m_dataDB;
    ProjectView *m_view;
    bool m_open = false;
};
