/*
 * Round-trips questionnaires through the database. Each test builds a header and a section
 * outline, writes them with QuestionnaireSaver the way the window does, then reads them back with
 * QuestionnaireLoader into a QuestionnaireDocument and compares questions, report texts, outline,
 * status texts and error count. RecordingWindow receives the loader's status texts and its finish
 * call, then copies the document's outline and the loader's error count. Further tests cover
 * renumbering by tree position, empty sections, rollback when a trigger aborts a write, trace
 * lines in the log, and stored rows with gaps or repeated numbers.
 */
#include "QuestionnaireFixture.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/QuestionnaireSaver.h"
#include "questionnaires/QuestionnaireLoader.h"
#include "questionnaires/TemplateLoaderControls.h"
#include "platform/AppLog.h"

#include <QFile>

namespace {
// Stands in for the questionnaire window: records what the loader reports
// and, after the load, what the document holds.
class RecordingWindow : public TemplateLoaderControls
{
public:
    // Every status text is kept in order, including the empty one the loader sends last.
    void SetStatusText(const QString &text) override { statuses.append(text); }
    void LoadFinished() override { finished = true; }

    // Filled from the document and the loader once the load is over.
    void take(const QuestionnaireDocument &document, const QuestionnaireLoader &loader)
    {
        // Must run after LoadQuestionnaire, since it reads the document's final outline and the
        // loader's error count.
        outline = document.Outline();
        root = document.Name();
        errors = loader.LoadErrors();
        // questionOrder is rebuilt, not appended to, and lists question indices section by
        // section, subsection by subsection, in tree order.
        questionOrder.clear();
        for (const SSection &s : outline)
            for (const SSubsection &sub : s.Subsections)
                questionOrder.insert(questionOrder.end(), sub.Questions.begin(), sub.Questions.end());
    }

    QuestionnaireOutline outline;
    std::vector<int> questionOrder;
    int errors = 0;
    QStringList statuses;
    QString root;
    bool finished = false;
};

// Builds a question placed at the given section and subsection, with a distinct choice text for
// each of the MultipleChoiceCount(type) choices, so saved MultipleAnswers rows can be counted per
// type.
tagRQuestion question(const QString &text, qint32 type, int section, int sub)
{
    tagRQuestion q;
    q.Question = text;
    q.Type = type;
    q.QuestionSection = PackQuestionSection(section, sub);
    q.ReportSection = QStringLiteral("Site Reconnaissance");
    for (int i = 0; i < MultipleChoiceCount(type); ++i)
        q.MultipleAnswer[size_t(i)] = QStringLiteral("%1 choice %2").arg(text).arg(i);
    return q;
}
} // namespace

class LoaderAndSave : public QuestionnaireFixture
{
protected:
    void SetUp() override
    {
        QuestionnaireFixture::SetUp();
        // The list is loaded before any save, since Save updates its entries and rewrites its
        // rows.
        ASSERT_TRUE(list.LoadQuestionnaireList(db));
        // Both folders point at the test's temporary directory, where the save also leaves its
        // backup file.
        folders.QuestionDirectory = dir.path();
        folders.ProjectDirectory = dir.path();
    }

    // Loads `name` as the questionnaire window does.
    tagTEMPLATEHEADER load(const QString &name, RecordingWindow &window)
    {
        // The document starts with only the name and an empty outline; ReadHeader and
        // LoadQuestionnaire then fill it through SetDocument.
        tagTEMPLATEHEADER questionnaireHeader;
        questionnaireHeader.Name = name;
        QuestionnaireDocument document;
        document.Load(questionnaireHeader, {});
        QuestionnaireLoader loader(db);
        loader.SetControls(&window);
        loader.SetDocument(&document);
        loader.ReadHeader(name);
        loader.LoadQuestionnaire();
        window.take(document, loader);
        // Loading must not mark the document as modified.
        EXPECT_FALSE(document.IsModified());
        return document.Header();
    }

