// The whole merge of one survey (answers and report texts loaded from the
// databases, every heading matched to its question, field values filled in,
// the texts pasted, the report saved) beside LibreOffice doing no more than
// converting the same template to RTF. The survey has 500 questions; the
// template has 200 headings, each the report section of one question.

#include "documents/LibreOfficeConverter.h"
#include "documents/RtfWordEngine.h"
#include "exchange/MergeJob.h"
#include "platform/Database.h"
#include "projects/BlankDatabases.h"
#include "projects/ProjectList.h"
#include "projects/ResponseClass.h"
#include "projects/UserProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

constexpr int QuestionCount = 500;
constexpr int HeadingCount = 200;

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

struct Fixture {
    QTemporaryDir dir;
    QString templatePath;
    QString outputPath;
    QString projectDir;
    Database dataDB;
    Database questionDB;
    ProjectList list;
    std::unique_ptr<UserProject> project;
    qint32 surveyID = 0;
    bool ok = false;

    Fixture()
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
        ok = survey.SaveResponsesToFile(surveyID).Ok();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

double g_mergeSeconds = 0;
double g_officeSeconds = 0;

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void MergeSurvey(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError("the fixture could not be made");
        return;
    }
    QuietOwner owner;
    const ScopedWordEngineFactory factory(
        [] { return std::unique_ptr<WordEngine>(new RtfWordEngine([](const QUrl &) { return true; })); });
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        MergeJob job(f.dataDB, f.questionDB, MergeJob::Settings{f.projectDir, QStringLiteral("Phase 1 ESA"), QString()});
        job.SetForm(&owner);
        job.SetSurveyID(f.surveyID);
        job.SetReportTemplate(f.templatePath);
        job.SetOutputDocument(f.outputPath);
        job.Execute();
        total += seconds(std::chrono::steady_clock::now() - start);
    }
    if (!owner.messages.isEmpty())
        state.SkipWithError(owner.messages.first().toStdString().c_str());
    QFile out(f.outputPath);
    if (!out.open(QIODevice::ReadOnly) || !out.readAll().contains("value 199"))
        state.SkipWithError("the report lacks the answers");
    g_mergeSeconds = total / double(state.iterations());
}

void ConvertWithLibreOffice(benchmark::State &state)
{
    if (!LibreOfficeConverter::IsAvailable()) {
        state.SkipWithError("LibreOffice (soffice) is not installed");
        return;
    }
    Fixture &f = fixture();
    static LibreOfficeConverter converter;
    try {
        converter.ToRtf(f.templatePath); // makes LibreOffice's profile, outside the timing
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(converter.ToRtf(f.templatePath));
        total += seconds(std::chrono::steady_clock::now() - start);
    }
    g_officeSeconds = total / double(state.iterations());
}

BENCHMARK(MergeSurvey)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ConvertWithLibreOffice)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_mergeSeconds > 0 && g_officeSeconds > 0)
        std::printf("\n%d questions into %d headings: merge %.1f ms, LibreOffice %.1f ms per conversion: merge %.0fx "
                    "faster (target: at least 20x)\n",
                    QuestionCount, HeadingCount, g_mergeSeconds * 1000, g_officeSeconds * 1000,
                    g_officeSeconds / g_mergeSeconds);
    return 0;
}
