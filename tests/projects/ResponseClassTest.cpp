/*
 * Drives ResponseClass against a temporary project store, where answers live in the data database
 * and questions in the questionnaire database. Each test loads a survey, edits it, saves it, and
 * checks either the stored rows or a fresh load. The fixture registers the three-question
 * questionnaire Q and one survey of it, so most tests see three answers. The expected rows show
 * the storage scheme: one row per non-empty string, one for every integer and flag, and instance
 * fields at slots whose high byte is the instance number plus one. A load must come before any
 * edit or save, and Close empties the document again.
 */
#include "ProjectStoreFixture.h"

#include "platform/AppLog.h"
#include "projects/ResponseClass.h"
#include "projects/SurveyLoadProgress.h"

#include <QFile>
#include <climits>
#include <functional>

namespace {
// Builds an answer whose first string is text and which holds the given number of instances.
// Instance k sets string k % 5, sets integer 4 to k, and sets flag 9 when k is odd, so
// neighbouring instances differ in every kind of field. InstanceCount is set to match the vector:
// 2 gives two instances and a count of 2.
SAnswer answerWith(const QString &text, int instances)
{
    SAnswer a;
    a.Strings[0] = text;
    for (int k = 0; k < instances; ++k) {
        SAnswer instance;
        instance.Strings[k % 5] = QStringLiteral("entry %1").arg(k);
        instance.Ints[4] = k;
        instance.Bools[9] = k % 2 == 1;
        a.Instances.push_back(instance);
    }
    a.InstanceCount = instances;
    return a;
}

// Progress sink that keeps every status text in order and the last maximum, which stays -1 until
// set, so a test can compare what a load reported.
class RecordingProgress : public SurveyLoadProgress
{
public:
    QStringList texts;
    int maximum = -1;
    void SetStatusText(const QString &text) override { texts << text; }
    void SetProgressMaximum(int m) override { maximum = m; }
};
} // namespace

// Each test starts from a project holding questionnaire Q with three questions and one survey of
// it; id is that survey's key for every load and save call.
class ResponseClassTest : public ProjectStoreFixture
{
protected:
    void SetUp() override
    {
        ProjectStoreFixture::SetUp();
        addQuestionnaire(QStringLiteral("Q"), 3);
        createProject();
        id = addSurvey(QStringLiteral("Survey"));
    }
    qint32 id = 0;
};

TEST_F(ResponseClassTest, SavedAnswersLoadBackEqual)
{
    // Each case edits answer 1 of the survey as loaded, so it builds on what the previous case
    // saved. It then saves and compares a second, fresh load with the document that did the
    // saving.
    const struct {
        const char *name;
        std::function<void(SAnswer &)> edit;
    } cases[] = {
        {"first and last string", [](SAnswer &a) { a.Strings = {QStringLiteral("a"), {}, {}, {}, QStringLiteral("b")}; }},
        {"multi-line text", [](SAnswer &a) { a.Strings[2] = QStringLiteral("line 1\r\nline 2\r\n\u00e9"); }},
        {"integer limits", [](SAnswer &a) { a.Ints = {INT_MIN, INT_MAX, -1, 0, 1}; }},
        {"all flags", [](SAnswer &a) { a.Bools.fill(true); }},
        {"visited", [](SAnswer &a) { a.Visited = true; }},
        {"two instances", [](SAnswer &a) { a = answerWith(QStringLiteral("x"), 2); }},
        {"127 instances", [](SAnswer &a) { a = answerWith(QString(), 127); }},
    };
    for (const auto &c : cases) {
        ResponseClass survey(dataDB, questionDB);
        ASSERT_TRUE(survey.GetResponsesFromFile(id).Ok());
        SAnswer edited = survey.AnswerAt(1);
        c.edit(edited);
        survey.StoreAnswer(1, edited);
        ASSERT_TRUE(survey.SaveResponsesToFile(id).Ok()) << c.name;

        ResponseClass loaded(dataDB, questionDB);
        ASSERT_TRUE(loaded.GetResponsesFromFile(id).Ok()) << c.name;
        ASSERT_EQ(loaded.AnswerCount(), survey.AnswerCount()) << c.name;
        for (int i = 0; i < survey.AnswerCount(); ++i) {
            // Both checks are kept: a load that returns equal values but different instances would
            // pass the first and fail the second.
            EXPECT_FALSE(ResponseClass::AnswersDiffer(loaded.AnswerAt(i), survey.AnswerAt(i))) << c.name << " " << i;
            // Visited, instance counts and the instances themselves too.
            EXPECT_EQ(loaded.AnswerAt(i), survey.AnswerAt(i)) << c.name << " " << i;
        }
    }
}