    // Saves a questionnaire of that header and outline as its window would.
    int save(tagTEMPLATEHEADER &saved, const QuestionnaireOutline &outline, const AppLog *log = nullptr)
    {
        QuestionnaireDocument document;
        document.Load(saved, outline);
        // The document is marked modified before the save, and a successful save must clear the
        // flag.
        document.SetModified(true);
        const int written = QuestionnaireSaver::Save(db, folders, document, list, log);
        EXPECT_FALSE(document.IsModified());
        // The document saves its own copy of the header, so the report-texts change flag is copied
        // back to the caller's header. If Save throws, this line is skipped and the caller's flag
        // stays as it was.
        saved.ReportTexts.TextsChanged = document.Header().ReportTexts.TextsChanged;
        return written;
    }

    // A questionnaire of two sections; two questions share the text "Same".
    void makeHeader()
    {
        header.Name = QStringLiteral("Phase I");
        header.Standard = QStringLiteral("ASTM E1527");
        header.ReportTemplate = QStringLiteral("c:\\templates\\phase1.doc");
        // The two 'Same' questions differ only in type, so tests that reorder them can still tell
        // them apart by type and by report texts.
        header.Questions = {question(QStringLiteral("Same"), 1, 0, 0), question(QStringLiteral("Same"), 0x1000C, 0, 0),
                            question(QStringLiteral("Tanks?"), 6, 0, 1), question(QStringLiteral("Pick"), 3, 1, 0)};
        // Each question gets six report texts, so a save writes 4 × 6 = 24 Reports rows.
        for (int q = 0; q < 4; ++q)
            for (int a = 0; a < 6; ++a)
                header.ReportTexts.SetReportText(q, a, QStringLiteral("{\\rtf1 q%1 a%2}").arg(q).arg(a));
        // Questions 0 and 1 sit in General/Owner, 2 in General/Tanks and 3 in Site/Visit, matching
        // the section and subsection each was built with.
        tree = {SSection{QStringLiteral("General"), {SSubsection{QStringLiteral("Owner"), {0, 1}},
                                                     SSubsection{QStringLiteral("Tanks"), {2}}}},
                SSection{QStringLiteral("Site"), {SSubsection{QStringLiteral("Visit"), {3}}}}};
    }

    QuestionnaireList list;
    QuestionnaireSaver::Folders folders;
    tagTEMPLATEHEADER header;
    QuestionnaireOutline tree;
};

TEST_F(LoaderAndSave, SaveThenLoadGivesTheSameQuestionnaire)
{
    makeHeader();
    // 4 is the number of questions written, one per tree node.
    EXPECT_EQ(save(header, tree), 4);
    EXPECT_FALSE(header.ReportTexts.TextsChanged);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Reports")), 24);
    // Question 1's type writes three choice rows and question 3's type writes five, as the
    // per-QuestionNum counts in the next test show. The other two types write none.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM MultipleAnswers")), 3 + 5);
    ASSERT_EQ(list.QuestionnaireCount(), 1);
    EXPECT_EQ(list.QuestionnaireEntries[0].NumberOfQuestions, 4);
    // A backup file with this name must exist in the folder after the save.
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("ZizudOQuestionnaires.bak"))));

    RecordingWindow window;
    const tagTEMPLATEHEADER loaded = load(header.Name, window);
    EXPECT_EQ(loaded.Standard, header.Standard);
    EXPECT_EQ(loaded.ReportTemplate, header.ReportTemplate);
    EXPECT_EQ(loaded.Questions, header.Questions);
    EXPECT_EQ(loaded.ReportTexts.Entries(), header.ReportTexts.Entries());
    EXPECT_EQ(window.outline, tree);
    EXPECT_EQ(window.root, header.Name);
    EXPECT_TRUE(window.finished);
    EXPECT_EQ(window.errors, 0);
    // Three progress texts, then an empty text.
    EXPECT_EQ(window.statuses, (QStringList{QStringLiteral("Loading questions..."), QStringLiteral("Loading report template..."),
                                            QStringLiteral("Building tree..."), QString()}));

    // Saving twice leaves the same rows.
    const QStringList before = dumpAll();
    // A second save of unchanged data must leave exactly the same rows, with no duplicates added.
    save(header, tree);
    EXPECT_EQ(dumpAll(), before);
}

