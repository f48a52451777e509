// A survey of 2,000 answers with two texts each, every 20th answer holding 3
// entries of a repeated group: saving it, and importing the same survey
// from its handheld file, each next to a bare SQLite baseline that writes
// the same rows with prepared statements in one transaction.
#include "platform/Database.h"
#include "projects/BlankDatabases.h"
#include "projects/ProjectList.h"
#include "projects/ResponseClass.h"
#include "projects/UserProject.h"
#include "questionnaires/Pocketfuncs.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {
constexpr int Answers = 2000;

SAnswer makeAnswer(int i, bool instance)
{
    SAnswer a;
    a.Strings[0] = QStringLiteral("Observed staining near the %1 drum storage area, about %2 square feet.")
                       .arg(instance ? QStringLiteral("secondary") : QStringLiteral("north")).arg(i);
    a.Strings[3] = QStringLiteral("Owner interview, %1.").arg(i);
    for (int j = 0; j < 5; ++j)
        a.Ints[size_t(j)] = i * 7 + j;
    for (int j = 0; j < 10; ++j)
        a.Bools[size_t(j)] = (i + j) % 3 == 0;
    a.Visited = !instance;
    return a;
}

QByteArray esaFile(const std::vector<SAnswer> &answers)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    const QByteArray path("\\Program Files\\Velmora\\Sitelark\\Questionnaire\\Phase I.qtn");
    WriteInt(out, qint32(path.size()));
    out.write(path);
    WriteWideString(out, QStringLiteral("Phase I"));
    WriteInt(out, qint32(answers.size()));
    auto values = [&](const SAnswer &a) {
        for (const QString &s : a.Strings)
            WriteWideString(out, s);
        for (qint32 v : a.Ints)
            WriteInt(out, v);
        for (bool b : a.Bools)
            out.putChar(b ? 1 : 0);
    };
    for (const SAnswer &a : answers) {
        values(a);
        out.putChar(a.Visited ? 1 : 0);
        WriteInt(out, qint32(a.Instances.size()));
        for (const SAnswer &k : a.Instances)
            values(k);
    }
    return bytes;
}

struct World
{
    QTemporaryDir dir;
    Database dataDB;
    Database questionDB;
    ProjectList list;
    UserProject project{dataDB};
    ResponseClass survey{dataDB, questionDB};
    qint32 id = 0;
    QByteArray esa;

    World()
    {
        BlankDatabases::CreateMissing(dir.path());
        questionDB.SetDatabaseFile(QDir(dir.path()).filePath(BlankDatabases::QuestionnaireDatabase));
        {
            Transaction t(questionDB);
            questionDB.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard, ReportTemplate, NumberOfQuestions) "
                                              "VALUES ('Phase I', 'ASTM', 't.doc', ?)"), {Answers});
            auto q = questionDB.Query(QStringLiteral("INSERT INTO Questions (ID, Name, QuestionNum, Question, Type, "
                                                     "QuestionSection, ReportSection) VALUES (1, 'Phase I', ?, ?, 1, 0, '0')"));
            for (int i = 0; i < Answers; ++i)
                q.Add(i).Add(QStringLiteral("Question %1").arg(i)).Run();
            t.Commit();
        }
        project.CreateProject(QStringLiteral("Bench"), dir.path(), dir.path(), list);
        SQList questionnaire;
        questionnaire.Name = QStringLiteral("Phase I");
        questionnaire.NumberOfQuestions = Answers;
        id = project.AddSurvey(QStringLiteral("Survey"), questionnaire);
        survey.GetResponsesFromFile(id);
        for (int i = 0; i < Answers; ++i) {
            SAnswer a = makeAnswer(i, false);
            if (i % 20 == 0) {
                for (int k = 0; k < 3; ++k)
                    a.Instances.push_back(makeAnswer(i * 10 + k, true));
                a.InstanceCount = 3;
            }
            survey.Answers[size_t(i)] = a;
        }
        esa = esaFile(survey.Answers);
    }
};

World &world()
{
    static World w;
    return w;
}

void bindText(sqlite3_stmt *stmt, int i, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The bare writer: the same rows from the same records.
void bareWrite(sqlite3 *db, qint32 id, const std::vector<SAnswer> &answers)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const char *sql : {"DELETE FROM SurveyStrings WHERE SurveyID = ?", "DELETE FROM SurveyInts WHERE SurveyID = ?",
                            "DELETE FROM SurveyBools WHERE SurveyID = ?", "DELETE FROM Visited WHERE SurveyID = ?"}) {
        sqlite3_stmt *stmt;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, id);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
    }
    sqlite3_stmt *visited, *strings, *ints, *bools;
    sqlite3_prepare_v2(db, "INSERT INTO Visited (SurveyID, Answer, Visited) VALUES (?, ?, ?)", -1, &visited, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO SurveyStrings (SurveyID, AnswerNum, StringNum, Answer) VALUES (?, ?, ?, ?)", -1, &strings, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO SurveyInts (SurveyID, AnswerNum, IntNum, Answer) VALUES (?, ?, ?, ?)", -1, &ints, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO SurveyBools (SurveyID, AnswerNum, BoolNum, Answer) VALUES (?, ?, ?, ?)", -1, &bools, nullptr);
    auto run = [](sqlite3_stmt *s) {
        sqlite3_step(s);
        sqlite3_reset(s);
    };
    auto values = [&](int i, int instance, const SAnswer &a) {
        for (int j = 0; j < 5; ++j) {
            if (a.Strings[size_t(j)].isEmpty())
                continue;
            sqlite3_bind_int(strings, 1, id);
            sqlite3_bind_int(strings, 2, i);
            sqlite3_bind_int(strings, 3, (instance << 24) | j);
            bindText(strings, 4, a.Strings[size_t(j)]);
            run(strings);
        }
        for (int j = 0; j < 5; ++j) {
            sqlite3_bind_int(ints, 1, id);
            sqlite3_bind_int(ints, 2, i);
            sqlite3_bind_int(ints, 3, (instance << 24) | j);
            sqlite3_bind_int(ints, 4, a.Ints[size_t(j)]);
            run(ints);
        }
        for (int j = 0; j < 10; ++j) {
            sqlite3_bind_int(bools, 1, id);
            sqlite3_bind_int(bools, 2, i);
            sqlite3_bind_int(bools, 3, (instance << 24) | j);
            sqlite3_bind_int(bools, 4, a.Bools[size_t(j)] ? 1 : 0);
            run(bools);
        }
    };
    for (size_t i = 0; i < answers.size(); ++i) {
        const SAnswer &a = answers[i];
        sqlite3_bind_int(visited, 1, id);
        sqlite3_bind_int(visited, 2, int(i));
        sqlite3_bind_int(visited, 3, a.Visited ? 1 : 0);
        run(visited);
        values(int(i), 0, a);
        for (size_t k = a.Instances.size(); k-- > 0;)
            values(int(i), int(k) + 1, a.Instances[k]);
    }
    for (sqlite3_stmt *s : {visited, strings, ints, bools})
        sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_Survey_Save(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        if (!w.survey.SaveResponsesToFile(w.id).ok)
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Survey_Save)->Unit(benchmark::kMillisecond);

void BM_Survey_ImportEsa(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        if (!w.project.ImportSurveyResponses(w.esa, w.id).Ok())
            state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_Survey_ImportEsa)->Unit(benchmark::kMillisecond);

void BM_Survey_BareSqlite(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state)
        bareWrite(w.dataDB.handle(), w.id, w.survey.Answers);
}
BENCHMARK(BM_Survey_BareSqlite)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