TEST_F(ResponseClassTest, AnswersReadLaterByRangeEqualTheFullLoad)
{
    {
        // Three answers with distinct values and instance counts 1, 2 and 3 are saved, with answer
        // 1 left unvisited. The document is then dropped, so every later read comes from the rows
        // alone.
        ResponseClass survey(dataDB, questionDB);
        ASSERT_TRUE(survey.GetResponsesFromFile(id).Ok());
        for (int i = 0; i < 3; ++i) {
            SAnswer a = answerWith(QStringLiteral("answer %1").arg(i), i + 1);
            a.Ints[i] = 10 + i;
            a.Bools[i] = true;
            a.Visited = i != 1;
            survey.StoreAnswer(i, a);
        }
        ASSERT_TRUE(survey.SaveResponsesToFile(id).Ok());
    }
    // A row written later for answer 1 wins within a range as it does in
    // the full load.
    dataDB.Execute(QStringLiteral("INSERT INTO SurveyStrings VALUES (?, 1, 0, 'rewritten')"), {id});
    // The full load is the reference that each ranged read below is compared with.
    ResponseClass full(dataDB, questionDB);
    ASSERT_TRUE(full.GetResponsesFromFile(id).Ok());
    ASSERT_EQ(full.AnswerAt(1).Strings[0], QStringLiteral("rewritten"));

    ResponseClass later(dataDB, questionDB);
    // With AnswerRows::Later the load reads the header and questions and sizes the answers, but
    // leaves every answer empty until LoadAnswers asks for it.
    ASSERT_TRUE(later.GetResponsesFromFile(id, nullptr, ResponseClass::AnswerRows::Later).Ok());
    ASSERT_EQ(later.AnswerCount(), 3);
    ASSERT_EQ(later.QuestionCount(), 3);
    // Ranges are half-open and cumulative. 0..0 reads nothing, and 1..2 reads only answer 1. -5..1
    // is clamped to 0..1 and adds answer 0, and 2..99 is clamped to the three answers and adds
    // answer 2. Answers read earlier stay as they were.
    const struct {
        int first;
        int last;
        std::vector<bool> read; // which answers hold their rows afterwards
    } steps[] = {
        {0, 0, {false, false, false}},
        {1, 2, {false, true, false}},
        {-5, 1, {true, true, false}}, // clamped to the questions
        {2, 99, {true, true, true}},
    };
    for (const auto &step : steps) {
        later.LoadAnswers(id, step.first, step.last);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(later.AnswerAt(i), step.read[size_t(i)] ? full.AnswerAt(i) : SAnswer{})
                << step.first << ".." << step.last << ": answer " << i;
    }
}

TEST_F(ResponseClassTest, AnswersReadWithoutVisitedMarksKeepEveryValue)
{
    {
        ResponseClass survey(dataDB, questionDB);
        ASSERT_TRUE(survey.GetResponsesFromFile(id).Ok());
        for (int i = 0; i < 3; ++i) {
            SAnswer a = answerWith(QStringLiteral("answer %1").arg(i), i + 1);
            a.Bools[i] = true;
            a.Visited = true;
            survey.StoreAnswer(i, a);
        }
        ASSERT_TRUE(survey.SaveResponsesToFile(id).Ok());
    }
    ResponseClass full(dataDB, questionDB);
    ASSERT_TRUE(full.GetResponsesFromFile(id).Ok());
    // Read keeps each stored Visited mark, while Skipped leaves Visited false; strings, integers,
    // flags and instances must still match the full load in both modes.
    for (const auto marks : {ResponseClass::VisitedMarks::Read, ResponseClass::VisitedMarks::Skipped}) {
        ResponseClass later(dataDB, questionDB);
        ASSERT_TRUE(later.GetResponsesFromFile(id, nullptr, ResponseClass::AnswerRows::Later).Ok());
        // The range 0..3 covers all three answers, since its end is exclusive.
        later.LoadAnswers(id, 0, 3, marks);
        for (int i = 0; i < 3; ++i) {
            SAnswer want = full.AnswerAt(i);
            ASSERT_TRUE(want.Visited);
            if (marks == ResponseClass::VisitedMarks::Skipped)
                want.Visited = false;
            EXPECT_EQ(later.AnswerAt(i), want) << "answer " << i << (marks == ResponseClass::VisitedMarks::Skipped);
        }
    }
}

