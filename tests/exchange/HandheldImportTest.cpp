/*
 * Tests the handheld import path against the fixture's device folder. It covers matching a survey
 * file's header to stored questionnaires and importing a survey file into the open project,
 * including a forced failed insert. It also covers reading the project listing through a sink of
 * callbacks, the size limits of device reads, and the rules for names usable as handheld files.
 * Each fixture test connects the handheld link in SetUp before any access through `files`, and
 * disconnects before the fixture's own teardown. Cases are tables walked in loops, and
 * SCOPED_TRACE makes a failure name its case.
 */
#include "HandheldFixture.h"

#include "exchange/DeviceFileAccess.h"
#include "exchange/DeviceSurveyList.h"
#include "exchange/HandheldExport.h"
#include "exchange/HandheldImport.h"
#include "exchange/ProjectListingFile.h"
#include "questionnaires/HandheldFileName.h"

namespace {

class HandheldImportTest : public HandheldFixture
{
protected:
    void SetUp() override
    {
        HandheldFixture::SetUp();
        // A failed connect aborts the test here, so no case runs against an unconnected link.
        ASSERT_TRUE(HandheldLink().Connect(deviceRoot, {}));
    }
    void TearDown() override
    {
        // The link is disconnected before the fixture tears down the state it built.
        HandheldLink().Disconnect();
        HandheldFixture::TearDown();
    }
    // Every read and listing in these tests goes through this accessor over the fixture's handheld
    // link.
    DeviceFileAccess files{HandheldLink()};
};

// Builds a stored questionnaire entry: the name as UTF-8, the standard as Latin-1, and always the
// template "t.doc", so a matched record's template can be checked against that one value.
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
    // "Phase One" appears twice with different standards to show that the first entry wins, and
    // "phase one" shows that case matters.
    const std::vector<SQList> stored{Entry("Phase One", "first"), Entry("phase one", "lower"),
                                     Entry("Phase One", "second")};
    struct Case {
        QByteArray path;
        bool matched;
        const char *standard;
    };
    // The name is the text after the last backslash, up to a full stop that follows it; a path
    // lacking either yields no name and no match.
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
        // MatchHeader reads the header of a survey file built from the path and fills `record`
        // with what it finds.
        const HandheldImport::HeaderResult result
            = HandheldImport::MatchHeader(SurveyFile(c.path, "x"), record, stored);
        EXPECT_EQ(result == HandheldImport::HeaderResult::Matched, c.matched);
        EXPECT_EQ(record.HeaderRead, c.matched);
        EXPECT_EQ(record.Standard, QString::fromLatin1(c.standard));
        // Both "Phase One" entries share a name, so index 0 serves for "first"; only "lower" comes
        // from index 1. A miss writes "Error" into the text fields.
        EXPECT_EQ(record.Questionnaire, c.matched ? stored[c.standard == std::string("lower") ? 1 : 0].Name
                                                  : QStringLiteral("Error"));
        EXPECT_EQ(record.ReportTemplate, c.matched ? QStringLiteral("t.doc") : QStringLiteral("Error"));
        // A match takes the question count 7 for these files; a miss leaves it at 0.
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

    // The third insert of the import fails, partway through storing the survey, so the failure
    // must undo the inserts before it.
    failNthInsert(3);
    // A snapshot of the view's log, to show that the failed import adds nothing to it.
    const QStringList told = view->log;
    const Outcome failed = HandheldImport::ImportSurveyFile(files, *project, record, questionnaires.QuestionnaireEntries);
    // The open project never showed the survey: nothing to take back.
    EXPECT_EQ(view->log, told);
    EXPECT_FALSE(failed.Ok());
    EXPECT_TRUE(failed.Text().contains(QStringLiteral("'North'")));
    EXPECT_TRUE(project->Surveys().empty());
    EXPECT_TRUE(view->surveys.empty());
    // The Surveys table holds no row for id 1, and the record's SurveyID is reset to 0 below.
    EXPECT_TRUE(rows(QStringLiteral("Surveys"), 1).isEmpty());
    EXPECT_EQ(record.SurveyID, 0);