TEST_F(LoaderAndSave, ReorderInsertAndDeleteWithEqualTextsWriteEachNodeOwnQuestion)
{
    makeHeader();
    // The first save creates stored rows that the edited save below must replace.
    save(header, tree);

    // The window moved the second "Same" above the first, inserted a new
    // question with the same text (index 4) and deleted "Tanks?" from the
    // tree (its record stays in Questions). A stale index and a repeated one
    // write nothing.
    header.Questions.push_back(question(QStringLiteral("Same"), 13, 0, 0));
    header.ReportTexts.SetReportText(4, 0, QStringLiteral("{new}"));
    // Node order 1, 4, 0 is written as questions 0, 1 and 2. The repeated 1, the out-of-range 99
    // and the negative -1 are skipped, which with Pick in Site/Visit gives 4 questions written.
    tree[0].Subsections[0].Questions = {1, 4, 0, 1, 99, -1};
    // The Tanks subsection stays in the tree, now holding no questions.
    tree[0].Subsections[1].Questions.clear();
    EXPECT_EQ(save(header, tree), 4);

    RecordingWindow window;
    const tagTEMPLATEHEADER loaded = load(header.Name, window);
    ASSERT_EQ(loaded.Questions.size(), 4u);
    // Questions are renumbered by node position: loaded index 0 is the old question 1, and index 3
    // is still Pick.
    EXPECT_EQ(loaded.Questions[0], header.Questions[1]);
    EXPECT_EQ(loaded.Questions[1], header.Questions[4]);
    EXPECT_EQ(loaded.Questions[2], header.Questions[0]);
    EXPECT_EQ(loaded.Questions[3], header.Questions[3]);
    // Report texts move with their question, so each new index holds the entry of the question it
    // came from.
    EXPECT_EQ(loaded.ReportTexts.Entry(0), header.ReportTexts.Entry(1));
    EXPECT_EQ(loaded.ReportTexts.Entry(1), header.ReportTexts.Entry(4));
    EXPECT_EQ(loaded.ReportTexts.Entry(2), header.ReportTexts.Entry(0));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM MultipleAnswers WHERE QuestionNum = 0")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM MultipleAnswers WHERE QuestionNum = 1")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM MultipleAnswers WHERE QuestionNum = 3")), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT NumberOfQuestions FROM Questionnaires")), 4);
    // After the reload, the first subsection holds the renumbered 0, 1, 2, and the emptied
    // subsection remains with no questions.
    EXPECT_EQ(window.outline[0].Subsections[0].Questions, (std::vector<qint32>{0, 1, 2}));
    EXPECT_TRUE(window.outline[0].Subsections[1].Questions.empty());
}

TEST_F(LoaderAndSave, QuestionSectionIsTheNodePosition)
{
    makeHeader();
    // A wrong packed position is set on purpose; the save must not use it.
    header.Questions[3].QuestionSection = PackQuestionSection(7, 3); // stale
    save(header, tree);
    // The stored QuestionSection is recomputed from the node, and Pick sits in section 1,
    // subsection 0.
    EXPECT_EQ(count(QStringLiteral("SELECT QuestionSection FROM Questions WHERE QuestionNum = 3")), PackQuestionSection(1, 0));
}

TEST_F(LoaderAndSave, EmptyQuestionnaireStillWritesItsSections)
{
    header.Name = QStringLiteral("Empty");
    tree = {SSection{QStringLiteral("A"), {SSubsection{QStringLiteral("a1"), {}}, SSubsection{QStringLiteral("a2"), {}}}}};
    EXPECT_EQ(save(header, tree), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Questions")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT NumberOfQuestions FROM Questionnaires WHERE Name = 'Empty'")), 0);
    // Both subsection rows are still written, although no question refers to them.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Subsections WHERE SectionNum = 0")), 2);
}