TEST_F(ResponseClassTest, RowsWrittenForOneAnswer)
{
    // A separate one-question questionnaire keeps the written rows to a single answer, number 0.
    addQuestionnaire(QStringLiteral("One"), 1);
    const qint32 one = addSurvey(QStringLiteral("Single"), QStringLiteral("One"), 1);
    ResponseClass survey(dataDB, questionDB);
    ASSERT_TRUE(survey.GetResponsesFromFile(one).Ok());
    ASSERT_EQ(survey.AnswerCount(), 1);
    SAnswer a;
    a.Strings = {QStringLiteral("a"), {}, {}, {}, QStringLiteral("b")};
    a.Instances.resize(2);
    a.InstanceCount = 2;
    a.Instances[0].Strings[1] = QStringLiteral("first");
    a.Instances[1].Strings[1] = QStringLiteral("second");
    survey.StoreAnswer(0, a);
    ASSERT_TRUE(survey.SaveResponsesToFile(one).Ok());
    const qint32 surveyID = one;
    // The instance slots show the layout: Strings[1] of instance 0 goes to slot 16777217
    // (0x01000001), and that of instance 1 to 33554433 (0x02000001).
    const QString s = QString::number(surveyID);
    // The last instance is written first.
    EXPECT_EQ(rows(QStringLiteral("SurveyStrings"), surveyID),
              (QStringList{s + "|0|0|a", s + "|0|4|b", s + "|0|33554433|second", s + "|0|16777217|first"}));
    // Every integer and flag is written, zero or not. Five integers and ten flags, for the answer
    // and for each of its two instances, give 15 and 30 rows. Strings are written only when
    // non-empty, hence the four string rows above.
    EXPECT_EQ(rows(QStringLiteral("SurveyInts"), surveyID).size(), 15);
    EXPECT_EQ(rows(QStringLiteral("SurveyBools"), surveyID).size(), 30);
    // One Visited row is written for the answer, here answer 0 with a mark of 0.
    EXPECT_EQ(rows(QStringLiteral("Visited"), surveyID), QStringList{s + "|0|0"});
    // Only the template and the count of the survey's row change.
    EXPECT_EQ(rows(QStringLiteral("Surveys"), surveyID), QStringList{s + "|Single|One|ASTM|c:/t.doc|1"});
}

TEST_F(ResponseClassTest, InstancesGrowToTheHighestStoredNumber)
{
    // A single row at slot 0x03000001 (Strings[1] of the third instance) on answer 1 is enough to
    // grow its instances to three; the two instances before it stay empty.
    dataDB.Execute(QStringLiteral("INSERT INTO SurveyStrings VALUES (?, 1, ?, 'third')"), {id, 0x03000001});
    ResponseClass survey(dataDB, questionDB);
    ASSERT_TRUE(survey.GetResponsesFromFile(id).Ok());
    const SAnswer &a = survey.AnswerAt(1);
    ASSERT_EQ(a.Instances.size(), 3u);
    EXPECT_EQ(a.InstanceCount, 3);
    EXPECT_EQ(a.Instances[0], SAnswer{});
    EXPECT_EQ(a.Instances[1], SAnswer{});
    EXPECT_EQ(a.Instances[2].Strings[1], QStringLiteral("third"));
}

TEST_F(ResponseClassTest, OfTwoRowsForOneSlotTheLaterWrittenWins)
{
    // Written out of answer order, each slot twice: what a survey edited by
    // hand or merged from two files can hold.
    const struct {
        const char *table;
        qint64 answerNum;
        qint64 slot;
        const char *value;
    } rowsWritten[] = {
        {"SurveyStrings", 2, 0, "old"}, {"SurveyInts", 2, 1, "5"},    {"SurveyStrings", 0, 0x01000003, "old"},
        {"SurveyBools", 1, 9, "1"},     {"SurveyStrings", 2, 0, "new"}, {"SurveyInts", 0, 1, "3"},
        {"SurveyInts", 2, 1, "6"},      {"SurveyStrings", 0, 0x01000003, "new"}, {"SurveyBools", 1, 9, "0"},
    };
    // Rows are inserted in the listed order, so for each slot the second row is the later one: new
    // over old, 6 over 5, and 0 over 1 for flag 9 of answer 1.
    for (const auto &r : rowsWritten)
        dataDB.Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?)").arg(QLatin1String(r.table)),
                       {id, r.answerNum, r.slot, QString::fromLatin1(r.value)});
    ResponseClass survey(dataDB, questionDB);
    ASSERT_TRUE(survey.GetResponsesFromFile(id).Ok());
    EXPECT_EQ(survey.AnswerAt(2).Strings[0], QStringLiteral("new"));
    EXPECT_EQ(survey.AnswerAt(2).Ints[1], 6);
    EXPECT_EQ(survey.AnswerAt(0).Ints[1], 3);
    // Slot 0x01000003 puts Strings[3] into instance 0, and that row alone makes the instance
    // exist.
    ASSERT_EQ(survey.AnswerAt(0).Instances.size(), 1u);
    EXPECT_EQ(survey.AnswerAt(0).Instances[0].Strings[3], QStringLiteral("new"));
    EXPECT_FALSE(survey.AnswerAt(1).Bools[9]);
}

