// A generated questionnaire of 2,000 questions (12,000 report rows): loading
// it, saving it, and exporting and re-importing its file pair, each next to
// a bare SQLite baseline that reads or writes the same rows with prepared
// statements in one transaction.
#include "projects/BlankDatabases.h"
#include "BareConnection.h"
#include "platform/Database.h"
#include "platform/PromptService.h"
#include "questionnaires/QuestionnaireDatabase.h"
#include "questionnaires/QuestionnaireExchange.h"
#include "questionnaires/QuestionnaireFile.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/QuestionnaireSaver.h"
#include "questionnaires/ReportTextFile.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/QuestionnaireLoader.h"
#include "questionnaires/TemplateLoaderControls.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <QFile>
#include <sqlite3.h>

namespace {

// The three counts multiply to 20 × 5 × 20 = 2,000 questions. With six report texts each, that
// gives the 12,000 Reports rows, and the load benchmarks check for 2,000.
constexpr int Sections = 20, Subsections = 5, PerSubsection = 20; // 2,000 questions
const QString Name = QStringLiteral("Generated Phase I");

// It overrides nothing, so the loader gets a controls object that adds no work of its own to the
// timing.
class NullWindow : public TemplateLoaderControls
{
};

// Holds two databases, each in its own temporary folder. The first holds the saved questionnaire.
// The second starts without it and is the import target for the exchange benchmarks.
struct World
{
    QTemporaryDir dir;
    QTemporaryDir otherDir;
    Database db;
    Database other;
    QuestionnaireList list;
    tagTEMPLATEHEADER header;
    QuestionnaireOutline tree;
    QuestionnaireDocument document;

    // The order matters. The blank databases must exist before they are opened, and the list is
    // loaded from the open database before Save, which takes the list.
    World()
    {
        BlankDatabases::CreateMissing(dir.path());
        BlankDatabases::CreateMissing(otherDir.path());
        db.SetDatabaseFile(QDir(dir.path()).filePath(BlankDatabases::QuestionnaireDatabase));
        other.SetDatabaseFile(QDir(otherDir.path()).filePath(BlankDatabases::QuestionnaireDatabase));
        db.Open();
        other.Open();
        list.LoadQuestionnaireList(db);

        header.Name = Name;
        header.Standard = QStringLiteral("ASTM E1527-05");
        header.ReportTemplate = QStringLiteral("c:\\Program Files\\Velmora\\Report Templates\\phase1.doc");
        // Types are cycled by question index. For example, question 13 gets types[13 % 10] =
        // types[3] = 4. MultipleChoiceCount of that type then decides how many choices are filled.
        const qint32 types[] = {1, 2, 3, 4, 0x10008, 12, 13, 14, 19, 20};
        // %1 takes the answer number and %2 the question index. For example, body.arg(2).arg(7)
        // reads "found 2 for question 7".
        const QString body = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0\\fs20 "
                                            "The site reconnaissance found %1 for question %2. "
                                            "{\\field{\\*\\fldinst{MERGEFIELD \"Additional Information\" }}#\\'abAdditional Information\\'bb}"
                                            " was noted by the assessor.\\par }");
        // Counts questions 0 to 1,999 across all three loops in outline order. Each subsection's
        // question numbers are therefore positions in header.Questions, which bareWrite relies on
        // when it indexes with them.
        int index = 0;
        for (int s = 0; s < Sections; ++s) {
            SSection section{QStringLiteral("Section %1").arg(s), {}};
            for (int sub = 0; sub < Subsections; ++sub) {
                SSubsection subsection{QStringLiteral("Subsection %1.%2").arg(s).arg(sub), {}};
                for (int k = 0; k < PerSubsection; ++k, ++index) {
                    tagRQuestion q;
                    q.Question = QStringLiteral("Is there evidence of item %1 on the subject property or adjoining properties?").arg(index);
                    q.Type = types[index % 10];
                    // This packed pair is what BM_ExportImport_BareSqlite unpacks to rebuild the
                    // outline. Question 250, for instance, is packed from section 2, subsection 2.
                    q.QuestionSection = PackQuestionSection(s, sub);
                    q.ReportSection = QStringLiteral("Site Reconnaissance");
                    for (int m = 0; m < MultipleChoiceCount(q.Type); ++m)
                        q.MultipleAnswer[size_t(m)] = QStringLiteral("Choice %1").arg(m);
                    header.Questions.push_back(q);
                    for (int a = 0; a < 6; ++a)
                        header.ReportTexts.SetReportText(index, a, body.arg(a).arg(index));
                    subsection.Questions.push_back(index);
                }
                section.Subsections.push_back(subsection);
            }
            tree.push_back(section);
        }
        // Saved once here, with no backup folders, so the load and export benchmarks find the rows
        // already in the first database.
        document.Load(header, tree);
        QuestionnaireSaver::Save(db, {}, document, list);
    }
};

