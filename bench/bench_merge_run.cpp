// The whole merge of one survey (answers and report texts loaded from the
// databases, every heading matched to its question, field values filled in,
// the texts pasted, the report saved) beside two baselines: the word engine
// alone doing the same finds, copies and pastes of the same texts (what the
// merge adds must cost at most half of that again), and LibreOffice doing no
// more than converting the template to RTF. The surveys have 500, 2,000 and
// 8,000 questions; their templates 200, 800 and 3,200 headings, each the
// report section of one question; the cost per heading stays flat.
//
// A third baseline reads, with bare SQLite calls and nothing else, the rows
// no merge can do without: the questionnaire's questions, and the answers and
// report texts of the questions the headings name. The engine's loop plus
// these rows is the least a merge can cost on the stored layout.

#include "BenchRuns.h"
#include "BareConnection.h"
#include "HeadingLoop.h"
#include "LibreOfficeBaseline.h"
#include "documents/RtfWordEngine.h"
#include "exchange/MergeJob.h"
#include "platform/Database.h"
#include "projects/AnswerSlot.h"
#include "projects/BlankDatabases.h"
#include "projects/ProjectList.h"
#include "projects/ResponseClass.h"
#include "projects/UserProject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <map>

namespace {

// Headings and questions of each size.
constexpr std::pair<int, int> Sizes[] = {{200, 500}, {800, 2000}, {3200, 8000}};

// The dialog's side: nothing shown, and No to the completion question, so
// no user is timed.
class QuietOwner : public MergeOwner
{
public:
    QStringList messages;
    void ShowMessage(const Outcome &message) override { messages << message.Text(); }
    bool AskYesNo(const QString &, const QString &, Outcome::Icon) override { return false; }
    void ShowMergeStatus(const QString &) override {}
    LoadProgress *MergeProgress() override { return nullptr; }
    bool QuestionOnlyChecked() const override { return false; }
    const std::vector<RInfo> &MergeEntries() const override { return entries; }
    void ThreadDone() override {}
    std::vector<RInfo> entries;
};

// Records the texts the merge pastes, in order, for the engine-alone loop.
class RecordingEngine : public RtfWordEngine
{
public:
    explicit RecordingEngine(std::vector<QByteArray> *pasted)
        : RtfWordEngine([](const QUrl &) { return true; }), m_pasted(pasted) {}
    void EditPasteSpecial() override
    {
        m_pasted->push_back(ClipboardRtf());
        RtfWordEngine::EditPasteSpecial();
    }

private:
    std::vector<QByteArray> *m_pasted;
};

struct Fixture {
    int HeadingCount = 0;
    int QuestionCount = 0;
    QTemporaryDir dir;
    QString templatePath;
    QString outputPath;
    QString baselinePath;
    QString projectDir;
    Database dataDB;
    Database questionDB;
    ProjectList list;
    std::unique_ptr<UserProject> project;
    qint32 surveyID = 0;
    // What the merge pastes under each heading, in document order.
    std::vector<QByteArray> pasted;
    bool ok = false;

