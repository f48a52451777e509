#pragma once

#include "common/TempDir.h"
#include "platform/Database.h"
#include "projects/BlankDatabases.h"
#include "projects/ProjectList.h"
#include "projects/ProjectView.h"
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

// Records what the project store asks of the main window, and keeps the
// tree it was told to show.
class RecordingProjectView : public ProjectView
{
public:
    struct Node
    {
        QString text;
        qint32 surveyID;
        int image;
        bool operator==(const Node &) const = default;
    };
    bool windowShown = false;
    bool surveyCommands = false;
    bool closeProject = true;
    bool expanded = false;
    QString rootText;
    int rootImage = -1;
    std::vector<Node> surveys;
    qint32 selected = -1;

    void ShowProjectWindow(bool shown) override { windowShown = shown; }
    void ClearTree() override
    {
        rootText.clear();
        rootImage = -1;
        surveys.clear();
        selected = -1;
        expanded = false;
    }
    void AddRootNode(const QString &text, int image) override
    {
        rootText = text;
        rootImage = image;
    }
    void AddSurveyNode(const QString &text, qint32 surveyID, int image) override
    {
        surveys.push_back({text, surveyID, image});
    }
    void SelectSurveyNode(qint32 surveyID) override { selected = surveyID; }
    void ExpandAll() override { expanded = true; }
    void SetSurveyCommandsEnabled(bool enabled) override { surveyCommands = enabled; }
    void SetCloseProjectEnabled(bool enabled) override { closeProject = enabled; }

    QStringList names() const
    {
        QStringList out;
        for (const Node &n : surveys)
            out << n.text;
        return out;
    }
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
        project = std::make_unique<UserProject>(dataDB, &view);
    }

    void createProject(const QString &name = QStringLiteral("Smith"))
    {
        const ProjectResult result = project->CreateProject(name, projectDir, mainDir, list);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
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
        project->Questionnaire = questionnaire;
        project->Standard = QStringLiteral("ASTM");
        project->ReportTemplate = QStringLiteral("c:/t.doc");
        project->nQuestions = count;
        return project->AddSurvey(name);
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
    RecordingProjectView view;
    ProjectList list;
    std::unique_ptr<UserProject> project;
};
