#pragma once

#include "common/TempDir.h"
#include "platform/Database.h"
#include "projects/BlankDatabases.h"
#include "projects/ProjectList.h"
#include "projects/UserProject.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Follows a project's signals as the project tree does, and keeps what
// they told in order.
class ProjectRecorder : public QObject
{
public:
    struct Node
    {
        QString text;
        qint32 surveyID;
        bool operator==(const Node &) const = default;
    };
    QStringList log;          // "opened", "closed", "added <id> <name>", "deleted <id>"
    bool open = false;        // the last of opened and closed
    std::vector<Node> surveys; // the survey nodes a tree would show
    qint32 selected = -1;     // the survey added last

    explicit ProjectRecorder(UserProject &project) : m_project(project)
    {
        connect(&project, &UserProject::projectOpened, this, [this] {
            log << QStringLiteral("opened");
            open = true;
            rebuild();
        });
        connect(&project, &UserProject::projectClosed, this, [this] {
            log << QStringLiteral("closed");
            open = false;
            surveys.clear();
            selected = -1;
        });
        connect(&project, &UserProject::surveyAdded, this, [this](qint32 id, const QString &name) {
            log << QStringLiteral("added %1 %2").arg(id).arg(name);
            surveys.push_back({name, id});
            selected = id;
        });
        connect(&project, &UserProject::surveyDeleted, this, [this](qint32 id) {
            log << QStringLiteral("deleted %1").arg(id);
            rebuild();
        });
    }

    QStringList names() const
    {
        QStringList out;
        for (const Node &n : surveys)
            out << n.text;
        return out;
    }

private:
    void rebuild()
    {
        surveys.clear();
        for (const UserProject::Survey &s : m_project.Surveys())
            if (!s.Name.isEmpty())
                surveys.push_back({s.Name, s.ID});
    }

    UserProject &m_project;
};

// The three databases in a scratch folder, a project folder beside them and
// an open project store over them.
class ProjectStoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainDir = dir.file(QStringLiteral("db"));
        projectDir = dir.file(QStringLiteral("jobs"));
        ASSERT_TRUE(QDir().mkpath(projectDir));
        QString error;
        ASSERT_EQ(BlankDatabases::CreateMissing(mainDir, &error).size(), 3) << error.toStdString();
        questionDB.SetDatabaseFile(QDir(mainDir).filePath(BlankDatabases::QuestionnaireDatabase));
        mainDB.SetDatabaseFile(QDir(mainDir).filePath(BlankDatabases::MainDatabase));
        project = std::make_unique<UserProject>(dataDB);
        view = std::make_unique<ProjectRecorder>(*project);
    }

    void createProject(const QString &name = QStringLiteral("Smith"))
    {
        const Outcome result = project->CreateProject(name, projectDir, mainDir, list);
        ASSERT_TRUE(result.Ok()) << result.Text().toStdString();
    }

    // A questionnaire of `count` questions of the given type (1 when none).
    void addQuestionnaire(const QString &name, int count, int type = 1, int storedCount = -1)
    {
        questionDB.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard, ReportTemplate, NumberOfQuestions, FileName) "
                                          "VALUES (?, 'ASTM', 'c:/t.doc', ?, '')"),
                           {name, storedCount < 0 ? count : storedCount});
        for (int q = 0; q < count; ++q)
            questionDB.Execute(QStringLiteral("INSERT INTO Questions (ID, Name, QuestionNum, Question, Type, QuestionSection, "
                                              "ReportSection) VALUES (1, ?, ?, ?, ?, 0, '0')"),
                               {name, q, QStringLiteral("Question %1").arg(q), type});
    }

    qint32 addSurvey(const QString &name, const QString &questionnaire = QStringLiteral("Q"), int count = 3)
    {
        SQList entry;
        entry.Name = questionnaire;
        entry.Standard = QStringLiteral("ASTM");
        entry.ReportTemplate = QStringLiteral("c:/t.doc");
        entry.NumberOfQuestions = count;
        return project->AddSurvey(name, entry);
    }

    // Every row of one table for one survey, in row order, as text.
    QStringList rows(const QString &table, qint32 surveyID)
    {
        QStringList out;
        auto q = dataDB.Query(QStringLiteral("SELECT * FROM %1 WHERE SurveyID = ? ORDER BY rowid").arg(table), {surveyID});
        while (q.Next()) {
            QStringList cols;
            for (int c = 0; c < q.ColumnCount(); ++c)
                cols << (q.IsNull(c) ? QStringLiteral("NULL") : q.Value(c).toString());
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList allRows(qint32 surveyID)
    {
        QStringList out;
        for (const char *t : {"Surveys", "SurveyStrings", "SurveyInts", "SurveyBools", "Visited"})
            out << QLatin1String(t) + QLatin1Char(':') + rows(QLatin1String(t), surveyID).join(QLatin1Char(';'));
        return out;
    }

    // Makes the n-th insert into any answer table fail (1-based), until removed.
    void failNthInsert(int n)
    {
        // The threshold is a row of the count table, bound, so the trigger's
        // text is the same for every n and a later call moves it.
        dataDB.Execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS InsertCount (c INTEGER, failAt INTEGER)"));
        dataDB.Execute(QStringLiteral("DELETE FROM InsertCount"));
        dataDB.Execute(QStringLiteral("INSERT INTO InsertCount VALUES (0, ?)"), {n});
        for (const char *t : {"SurveyStrings", "SurveyInts", "SurveyBools", "Visited"})
            dataDB.Execute(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS Fail%1 BEFORE INSERT ON main.%1 BEGIN "
                                          "UPDATE InsertCount SET c = c + 1; "
                                          "SELECT RAISE(ABORT, 'planted failure') "
                                          "WHERE (SELECT c >= failAt FROM InsertCount); END")
                               .arg(QLatin1String(t)));
    }
    void removeFailure()
    {
        for (const char *t : {"SurveyStrings", "SurveyInts", "SurveyBools", "Visited"})
            dataDB.Execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.Fail%1").arg(QLatin1String(t)));
    }

    TempDir dir;
    QString mainDir;
    QString projectDir;
    Database dataDB;
    Database questionDB;
    Database mainDB;
    ProjectList list;
    std::unique_ptr<UserProject> project;
    std::unique_ptr<ProjectRecorder> view;
};