World &world()
{
    // Built on the first call and shared by every benchmark. Each benchmark calls world() before
    // its timed loop, so the set-up is never timed.
    static World w;
    return w;
}

QString text(sqlite3_stmt *stmt, int c)
{
    // Takes the length from sqlite3_column_bytes rather than scanning for a terminator, so the
    // whole UTF-8 value is read.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
}

void bindText(sqlite3_stmt *stmt, int i, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes. Without the copy, the binding would point into
    // utf8, which is freed when this function returns.
    sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The bare reader: the same rows into the same in-memory records.
struct BareQuestionnaire
{
    // Kept in QuestionNum order, so a vector position equals the QuestionNum that the later
    // queries use to index into it.
    std::vector<tagRQuestion> questions;
    // Parallel to questions: entry q holds the six report texts of question q.
    std::vector<CharPointer> texts;
    // Filled with section and subsection names only. Each subsection's question list stays empty
    // until BM_ExportImport_BareSqlite fills it.
    QuestionnaireOutline sections;
};

BareQuestionnaire bareRead(sqlite3 *db)
{
    BareQuestionnaire out;
    const QByteArray name = Name.toUtf8();
    // One read transaction wraps all five SELECTs, as the loader's reads are compared against it.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt;
    sqlite3_prepare_v2(db, "SELECT QuestionNum, Question, Type, QuestionSection, ReportSection FROM Questions WHERE Name = ? ORDER BY QuestionNum", -1, &stmt, nullptr);
    // SQLITE_STATIC is enough here because name outlives every statement in this function.
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        tagRQuestion q;
        q.Question = text(stmt, 1);
        q.Type = sqlite3_column_int(stmt, 2);
        q.QuestionSection = sqlite3_column_int(stmt, 3);
        q.ReportSection = text(stmt, 4);
        out.questions.push_back(q);
    }
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "SELECT QuestionNum, AnswerNum, MultipleAnswer FROM MultipleAnswers WHERE Name = ?", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const int q = sqlite3_column_int(stmt, 0), a = sqlite3_column_int(stmt, 1);
        // Drops rows whose question or answer number falls outside the records. The bound of 5
        // matches the MultipleAnswer slots this reader fills.
        if (q >= 0 && q < int(out.questions.size()) && a >= 0 && a < 5)
            out.questions[size_t(q)].MultipleAnswer[size_t(a)] = text(stmt, 2);
    }
    sqlite3_finalize(stmt);
    // Sized before the Reports query so that the range check below accepts every question read
    // above.
    out.texts.resize(out.questions.size());
    sqlite3_prepare_v2(db, "SELECT QuestionNum, AnswerNum, ReportText FROM Reports WHERE Name = ?", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const int q = sqlite3_column_int(stmt, 0), a = sqlite3_column_int(stmt, 1);
        if (q >= 0 && q < int(out.texts.size()) && a >= 0 && a < 6)
            out.texts[size_t(q)].Texts[size_t(a)] = text(stmt, 2);
    }
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "SELECT Section FROM Sections WHERE Name = ?", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    // There is no ORDER BY here, so each section's position is the order in which SQLite returns
    // the rows.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out.sections.push_back(SSection{text(stmt, 0), {}});
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "SELECT SectionNum, Subsection FROM Subsections WHERE Name = ?", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const int s = sqlite3_column_int(stmt, 0);
        // Subsections whose SectionNum has no matching section are skipped. The rest are appended
        // in row order.
        if (s >= 0 && s < int(out.sections.size()))
            out.sections[size_t(s)].Subsections.push_back(SSubsection{text(stmt, 1), {}});
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return out;
}