    Fixture(int headings, int questions) : HeadingCount(headings), QuestionCount(questions)
    {
        const QString mainDir = dir.filePath(QStringLiteral("db"));
        projectDir = dir.filePath(QStringLiteral("jobs"));
        QDir().mkpath(projectDir);
        if (BlankDatabases::CreateMissing(mainDir).size() != 3)
            return;
        questionDB.SetDatabaseFile(QDir(mainDir).filePath(BlankDatabases::QuestionnaireDatabase));
        project = std::make_unique<UserProject>(dataDB);
        if (!project->CreateProject(QStringLiteral("Bench"), projectDir, mainDir, list).Ok())
            return;

        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}\r\n"
                         "{\\stylesheet{\\s0\\f0\\fs24 Normal;}{\\s1\\sb240\\sa60\\keepn\\b\\f1\\fs28\\sbasedon0\\snext0 Phase 1 ESA;}}\r\n"
                         "\\pard\\plain\\s0\\qc\\f0\\fs24 Phase I Environmental Site Assessment\\par\r\n";
        for (int i = 1; i <= HeadingCount; ++i) {
            rtf += "\\pard\\plain\\s1\\sb240\\sa60\\keepn\\b\\f1\\fs28 Section " + QByteArray::number(i) + "\\par\r\n";
            rtf += "\\pard\\plain\\s0\\f0\\fs24 Body text of section " + QByteArray::number(i)
                + " with {\\b bold} words and \\'e9t\\'e9.\\par\r\n";
        }
        rtf += "}";
        templatePath = dir.filePath(QStringLiteral("template.rtf"));
        outputPath = QDir(projectDir).filePath(QStringLiteral("merged.doc"));
        baselinePath = QDir(projectDir).filePath(QStringLiteral("engine-alone.doc"));
        QFile file(templatePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
            return;
        file.close();

        questionDB.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard, ReportTemplate, "
                                          "NumberOfQuestions, FileName) VALUES ('Q', 'ASTM', ?, ?, '')"),
                           {templatePath, QuestionCount});
        const QString text = QStringLiteral(
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\pard\\plain\\f0\\fs22 The answer is "
            "{\\field{\\*\\fldinst{MERGEFIELD \"Description\" }}#\\'abDescription\\'bb} and more words.\\par\r\n}");
        Transaction rows(questionDB);
        for (int q = 0; q < QuestionCount; ++q) {
            // Questions beyond the template's headings match nothing, as in a
            // real questionnaire with questions for other templates.
            questionDB.Execute(QStringLiteral("INSERT INTO Questions (ID, Name, QuestionNum, Question, Type, "
                                              "QuestionSection, ReportSection) VALUES (1, 'Q', ?, ?, 5, 0, ?)"),
                               {q, QStringLiteral("Question %1").arg(q), QStringLiteral("Section %1").arg(q + 1)});
            questionDB.Execute(QStringLiteral("INSERT INTO Reports (ID, Name, QuestionNum, AnswerNum, ReportText) "
                               "VALUES ('1', 'Q', ?, 0, ?)"),
                               {q, text});
        }
        rows.Commit();
        SQList questionnaire;
        questionnaire.Name = QStringLiteral("Q");
        questionnaire.Standard = QStringLiteral("ASTM");
        questionnaire.ReportTemplate = templatePath;
        questionnaire.NumberOfQuestions = QuestionCount;
        surveyID = project->AddSurvey(QStringLiteral("Survey"), questionnaire);
        ResponseClass survey(dataDB, questionDB);
        if (!survey.GetResponsesFromFile(surveyID))
            return;
        for (int q = 0; q < QuestionCount; ++q) {
            SAnswer a = survey.AnswerAt(q);
            a.Strings[0] = QStringLiteral("value %1 \u2013 na\u00efve").arg(q);
            survey.StoreAnswer(q, a);
        }
        if (!survey.SaveResponsesToFile(surveyID).Ok())
            return;
        // One merge through an engine that records what it pastes.
        QuietOwner owner;
        const ScopedWordEngineFactory factory(
            [this] { return std::unique_ptr<WordEngine>(new RecordingEngine(&pasted)); });
        MergeJob job(dataDB, questionDB, MergeJob::Settings{projectDir, QStringLiteral("Phase 1 ESA"), QString()},
                     {.Owner = &owner, .SurveyID = surveyID, .TemplatePath = templatePath, .OutputPath = outputPath});
        job.Execute();
        ok = owner.messages.isEmpty() && int(pasted.size()) == HeadingCount;
    }
};

Fixture &fixture(int headings, int questions)
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    std::unique_ptr<Fixture> &f = made[headings];
    if (!f)
        f = std::make_unique<Fixture>(headings, questions);
    return *f;
}

// Seconds per run, by number of headings: wall clock and CPU.
std::map<int, double> g_mergeSeconds;
std::map<int, double> g_engineSeconds;
std::map<int, double> g_mergeCpu;
std::map<int, double> g_engineCpu;
std::map<int, double> g_rowsCpu;
double g_officeSeconds = 0;

