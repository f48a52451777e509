/*
 * Tests QuestionnaireDocument's editing API. Each edit is applied to a freshly loaded
 * six-question, two-section document, and the test checks the exact signals emitted, the modified
 * flag, the resulting outline, and that every placed question's QuestionSection matches its place.
 * Further tests cover how Load and MarkSaved clear the flag and where a question with nowhere to
 * go is put. Using the database fixture, a document is saved and read back through
 * QuestionnaireLoader, a failed save is shown to keep the document modified, and FindInQuestions
 * is shown to read the document's current questions.
 */
#include "QuestionnaireFixture.h"
#include "questionnaires/FindInQuestions.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/QuestionnaireSaver.h"
#include "questionnaires/QuestionnaireLoader.h"

#include <functional>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Only the text is set, so the record keeps the default Type 1 and QuestionSection 0.
tagRQuestion Question(const QString &text)
{
    tagRQuestion q;
    q.Question = text;
    return q;
}

// Two sections: S0 with A [0, 1, 2] and B [3]; S1 with C [4, 5].
void LoadSmall(QuestionnaireDocument &document)
{
    // Each question i gets report text "{ri}" in slot 0, so a test can see where a question's
    // texts went after a move, swap or removal.
    tagTEMPLATEHEADER header;
    header.Name = S("Small");
    header.Standard = S("Std");
    for (int i = 0; i < 6; ++i) {
        header.Questions.push_back(Question(QStringLiteral("q%1").arg(i)));
        header.ReportTexts.SetReportText(i, 0, QStringLiteral("{r%1}").arg(i));
    }
    const QuestionnaireOutline outline = {
        SSection{S("S0"), {SSubsection{S("A"), {0, 1, 2}}, SSubsection{S("B"), {3}}}},
        SSection{S("S1"), {SSubsection{S("C"), {4, 5}}}}};
    // The header's QuestionSection values are made to agree with the outline before Load;
    // ExpectPlacesInStep checks that this still holds after each edit.
    for (size_t s = 0; s < outline.size(); ++s)
        for (size_t b = 0; b < outline[s].Subsections.size(); ++b)
            for (const qint32 q : outline[s].Subsections[b].Questions)
                header.Questions[size_t(q)].QuestionSection = PackQuestionSection(int(s), int(b));
    document.Load(header, outline);
}

// Every signal of a document, in order, as "name(arguments)".
class Recorder
{
public:
    // Records every signal as text, such as "sectionInserted(2,-1)", where -1 stands for the
    // section itself rather than one of its subsections.
    explicit Recorder(QuestionnaireDocument &d)
    {
        auto add = [this](const QString &entry) { signals_.append(entry); };
        // one, two and three build slots for signals with one, two or three int arguments, each
        // with the signal name captured.
        auto one = [add](const char *name) { return [add, name](int a) { add(QStringLiteral("%1(%2)").arg(S(name)).arg(a)); }; };
        auto two = [add](const char *name) {
            return [add, name](int a, int b) { add(QStringLiteral("%1(%2,%3)").arg(S(name)).arg(a).arg(b)); };
        };
        auto three = [add](const char *name) {
            return [add, name](int a, int b, int c) { add(QStringLiteral("%1(%2,%3,%4)").arg(S(name)).arg(a).arg(b).arg(c)); };
        };
        QObject::connect(&d, &QuestionnaireDocument::reset, [add] { add(S("reset")); });
        QObject::connect(&d, &QuestionnaireDocument::headerChanged, [add] { add(S("headerChanged")); });
        QObject::connect(&d, &QuestionnaireDocument::sectionInserted, two("sectionInserted"));
        QObject::connect(&d, &QuestionnaireDocument::sectionRenamed, two("sectionRenamed"));
        QObject::connect(&d, &QuestionnaireDocument::sectionRemoved, two("sectionRemoved"));
        QObject::connect(&d, &QuestionnaireDocument::sectionsSwapped, three("sectionsSwapped"));
        QObject::connect(&d, &QuestionnaireDocument::subsectionMoved, three("subsectionMoved"));
        QObject::connect(&d, &QuestionnaireDocument::questionInserted, one("questionInserted"));
        QObject::connect(&d, &QuestionnaireDocument::questionRemoved, one("questionRemoved"));
        QObject::connect(&d, &QuestionnaireDocument::questionsSwapped, two("questionsSwapped"));
        QObject::connect(&d, &QuestionnaireDocument::questionMoved, one("questionMoved"));
        QObject::connect(&d, &QuestionnaireDocument::questionChanged, one("questionChanged"));
        QObject::connect(&d, &QuestionnaireDocument::reportTextChanged, two("reportTextChanged"));
        // modifiedChanged carries a bool, recorded as true or false.
        QObject::connect(&d, &QuestionnaireDocument::modifiedChanged,
                         [add](bool m) { add(m ? S("modifiedChanged(true)") : S("modifiedChanged(false)")); });
    }
    QStringList signals_;
};

