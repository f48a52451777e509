// A survey of 2,000 answers with two texts each, every 20th answer holding 3
// entries of a repeated group: saving it, and importing the same survey
// from its handheld file, each next to a bare SQLite baseline that writes
// the same rows with prepared statements in one transaction. And loading
// surveys of 200, 2,000 and 20,000 such answers, each next to a bare read
// of the same rows in no particular order; the set-up checks that every
// loaded answer equals what the rowid-ordered loader read before.
#include "BareConnection.h"
#include "BenchRuns.h"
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
#include <QFile>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

// Default answer count for the write benchmarks. World's own Answers member shadows this name, so
// World's constructor names it ::Answers.
constexpr int Answers = 2000;

// Builds one record whose values all follow from i, so any two builds with the same arguments are
// equal. For i = 3 the ints are 21 to 25, and bools j = 0, 3, 6 and 9 are true because (3 + j) % 3
// == 0. An instance record differs only in its first text's wording and in Visited being false.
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

// Writes the answers in the handheld layout the import benchmark reads back: a path as its length
// and raw bytes, the questionnaire name as a wide string, the answer count, then each answer. An
// answer is its values, a visited byte and its instance count, followed by each instance's values.
// Instances carry no visited byte of their own.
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
    // Shared by top-level answers and instances so both write texts, ints and bools in the same
    // order.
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

// Everything one survey needs, inside a temporary directory. Members are built in declaration
// order, so dir exists before either database and is removed after them. project and survey bind
// to dataDB and questionDB, so those two must be declared first.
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
    // Answer count for this instance, which may differ from the file-wide default when loads of
    // other sizes build their own World.
    int Answers;

    explicit World(int answers = ::Answers) : Answers(answers)
    {
        // Creates the blank database files in the temporary directory, then points questionDB at
        // the questionnaire one so the inserts below land there.
        BlankDatabases::CreateMissing(dir.path());
        questionDB.SetDatabaseFile(QDir(dir.path()).filePath(BlankDatabases::QuestionnaireDatabase));
        {
            // The questionnaire row and all its questions go in one transaction, one question per
            // answer.
            Transaction t(questionDB);
            questionDB.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard, ReportTemplate, NumberOfQuestions) "
                                              "VALUES ('Phase I', 'ASTM', 't.doc', ?)"), {Answers});
            auto q = questionDB.Query(QStringLiteral("INSERT INTO Questions (ID, Name, QuestionNum, Question, Type, "
                                                     "QuestionSection, ReportSection) VALUES (1, 'Phase I', ?, ?, 1, 0, '0')"));
            // Questions are numbered 0 to Answers - 1 under 'Phase I', the same name the survey's
            // questionnaire gets below.
            for (int i = 0; i < Answers; ++i)
                q.Add(i).Add(QStringLiteral("Question %1").arg(i)).Run();
            t.Commit();
        }
        project.CreateProject(QStringLiteral("Bench"), dir.path(), dir.path(), list);
        SQList questionnaire;
        questionnaire.Name = QStringLiteral("Phase I");
        questionnaire.NumberOfQuestions = Answers;
        id = project.AddSurvey(QStringLiteral("Survey"), questionnaire);
        // Loads the newly added survey into survey so the answers below are stored against id.
        survey.GetResponsesFromFile(id);
        for (int i = 0; i < Answers; ++i) {
            SAnswer a = makeAnswer(i, false);
            // Every 20th answer (0, 20, 40 and so on) gets three instances built from i * 10 + k.
            // For i = 20 these are 200, 201 and 202. With 2,000 answers that gives 100 answers
            // with 300 instances.
            if (i % 20 == 0) {
                for (int k = 0; k < 3; ++k)
                    a.Instances.push_back(makeAnswer(i * 10 + k, true));
                a.InstanceCount = 3;
            }
            survey.StoreAnswer(i, a);
        }
        // The file is made from the stored answers, so importing it rewrites the same records.
        esa = esaFile(survey.Answers());
    }
    QString dataFile() const { return dataDB.DatabaseFile(); }
};