TEST_F(ResponseClassTest, RowsThatPointNowhereAreSkipped)
{
    const struct {
        const char *table;
        qint64 answerNum;
        qint64 slot;
    } bad[] = {
        {"SurveyStrings", 0, 5},          {"SurveyStrings", 0, 0x80000001LL}, {"SurveyStrings", 0, -1},
        {"SurveyStrings", -1, 0},         {"SurveyStrings", 3, 0},            {"SurveyStrings", 0, 0x100000000LL},
        {"SurveyInts", 0, 0x01000005},    {"SurveyInts", 1000000000, 0},      {"SurveyBools", 0, 10},
        {"SurveyBools", 0, 0xFF000000LL}, {"SurveyBools", 0, 0x7F00000A},
    };
    // Each bad row names a field index past the five strings, five integers or ten flags, a slot
    // that is negative or wider than 32 bits, an instance number out of range, or an answer number
    // that is negative or past both the questions and the stored count. All are inserted with
    // value 1.
    for (const auto &b : bad)
        dataDB.Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, 1)").arg(QLatin1String(b.table)), {id, b.answerNum, b.slot});
    dataDB.Execute(QStringLiteral("INSERT INTO Visited VALUES (?, -5, 1)"), {id});
    // A negative stored question count must not shrink the answers below the three questions read,
    // nor let answer 3 count as stored.
    dataDB.Execute(QStringLiteral("UPDATE Surveys SET nQuestions = -4 WHERE SurveyID = ?"), {id});
    ResponseClass survey(dataDB, questionDB);
    ASSERT_TRUE(survey.GetResponsesFromFile(id).Ok());
    ASSERT_EQ(survey.AnswerCount(), 3);
    // Every answer stays default, so no bad row was applied anywhere.
    for (const SAnswer &a : survey.Answers())
        EXPECT_EQ(a, SAnswer{});
}

TEST_F(ResponseClassTest, CountsComeFromTheQuestionsRead)
{
    // Stored with 10 questions, the questionnaire now has 12 (its own count
    // says 20): 12 answers, and the next save stores 12.
    addQuestionnaire(QStringLiteral("Grown"), 12, 1, 20);
    const qint32 grown = addSurvey(QStringLiteral("G"), QStringLiteral("Grown"), 10);
    ResponseClass survey(dataDB, questionDB);
    ASSERT_TRUE(survey.GetResponsesFromFile(grown).Ok());
    EXPECT_EQ(survey.QuestionCount(), 12);
    EXPECT_EQ(survey.AnswerCount(), 12);
    // Saving rewrites nQuestions from the count loaded, not from the count stored before.
    ASSERT_TRUE(survey.SaveResponsesToFile(grown).Ok());
    EXPECT_EQ(dataDB.QueryValue(QStringLiteral("SELECT nQuestions FROM Surveys WHERE SurveyID = ?"), {grown}).toInt(), 12);

    // A survey stored with more answers than the questionnaire keeps those
    // that hold rows.
    const qint32 more = addSurvey(QStringLiteral("M"), QStringLiteral("Q"), 1000000000);
    dataDB.Execute(QStringLiteral("INSERT INTO SurveyStrings VALUES (?, 5, 0, 'kept')"), {more});
    ResponseClass big(dataDB, questionDB);
    ASSERT_TRUE(big.GetResponsesFromFile(more).Ok());
    EXPECT_EQ(big.QuestionCount(), 3);
    // The answer count is one past the highest answer holding a row, 5 + 1 = 6, even though the
    // stored count says 1000000000, so empty trailing answers are not kept.
    ASSERT_EQ(big.AnswerCount(), 6);
    EXPECT_EQ(big.AnswerAt(5).Strings[0], QStringLiteral("kept"));
}

TEST_F(ResponseClassTest, AMissingQuestionnaireIsReportedByItsStoredName)
{
    const qint32 lost = addSurvey(QStringLiteral("L"), QStringLiteral("Deleted one"));
    ResponseClass survey(dataDB, questionDB);
    // Loading a survey whose questionnaire name matches no questionnaire fails with an error
    // Outcome that quotes the stored name, and leaves no questionnaire loaded.
    const Outcome result = survey.GetResponsesFromFile(lost);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Text(), QStringLiteral("The questionnaire 'Deleted one' could not be located.\nThe response will now close."));
    EXPECT_EQ(result.Caption(), QStringLiteral("Error"));
    EXPECT_EQ(result.MessageIcon(), Outcome::ErrorIcon);
    EXPECT_TRUE(survey.Questionnaire().isEmpty());
    EXPECT_EQ(survey.QuestionCount(), 0);
    // The name cannot be opened directly either, so the failure comes from the questionnaire being
    // gone and not from the survey row.
    EXPECT_FALSE(survey.OpenQuestionFile(QStringLiteral("Deleted one")));
}