// The names and question indexes of an outline, one line per subsection.
QStringList Describe(const QuestionnaireOutline &outline)
{
    // The loaded small document gives "S0", "  A [0,1,2]", "  B [3]", "S1" and "  C [4,5]"; an
    // empty subsection shows as "[]".
    QStringList lines;
    for (const SSection &s : outline) {
        lines.append(s.Name);
        for (const SSubsection &b : s.Subsections) {
            QStringList indexes;
            for (const qint32 q : b.Questions)
                indexes.append(QString::number(q));
            lines.append(QStringLiteral("  ") + b.Name + QStringLiteral(" [") + indexes.join(QLatin1Char(',')) + QLatin1Char(']'));
        }
    }
    return lines;
}

// Each placed question's QuestionSection is its place.
void ExpectPlacesInStep(const QuestionnaireDocument &d, const char *name)
{
    // The ASSERT on an index outside the question list returns only from this helper, so the
    // calling test goes on.
    const QuestionnaireOutline &outline = d.Outline();
    for (size_t s = 0; s < outline.size(); ++s)
        for (size_t b = 0; b < outline[s].Subsections.size(); ++b)
            for (const qint32 q : outline[s].Subsections[b].Questions) {
                ASSERT_TRUE(q >= 0 && q < d.QuestionCount()) << name;
                EXPECT_EQ(d.Questions()[size_t(q)].QuestionSection, PackQuestionSection(int(s), int(b))) << name << " q" << q;
            }
}

} // namespace