// A function-local static, built on the first call from inside a benchmark but before its timed
// loop. The three write benchmarks share it, and building it stays out of their timings.
World &world()
{
    static World w;
    return w;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at bind time. This is needed because utf8 is
// destroyed when the function returns.
void bindText(sqlite3_stmt *stmt, int i, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The bare writer: the same rows from the same records.
void bareWrite(sqlite3 *db, qint32 id, const std::vector<SAnswer> &answers)
{
    // The whole rewrite runs in one transaction. It first deletes the survey's existing rows so
    // each iteration writes the same row count instead of adding to the last.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const char *sql : {"DELETE FROM SurveyStrings WHERE SurveyID = ?", "DELETE FROM SurveyInts WHERE SurveyID = ?",
                            "DELETE FROM SurveyBools WHERE SurveyID = ?", "DELETE FROM Visited WHERE SurveyID = ?"}) {
        sqlite3_stmt *stmt;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, id);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
    }
    // Prepared once and reused for every row; run resets each statement after stepping so it can
    // be bound again.
    sqlite3_stmt *visited, *strings, *ints, *bools;
    sqlite3_prepare_v2(db, "INSERT INTO Visited (SurveyID, Answer, Visited) VALUES (?, ?, ?)", -1, &visited, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO SurveyStrings (SurveyID, AnswerNum, StringNum, Answer) VALUES (?, ?, ?, ?)", -1, &strings, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO SurveyInts (SurveyID, AnswerNum, IntNum, Answer) VALUES (?, ?, ?, ?)", -1, &ints, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO SurveyBools (SurveyID, AnswerNum, BoolNum, Answer) VALUES (?, ?, ?, ?)", -1, &bools, nullptr);
    auto run = [](sqlite3_stmt *s) {
        sqlite3_step(s);
        sqlite3_reset(s);
    };
    // Writes one record's rows. The slot column packs the instance above bit 24, so instance 2,
    // slot 3 gives (2 << 24) | 3 = 33554435. Empty texts are skipped while ints and bools always
    // get rows. With makeAnswer's records that is 2 + 5 + 10 = 17 rows each.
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
    // Only top-level answers get a Visited row. That makes 2,000 × 18 + 300 × 17 = 41,100 rows for
    // the default survey. Instances go last to first, numbered k + 1, so instance 0 always means
    // the answer itself.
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

// Saves the same in-memory answers every iteration; a failed save marks the run as an error
// instead of timing it.
void BM_Survey_Save(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        if (!w.survey.SaveResponsesToFile(w.id).Ok())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Survey_Save)->Unit(benchmark::kMillisecond);

// Imports the same file bytes into the same survey each iteration, replacing what the last
// iteration wrote.
void BM_Survey_ImportEsa(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        if (!w.project.ImportSurveyResponses(w.esa, w.id).Ok())
            state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_Survey_ImportEsa)->Unit(benchmark::kMillisecond);

// A temporary BareConnection is made per iteration and passed where a sqlite3 pointer is expected.
// It lives until the end of that full expression, so opening it is part of each timing.
void BM_Survey_BareSqlite(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state)
        bareWrite(BareConnection(w.dataDB), w.id, w.survey.Answers());
}
BENCHMARK(BM_Survey_BareSqlite)->Unit(benchmark::kMillisecond);

// The rows of one survey as the loader read them before its queries
// followed the index: every table in rowid order, the later row for a slot
// winning. The survey's rows here all fit its questions.
std::vector<SAnswer> rowidOrderedRead(sqlite3 *db, qint32 id, int count)
{
    // Sized from count, and indexed by each row's AnswerNum. Because tables are read in rowid
    // order and every row assigns its slot, a later row for the same slot overwrites an earlier
    // one.
    std::vector<SAnswer> answers(static_cast<size_t>(count));
    auto each = [&](const char *sql, auto &&row) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, id);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            row(stmt);
        sqlite3_finalize(stmt);
    };
    // Instance 0 is the answer itself; instance n is Instances[n - 1]. The list grows to n when
    // needed, so a first row for instance 3 creates three entries.
    auto target = [&](sqlite3_stmt *stmt) -> SAnswer & {
        SAnswer &a = answers[size_t(sqlite3_column_int(stmt, 0))];
        const int instance = AnswerSlot::Instance(sqlite3_column_int(stmt, 1));
        if (instance == 0)
            return a;
        if (size_t(instance) > a.Instances.size())
            a.Instances.resize(size_t(instance));
        return a.Instances[size_t(instance) - 1];
    };
    auto slot = [](sqlite3_stmt *stmt) { return size_t(AnswerSlot::Slot(sqlite3_column_int(stmt, 1))); };
    each("SELECT Answer, Visited FROM Visited WHERE SurveyID = ? ORDER BY rowid",
         [&](sqlite3_stmt *s) { answers[size_t(sqlite3_column_int(s, 0))].Visited = sqlite3_column_int(s, 1) != 0; });
    each("SELECT AnswerNum, StringNum, Answer FROM SurveyStrings WHERE SurveyID = ? ORDER BY rowid", [&](sqlite3_stmt *s) {
        target(s).Strings[slot(s)] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 2)),
                                                       sqlite3_column_bytes(s, 2));
    });
    each("SELECT AnswerNum, IntNum, Answer FROM SurveyInts WHERE SurveyID = ? ORDER BY rowid",
         [&](sqlite3_stmt *s) { target(s).Ints[slot(s)] = sqlite3_column_int(s, 2); });
    each("SELECT AnswerNum, BoolNum, Answer FROM SurveyBools WHERE SurveyID = ? ORDER BY rowid",
         [&](sqlite3_stmt *s) { target(s).Bools[slot(s)] = sqlite3_column_int(s, 2) != 0; });
    // InstanceCount follows the grown list, so it equals the highest instance any row named.
    for (SAnswer &a : answers)
        a.InstanceCount = qint32(a.Instances.size());
    return answers;
}