TEST_F(ResponseClassTest, TheHeaderFollowsTheLoadAndTheClose)
{
    // The questionnaire row holds its own standard and template; those of
    // the questionnaire win over the survey's stored copy.
    addQuestionnaire(QStringLiteral("Site"), 2);
    questionDB.Execute(QStringLiteral("UPDATE Questionnaires SET Standard = 'E1527-21', ReportTemplate = 'c:/site.doc' "
                                      "WHERE Name = 'Site'"));
    const qint32 site = addSurvey(QStringLiteral("c:\\jobs\\Elm"), QStringLiteral("Site"), 2);
    const qint32 lost = addSurvey(QStringLiteral("Lost"), QStringLiteral("Deleted one"));

    struct Header
    {
        QString survey, questionnaire, standard, reportTemplate, questionnaireName;
        int questions;
        std::vector<qint32> nums;
    };
    // Collects every header accessor at once, so each step can be checked field by field.
    const auto header = [](const ResponseClass &s) {
        return Header{s.SurveyName(), s.Questionnaire(), s.Standard(), s.ReportTemplate(), s.QuestionnaireName(),
                      s.QuestionCount(), s.QuestionNums()};
    };
    // QuestionNums lists one number per question: 0 and 1 for the two questions of Site.
    const Header loaded{QStringLiteral("c:\\jobs\\Elm"), QStringLiteral("Site"), QStringLiteral("E1527-21"),
                        QStringLiteral("c:/site.doc"), QStringLiteral("Site"), 2, {0, 1}};
    const Header empty{QString(), QString(), QString(), QString(), QString(), 0, {}};

    ResponseClass survey(dataDB, questionDB);
    struct Step
    {
        const char *what;
        std::function<void()> act;
        Header expected;
    };
    // The steps share one document, so each must replace or clear what the step before left. The
    // failing load runs over a loaded survey and must drop its questionnaire, standard, template
    // and numbers.
    const std::vector<Step> steps = {
        {"load", [&] { ASSERT_TRUE(survey.GetResponsesFromFile(site).Ok()); }, loaded},
        {"close", [&] { survey.Close(); }, empty},
        {"load again", [&] { ASSERT_TRUE(survey.GetResponsesFromFile(site).Ok()); }, loaded},
        // A failed load keeps the survey's name but no questionnaire, and
        // nothing of the survey loaded before it.
        {"load of a survey whose questionnaire is gone",
         [&] { ASSERT_FALSE(survey.GetResponsesFromFile(lost).Ok()); },
         Header{QStringLiteral("Lost"), QString(), QString(), QString(), QString(), 0, {}}},
        {"close after the failure", [&] { survey.Close(); }, empty},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // An ASSERT inside the lambda returns only from the lambda, so a failed load is still
        // followed by the header checks.
        step.act();
        const Header got = header(survey);
        EXPECT_EQ(got.survey, step.expected.survey);
        EXPECT_EQ(got.questionnaire, step.expected.questionnaire);
        EXPECT_EQ(got.standard, step.expected.standard);
        EXPECT_EQ(got.reportTemplate, step.expected.reportTemplate);
        EXPECT_EQ(got.questionnaireName, step.expected.questionnaireName);
        EXPECT_EQ(got.questions, step.expected.questions);
        EXPECT_EQ(got.nums, step.expected.nums);
    }
}

TEST_F(ResponseClassTest, MultipleChoiceTextsFillUpWithEmptyTexts)
{
    // A one-question questionnaire gets two multiple-choice texts for question 0, while the
    // question holds five slots.
    addQuestionnaire(QStringLiteral("Choices"), 1, 13);
    for (const char *text : {"one", "two"})
        questionDB.Execute(QStringLiteral("INSERT INTO MultipleAnswers VALUES (1, 'Choices', 0, 0, ?)"), {QString::fromLatin1(text)});
    ResponseClass survey(dataDB, questionDB);
    // OpenQuestionFile alone, without a survey, is enough to size the answers and number the
    // questions.
    ASSERT_TRUE(survey.OpenQuestionFile(QStringLiteral("Choices")));
    EXPECT_EQ(survey.QuestionnaireName(), QStringLiteral("Choices"));
    EXPECT_EQ(survey.QuestionAt(0).MultipleAnswer,
              (std::array<QString, 5>{QStringLiteral("one"), QStringLiteral("two"), QString(), QString(), QString()}));
    EXPECT_EQ(survey.AnswerCount(), 1);
    EXPECT_EQ(survey.QuestionNums(), std::vector<qint32>{0});
}