    removeFailure();
    // With the failure removed, the same record imports cleanly, so a failed attempt leaves it
    // reusable.
    ASSERT_TRUE(HandheldImport::ImportSurveyFile(files, *project, record, questionnaires.QuestionnaireEntries).Ok());
    ASSERT_EQ(project->Surveys().size(), 1u);
    EXPECT_EQ(record.SurveyID, project->Surveys()[0].ID);
    // The answer strings are stored under the id the record now carries.
    EXPECT_FALSE(rows(QStringLiteral("SurveyStrings"), record.SurveyID).isEmpty());
}

// What a listing shows and says: every damage named in the last status and
// traced; a count beyond what a handheld holds refused before anything shows.
TEST_F(HandheldImportTest, DamagedOrOversizedListingsSayWhatIsWrong)
{
    // Project "Site A" is number 4 and "Site B" is number 5; `twoSurveys` is written as the survey
    // list of project 4.
    const QByteArray twoProjects = DeviceNameList::Write({{QStringLiteral("Site A"), 4}, {QStringLiteral("Site B"), 5}});
    const QByteArray twoSurveys = DeviceNameList::Write({{QStringLiteral("North"), 1}, {QStringLiteral("South"), 2}});
    struct Case {
        const char *what;
        QByteArray listing;
        QByteArray surveysOfA;
        QStringList shown;  // projects, and surveys as "project/survey"
        const char *last;   // part of the last status
        int traced;
    };
    // Each damage is traced once and counted in `traced`. A damaged listing stops at the last
    // whole entry, and a damaged survey list shows only its whole entries. An oversized count (a
    // 32-bit count of 5001 and 8 bytes per entry) is refused before any of its entries show. In
    // "both damaged", the survey list cut to 5 bytes shows no surveys of "Site A", and the last
    // status names one damage and counts the other.
    const Case cases[] = {
        {"sound", twoProjects, twoSurveys, {"Site A", "Site A/North", "Site A/South", "Site B"}, "Done", 0},
        {"listing cut inside its second entry", twoProjects.left(twoProjects.size() - 3), twoSurveys,
         {"Site A", "Site A/North", "Site A/South"}, "is damaged: entry 2 of 2", 1},
        {"listing with a byte after it", twoProjects + QByteArray(1, 'x'), twoSurveys,
         {"Site A", "Site A/North", "Site A/South", "Site B"}, "goes on after its last entry", 1},
        {"listing count unreadable", QByteArray("\x01\x00", 2), twoSurveys, {}, "count of entries cannot be read", 1},
        {"survey list cut", twoProjects, twoSurveys.left(twoSurveys.size() - 1), {"Site A", "Site A/North", "Site B"},
         "survey list of the project 'Site A' on the handheld is damaged", 1},
        {"both damaged", twoProjects + QByteArray(1, 'x'), twoSurveys.left(5), {"Site A", "Site B"},
         "1 more lists are damaged", 2},
        {"more projects than a handheld holds", Le32(5001) + QByteArray(5001 * 8, '\0'), twoSurveys, {},
         "5001 entries, more than the 5000", 1},
        {"more surveys than a project holds", twoProjects, Le32(5001) + QByteArray(5001 * 8, '\0'),
         {"Site A", "Site B"}, "5001 entries, more than the 5000", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All three files are rewritten for each case; project 5 always gets an empty survey list.
        put(ProjectListingFile::Path(), c.listing);
        put(DeviceSurveyList::Path(4), c.surveysOfA);
        put(DeviceSurveyList::Path(5), DeviceNameList::Write({}));
        QStringList statuses, shown, traced;
        QString shownProject;
        HandheldImport::ListingSink sink;
        sink.Status = [&](const QString &text) { statuses << text; return true; };
        // The project just shown is remembered, so each survey is recorded as "project/survey".
        sink.AddProject = [&](const QString &name) { shown << (shownProject = name); return true; };
        sink.AddSurvey = [&](const tagPOCKET_RESPONSE_INFO &r) { shown << shownProject + u'/' + r.SurveyName; return true; };
        sink.Trace = [&](const QString &text) { traced << text; };
        HandheldImport::ReadProjectListing(files, deviceRoot, sink);
        EXPECT_EQ(shown, c.shown);
        ASSERT_FALSE(statuses.isEmpty());
        EXPECT_TRUE(statuses.last().contains(QLatin1String(c.last))) << statuses.last().toStdString();
        // The last status carries the "Error: " prefix exactly when something was traced.
        EXPECT_EQ(statuses.last().startsWith(QStringLiteral("Error: ")), c.traced > 0);
        // A damaged listing file counts as one that could not be read, and
        // says in which folder.
        const bool listingDamaged = c.listing != twoProjects;
        EXPECT_EQ(statuses.last().startsWith(QStringLiteral("Error: Projects could not be read!\nThe project listing in "
                                                            "the folder '%1' is damaged: ").arg(deviceRoot)),
                  listingDamaged)
            << statuses.last().toStdString();
        EXPECT_EQ(traced.size(), c.traced) << traced.join(u'|').toStdString();
    }
}

// A survey file that cannot be imported says once that it is damaged, and why.
TEST_F(HandheldImportTest, ADamagedSurveyFileIsNamedDamagedOnce)
{
    addQuestionnaire(QStringLiteral("Phase One"), 2);
    loadQuestionnaires();
    createProject();
    // A sound file with one answer, from which each damaged case below is cut or extended.
    const QByteArray sound = SurveyFile("\\Q\\Phase One.qtn", "answer");
    const struct {
        const char *what;
        QByteArray bytes;
        // The first case claims a 300-byte header path; the second drops the last 6 bytes so the
        // file ends inside answer 1; the third appends 3 stray bytes.
        const char *why;
    } cases[] = {
        {"header path too long", Le32(300) + QByteArray(320, 'x'), "300 bytes"},
        {"cut inside its answer", sound.left(sound.size() - 6), "damaged: it ends before the end of answer 1."},
        {"bytes after its last answer", sound + QByteArray(3, 'x'), "3 bytes follow"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = DeviceSurveyList::SurveyPath(1, 1);
        put(path, c.bytes);
        tagPOCKET_RESPONSE_INFO record;
        record.SurveyName = QStringLiteral("North");
        record.DevicePath = path;
        const Outcome failed
            = HandheldImport::ImportSurveyFile(files, *project, record, questionnaires.QuestionnaireEntries);
        ASSERT_FALSE(failed.Ok());
        const QString text = failed.Text();
        // The message names the survey, and says "damaged" and "survey file" once each, so a
        // reason wrapped by several layers is not repeated.
        EXPECT_TRUE(text.startsWith(QStringLiteral("The survey file of 'North' on the handheld is damaged")))
            << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("damaged")), 1) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("survey file")), 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.why))) << text.toStdString();
        // A refused file leaves no survey in the project.
        EXPECT_TRUE(project->Surveys().empty());
    }
}

