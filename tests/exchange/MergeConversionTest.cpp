// A merge whose template only LibreOffice reads: while the conversion is
// waited for, the event loop runs, and with it the hand-overs of transfer
// jobs, timers, and the user's Cancel.

#include "MergeFixture.h"

#include "common/RunUntil.h"
#include "common/TempDir.h"
#include "common/TestFiles.h"
#include "documents/LibreOfficeConverter.h"
#include "documents/RtfWordEngine.h"
#include "exchange/ImportThread.h"
#include "exchange/RapiBinding.h"
#include "exchange/TransferJobs.h"
#include "platform/ProcessWait.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <optional>

namespace {

const RapiBinding &Link()
{
    static const RapiBinding binding(QStringList{QStringLiteral(RD_RAPI_LIBRARY)});
    return binding;
}

const QByteArray ConvertedTemplate = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                                     "{\\stylesheet{\\s0 Normal;}{\\s1 Phase 1 ESA;}}\r\n"
                                     "\\pard\\plain\\s1\\f0\\fs28\\b Site Description\\par\r\n"
                                     "\\pard\\plain\\f0\\fs22 End.\\par\r\n}";

} // namespace

class MergeConversionTest : public MergeFixture
{
protected:
    void SetUp() override
    {
        MergeFixture::SetUp();
        // A Word 97 file by its content, whatever its name.
        writeTemplate(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0'));
        addQuestion(0, 5, QStringLiteral("Site Description"), {reportRtf("The site lies by the river.")});
        finishQuestionnaire();
    }
    // Our engine, with `script` standing in for LibreOffice.
    void convertWith(const QByteArray &script)
    {
        auto converter = std::make_shared<LibreOfficeConverter>(tools.file(QStringLiteral("profile")));
        converter->SetProgram(TestFiles::Write(tools.file(QStringLiteral("soffice")), script, true));
        factory.emplace([this, converter]() -> std::unique_ptr<WordEngine> {
            ++engines;
            auto engine = std::make_unique<RtfWordEngine>([](const QUrl &) { return true; });
            engine->SetConverter(converter);
            return engine;
        });
    }

    TempDir tools;
    std::optional<ScopedWordEngineFactory> factory;
    int engines = 0;
};

// Cancel ends the conversion: the user is told the merge was cancelled (no
// word of a failure), the report is left as it was, and Merge All merges
// none of the surveys after it.
TEST_F(MergeConversionTest, CancellingTheConversionCancelsTheMerge)
{
    convertWith("#!/bin/sh\nsleep 30\n");
    const QDir jobs(projectDir);
    const qint32 north = addSurvey(QStringLiteral("North"));
    for (const char *name : {"South", "East"})
        addSurvey(QLatin1String(name));
    for (qint32 id = north; id < north + 3; ++id)
        owner.entries.push_back(entry(id));
    const QString report = jobs.filePath(QStringLiteral("North.doc"));
    const QString left = QStringLiteral("The merge was cancelled, so the report '") + QDir::toNativeSeparators(report)
                         + QStringLiteral("' was left as it was.");
    const struct Case
    {
        const char *what;
        TransferMode mode;
        QString message;
    } cases[] = {
        {"one survey", tmMergeSurvey, left},
        {"every survey", tmMergeAll, left + QStringLiteral("\nThe surveys after 'North' were not merged.")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(writeFile(report, "earlier report"));
        engines = 0;
        prompts.service.clear();
        const int done = owner.threadDone;
        // The first events run while the conversion is waited for.
        QTimer::singleShot(0, [] { ProcessWait::CancelRunning(); });
        auto j = job({.Mode = c.mode, .SurveyID = north, .TemplatePath = templatePath, .OutputPath = report});
        j->Execute();
        ASSERT_EQ(prompts.service.shown().size(), 1) << c.what;
        EXPECT_EQ(prompts.service.shown()[0].text, c.message) << c.what << ": " << prompts.service.shown()[0].text.toStdString();
        EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Merge Document")) << c.what;
        EXPECT_EQ(prompts.service.shown()[0].icon, PromptService::Information) << c.what;
        EXPECT_EQ(engines, 1) << c.what;
        EXPECT_EQ(readFile(report), QByteArray("earlier report")) << c.what;
        EXPECT_FALSE(QFileInfo::exists(jobs.filePath(QStringLiteral("South.doc")))) << c.what;
        EXPECT_EQ(owner.threadDone, done + 1) << c.what;
        EXPECT_EQ(dataDB.TransactionDepth(), 0) << c.what;
    }
}

// A transfer job's hand-over and a timer that come while the template is
// converted run outside the merge's read transaction: what they write is
// committed to the project then and there, and the merge reads on to its
// end afterwards.
TEST_F(MergeConversionTest, HandOversDuringTheConversionWriteOutsideTheMergesReading)
{
    const QString go = tools.file(QStringLiteral("go"));
    const QString converted = TestFiles::Write(tools.file(QStringLiteral("converted.rtf")), ConvertedTemplate);
    // Converts only once the hand-over has run.
    convertWith("#!/bin/sh\nout=\nwhile [ $# -gt 0 ]; do\n  [ \"$1\" = --outdir ] && out=\"$2\"\n  last=\"$1\"\n"
                "  shift\ndone\nwhile [ ! -e '"
                + go.toUtf8() + "' ]; do sleep 0.05; done\nname=$(basename \"$last\")\ncp '" + converted.toUtf8()
                + "' \"$out/${name%.*}.rtf\"\n");
    const qint32 id = addSurvey(QStringLiteral("S"), [](std::vector<SAnswer> &) {});
    const QString device = tools.file(QStringLiteral("device"));
    ASSERT_TRUE(QDir().mkpath(device));
    ASSERT_TRUE(Link().IsUsable()) << Link().Problem().toStdString();

    int depthInTimer = -1;
    int depthInHandOver = -1;
    QTimer::singleShot(0, [&] { depthInTimer = dataDB.TransactionDepth() + questionDB.TransactionDepth(); });
    ImportThread::Settings settings;
    settings.Mode = tmExportQuestionnaires;
    settings.DeviceRoot = device;
    settings.WorkerRoutine = [&](ImportThread &self) {
        self.Synchronize([&] {
            depthInHandOver = dataDB.TransactionDepth() + questionDB.TransactionDepth();
            Transaction write(dataDB);
            dataDB.Execute(QStringLiteral("UPDATE Surveys SET SurveyName = 'Renamed' WHERE SurveyID = ?"), {id});
            write.Commit();
            TestFiles::Write(go, "go");
        });
    };
    auto transfer = std::make_shared<ImportThread>(Link(), std::move(settings));
    TransferJobs transfers;
    ASSERT_TRUE(transfers.Start(transfer));

    const QString output = QDir(projectDir).filePath(QStringLiteral("S.doc"));
    prompts.service.AnswerMessage(PromptService::IdNo);
    merge(id, output);
    EXPECT_EQ(depthInTimer, 0);
    EXPECT_EQ(depthInHandOver, 0);
    ASSERT_TRUE(RunUntil([&] { return transfers.Count() == 0; }));

    // The write is the project's, seen by another connection.
    Database other;
    other.SetDatabaseFile(dataDB.DatabaseFile());
    other.Open();
    EXPECT_EQ(other.QueryValue(QStringLiteral("SELECT SurveyName FROM Surveys WHERE SurveyID = ?"), {id}).toString(),
              QStringLiteral("Renamed"));
    EXPECT_EQ(plainLines(output), (QStringList{"Site Description", "The site lies by the river.", "End."}));
    EXPECT_EQ(prompts.service.messageTexts(),
              QStringList{"The merge of document 'S.doc' has completed successfully.\r\nOpen document in Word?"});
}