// The process's CPU time: the ratio is taken from it, since the wall clock
// also counts the disk and, on a shared machine, the other processes.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The part of it spent in the kernel (the disk, the file system, locks),
// which no instruction count of the program shows.
double systemSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) * 1e-6;
}

// Pages the process touched for the first time (memory the allocator took
// from the system again): each costs the kernel a fault and a cleared page.
double pageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_minflt);
}

void MergeSurvey(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)), int(state.range(1)));
    if (!f.ok) {
        state.SkipWithError("the fixture could not be made");
        return;
    }
    QuietOwner owner;
    const ScopedWordEngineFactory factory(
        [] { return std::unique_ptr<WordEngine>(new RtfWordEngine([](const QUrl &) { return true; })); });
    double total = 0;
    double cpu = 0;
    const double systemStart = systemSeconds();
    const double faultsStart = pageFaults();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        MergeJob job(f.dataDB, f.questionDB, MergeJob::Settings{f.projectDir, QStringLiteral("Phase 1 ESA"), QString()},
                     {.Owner = &owner,
                      .SurveyID = f.surveyID,
                      .TemplatePath = f.templatePath,
                      .OutputPath = f.outputPath});
        job.Execute();
        cpu += cpuSeconds() - cpuStart;
        total += BenchRuns::Seconds(std::chrono::steady_clock::now() - start);
    }
    if (!owner.messages.isEmpty())
        state.SkipWithError(owner.messages.first().toStdString().c_str());
    QFile out(f.outputPath);
    if (!out.open(QIODevice::ReadOnly) || !out.readAll().contains("value " + QByteArray::number(f.HeadingCount - 1)))
        state.SkipWithError("the report lacks the answers");
    g_mergeSeconds[f.HeadingCount] = total / double(state.iterations());
    g_mergeCpu[f.HeadingCount] = cpu / double(state.iterations());
    state.counters["cpu_us_per_heading"] = cpu / double(state.iterations()) / f.HeadingCount * 1e6;
    state.counters["system_ms"] = (systemSeconds() - systemStart) / double(state.iterations()) * 1e3;
    state.counters["page_faults"] = (pageFaults() - faultsStart) / double(state.iterations());
}

// The word engine's own loop: the merge's finds, copies and moves, and
// pastes of the very texts the merge pasted, from opening the template to
// saving the report; no answers, no report texts, no fields.
void EngineAlone(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)), int(state.range(1)));
    if (!f.ok) {
        state.SkipWithError("the fixture could not be made");
        return;
    }
    double total = 0;
    double cpu = 0;
    size_t pastes = 0;
    const double systemStart = systemSeconds();
    const double faultsStart = pageFaults();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        RtfWordEngine word([](const QUrl &) { return true; });
        word.FileOpen(f.templatePath);
        pastes = 0;
        RunHeadingLoop(word, [&]() -> const QByteArray * {
            return pastes < f.pasted.size() ? &f.pasted[pastes++] : nullptr;
        });
        word.FileSaveAs(f.baselinePath);
        word.FileExit(WordEngine::DoNotSaveChanges);
        cpu += cpuSeconds() - cpuStart;
        total += BenchRuns::Seconds(std::chrono::steady_clock::now() - start);
    }
    if (pastes != f.pasted.size())
        state.SkipWithError("the engine did not find every heading");
    // The merge hands the engine its texts already read; what it saved must
    // be what the engine makes of the same texts read from their RTF.
    QFile merged(f.outputPath);
    QFile alone(f.baselinePath);
    if (merged.exists() && (!merged.open(QIODevice::ReadOnly) || !alone.open(QIODevice::ReadOnly)
                            || merged.readAll() != alone.readAll()))
        state.SkipWithError("the merged report differs from the engine's own");
    g_engineSeconds[f.HeadingCount] = total / double(state.iterations());
    g_engineCpu[f.HeadingCount] = cpu / double(state.iterations());
    state.counters["cpu_us_per_heading"] = cpu / double(state.iterations()) / f.HeadingCount * 1e6;
    state.counters["system_ms"] = (systemSeconds() - systemStart) / double(state.iterations()) * 1e3;
    state.counters["page_faults"] = (pageFaults() - faultsStart) / double(state.iterations());
}

