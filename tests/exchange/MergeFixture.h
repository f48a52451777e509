#pragma once

#include "documents/RtfReader.h"
#include "exchange/MergeJob.h"
#include "exchange/MergeOwner.h"
#include "projects/ProjectStoreFixture.h"
#include "projects/ResponseClass.h"
#include "questionnaires/LoadProgress.h"
#include "testing/RecordingWordEngine.h"
#include "testing/ScriptedPromptService.h"

#include <QFile>
#include <functional>

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[';
    for (const QString &s : list)
        *os << '"' << s.toStdString() << "\" ";
    *os << ']';
}

// A file's bytes; none when it does not open.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The non-blank lines of a merged report, trimmed, as a reader of it sees
// them; none when it does not read.
inline QStringList plainLines(const QString &path)
{
    QFile file(path);
    const auto doc = RtfReader::Parse(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    EXPECT_TRUE(doc.has_value()) << path.toStdString();
    if (!doc)
        return {};
    QStringList lines = doc->PlainText().split(QStringLiteral("\r\n"));
    for (QString &line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines;
}

// The dialog side of a merge run, recorded.
class RecordingMergeOwner : public MergeOwner, public LoadProgress
{
public:
    QStringList statuses;
    int threadDone = 0;
    int steps = 0;
    int maximum = -1;
    bool questionOnly = false;
    std::vector<RInfo> entries;

    void ShowMergeStatus(const QString &text) override { statuses << text; }
    LoadProgress *MergeProgress() override { return this; }
    bool QuestionOnlyChecked() const override { return questionOnly; }
    const std::vector<RInfo> &MergeEntries() const override { return entries; }
    // The run's databases: no message or question may wait for the user
    // while a run holds them in a transaction.
    const Database *watchedData = nullptr;
    const Database *watchedQuestions = nullptr;
    int promptsInTransaction = 0;
    void notePrompt()
    {
        if ((watchedData && watchedData->TransactionDepth() > 0)
            || (watchedQuestions && watchedQuestions->TransactionDepth() > 0))
            ++promptsInTransaction;
    }

    // Messages go through the prompt service, as the dialog's do.
    void ShowMessage(const Outcome &message) override
    {
        notePrompt();
        ShowOutcome(nullptr, message);
    }
    bool AskYesNo(const QString &text, const QString &caption, Outcome::Icon icon) override
    {
        notePrompt();
        return MessageBox(nullptr, text, caption, PromptService::YesNo, PromptIcon(icon)) == PromptService::IdYes;
    }
    void ThreadDone() override { ++threadDone; }
    int position = 0;
    void SetProgressMaximum(int max) override { maximum = max; }
    void SetProgressPosition(int p) override { position = p; }
    void StepProgress() override
    {
        ++steps;
        ++position;
    }
};

// A project with one questionnaire "Q" whose questions and report texts the
// test writes, surveys over it, and a merge job on the project.
class MergeFixture : public ProjectStoreFixture
{
protected:
    void SetUp() override
    {
        ProjectStoreFixture::SetUp();
        createProject();
        templatePath = dir.file(QStringLiteral("template.rtf"));
        owner.watchedData = &dataDB;
        owner.watchedQuestions = &questionDB;
    }
    void TearDown() override
    {
        EXPECT_EQ(owner.promptsInTransaction, 0);
        ProjectStoreFixture::TearDown();
    }

    // A report text as the rich-text editor stores it.
    static QString reportRtf(const QString &body)
    {
        return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\pard\\plain\\f0\\fs22 ")
               + body + QStringLiteral("\\par\r\n}");
    }
    static QString field(const QString &name)
    {
        return QStringLiteral("{\\field{\\*\\fldinst{MERGEFIELD \"%1\" }}#\\'ab%1\\'bb}").arg(name);
    }

    void addQuestion(int num, int type, const QString &reportSection, const QStringList &texts = {})
    {
        questionDB.Execute(QStringLiteral("INSERT INTO Questions (ID, Name, QuestionNum, Question, Type, "
                                          "QuestionSection, ReportSection) VALUES (1, 'Q', ?, ?, ?, 0, ?)"),
                           {num, QStringLiteral("Question %1").arg(num), type, reportSection});
        for (int a = 0; a < texts.size(); ++a)
            questionDB.Execute(QStringLiteral("INSERT INTO Reports (ID, Name, QuestionNum, AnswerNum, ReportText) "
                                              "VALUES ('1', 'Q', ?, ?, ?)"),
                               {num, a, texts[a]});
        ++questionCount;
    }
    void finishQuestionnaire()
    {
        questionDB.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard, ReportTemplate, "
                                          "NumberOfQuestions, FileName) VALUES ('Q', 'ASTM', ?, ?, '')"),
                           {templatePath, questionCount});
    }
    // A survey of questionnaire Q with its answers set by `fill`.
    qint32 addSurvey(const QString &name, const std::function<void(std::vector<SAnswer> &)> &fill = {})
    {
        SQList questionnaire;
        questionnaire.Name = QStringLiteral("Q");
        questionnaire.Standard = QStringLiteral("ASTM");
        questionnaire.ReportTemplate = templatePath;
        questionnaire.NumberOfQuestions = questionCount;
        const qint32 id = project->AddSurvey(name, questionnaire);
        if (fill) {
            ResponseClass survey(dataDB, questionDB);
            EXPECT_TRUE(survey.GetResponsesFromFile(id).Ok());
            std::vector<SAnswer> answers = survey.Answers();
            fill(answers);
            for (size_t i = 0; i < answers.size(); ++i)
                survey.StoreAnswer(int(i), answers[i]);
            EXPECT_TRUE(survey.SaveResponsesToFile(id).Ok());
        }
        return id;
    }
    void writeTemplate(const QByteArray &bytes)
    {
        QFile f(templatePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A job reporting to `owner`.
    std::unique_ptr<MergeJob> job(MergeJob::Run run)
    {
        run.Owner = &owner;
        return std::make_unique<MergeJob>(dataDB, questionDB,
                                          MergeJob::Settings{projectDir, QStringLiteral("Phase 1 ESA"), QString()},
                                          std::move(run));
    }
    // Merge of one survey into `output`.
    void merge(qint32 id, const QString &output)
    {
        job({.Mode = tmMergeSurvey, .SurveyID = id, .TemplatePath = templatePath, .OutputPath = output})->Execute();
    }
    // Merge of one survey from `templ` into `output`, the offer to open the
    // report declined; fails with what the user was told when none came out.
    ::testing::AssertionResult mergedInto(qint32 id, const QString &templ, const QString &output)
    {
        prompts.service.AnswerMessage(PromptService::IdNo);
        job({.SurveyID = id, .TemplatePath = templ, .OutputPath = output})->Execute();
        if (QFile::exists(output))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << prompts.service.messageTexts().join(QLatin1Char('\n')).toStdString();
    }
    RInfo entry(qint32 id)
    {
        RInfo e;
        EXPECT_TRUE(MergeJob::ReadSurveyInfo(dataDB, id, projectDir, e));
        return e;
    }

    int questionCount = 0;
    QString templatePath;
    RecordingMergeOwner owner;
    ScopedPrompts prompts;
};