TEST_F(ResponseClassTest, SaveIsAllOrNothing)
{
    ResponseClass survey(dataDB, questionDB);
    ASSERT_TRUE(survey.GetResponsesFromFile(id).Ok());
    survey.StoreAnswer(0, answerWith(QStringLiteral("before"), 2));
    ASSERT_TRUE(survey.SaveResponsesToFile(id).Ok());
    // Snapshot of all the survey's rows after a good save; every failed save below must leave
    // exactly these rows.
    const QStringList before = allRows(id);

    survey.StoreAnswer(0, answerWith(QStringLiteral("after"), 3));
    survey.SetVisited(2, true);
    // failNthInsert makes the nth insert fail. With n at 1, 2, 17 and 40, each save fails at a
    // different row, and the inserts done before it must be rolled back.
    for (int n : {1, 2, 17, 40}) {
        failNthInsert(n);
        EXPECT_FALSE(survey.SaveResponsesToFile(id).Ok()) << n;
        removeFailure();
        EXPECT_EQ(allRows(id), before) << n;
    }

    // More instances than can be stored are refused before anything is written.
    survey.StoreAnswer(1, answerWith(QString(), 128));
    const Outcome tooMany = survey.SaveResponsesToFile(id);
    EXPECT_FALSE(tooMany.Ok());
    EXPECT_EQ(allRows(id), before);

    // A survey deleted meanwhile is not written back.
    survey.StoreAnswer(1, SAnswer{});
    project->DeleteSurvey(id);
    const Outcome gone = survey.SaveResponsesToFile(id);
    EXPECT_FALSE(gone.Ok());
    // Each table listing for the deleted survey is expected to end with its colon, that is, to
    // hold no rows.
    for (const QString &table : allRows(id))
        EXPECT_TRUE(table.endsWith(QLatin1Char(':'))) << table.toStdString();
}

TEST_F(ResponseClassTest, AnswersDifferOnlyInTheirValues)
{
    // The base answer has first string "a" and no instances, and each case changes one thing in a
    // copy of it.
    const SAnswer base = answerWith(QStringLiteral("a"), 0);
    const struct {
        const char *name;
        std::function<void(SAnswer &)> edit;
        bool differs;
    } cases[] = {
        {"same", [](SAnswer &) {}, false},
        {"string", [](SAnswer &a) { a.Strings[4] = QStringLiteral("x"); }, true},
        {"case of a string", [](SAnswer &a) { a.Strings[0] = QStringLiteral("A"); }, true},
        {"integer", [](SAnswer &a) { a.Ints[3] = -1; }, true},
        {"flag", [](SAnswer &a) { a.Bools[9] = true; }, true},
        {"visited", [](SAnswer &a) { a.Visited = true; }, false},
        {"instances", [](SAnswer &a) { a = answerWith(QStringLiteral("a"), 2); }, false},
    };
    // Visited and instances never count as a difference. A change to a string, even to its case,
    // or to an integer or a flag always does.
    for (const auto &c : cases) {
        SAnswer other = base;
        c.edit(other);
        EXPECT_EQ(ResponseClass::AnswersDiffer(base, other), c.differs) << c.name;
    }
}