// A saved survey of the given size, checked once: the loader gives what
// the rowid-ordered read gave.
World &savedWorld(int answers)
{
    // One World per size, built, saved and checked on first request and kept until the program
    // ends. unique_ptr keeps each World at a fixed address while the map grows.
    static std::map<int, std::unique_ptr<World>> worlds;
    std::unique_ptr<World> &w = worlds[answers];
    if (!w) {
        w = std::make_unique<World>(answers);
        if (!w->survey.SaveResponsesToFile(w->id))
            std::fprintf(stderr, "save failed\n");
        sqlite3 *db = nullptr;
        // A separate read-only connection for the reference read, closed before the loader opens
        // the survey.
        sqlite3_open_v2(w->dataFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const std::vector<SAnswer> before = rowidOrderedRead(db, w->id, answers);
        sqlite3_close(db);
        ResponseClass loaded(w->dataDB, w->questionDB);
        loaded.GetResponsesFromFile(w->id);
        int differing = 0;
        // An answer counts as differing unless the loader's record, the rowid read and the
        // in-memory original all agree.
        for (int i = 0; i < answers; ++i)
            differing += loaded.AnswerAt(i) == before[size_t(i)] && before[size_t(i)] == w->survey.AnswerAt(i) ? 0 : 1;
        if (loaded.AnswerCount() != answers || differing)
            std::fprintf(stderr, "%d of %d loaded answers differ\n", differing, answers);
    }
    return *w;
}

void BM_Survey_Load(benchmark::State &state)
{
    // Called before the timed loop, so building, saving and checking a size is never timed.
    World &w = savedWorld(int(state.range(0)));
    for (auto _ : state) {
        // A fresh ResponseClass each iteration, so every pass loads the whole survey from the
        // database.
        ResponseClass survey(w.dataDB, w.questionDB);
        if (!survey.GetResponsesFromFile(w.id))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(survey.AnswerCount());
    }
    // Items are answers, so rates compare across the three sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same rows read bare: prepared statements on a connection of its own,
// no order asked for, values put straight into place.
void BM_Survey_Load_BareRead(benchmark::State &state)
{
    World &w = savedWorld(int(state.range(0)));
    // Two read-only connections, one per database file, opened outside the timed loop like the
    // statements below.
    sqlite3 *data = nullptr;
    sqlite3 *questions = nullptr;
    sqlite3_open_v2(w.dataFile().toUtf8().constData(), &data, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QDir(w.dir.path()).filePath(BlankDatabases::QuestionnaireDatabase).toUtf8().constData(), &questions,
                    SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *survey = BarePrepare(data, "SELECT Questionnaire, Standard, SurveyName, ReportTemplate, nQuestions "
                                             "FROM Surveys WHERE SurveyID = ?");
    sqlite3_stmt *header = BarePrepare(questions, "SELECT Name, Standard, ReportTemplate, NumberOfQuestions, FileName, ID "
                                                  "FROM Questionnaires WHERE Name = ? LIMIT 1");
    sqlite3_stmt *choices = BarePrepare(questions, "SELECT QuestionNum, MultipleAnswer FROM MultipleAnswers WHERE Name = ?");
    sqlite3_stmt *rows = BarePrepare(questions, "SELECT QuestionNum, Question, Type, QuestionSection, ReportSection "
                                                "FROM Questions WHERE Name = ?");
    sqlite3_stmt *visited = BarePrepare(data, "SELECT Answer, Visited FROM Visited WHERE SurveyID = ?");
    sqlite3_stmt *strings = BarePrepare(data, "SELECT AnswerNum, StringNum, Answer FROM SurveyStrings WHERE SurveyID = ?");
    sqlite3_stmt *ints = BarePrepare(data, "SELECT AnswerNum, IntNum, Answer FROM SurveyInts WHERE SurveyID = ?");
    sqlite3_stmt *bools = BarePrepare(data, "SELECT AnswerNum, BoolNum, Answer FROM SurveyBools WHERE SurveyID = ?");
    for (auto _ : state) {
        std::vector<SQuestion> qs;
        std::vector<SAnswer> answers;
        sqlite3_bind_int(survey, 1, w.id);
        QByteArray name;
        if (sqlite3_step(survey) == SQLITE_ROW) {
            // The name is copied before the statement is reset, because column text is only valid
            // until then. It is bound below with SQLITE_STATIC, so SQLite reads its bytes without
            // copying. name lives through every step that uses it in this iteration.
            name = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(survey, 0)), sqlite3_column_bytes(survey, 0));
            benchmark::DoNotOptimize(BareColumnText(survey, 1));
            benchmark::DoNotOptimize(BareColumnText(survey, 2));
            benchmark::DoNotOptimize(BareColumnText(survey, 3));
        }
        sqlite3_reset(survey);
        for (sqlite3_stmt *s : {header, choices, rows})
            sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_STATIC);
        while (sqlite3_step(header) == SQLITE_ROW)
            benchmark::DoNotOptimize(BareColumnText(header, 0));
        sqlite3_reset(header);
        while (sqlite3_step(choices) == SQLITE_ROW)
            benchmark::DoNotOptimize(BareColumnText(choices, 1));
        sqlite3_reset(choices);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            SQuestion q;
            q.Question = BareColumnText(rows, 1);
            q.Type = sqlite3_column_int(rows, 2);
            q.QuestionSection = sqlite3_column_int(rows, 3);
            q.ReportSection = BareColumnText(rows, 4);
            qs.push_back(std::move(q));
        }
        sqlite3_reset(rows);
        // The answer list is sized from the questions read, not from the survey's nQuestions
        // column.
        answers.resize(qs.size());
        // Rows whose AnswerNum is outside the questions are dropped rather than indexed. A
        // non-positive instance means the answer itself.
        auto target = [&](sqlite3_stmt *s) -> SAnswer * {
            const int num = sqlite3_column_int(s, 0);
            if (num < 0 || size_t(num) >= answers.size())
                return nullptr;
            SAnswer &a = answers[size_t(num)];
            const int instance = AnswerSlot::Instance(sqlite3_column_int(s, 1));
            if (instance <= 0)
                return &a;
            if (size_t(instance) > a.Instances.size())
                a.Instances.resize(size_t(instance));
            return &a.Instances[size_t(instance) - 1];
        };
        sqlite3_bind_int(visited, 1, w.id);
        while (sqlite3_step(visited) == SQLITE_ROW) {
            const int num = sqlite3_column_int(visited, 0);
            if (num >= 0 && size_t(num) < answers.size())
                answers[size_t(num)].Visited = sqlite3_column_int(visited, 1) != 0;
        }
        sqlite3_reset(visited);
        sqlite3_bind_int(strings, 1, w.id);
        while (sqlite3_step(strings) == SQLITE_ROW)
            if (SAnswer *a = target(strings))
                a->Strings[size_t(AnswerSlot::Slot(sqlite3_column_int(strings, 1))) % 5] = BareColumnText(strings, 2);
        sqlite3_reset(strings);
        sqlite3_bind_int(ints, 1, w.id);
        while (sqlite3_step(ints) == SQLITE_ROW)
            if (SAnswer *a = target(ints))
                a->Ints[size_t(AnswerSlot::Slot(sqlite3_column_int(ints, 1))) % 5] = sqlite3_column_int(ints, 2);
        sqlite3_reset(ints);
        sqlite3_bind_int(bools, 1, w.id);
        while (sqlite3_step(bools) == SQLITE_ROW)
            if (SAnswer *a = target(bools))
                a->Bools[size_t(AnswerSlot::Slot(sqlite3_column_int(bools, 1))) % 10] = sqlite3_column_int(bools, 2) != 0;
        sqlite3_reset(bools);
        // Keeps the filled answers observable so the reads above are not optimised away.
        benchmark::DoNotOptimize(answers.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    for (sqlite3_stmt *s : {survey, header, choices, rows, visited, strings, ints, bools})
        sqlite3_finalize(s);
    sqlite3_close(questions);
    sqlite3_close(data);
}

// Answers in the surveys loaded.
constexpr int LoadSizes[] = {200, 2000, 20000};

// Registers one run per size that BenchRuns::Sizes yields from LoadSizes.
void loadSizes(benchmark::internal::Benchmark *b)
{
    for (int answers : BenchRuns::Sizes<int>(LoadSizes))
        b->Arg(answers);
}

// Ours and the bare read at each size.
BENCHMARK(BM_Survey_Load)->Apply(loadSizes)->Unit(benchmark::kMillisecond);
// Same sizes as BM_Survey_Load, so each load has a bare read beside it.
BENCHMARK(BM_Survey_Load_BareRead)->Apply(loadSizes)->Unit(benchmark::kMillisecond);
} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
