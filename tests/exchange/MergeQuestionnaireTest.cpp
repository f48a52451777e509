/*
 * Tests merging one survey into Word output through the RTF engine and a recording engine. The
 * fixture builds a two-question questionnaire whose report texts use a Description field. survey()
 * then ticks one answer per question and gives each its own string, which fills that field. Each
 * test reads back either the plain lines of the written document or the engine's recorded
 * commands.
 */
#include "MergeFixture.h"

#include "documents/RtfReader.h"
#include "documents/RtfWordEngine.h"

#include <QDir>

namespace {
class MergeQuestionnaireTest : public MergeFixture
{
protected:
    void SetUp() override
    {
        MergeFixture::SetUp();
        // The first question's two report texts become answers 0 and 1; only the first one carries
        // the Description field.
        addQuestion(0, 1, QStringLiteral("Records"), {reportRtf("Yes, " + field("Description") + "."), reportRtf("No.")});
        addQuestion(1, 13, QStringLiteral("Fuel"),
                    {reportRtf("First " + field("Description")), reportRtf("Second"), reportRtf("Third " + field("Description")),
                     reportRtf("Fourth")});
        // The four rows give the second question its visible choice labels, Choice 1 to Choice 4,
        // keyed by AnswerNum 0 to 3.
        for (int a = 0; a < 4; ++a)
            questionDB.Execute(QStringLiteral("INSERT INTO MultipleAnswers (ID, Name, QuestionNum, AnswerNum, "
                                              "MultipleAnswer) VALUES (1, 'Q', 1, ?, ?)"),
                               {a, QStringLiteral("Choice %1").arg(a + 1)});
        // It runs after every question and choice row is added, so the finished questionnaire
        // includes all of them.
        finishQuestionnaire();
    }
    qint32 survey(const QString &name)
    {
        return addSurvey(name, [](std::vector<SAnswer> &answers) {
            // Ticking answer 0 selects "Yes, <Description>.", and the filled Strings supply "own
            // words" for that field.
            answers[0].Bools[0] = true;
            answers[0].Strings.fill(QStringLiteral("own words"));
            // Only index 2 gets a string, so only "Third ..." shows filled text. The other choices
            // print just their labels.
            answers[1].Bools[2] = true; // the third choice, with its own string
            answers[1].Strings[2] = QStringLiteral("third's words");
        });
    }
};
} // namespace

// The heading that asks for the questionnaire stays, and the whole section
// follows it, each multiple-choice text filled from its own answer string.
TEST_F(MergeQuestionnaireTest, SectionUnderTheQuestionnaireHeading)
{
    RtfWordEngine::InstallAsDefault([](const QUrl &) { return true; });
    writeTemplate("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                  "{\\stylesheet{\\s0 Normal;}{\\s1 Phase 1 ESA;}}\r\n"
                  "\\pard\\plain\\s1\\f0\\fs28\\b Appendix A - Phase I Questionnaire\\par\r\n"
                  "\\pard\\plain\\f0\\fs22 End.\\par\r\n}");
    const qint32 id = survey(QStringLiteral("S"));
    const QString out = QDir(projectDir).filePath(QStringLiteral("S.doc"));
    // This queues a No reply for the prompt the merge may raise, so the test never blocks waiting
    // for input.
    prompts.service.AnswerMessage(PromptService::IdNo);
    merge(id, out);
    EXPECT_EQ(plainLines(out),
              (QStringList{"Appendix A - Phase I Questionnaire", "1. Question 0", "Yes, own words.", "2. Question 1",
                           "Choice 1", "Choice 2", "Choice 3", "Third third's words", "Choice 4", "End."}));
    // A single-survey merge leaves owner.entries empty, unlike the merge-all test, which fills it.
    EXPECT_FALSE(owner.entries.size());
    WordEngine::InstallFactory({});
}

TEST_F(MergeQuestionnaireTest, QuestionOnlyWritesTheDocumentInsteadOfTheReport)
{
    RtfWordEngine::InstallAsDefault([](const QUrl &) { return true; });
    owner.questionOnly = true;
    const qint32 id = survey(QStringLiteral("S"));
    const QString out = QDir(projectDir).filePath(QStringLiteral("QA.doc"));
    prompts.service.AnswerMessage(PromptService::IdNo);
    merge(id, out);
    // The expected lines match the heading test minus the heading and "End.", because
    // question-only output ignores the template.
    EXPECT_EQ(plainLines(out), (QStringList{"1. Question 0", "Yes, own words.", "2. Question 1", "Choice 1", "Choice 2",
                                            "Choice 3", "Third third's words", "Choice 4"}));
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Merge Complete"));
    EXPECT_TRUE(owner.statuses.contains(QStringLiteral("Opening Document...")));
    EXPECT_EQ(owner.threadDone, 1);
    WordEngine::InstallFactory({});
}

TEST_F(MergeQuestionnaireTest, MergeAllWithQuestionOnlyWritesOneFilePerEntryAndAsksNothing)
{
    ScopedRecordingWordEngine recording;
    owner.questionOnly = true;
    for (const char *name : {"North", "South"})
        owner.entries.push_back(entry(survey(QLatin1String(name))));
    // Merge-all walks owner.entries and saves each document under its survey name in projectDir.
    auto j = job({.Mode = tmMergeAll});
    j->Execute();
    QStringList saves;
    for (const QString &c : recording.engine.commands())
        if (c.startsWith(QLatin1String("FileSaveAs")) || c.startsWith(QLatin1String("FileExit")))
            saves << c;
    const QDir jobs(projectDir);
    EXPECT_EQ(saves, (QStringList{QString("FileSaveAs(\"%1\")").arg(jobs.filePath("North.doc")), "FileExit(2)",
                                  QString("FileSaveAs(\"%1\")").arg(jobs.filePath("South.doc")), "FileExit(2)"}));
    // Question-only output builds the document from scratch, so no FileOpen is recorded.
    EXPECT_EQ(recording.engine.count("FileOpen"), 0); // no template is read
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    // Every engine the job created must be released by the end.
    EXPECT_EQ(recording.alive(), 0);
    EXPECT_EQ(owner.threadDone, 1);
}

// The blank form's job reads no QuestionOnly and shows no status.
TEST_F(MergeQuestionnaireTest, BlankOutputWritesTheFormWithoutStatus)
{
    ScopedRecordingWordEngine recording;
    auto j = job({.Mode = tmMergeSurvey,
                  .OutputPath = QStringLiteral("Blank.doc"),
                  .BlankOutput = true,
                  .QuestionnaireName = QStringLiteral("Q")});
    prompts.service.AnswerMessage(PromptService::IdNo);
    j->Execute();
    // One checkbox per answer: two for the first question plus four for the second.
    EXPECT_EQ(recording.engine.count("CheckBoxFormField"), 2 + 4);
    EXPECT_EQ(recording.engine.count("FileSaveAs"), 1);
    for (const QString &status : owner.statuses)
        EXPECT_TRUE(status.isEmpty()) << status.toStdString();
    EXPECT_EQ(owner.threadDone, 1);
}