TEST_F(ResponseClassTest, TheDocumentTellsItsObserversWhatHappened)
{
    ResponseClass survey(dataDB, questionDB);
    QStringList events;
    QObject::connect(&survey, &ResponseClass::surveyLoaded, [&] { events << QStringLiteral("loaded"); });
    QObject::connect(&survey, &ResponseClass::surveySaved, [&] { events << QStringLiteral("saved"); });
    QObject::connect(&survey, &ResponseClass::closed, [&] { events << QStringLiteral("closed"); });
    QObject::connect(&survey, &ResponseClass::currentChanged, [&](int i) { events << QStringLiteral("current %1").arg(i); });
    QObject::connect(&survey, &ResponseClass::answerChanged, [&](int i) { events << QStringLiteral("answer %1").arg(i); });
    QObject::connect(&survey, &ResponseClass::visitedChanged, [&](int i) { events << QStringLiteral("visited %1").arg(i); });
    QObject::connect(&survey, &ResponseClass::modifiedChanged, [&](bool m) { events << QStringLiteral("modified %1").arg(m); });

    RecordingProgress progress;
    // The progress sink gets one text for the responses, naming questionnaire Q, and one for the
    // report template; the maximum is the three questions.
    ASSERT_TRUE(survey.GetResponsesFromFile(id, &progress).Ok());
    EXPECT_EQ(progress.texts, (QStringList{QStringLiteral("Loading responses to 'Q'..."), QStringLiteral("Loading report template...")}));
    EXPECT_EQ(progress.maximum, 3);

    SurveyResponse response;
    // Selecting answer 2 makes it current and marks it visited, which signals current 2 and then
    // visited 2 but does not modify the survey.
    survey.SelectResponse(2, response);
    ASSERT_NE(response.Answer, nullptr);
    EXPECT_EQ(response.Answer, &survey.AnswerAt(2));
    EXPECT_EQ(response.Question, &survey.QuestionAt(2));
    // QuestionNumber counts from 1, so index 2 shows as question 3.
    EXPECT_EQ(response.QuestionNumber, 3);
    SAnswer shown = *response.Answer;
    shown.Visited = true;
    // The selection already marked the answer visited, so storing shown changes nothing and
    // returns false with no signal.
    EXPECT_FALSE(survey.StoreAnswer(2, shown));
    shown.Strings[0] = QStringLiteral("typed");
    // A changed string first sets the modified flag and then signals answer 2.
    EXPECT_TRUE(survey.StoreAnswer(2, shown));
    // CurrentResponse fills response from the answer selected earlier, which now holds the stored
    // text.
    survey.CurrentResponse(response);
    EXPECT_EQ(response.Answer->Strings[0], QStringLiteral("typed"));
    EXPECT_TRUE(response.Answer->Visited);
    ASSERT_TRUE(survey.SaveResponsesToFile(id).Ok());
    survey.Close();
    EXPECT_EQ(survey.AnswerCount(), 0);
    // The order is part of what observers rely on. The modified flag flips before answerChanged,
    // modified 0 comes before saved, and closed comes last.
    EXPECT_EQ(events, (QStringList{QStringLiteral("loaded"), QStringLiteral("current 2"), QStringLiteral("visited 2"),
                                   QStringLiteral("modified 1"), QStringLiteral("answer 2"), QStringLiteral("modified 0"), QStringLiteral("saved"),
                                   QStringLiteral("closed")}));
}

