#pragma once

#include "SurveyResponseFile.h"
#include "platform/Outcome.h"
#include "questionnaires/QuestionnaireModel.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <vector>

class Database;
class ProjectList;

// The open project: its database (the main window's DataDB) and its surveys.
// Exactly one is open at a time; IsOpen says whether one is. The project
// owns its data and changes it only through the operations below; the
// windows that show it (the project tree, the project commands) follow its
// signals. ProjectStore reads and writes its table, ResponseStore the
// answer rows of its surveys.
class UserProject : public QObject
{
    Q_OBJECT

public:
    static const QString RootText; // "Phase I ESA Surveys"

    // One survey of the open project, as table Surveys holds it.
    struct Survey {
        qint32 ID = 0;
        QString Name;
        SQList Questionnaire;

        bool operator==(const Survey &) const = default;
    };

    // dataDB is pointed at the project's database while a project is open.
    explicit UserProject(Database &dataDB, QObject *parent = nullptr);
    UserProject(const UserProject &) = delete;
    UserProject &operator=(const UserProject &) = delete;

    bool IsOpen() const { return m_open; }
    // The database the open project lives in (the main window's DataDB).
    Database &DataDatabase() const { return m_dataDB; }
    // Empty while no project is open.
    QString ProjectName() const { return m_projectName; }
    QString Directory() const { return m_directory; }
    QString DatabasePath() const { return m_databasePath; }

    // The surveys in table order (a deletion moves the last into the gap).
    const std::vector<Survey> &Surveys() const { return m_surveys; }
    std::vector<qint32> SurveyIDs() const;
    std::vector<QString> SurveyNames() const;

    // Opens the project `name` in `directory`, closing the open one first;
    // false (and no project open) when its database file does not exist or
    // the name is not a usable project name. A file that is there but
    // cannot be read throws, with no project left open.
    bool LoadProject(const QString &name, const QString &directory);
    // Closes the open project, if any.
    void UnloadProject();
    // A name a new project may take: a usable project name that is not "."
    // or ".." and has no blank at either end (the file would be hidden, or
    // named unlike the project).
    static bool IsNewProjectName(const QString &name);
    // Creates the project `name` in `folder` from the blank project database
    // in `mainDatabaseDirectory`, registers it in the list and opens it.
    // Everything is checked before the open project is closed; a refusal
    // leaves the open project as it was.
    Outcome CreateProject(const QString &name, const QString &folder, const QString &mainDatabaseDirectory,
                          ProjectList &list);
    // Registers a survey of `questionnaire`; returns its SurveyID. Throws
    // DatabaseError (nothing changed) when no project is open or the write fails.
    qint32 AddSurvey(const QString &name, const SQList &questionnaire);
    // AddSurvey's two halves, for a caller that writes the survey's answers
    // in its own transaction: the row inside it, and once that has
    // committed the entry in Surveys() (no SQL), so a rollback leaves
    // nothing to take back.
    qint32 InsertSurveyRow(const QString &name, const SQList &questionnaire);
    void AddSurveyEntry(qint32 surveyID, const QString &name, const SQList &questionnaire);
    // Removes the survey's rows from all five tables at once, then from the
    // surveys (the last one takes its place).
    void DeleteSurvey(qint32 surveyID);

    // Replaces the survey's answer rows by those of a survey file (the path
    // is read whole, the bytes are the file). The file is parsed in full
    // before anything is written, and the rows are replaced all at once; a
    // damaged file or a failed write leaves the rows as they were. Runs
    // inside a transaction the caller has opened, if any.
    Outcome ImportSurveyResponses(const QString &path, qint32 surveyID);
    Outcome ImportSurveyResponses(const QByteArray &bytes, qint32 surveyID);
    Outcome ImportSurveyResponses(const SurveyResponseFile::Contents &contents, qint32 surveyID);

Q_SIGNALS:
    // A project was opened or created; its surveys are in Surveys().
    void projectOpened();
    // The open project was closed.
    void projectClosed();
    void surveyAdded(qint32 surveyID, const QString &name);
    // The survey left Surveys(), whose order changed.
    void surveyDeleted(qint32 surveyID);

private:
    void openDatabase(const QString &path);

    Database &m_dataDB;
    bool m_open = false;
    QString m_projectName;
    QString m_directory;
    QString m_databasePath;
    std::vector<Survey> m_surveys;
};