// The bare writer: the same rows as a save, one transaction.
void bareWrite(sqlite3 *db, const std::vector<tagRQuestion> &questions, const std::vector<CharPointer> &allTexts,
               const QuestionnaireOutline &tree)
{
    const QByteArray name = Name.toUtf8();
    // The deletes and all inserts share one transaction, so a save costs a single commit.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *del;
    // Removing every row under this name first means that repeated iterations replace the
    // questionnaire instead of adding duplicate rows.
    for (const char *sql : {"DELETE FROM Questions WHERE Name = ?", "DELETE FROM MultipleAnswers WHERE Name = ?",
                            "DELETE FROM Reports WHERE Name = ?", "DELETE FROM Sections WHERE Name = ?",
                            "DELETE FROM Subsections WHERE Name = ?"}) {
        sqlite3_prepare_v2(db, sql, -1, &del, nullptr);
        sqlite3_bind_text(del, 1, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_step(del);
        sqlite3_finalize(del);
    }
    // Prepared once and reused for each row. sqlite3_reset rewinds a statement, and every
    // parameter is bound again before the next step.
    sqlite3_stmt *q, *r, *m, *s, *ss;
    sqlite3_prepare_v2(db, "INSERT INTO Questions (Name, QuestionNum, Question, Type, QuestionSection, ReportSection) VALUES (?, ?, ?, ?, ?, ?)", -1, &q, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Reports (Name, QuestionNum, AnswerNum, ReportText) VALUES (?, ?, ?, ?)", -1, &r, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO MultipleAnswers (Name, QuestionNum, AnswerNum, MultipleAnswer) VALUES (?, ?, ?, ?)", -1, &m, nullptr);
    // QuestionNum is written as n, the position in outline order, not i. In the World's outline
    // the two coincide, since question i sits at position i.
    int n = 0;
    for (const SSection &sec : tree)
        for (const SSubsection &sub : sec.Subsections)
            for (qint32 i : sub.Questions) {
                const tagRQuestion &question = questions[size_t(i)];
                sqlite3_bind_text(q, 1, name.constData(), int(name.size()), SQLITE_STATIC);
                sqlite3_bind_int(q, 2, n);
                bindText(q, 3, question.Question);
                sqlite3_bind_int(q, 4, question.Type);
                sqlite3_bind_int(q, 5, question.QuestionSection);
                bindText(q, 6, question.ReportSection);
                sqlite3_step(q);
                sqlite3_reset(q);
                // Report texts are looked up by the original index i, matching how the World keyed
                // them.
                const CharPointer &texts = allTexts[size_t(i)];
                for (int a = 0; a < 6; ++a) {
                    sqlite3_bind_text(r, 1, name.constData(), int(name.size()), SQLITE_STATIC);
                    sqlite3_bind_int(r, 2, n);
                    sqlite3_bind_int(r, 3, a);
                    bindText(r, 4, texts.Texts[size_t(a)]);
                    sqlite3_step(r);
                    sqlite3_reset(r);
                }
                // Only as many choice rows as the type allows are written, the same count the
                // World filled.
                for (int a = 0; a < MultipleChoiceCount(question.Type); ++a) {
                    sqlite3_bind_text(m, 1, name.constData(), int(name.size()), SQLITE_STATIC);
                    sqlite3_bind_int(m, 2, n);
                    sqlite3_bind_int(m, 3, a);
                    bindText(m, 4, question.MultipleAnswer[size_t(a)]);
                    sqlite3_step(m);
                    sqlite3_reset(m);
                }
                ++n;
            }
    sqlite3_finalize(q);
    sqlite3_finalize(r);
    sqlite3_finalize(m);
    // SectionNum is the section's position in the outline. SubsectionNum is the position within
    // its section, the numbers bareRead reads back.
    sqlite3_prepare_v2(db, "INSERT INTO Sections (Name, SectionNum, Section) VALUES (?, ?, ?)", -1, &s, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Subsections (Name, SectionNum, SubsectionNum, Subsection) VALUES (?, ?, ?, ?)", -1, &ss, nullptr);
    for (size_t i = 0; i < tree.size(); ++i) {
        sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 2, int(i));
        bindText(s, 3, tree[i].Name);
        sqlite3_step(s);
        sqlite3_reset(s);
        for (size_t j = 0; j < tree[i].Subsections.size(); ++j) {
            sqlite3_bind_text(ss, 1, name.constData(), int(name.size()), SQLITE_STATIC);
            sqlite3_bind_int(ss, 2, int(i));
            sqlite3_bind_int(ss, 3, int(j));
            bindText(ss, 4, tree[i].Subsections[j].Name);
            sqlite3_step(ss);
            sqlite3_reset(ss);
        }
    }
    sqlite3_finalize(s);
    sqlite3_finalize(ss);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_Load_Loader(benchmark::State &state)
{
    World &w = world();
    // A fresh document and loader each iteration, so nothing loaded earlier is reused. ReadHeader
    // runs before LoadQuestionnaire.
    for (auto _ : state) {
        QuestionnaireDocument document;
        NullWindow window;
        QuestionnaireLoader loader(w.db);
        loader.SetControls(&window);
        loader.SetDocument(&document);
        loader.ReadHeader(Name);
        loader.LoadQuestionnaire();
        // Checks both the question count and the report-text entry count against the 2,000
        // generated questions.
        if (document.QuestionCount() != 2000 || document.ReportTexts().Count() != 2000)
            state.SkipWithError("wrong question count");
        benchmark::DoNotOptimize(document.Header());
    }
}
BENCHMARK(BM_Load_Loader)->Unit(benchmark::kMillisecond);

void BM_Load_BareSqlite(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        BareQuestionnaire q = bareRead(BareConnection(w.db));
        // Only the question count is checked. Report rows with an out-of-range number would be
        // dropped silently.
        if (q.questions.size() != 2000)
            state.SkipWithError("wrong question count");
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_Load_BareSqlite)->Unit(benchmark::kMillisecond);

// Rows only: the backup copies are left out here (empty folders) to compare
// like with like; BM_Save_WithBackups shows the whole command.
void BM_Save_Saver(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state)
        benchmark::DoNotOptimize(QuestionnaireSaver::Save(w.db, {}, w.document, w.list));
}
BENCHMARK(BM_Save_Saver)->Unit(benchmark::kMillisecond);

void BM_Save_BareSqlite(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state)
        bareWrite(BareConnection(w.db), w.header.Questions, w.header.ReportTexts.Entries(), w.tree);
}
BENCHMARK(BM_Save_BareSqlite)->Unit(benchmark::kMillisecond);