// Each case starts from a freshly loaded document, so no edit sees another's effects. An empty
// signal list means the edit must be a no-op, so the document must stay unmodified.
TEST(QuestionnaireDocument, EachEditEmitsItsSignalsAndSetsTheModifiedFlag)
{
    const QString modified = S("modifiedChanged(true)");
    struct Case
    {
        const char *name;
        std::function<void(QuestionnaireDocument &)> edit;
        QStringList signals_;
        QStringList outline; // empty: the small outline as loaded
        // An optional extra check run after the common ones.
        std::function<void(const QuestionnaireDocument &)> check = {};
    };
    const QStringList small = {S("S0"), S("  A [0,1,2]"), S("  B [3]"), S("S1"), S("  C [4,5]")};
    // Section signals take (section, subsection), and a name already taken gets a numbered suffix:
    // AddSection("S0") becomes section 2 named "S0 (1)". Refused edits are expected to emit
    // nothing: a missing section, an unchanged name, a swap with no neighbour, an index out of
    // range, and unchanged text.
    const Case cases[] = {
        {"header unchanged", [](auto &d) { d.SetHeader(S("Small"), S("Std"), QString()); }, {}, {}},
        {"header renamed", [](auto &d) { d.SetHeader(S("Large"), S("Std"), QString()); }, {S("headerChanged"), modified}, {},
         [](auto &d) { EXPECT_EQ(d.Name(), S("Large")); }},
        {"section added with a taken name", [](auto &d) { EXPECT_EQ(d.AddSection(S("S0")), 2); },
         {S("sectionInserted(2,-1)"), modified}, small + QStringList{S("S0 (1)")}},
        {"subsection added", [](auto &d) { EXPECT_EQ(d.AddSubsection(1, S("C")), 1); },
         {S("sectionInserted(1,1)"), modified}, small + QStringList{S("  C (1) []")}},
        {"subsection added to no section", [](auto &d) { EXPECT_EQ(d.AddSubsection(7, S("X")), -1); }, {}, {}},
        {"rename to the same name", [](auto &d) { d.RenameSection(0, 0, S("A")); }, {}, {}},
        {"subsection renamed", [](auto &d) { d.RenameSection(0, 0, S("Z")); }, {S("sectionRenamed(0,0)"), modified},
         {S("S0"), S("  Z [0,1,2]"), S("  B [3]"), S("S1"), S("  C [4,5]")}},
        {"section renamed", [](auto &d) { d.RenameSection(1, -1, S("T")); }, {S("sectionRenamed(1,-1)"), modified},
         {S("S0"), S("  A [0,1,2]"), S("  B [3]"), S("T"), S("  C [4,5]")}},
        {"section removed: its questions stay without a place", [](auto &d) { d.RemoveSection(0, -1); },
         {S("sectionRemoved(0,-1)"), modified}, {S("S1"), S("  C [4,5]")},
         [](auto &d) {
             // Removing a section removes only its places: all 6 questions remain, and question 0
             // now has no place.
             EXPECT_EQ(d.QuestionCount(), 6);
             EXPECT_FALSE(d.PlaceOf(0, nullptr, nullptr, nullptr));
         }},
        {"subsection removed", [](auto &d) { d.RemoveSection(0, 0); }, {S("sectionRemoved(0,0)"), modified},
         {S("S0"), S("  B [3]"), S("S1"), S("  C [4,5]")}},
        {"sections swapped", [](auto &d) { d.SwapSections(0, -1, 1); }, {S("sectionsSwapped(0,-1,1)"), modified},
         {S("S1"), S("  C [4,5]"), S("S0"), S("  A [0,1,2]"), S("  B [3]")}},
        {"subsections swapped", [](auto &d) { d.SwapSections(0, 0, 1); }, {S("sectionsSwapped(0,0,1)"), modified},
         {S("S0"), S("  B [3]"), S("  A [0,1,2]"), S("S1"), S("  C [4,5]")}},
        {"swap with no sibling", [](auto &d) { d.SwapSections(1, -1, 2); }, {}, {}},
        {"subsection moved to another section", [](auto &d) { d.MoveSubsection(0, 0, 1); },
         {S("subsectionMoved(0,0,1)"), modified}, {S("S0"), S("  B [3]"), S("S1"), S("  C [4,5]"), S("  A [0,1,2]")}},
        {"question appended with its texts",
         [](auto &d) {
             // Only report slot 2 is given a text, and it is copied to the new question.
             CharPointer texts;
             texts.Texts[2] = S("{copied}");
             // Appending to section 0, subsection 1 (B) gives the next free index, 6.
             EXPECT_EQ(d.AppendQuestion(0, 1, Question(S("new")), texts), 6);
         },
         {S("questionInserted(6)"), modified}, {S("S0"), S("  A [0,1,2]"), S("  B [3,6]"), S("S1"), S("  C [4,5]")},
         [](auto &d) {
             EXPECT_EQ(d.ReportText(6, 2), S("{copied}"));
             // Taking on copied report texts marks the texts as changed.
             EXPECT_TRUE(d.ReportTexts().TextsChanged);
         }},
        {"question inserted: later indexes move up",
         [](auto &d) {
             // Inserting at index 1 shifts old questions 1 to 5 up to 2 to 6 in every subsection
             // and moves their report texts with them. The new question goes to C, listed first,
             // as "C [1,5,6]".
             tagRQuestion q = Question(S("inserted"));
             q.QuestionSection = PackQuestionSection(1, 0);
             d.InsertQuestion(1, q);
         },
         {S("questionInserted(1)"), modified}, {S("S0"), S("  A [0,2,3]"), S("  B [4]"), S("S1"), S("  C [1,5,6]")},
         [](auto &d) {
             EXPECT_EQ(d.Questions()[1].Question, S("inserted"));
             EXPECT_EQ(d.ReportText(1, 0), QString());
             EXPECT_EQ(d.ReportText(2, 0), S("{r1}"));
         }},
        {"question inserted where no place exists falls back to the last one before it",
         [](auto &d) {
             tagRQuestion q = Question(S("far"));
             // Place (9, 9) does not exist; inserted at index 6, the question joins C, which holds
             // question 5, the last one before it.
             q.QuestionSection = PackQuestionSection(9, 9);
             d.InsertQuestion(6, q);
         },
         {S("questionInserted(6)"), modified}, {S("S0"), S("  A [0,1,2]"), S("  B [3]"), S("S1"), S("  C [4,5,6]")}},
        {"question removed: later indexes move down", [](auto &d) { d.RemoveQuestion(1); },
         {S("questionRemoved(1)"), modified}, {S("S0"), S("  A [0,1]"), S("  B [2]"), S("S1"), S("  C [3,4]")},
         [](auto &d) { EXPECT_EQ(d.ReportText(1, 0), S("{r2}")); }},
        {"question outside the list removed", [](auto &d) { d.RemoveQuestion(99); }, {}, {}},
        {"questions swapped", [](auto &d) { d.SwapQuestions(0, 1); }, {S("questionsSwapped(0,1)"), modified}, {},
         [](auto &d) {
             // Swapping moves report texts along with the questions.
             EXPECT_EQ(d.Questions()[0].Question, S("q1"));
             EXPECT_EQ(d.ReportText(0, 0), S("{r1}"));
         }},
        {"question swapped with itself", [](auto &d) { d.SwapQuestions(2, 2); }, {}, {}},
        {"question moved to another subsection", [](auto &d) { d.MoveQuestion(5, 0, 0); },
         {S("questionMoved(5)"), modified}, {S("S0"), S("  A [0,1,2,5]"), S("  B [3]"), S("S1"), S("  C [4]")}},
        {"question stored unchanged", [](auto &d) { d.SetQuestion(0, d.Questions()[0]); }, {}, {}},
        {"question text changed", [](auto &d) { d.SetQuestion(0, Question(S("edited"))); },
         {S("questionChanged(0)"), modified}, {},
         [](auto &d) {
             EXPECT_EQ(d.Questions()[0].Question, S("edited"));
             EXPECT_EQ(d.Questions()[0].QuestionSection, PackQuestionSection(0, 0)); // the place stays
         }},
        {"report text unchanged", [](auto &d) { d.SetReportText(0, 0, S("{r0}")); }, {}, {}},
        {"report text changed", [](auto &d) { d.SetReportText(0, 3, S("{x}")); },
         {S("reportTextChanged(0,3)"), modified}, {}},
        {"two edits: one modifiedChanged",
         [](auto &d) {
             // The flag is set by the first rename, so modifiedChanged(true) comes once, after the
             // first sectionRenamed, and the second rename adds only its own signal.
             d.RenameSection(0, -1, S("One"));
             d.RenameSection(0, -1, S("Two"));
         },
         {S("sectionRenamed(0,-1)"), modified, S("sectionRenamed(0,-1)")},
         {S("Two"), S("  A [0,1,2]"), S("  B [3]"), S("S1"), S("  C [4,5]")}},
    };
    for (const Case &c : cases) {
        QuestionnaireDocument d;
        LoadSmall(d);
        ASSERT_FALSE(d.IsModified());
        Recorder recorder(d);
        c.edit(d);
        EXPECT_EQ(recorder.signals_, c.signals_) << c.name;
        // The document counts as modified exactly when the edit emitted signals.
        EXPECT_EQ(d.IsModified(), !c.signals_.isEmpty()) << c.name;
        EXPECT_EQ(Describe(d.Outline()), c.outline.isEmpty() ? small : c.outline) << c.name;
        ExpectPlacesInStep(d, c.name);
        if (c.check)
            c.check(d);
    }
}