// A write that fails anywhere, the list's rewrite included, leaves the
// database, the list and the header as they were.
TEST_F(LoaderAndSave, AFailingWriteChangesNoRowAndNoEntry)
{
    // Each trigger aborts a different insert or delete, so the failure comes either while writing
    // the questionnaire's own rows or during one of the two steps that rewrite the list.
    const struct { const char *what; const char *trigger; } cases[] = {
        // Subsections is the last of the questionnaire's own rows.
        {"the questionnaire's rows", "BEFORE INSERT ON Subsections"},
        {"the list's rewrite", "BEFORE DELETE ON Questionnaires"},
        {"the list's new rows", "BEFORE INSERT ON Questionnaires"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass starts from a fresh header and a good save, so edits and failures from the
        // previous case do not carry over.
        makeHeader();
        save(header, tree);
        const QStringList before = dumpAll();
        const auto entriesBefore = list.QuestionnaireEntries;

        // RAISE(ABORT) in the SQLite trigger makes the matching statement fail, which must reach
        // the test as DatabaseError from Save.
        db.Execute(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'full'); END").arg(QLatin1String(c.trigger)));
        // The edits change a question text, the question count, the tree, the header and a report
        // text, so every kind of row would change if the write went through.
        header.Questions[0].Question = QStringLiteral("Changed");
        header.Questions.pop_back(); // a changed question count for the list entry
        tree[1].Subsections[0].Questions.clear();
        header.Standard = QStringLiteral("Other");
        header.ReportTexts.SetReportText(0, 0, QStringLiteral("{changed}"));
        EXPECT_THROW(save(header, tree), DatabaseError);
        // The rows, the list entries and the caller's change flag must all be as they were before
        // the failed save, and no transaction may stay open.
        EXPECT_EQ(dumpAll(), before);
        EXPECT_EQ(list.QuestionnaireEntries, entriesBefore);
        EXPECT_TRUE(header.ReportTexts.TextsChanged);
        EXPECT_EQ(db.TransactionDepth(), 0);
        // Dropping the trigger lets the next case's first save succeed.
        db.Execute(QStringLiteral("DROP TRIGGER refuse"));
    }
}

TEST_F(LoaderAndSave, TraceLines)
{
    // Restores the working directory when the test ends, even when an assertion returns early.
    struct CurrentDir {
        QString previous = QDir::currentPath();
        ~CurrentDir() { QDir::setCurrent(previous); }
    } restore;
    // The log file is read from the test directory below, so the current directory is switched
    // there before logging.
    QDir::setCurrent(dir.path());
    makeHeader();
    AppLog log;
    save(header, tree, &log);
    QFile file(dir.file(QStringLiteral("ReportdeskLog.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The exact bytes fix the two trace lines Save writes, the second one ending in FileSaved.
    EXPECT_EQ(file.readAll(), QByteArray("\\Sections [Save():265] \n\\Sections [Save():557] FileSaved\n"));
}

TEST_F(LoaderAndSave, GapsAndRepeatsInStoredNumbersDropNoQuestion)
{
    const QString n = QStringLiteral("Gappy");
    // Rows are inserted by hand to give stored numbers that the saver would not produce: an
    // out-of-order start, a gap and a repeat.
    db.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, NumberOfQuestions) VALUES (?, 2)"), {n});
    db.Execute(QStringLiteral("INSERT INTO Sections (Name, SectionNum, Section) VALUES (?, 0, 'S')"), {n});
    db.Execute(QStringLiteral("INSERT INTO Subsections (Name, SectionNum, SubsectionNum, Subsection) VALUES (?, 0, 0, '')"), {n});
    // Numbers 5, 0, 2, 2 in insertion order; a code-12 question with two texts.
    const struct { int num; const char *text; int type; } rows[] = {{5, "five", 1}, {0, "zero", 12}, {2, "two a", 1}, {2, "two b", 1}};
    for (const auto &r : rows)
        db.Execute(QStringLiteral("INSERT INTO Questions (Name, QuestionNum, Question, Type, QuestionSection, ReportSection) "
                                  "VALUES (?, ?, ?, ?, 0, '0')"),
                   {n, r.num, QLatin1String(r.text), r.type});
    // The two choices belong to stored number 0, the code-12 question.
    db.Execute(QStringLiteral("INSERT INTO MultipleAnswers (Name, QuestionNum, AnswerNum, MultipleAnswer) VALUES (?, 0, 0, 'x')"), {n});
    db.Execute(QStringLiteral("INSERT INTO MultipleAnswers (Name, QuestionNum, AnswerNum, MultipleAnswer) VALUES (?, 0, 1, 'y')"), {n});
    // Reports rows are keyed by stored question number: one row for 5, and one for answer 1 of the
    // repeated number 2.
    db.Execute(QStringLiteral("INSERT INTO Reports (Name, QuestionNum, AnswerNum, ReportText) VALUES (?, 5, 0, '{five}')"), {n});
    db.Execute(QStringLiteral("INSERT INTO Reports (Name, QuestionNum, AnswerNum, ReportText) VALUES (?, 2, 1, '{two}')"), {n});

    RecordingWindow window;
    const tagTEMPLATEHEADER loaded = load(n, window);
    // Questions are ordered by stored number, with the two 2s kept in insertion order, and
    // renumbered 0 to 3, so none is lost to the gap or the repeat.
    ASSERT_EQ(loaded.Questions.size(), 4u);
    EXPECT_EQ(loaded.Questions[0].Question, QStringLiteral("zero"));
    EXPECT_EQ(loaded.Questions[0].MultipleAnswer, (std::array<QString, 5>{QStringLiteral("x"), QStringLiteral("y"), QString(), {}, {}}));
    EXPECT_EQ(loaded.Questions[1].Question, QStringLiteral("two a"));
    EXPECT_EQ(loaded.Questions[2].Question, QStringLiteral("two b"));
    EXPECT_EQ(loaded.Questions[3].Question, QStringLiteral("five"));
    // The report row of the repeated number lands only on the first question with that number; the
    // second gets an empty text.
    EXPECT_EQ(loaded.ReportTexts.Entry(1).Texts[1], QStringLiteral("{two}"));
    EXPECT_TRUE(loaded.ReportTexts.Entry(2).Texts[1].isEmpty());
    EXPECT_EQ(loaded.ReportTexts.Entry(3).Texts[0], QStringLiteral("{five}"));
    // All four questions land in the one subsection, since every row has QuestionSection 0.
    EXPECT_EQ(window.questionOrder, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(window.errors, 2); // the repeated number, the empty subsection name
    ASSERT_EQ(window.outline.size(), 1u);
    // The subsection with an empty name is still kept in the outline.
    EXPECT_EQ(window.outline[0].Subsections.size(), 1u);
}

TEST_F(LoaderAndSave, NewQuestionnaireSendsNothing)
{
    // A questionnaire with no rows in the database, loaded without calling ReadHeader first.
    tagTEMPLATEHEADER fresh;
    fresh.Name = QStringLiteral("Brand New");
    QuestionnaireDocument document;
    document.Load(fresh, {});
    RecordingWindow window;
    QuestionnaireLoader loader(db);
    loader.SetControls(&window);
    loader.SetDocument(&document);
    // With nothing stored, LoadQuestionnaire gives no questions and an empty outline, uses the
    // header's name as the root and still makes the finish call.
    loader.LoadQuestionnaire();
    window.take(document, loader);
    EXPECT_TRUE(document.Questions().empty());
    EXPECT_TRUE(window.outline.empty());
    EXPECT_EQ(window.root, QStringLiteral("Brand New"));
    EXPECT_TRUE(window.finished);
    // ReadHeader returns false for a name that has no Questionnaires row.
    EXPECT_FALSE(loader.ReadHeader(QStringLiteral("Brand New")));
}