void BM_Save_WithBackups(benchmark::State &state)
{
    World &w = world();
    // Both backup folders are the first database's folder, so each iteration also pays for the
    // copies.
    for (auto _ : state)
        benchmark::DoNotOptimize(QuestionnaireSaver::Save(w.db, {w.dir.path(), w.dir.path()}, w.document, w.list));
}
BENCHMARK(BM_Save_WithBackups)->Unit(benchmark::kMillisecond);

// Export both files from the first database and import them into a second.
void BM_ExportImport_Files(benchmark::State &state)
{
    World &w = world();
    // The file path and the questionnaire's list position are found once, outside the timed loop.
    const QString qtn = QDir(w.dir.path()).filePath(QStringLiteral("bench.qtn"));
    const int index = w.list.Find(Name);
    for (auto _ : state) {
        // The untimed part deletes the questionnaire from the second database and reloads its
        // list, so each import starts without it.
        state.PauseTiming();
        QuestionnaireDatabase::DeleteQuestionnaire(w.other, QString(), Name);
        QuestionnaireList target;
        target.LoadQuestionnaireList(w.other);
        state.ResumeTiming();
        // The && skips the import when the export fails. A successful import must also report that
        // it read the report texts.
        const bool ok = QuestionnaireExchange::Export(w.db, w.list, index, qtn)
            && QuestionnaireExchange::Import(w.other, target, qtn, {}).ReportsRead;
        if (!ok)
            state.SkipWithError("export or import failed");
    }
}
BENCHMARK(BM_ExportImport_Files)->Unit(benchmark::kMillisecond);

// The same rows read from the first database and written to the second.
void BM_ExportImport_BareSqlite(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        state.PauseTiming();
        QuestionnaireDatabase::DeleteQuestionnaire(w.other, QString(), Name);
        state.ResumeTiming();
        BareQuestionnaire q = bareRead(BareConnection(w.db));
        // Puts each question back into its subsection from its packed section. For example,
        // question 250 goes to section 2, subsection 2, as the World packed it.
        for (size_t i = 0; i < q.questions.size(); ++i) {
            const qint32 packed = q.questions[i].QuestionSection;
            q.sections[size_t(SectionIndexOf(packed))].Subsections[size_t(SubsectionIndexOf(packed))].Questions.push_back(qint32(i));
        }
        // Written into the second database by the same bare writer that BM_Save_BareSqlite times.
        bareWrite(BareConnection(w.other), q.questions, q.texts, q.sections);
    }
}
BENCHMARK(BM_ExportImport_BareSqlite)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