// A listing that cannot be read says so, and on a line of its own in which
// folder and why.
TEST_F(HandheldImportTest, AnUnreadableListingNamesTheFolderAndWhy)
{
    const struct {
        const char *what;
        std::function<void()> arrange;
        const char *why;
    } cases[] = {
        {"no listing file", [] {}, "holds no project listing"},
        {"listing larger than a listing can be",
         [this] {
             // An empty listing file is created and then grown one byte past MaxListingBytes, so
             // the read is refused by its size alone.
             put(ProjectListingFile::Path(), QByteArray());
             QFile big(local(ProjectListingFile::Path()));
             ASSERT_TRUE(big.resize(HandheldImport::MaxListingBytes + 1));
         },
         "could not be read: The file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The listing is removed before each case, so the first case finds none.
        QFile::remove(local(ProjectListingFile::Path()));
        c.arrange();
        QStringList statuses;
        HandheldImport::ListingSink sink;
        sink.Status = [&](const QString &text) { statuses << text; return true; };
        sink.AddProject = [](const QString &) { return true; };
        sink.AddSurvey = [](const tagPOCKET_RESPONSE_INFO &) { return true; };
        HandheldImport::ReadProjectListing(files, deviceRoot, sink);
        ASSERT_FALSE(statuses.isEmpty());
        // The status must be exactly two lines: the fixed first line, then the folder and the
        // reason.
        const QStringList lines = statuses.last().split(u'\n');
        ASSERT_EQ(lines.size(), 2) << statuses.last().toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Error: Projects could not be read!"));
        EXPECT_TRUE(lines[1].contains(deviceRoot)) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(QLatin1String(c.why))) << lines[1].toStdString();
    }
}

