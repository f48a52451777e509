#include "HandheldFixture.h"

#include "exchange/DeviceFileAccess.h"
#include "exchange/DeviceSurveyList.h"
#include "exchange/HandheldExport.h"
#include "exchange/HandheldImport.h"

namespace {

class HandheldImportTest : public HandheldFixture
{
protected:
    void SetUp() override
    {
        HandheldFixture::SetUp();
        ASSERT_TRUE(HandheldLink().Connect(deviceRoot, {}));
    }
    void TearDown() override
    {
        HandheldLink().Disconnect();
        HandheldFixture::TearDown();
    }
    DeviceFileAccess files{HandheldLink()};
};

SQList Entry(const char *name, const char *standard)
{
    SQList entry;
    entry.Name = QString::fromUtf8(name);
    entry.Standard = QString::fromLatin1(standard);
    entry.ReportTemplate = QStringLiteral("t.doc");
    return entry;
}

} // namespace

TEST_F(HandheldImportTest, TheHeadersQuestionnaireIsMatchedByExactNameFirstEntryWinning)
{
    const std::vector<SQList> stored{Entry("Phase One", "first"), Entry("phase one", "lower"),
                                     Entry("Phase One", "second")};
    struct Case {
        QByteArray path;
        bool matched;
        const char *standard;
    };
    const Case cases[] = {
        {"\\Q\\Phase One.qtn", true, "first"},
        {"\\Q\\phase one.qtn", true, "lower"},
        {"\\Q\\PHASE ONE.qtn", false, ""},
        {"Phase One.qtn", false, ""},   // no backslash: no name
        {"\\Q\\Phase One", false, ""},  // no full stop after it
        {"\\Q.d\\Phase One", false, ""}, // the full stop before the last backslash does not count
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        tagPOCKET_RESPONSE_INFO record;
        const HandheldImport::HeaderResult result
            = HandheldImport::MatchHeader(SurveyFile(c.path, "x"), record, stored);
        EXPECT_EQ(result == HandheldImport::HeaderResult::Matched, c.matched);
        EXPECT_EQ(record.HeaderRead, c.matched);
        EXPECT_EQ(record.Standard, QString::fromLatin1(c.standard));
        EXPECT_EQ(record.Questionnaire, c.matched ? stored[c.standard == std::string("lower") ? 1 : 0].Name
                                                  : QStringLiteral("Error"));
        EXPECT_EQ(record.ReportTemplate, c.matched ? QStringLiteral("t.doc") : QStringLiteral("Error"));
        EXPECT_EQ(record.nQuestions, c.matched ? 7 : 0);
    }
}

TEST_F(HandheldImportTest, AFailedWriteLeavesNoSurveyBehind)
{
    addQuestionnaire(QStringLiteral("Phase One"), 2);
    loadQuestionnaires();
    createProject();
    const QString path = DeviceSurveyList::SurveyPath(1, 1);
    put(path, SurveyFile("\\Q\\Phase One.qtn", "answer"));
    tagPOCKET_RESPONSE_INFO record;
    record.SurveyName = QStringLiteral("North");
    record.DevicePath = path;

    failNthInsert(3);
    const Outcome failed = HandheldImport::ImportSurveyFile(files, *project, record, questionnaires.QuestionnaireEntries);
    EXPECT_FALSE(failed.Ok());
    EXPECT_TRUE(failed.Text().contains(QStringLiteral("'North'")));
    EXPECT_TRUE(project->Surveys().empty());
    EXPECT_TRUE(view->surveys.empty());
    EXPECT_TRUE(rows(QStringLiteral("Surveys"), 1).isEmpty());
    EXPECT_EQ(record.SurveyID, 0);

    removeFailure();
    ASSERT_TRUE(HandheldImport::ImportSurveyFile(files, *project, record, questionnaires.QuestionnaireEntries).Ok());
    ASSERT_EQ(project->Surveys().size(), 1u);
    EXPECT_EQ(record.SurveyID, project->Surveys()[0].ID);
    EXPECT_FALSE(rows(QStringLiteral("SurveyStrings"), record.SurveyID).isEmpty());
}

TEST_F(HandheldImportTest, AFileAboveTheSizeLimitIsRefusedUnread)
{
    put(QStringLiteral("\\big.bin"), QByteArray(100, 'x'));
    QByteArray bytes("untouched");
    QString error;
    EXPECT_FALSE(files.ReadAll(QStringLiteral("\\big.bin"), 99, bytes, &error));
    EXPECT_EQ(bytes, QByteArray("untouched"));
    EXPECT_TRUE(error.contains(QStringLiteral("larger")));
    ASSERT_TRUE(files.ReadAll(QStringLiteral("\\big.bin"), 100, bytes));
    EXPECT_EQ(bytes.size(), 100);
    ASSERT_TRUE(files.ReadStart(QStringLiteral("\\big.bin"), 10, bytes));
    EXPECT_EQ(bytes.size(), 10);
}

TEST(HandheldExportNames, NamesThatCannotBeHandheldFilesAreRefused)
{
    const QString folder = QStringLiteral("\\Program Files\\Velmora\\Sitelark\\Questionnaire\\");
    const QString ext = QStringLiteral(".qtn");
    const int room = 259 - int(folder.size() + ext.size()); // the longest name that fits
    struct Case {
        QString name;
        bool ok;
    };
    const Case cases[] = {
        {QStringLiteral("Tank"), true},
        {QStringLiteral("Tank 2 (old)"), true},
        {QString(room, u'n'), true},
        {QString(room + 1, u'n'), false},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("x/y"), false},
        {QStringLiteral("c:d"), false},
        {QStringLiteral("a*"), false},
        {QStringLiteral("q\""), false},
        {QStringLiteral("<>"), false},
        {QStringLiteral("a|b"), false},
        {QStringLiteral("line\nbreak"), false},
        {QStringLiteral("trailing "), false},
        {QStringLiteral("trailing."), false},
        {QString(QChar(0xD800)), false},
        {QStringLiteral("\U0001F600"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HandheldExport::NameProblem(c.name, folder, ext).isEmpty(), c.ok) << c.name.toStdString();
}