TEST_F(ResponseClassTest, EditsSignalWhatChangedAndOnlyValueChangesMarkTheSurvey)
{
    SAnswer typed;
    typed.Strings[2] = QStringLiteral("typed");
    SAnswer counted;
    counted.Ints[0] = 7;
    SAnswer seen;
    seen.Visited = true;
    // Each case runs on a fresh load and records the signals, the return value and IsModified
    // afterwards. StoreValues with -1 writes the answer itself and with n >= 0 writes instance n,
    // and it never carries Visited. SetVisited signals but never modifies the survey.
    const struct {
        const char *name;
        std::function<bool(ResponseClass &)> edit;
        bool result;
        QStringList events;
        bool modified;
    } cases[] = {
        {"answer stored unchanged", [](ResponseClass &d) { return d.StoreAnswer(1, SAnswer{}); }, false, {}, false},
        {"answer stored with a text", [&](ResponseClass &d) { return d.StoreAnswer(1, typed); }, true,
         {"modified 1", "answer 1"}, true},
        {"answer stored only seen", [&](ResponseClass &d) { return d.StoreAnswer(1, seen); }, false, {"visited 1"}, false},
        {"answer past the end", [&](ResponseClass &d) { return d.StoreAnswer(3, typed); }, false, {}, false},
        {"own values changed", [&](ResponseClass &d) { return d.StoreValues(1, -1, counted); }, true,
         {"modified 1", "answer 1"}, true},
        {"own values the same", [](ResponseClass &d) { return d.StoreValues(1, -1, SAnswer{}); }, false, {}, false},
        {"values of a missing entry", [&](ResponseClass &d) { return d.StoreValues(1, 0, counted); }, false, {}, false},
        {"values of an entry", [&](ResponseClass &d) { return d.SetInstances(1, 2) && d.StoreValues(1, 1, counted); },
         true, {"modified 1", "answer 1", "answer 1"}, true},
        {"values do not carry Visited", [&](ResponseClass &d) { return d.StoreValues(1, -1, seen); }, false, {}, false},
        {"marked seen", [](ResponseClass &d) { return d.SetVisited(0, true); }, true, {"visited 0"}, false},
        {"marked unseen while unseen", [](ResponseClass &d) { return d.SetVisited(0, false); }, false, {}, false},
        {"seen past the end", [](ResponseClass &d) { return d.SetVisited(-1, true); }, false, {}, false},
        {"group grown", [](ResponseClass &d) { return d.SetInstances(2, 3); }, true, {"modified 1", "answer 2"}, true},
        {"group kept empty", [](ResponseClass &d) { return d.SetInstances(2, 0); }, false, {}, false},
        {"group beyond what is stored", [](ResponseClass &d) { return d.SetInstances(2, 128); }, false, {}, false},
        {"group below nothing", [](ResponseClass &d) { return d.SetInstances(2, -1); }, false, {}, false},
    };
    // SetInstances refuses 128 and -1 and returns false without a signal when the count is
    // unchanged. In the values-of-an-entry case the second call signals answer 1 again but not
    // modified, since the flag is already set.
    for (const auto &c : cases) {
        ResponseClass survey(dataDB, questionDB);
        ASSERT_TRUE(survey.GetResponsesFromFile(id).Ok());
        QStringList events;
        QObject::connect(&survey, &ResponseClass::answerChanged, [&](int i) { events << QStringLiteral("answer %1").arg(i); });
        QObject::connect(&survey, &ResponseClass::visitedChanged, [&](int i) { events << QStringLiteral("visited %1").arg(i); });
        QObject::connect(&survey, &ResponseClass::modifiedChanged, [&](bool m) { events << QStringLiteral("modified %1").arg(m); });
        EXPECT_EQ(c.edit(survey), c.result) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
        EXPECT_EQ(survey.IsModified(), c.modified) << c.name;
    }

    // What the edits stored is what the accessors and the view show.
    ResponseClass survey(dataDB, questionDB);
    ASSERT_TRUE(survey.GetResponsesFromFile(id).Ok());
    // Answer 1 is grown to two instances, instance 1 gets integer 7, and the answer itself gets
    // the text.
    ASSERT_TRUE(survey.SetInstances(1, 2));
    ASSERT_TRUE(survey.StoreValues(1, 1, counted));
    ASSERT_TRUE(survey.StoreValues(1, -1, typed));
    EXPECT_EQ(survey.AnswerAt(1).Instances[1].Ints[0], 7);
    EXPECT_EQ(survey.AnswerAt(1).Instances[0], SAnswer{});
    EXPECT_EQ(survey.AnswerAt(1).InstanceCount, 2);
    EXPECT_EQ(survey.ResponseAt(1).Answer->Strings[2], QStringLiteral("typed"));
    // Out-of-range indexes return empty values and a null Answer pointer instead of failing.
    EXPECT_EQ(survey.AnswerAt(99), SAnswer{});
    EXPECT_EQ(survey.QuestionAt(-1), SQuestion{});
    EXPECT_EQ(survey.ResponseAt(3).Answer, nullptr);
    // Saving clears the mark; the shrunk group is stored as shrunk.
    ASSERT_TRUE(survey.SaveResponsesToFile(id).Ok());
    EXPECT_FALSE(survey.IsModified());
    // Shrinking to one instance keeps instance 0 and drops the one holding 7, so the reload shows
    // one instance.
    ASSERT_TRUE(survey.SetInstances(1, 1));
    ASSERT_TRUE(survey.SaveResponsesToFile(id).Ok());
    ResponseClass loaded(dataDB, questionDB);
    ASSERT_TRUE(loaded.GetResponsesFromFile(id).Ok());
    EXPECT_EQ(loaded.AnswerAt(1).Instances.size(), 1u);
    EXPECT_EQ(loaded.AnswerAt(1).Strings[2], QStringLiteral("typed"));
}

TEST_F(ResponseClassTest, TheLoadIsTraced)
{
    const QString previous = QDir::currentPath();
    // The log file is written in the current directory, so the test switches to the temporary
    // directory for the load and switches back after reading it.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    AppLog log;
    ResponseClass survey(dataDB, questionDB, &log);
    // The result is not checked here: only the trace lines are compared, one per header value
    // read, plus the questionnaire opening and the close.
    survey.GetResponsesFromFile(id);
    survey.Close();
    QFile file(dir.file(QString::fromLatin1(AppLog::FileName)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QDir::setCurrent(previous);
    const QString n = QString::number(id);
    EXPECT_EQ(lines, (QStringList{
                         "\\ResponseClass [GetResponsesFromFile():42] " + n,
                         "\\ResponseClass [ID read:66] " + n,
                         "\\ResponseClass [Questionnaire name read:68] Q",
                         "\\ResponseClass [Standard read:70] ASTM",
                         "\\ResponseClass [Survey name read:72] Survey",
                         "\\ResponseClass [Report template read:74] c:/t.doc",
                         "\\ResponseClass [Number of questions:76] 3",
                         "\\ResponseClass [OpenQuestionFile():344] Q",
                         "\\ResponseClass [OpenQuestionFile():424] FileOpen",
                         "\\ResponseClass [GetResponsesFromFile():209] FileOpen",
                         "\\ResponseClass [Close():33] ",
                     }));
}