// Load emits reset, and emits modifiedChanged(false) only when the document was modified before.
// MarkSaved clears both the modified flag and TextsChanged.
TEST(QuestionnaireDocument, LoadAndSavedClearTheFlag)
{
    QuestionnaireDocument d;
    Recorder recorder(d);
    LoadSmall(d);
    EXPECT_EQ(recorder.signals_, QStringList{S("reset")});
    d.SetReportText(0, 0, S("{changed}"));
    d.MarkSaved();
    EXPECT_FALSE(d.IsModified());
    EXPECT_FALSE(d.ReportTexts().TextsChanged);
    EXPECT_EQ(recorder.signals_.mid(1), (QStringList{S("reportTextChanged(0,0)"), S("modifiedChanged(true)"),
                                                     S("modifiedChanged(false)")}));
    d.AddSection(S("X"));
    recorder.signals_.clear();
    LoadSmall(d);
    EXPECT_EQ(recorder.signals_, (QStringList{S("reset"), S("modifiedChanged(false)")}));
}

// Inserting into a section with no subsections creates "New Subsection"; inserting into an empty
// outline also creates "New Section" to hold it.
TEST(QuestionnaireDocument, AQuestionWithNoSubsectionToGoToGetsANewOne)
{
    QuestionnaireDocument d;
    tagTEMPLATEHEADER header;
    header.Name = S("Empty");
    d.Load(header, {SSection{S("Only"), {}}});
    d.InsertQuestion(0, tagRQuestion::NewQuestion());
    EXPECT_EQ(Describe(d.Outline()), (QStringList{S("Only"), S("  New Subsection [0]")}));
    QuestionnaireDocument none;
    none.Load(header, {});
    none.InsertQuestion(0, tagRQuestion::NewQuestion());
    EXPECT_EQ(Describe(none.Outline()), (QStringList{S("New Section"), S("  New Subsection [0]")}));
}

// Editing, saving and finding with no window at all.
class QuestionnaireDocumentDb : public QuestionnaireFixture
{
protected:
    // The list is loaded before any save, because QuestionnaireSaver::Save takes it and the list
    // tests show a list that did not load is never written.
    void SetUp() override
    {
        QuestionnaireFixture::SetUp();
        ASSERT_TRUE(list.LoadQuestionnaireList(db));
        folders = {dir.path(), dir.path()};
    }