// Many projects may name the same long survey list: the listing as a whole
// stops at its cap and says so.
TEST_F(HandheldImportTest, AListingStopsAtItsTotalCapAndSaysSo)
{
    QList<DeviceNameEntry> surveys;
    // One survey list holding the most a project may hold, with entries numbered from 0.
    for (int i = 0; i < DeviceSurveyList::MaxSurveys; ++i)
        surveys.append({QStringLiteral("s"), i});
    put(DeviceSurveyList::Path(4), DeviceNameList::Write(surveys));
    const struct {
        int projects;
        qint64 shown;
        bool capped;
    } cases[] = {
        {9, 9 + 9 * qint64(DeviceSurveyList::MaxSurveys), false},
        {40, HandheldImport::MaxListingEntries, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.projects);
        // Every project is number 4, so each names the one list above.
        put(ProjectListingFile::Path(),
            DeviceNameList::Write(QList<DeviceNameEntry>(c.projects, {QStringLiteral("p"), 4})));
        qint64 shown = 0;
        QStringList statuses, traced;
        HandheldImport::ListingSink sink;
        sink.Status = [&](const QString &text) { statuses << text; return true; };
        sink.AddProject = [&](const QString &) { ++shown; return true; };
        sink.AddSurvey = [&](const tagPOCKET_RESPONSE_INFO &) { ++shown; return true; };
        sink.Trace = [&](const QString &text) { traced << text; };
        HandheldImport::ReadProjectListing(files, deviceRoot, sink);
        EXPECT_EQ(shown, c.shown);
        ASSERT_FALSE(statuses.isEmpty());
        // A capped listing ends on ListingCappedText with the error prefix and one trace; an
        // uncapped one ends on "Done" with none.
        EXPECT_EQ(statuses.last(),
                  c.capped ? QStringLiteral("Error: ") + HandheldImport::ListingCappedText() : QStringLiteral("Done"));
        EXPECT_EQ(traced.size(), c.capped ? 1 : 0);
    }
}

TEST_F(HandheldImportTest, AFileAboveTheSizeLimitIsRefusedUnread)
{
    put(QStringLiteral("\\big.bin"), QByteArray(100, 'x'));
    QByteArray bytes("untouched");
    QString error;
    // A limit of 99 on a 100-byte file fails, leaves the buffer untouched and explains why.
    EXPECT_FALSE(files.ReadAll(QStringLiteral("\\big.bin"), 99, bytes, &error));
    EXPECT_EQ(bytes, QByteArray("untouched"));
    EXPECT_TRUE(error.contains(QStringLiteral("larger")));
    // The limit is inclusive: a limit of exactly 100 reads all 100 bytes.
    ASSERT_TRUE(files.ReadAll(QStringLiteral("\\big.bin"), 100, bytes));
    EXPECT_EQ(bytes.size(), 100);
    // ReadStart returns only the first 10 bytes of the larger file.
    ASSERT_TRUE(files.ReadStart(QStringLiteral("\\big.bin"), 10, bytes));
    EXPECT_EQ(bytes.size(), 10);
}

TEST(HandheldExportNames, NamesThatCannotBeHandheldFilesAreRefused)
{
    const QString folder = QStringLiteral("\\Program Files\\Velmora\\Sitelark\\Questionnaire\\");
    const QString ext = QStringLiteral(".qtn");
    // The folder is 46 characters and the extension 4, so `room` is 259 − 50 = 209. A name of 209
    // characters gives a 259-character path and is accepted; 210 is refused.
    const int room = 259 - int(folder.size() + ext.size()); // the longest name that fits
    struct Case {
        QString name;
        bool ok;
    };
    // Empty names, "." and "..", separators, reserved characters, a line break, and a trailing
    // space or full stop are refused. A lone high surrogate (0xD800) is refused, while a complete
    // surrogate pair (the emoji) is accepted.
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
        EXPECT_EQ(HandheldFileName::Problem(c.name, folder, ext).isEmpty(), c.ok) << c.name.toStdString();
}