// The rows every merge of this survey must read, read bare: on connections
// of their own, no order asked for, each value put straight into place.
void RowsAlone(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)), int(state.range(1)));
    if (!f.ok) {
        state.SkipWithError("the fixture could not be made");
        return;
    }
    sqlite3 *data = BareConnection(f.dataDB, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    sqlite3 *questions = BareConnection(f.questionDB, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    sqlite3_stmt *choices = BarePrepare(questions, "SELECT QuestionNum, MultipleAnswer FROM MultipleAnswers WHERE Name = 'Q'");
    sqlite3_stmt *rows = BarePrepare(questions, "SELECT QuestionNum, Question, Type, QuestionSection, ReportSection "
                                                "FROM Questions WHERE Name = 'Q'");
    sqlite3_stmt *texts = BarePrepare(questions, "SELECT QuestionNum, AnswerNum, ReportText FROM Reports "
                                                 "WHERE Name = 'Q' AND QuestionNum < ?");
    sqlite3_stmt *strings = BarePrepare(data, "SELECT AnswerNum, StringNum, Answer FROM SurveyStrings "
                                              "WHERE SurveyID = ? AND AnswerNum < ?");
    sqlite3_stmt *ints = BarePrepare(data, "SELECT AnswerNum, IntNum, Answer FROM SurveyInts WHERE SurveyID = ? AND AnswerNum < ?");
    sqlite3_stmt *bools = BarePrepare(data, "SELECT AnswerNum, BoolNum, Answer FROM SurveyBools "
                                            "WHERE SurveyID = ? AND AnswerNum < ?");
    if (!choices || !rows || !texts || !strings || !ints || !bools) {
        state.SkipWithError("the bare queries could not be prepared");
        return;
    }
    const int named = f.HeadingCount; // the questions the headings name
    double cpu = 0;
    size_t answerRows = 0;
    for (auto _ : state) {
        const double cpuStart = cpuSeconds();
        // One read transaction a database, as the merge holds.
        sqlite3_exec(questions, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(data, "BEGIN", nullptr, nullptr, nullptr);
        std::vector<SQuestion> qs(static_cast<size_t>(f.QuestionCount));
        std::vector<SAnswer> answers(static_cast<size_t>(named));
        std::vector<QByteArray> reportTexts(static_cast<size_t>(named));
        answerRows = 0;
        while (sqlite3_step(choices) == SQLITE_ROW)
            benchmark::DoNotOptimize(BareColumnText(choices, 1));
        sqlite3_reset(choices);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            SQuestion &q = qs[size_t(sqlite3_column_int(rows, 0)) % qs.size()];
            q.Question = BareColumnText(rows, 1);
            q.Type = sqlite3_column_int(rows, 2);
            q.QuestionSection = sqlite3_column_int(rows, 3);
            q.ReportSection = BareColumnText(rows, 4);
        }
        sqlite3_reset(rows);
        sqlite3_bind_int(texts, 1, named);
        while (sqlite3_step(texts) == SQLITE_ROW)
            reportTexts[size_t(sqlite3_column_int(texts, 0)) % reportTexts.size()] =
                QByteArray(reinterpret_cast<const char *>(sqlite3_column_blob(texts, 2)), sqlite3_column_bytes(texts, 2));
        sqlite3_reset(texts);
        for (sqlite3_stmt *s : {strings, ints, bools}) {
            sqlite3_bind_int(s, 1, f.surveyID);
            sqlite3_bind_int(s, 2, named);
        }
        while (sqlite3_step(strings) == SQLITE_ROW) {
            answers[size_t(sqlite3_column_int(strings, 0)) % answers.size()]
                .Strings[size_t(AnswerSlot::Slot(sqlite3_column_int(strings, 1))) % AnswerSlot::StringSlots] = BareColumnText(strings, 2);
            ++answerRows;
        }
        while (sqlite3_step(ints) == SQLITE_ROW) {
            answers[size_t(sqlite3_column_int(ints, 0)) % answers.size()]
                .Ints[size_t(AnswerSlot::Slot(sqlite3_column_int(ints, 1))) % AnswerSlot::IntSlots] = sqlite3_column_int(ints, 2);
            ++answerRows;
        }
        while (sqlite3_step(bools) == SQLITE_ROW) {
            answers[size_t(sqlite3_column_int(bools, 0)) % answers.size()]
                .Bools[size_t(AnswerSlot::Slot(sqlite3_column_int(bools, 1))) % AnswerSlot::BoolSlots] = sqlite3_column_int(bools, 2) != 0;
            ++answerRows;
        }
        for (sqlite3_stmt *s : {strings, ints, bools})
            sqlite3_reset(s);
        sqlite3_exec(data, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(questions, "COMMIT", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(qs.data());
        benchmark::DoNotOptimize(answers.data());
        benchmark::DoNotOptimize(reportTexts.data());
        cpu += cpuSeconds() - cpuStart;
    }
    if (answerRows != size_t(named) * (1 + AnswerSlot::IntSlots + AnswerSlot::BoolSlots))
        state.SkipWithError("the answer rows are not the ones the survey stores");
    for (sqlite3_stmt *s : {choices, rows, texts, strings, ints, bools})
        sqlite3_finalize(s);
    g_rowsCpu[f.HeadingCount] = cpu / double(state.iterations());
    state.counters["cpu_us_per_heading"] = cpu / double(state.iterations()) / f.HeadingCount * 1e6;
    state.counters["answer_rows"] = double(answerRows);
}

void ConvertWithLibreOffice(benchmark::State &state)
{
    TimeLibreOfficeConversion(state, fixture(Sizes[0].first, Sizes[0].second).templatePath, g_officeSeconds);
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (const auto &[headings, questions] : BenchRuns::Sizes<std::pair<int, int>>(Sizes))
        b->Args({headings, questions});
}

BENCHMARK(MergeSurvey)->Apply(sizes)->Unit(benchmark::kMillisecond)->Apply(BenchRuns::ForAtLeast<2000>);
BENCHMARK(EngineAlone)->Apply(sizes)->Unit(benchmark::kMillisecond)->Apply(BenchRuns::ForAtLeast<2000>);
BENCHMARK(RowsAlone)->Apply(sizes)->Unit(benchmark::kMillisecond)->Apply(BenchRuns::ForAtLeast<2000>);
BENCHMARK(ConvertWithLibreOffice)->Unit(benchmark::kMillisecond)->Apply(BenchRuns::Times<5>);

} // namespace

int main(int argc, char **argv)
{
    if (!BenchRuns::RunAll(argc, argv))
        return 1;
    std::printf("\n");
    for (const auto &[headings, questions] : Sizes) {
        if (!g_mergeCpu.count(headings) || !g_engineCpu.count(headings))
            continue;
        const double merge = g_mergeCpu[headings];
        const double engine = g_engineCpu[headings];
        std::printf("%5d questions into %4d headings, CPU: merge %.2f ms (%.1f us per heading), engine alone %.2f ms "
                    "(%.1f us per heading): %.2fx (target: at most 2.2x); wall clock %.2f / %.2f ms\n",
                    questions, headings, merge * 1e3, merge / headings * 1e6, engine * 1e3, engine / headings * 1e6,
                    merge / engine, g_mergeSeconds[headings] * 1e3, g_engineSeconds[headings] * 1e3);
        if (g_rowsCpu.count(headings))
            std::printf("      the rows it must read, read bare: %.2f ms; the engine's loop and these rows alone: %.2fx "
                        "the engine\n",
                        g_rowsCpu[headings] * 1e3, (engine + g_rowsCpu[headings]) / engine);
    }
    const int first = Sizes[0].first;
    if (g_mergeSeconds.count(first) && g_officeSeconds > 0)
        std::printf("%d questions into %d headings: merge %.1f ms, LibreOffice %.1f ms per conversion: merge %.0fx "
                    "faster (target: at least 20x)\n",
                    Sizes[0].second, first, g_mergeSeconds[first] * 1000, g_officeSeconds * 1000,
                    g_officeSeconds / g_mergeSeconds[first]);
    return 0;
}