    QuestionnaireList list;
    QuestionnaireSaver::Folders folders;
};

TEST_F(QuestionnaireDocumentDb, EditedSavedAndLoadedAgain)
{
    QuestionnaireDocument d;
    LoadSmall(d);
    // Save returns the number of questions written, here all 6.
    ASSERT_EQ(QuestionnaireSaver::Save(db, folders, d, list), 6);
    d.SwapQuestions(0, 1);
    d.MoveQuestion(5, 0, 1);
    d.RemoveSection(1, -1); // question 4 loses its place and is not written
    d.SetReportText(3, 5, S("{five}"));
    d.RenameSection(0, 1, S("Renamed"));
    ASSERT_TRUE(d.IsModified());
    // After the edits, S0 holds A [0,1,2] and the renamed B [3,5], and the S1 section with
    // question 4 is gone, so 5 questions are written and the list entry's count follows.
    EXPECT_EQ(QuestionnaireSaver::Save(db, folders, d, list), 5);
    EXPECT_FALSE(d.IsModified());
    EXPECT_FALSE(d.ReportTexts().TextsChanged);
    EXPECT_EQ(count(S("SELECT NumberOfQuestions FROM Questionnaires WHERE Name = 'Small'")), 5);

    QuestionnaireDocument loaded;
    tagTEMPLATEHEADER header;
    header.Name = S("Small");
    // An empty document is loaded first so the loader has a named document to fill, and reading
    // through the loader leaves it unmodified.
    loaded.Load(header, {});
    QuestionnaireLoader loader(db);
    loader.SetDocument(&loaded);
    ASSERT_TRUE(loader.ReadHeader(S("Small")));
    loader.LoadQuestionnaire();
    EXPECT_EQ(loader.LoadErrors(), 0);
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(loaded.Standard(), S("Std"));
    // On reading back, the questions are numbered 0 to 4 with no gap, so saved question 5 becomes
    // 4. Slot 0 of question 0 holds "{r1}" because the swap moved texts along with the questions.
    EXPECT_EQ(Describe(loaded.Outline()), (QStringList{S("S0"), S("  A [0,1,2]"), S("  Renamed [3,4]")}));
    const QStringList texts = {S("q1"), S("q0"), S("q2"), S("q3"), S("q5")};
    ASSERT_EQ(loaded.QuestionCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loaded.Questions()[size_t(i)].Question, texts[i]) << i;
    EXPECT_EQ(loaded.ReportText(0, 0), S("{r1}"));
    EXPECT_EQ(loaded.ReportText(3, 5), S("{five}"));
    ExpectPlacesInStep(loaded, "loaded");
}

TEST_F(QuestionnaireDocumentDb, AFailedSaveKeepsTheDocumentModified)
{
    QuestionnaireDocument d;
    LoadSmall(d);
    d.SetReportText(0, 0, S("{changed}"));
    // The trigger aborts every insert into Subsections, so Save fails partway and throws. The
    // document keeps both flags, and the list gains no entry.
    db.Execute(S("CREATE TRIGGER refuse BEFORE INSERT ON Subsections BEGIN SELECT RAISE(ABORT, 'full'); END"));
    EXPECT_THROW(QuestionnaireSaver::Save(db, folders, d, list), DatabaseError);
    EXPECT_TRUE(d.IsModified());
    EXPECT_TRUE(d.ReportTexts().TextsChanged);
    EXPECT_EQ(list.QuestionnaireCount(), 0);
}

TEST_F(QuestionnaireDocumentDb, FindFollowsTheDocumentsEdits)
{
    QuestionnaireDocument d;
    LoadSmall(d);
    // Find reads d.Header(), so each call sees the questions as they stand after the edits; each
    // hit is written as "index:text".
    auto find = [&](const QString &text) {
        QStringList hits;
        for (const FindHit &hit : FindInQuestions::Find(d.Header(), text, FindInQuestions::QuestionText))
            hits.append(QStringLiteral("%1:%2").arg(hit.QuestionIndex).arg(hit.Text));
        return hits;
    };
    EXPECT_EQ(find(S("q3")), QStringList{S("3:q3")});
    d.SetQuestion(3, Question(S("tank q3")));
    // Removing question 0 moves "tank q3" down to index 2; the insert at 0 below moves it back to
    // 3.
    d.RemoveQuestion(0);
    EXPECT_EQ(find(S("q3")), QStringList{S("2:tank q3")});
    d.InsertQuestion(0, Question(S("tank first")));
    EXPECT_EQ(find(S("tank")), (QStringList{S("0:tank first"), S("3:tank q3")}));
}
