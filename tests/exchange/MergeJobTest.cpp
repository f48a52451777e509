/*
 * Checks the merge of survey answers into report templates at four levels. The first is the
 * expansion of merge fields in one report text. The second is MergeJob's helpers that name output
 * files. The third is whole runs against a recording word engine, whose commands, pastes and
 * prompts are compared. The fourth is whole runs against the RTF word engine, read back with
 * RtfReader. The recording runs build on MergeFixture's project, questionnaire and owner: a case
 * scripts headings, copy RTF and failures on the engine, queues answers for the prompt service,
 * runs merge and then inspects the engine's log, the boxes shown and the files left on disk. The
 * last part fills report texts, fixed and random, and compares the result with reading the
 * unfilled text and putting the values in afterwards.
 */
#include "MergeFixture.h"

#include "common/TempDir.h"

#include "documents/RtfReader.h"
#include "documents/RtfText.h"
#include "exchange/AnswerRtf.h"
#include "exchange/MergeFieldExpansion.h"
#include "projects/MergeFieldValues.h"
#include "projects/MergeValue.h"
#include "documents/RtfWordEngine.h"

#include <QDir>
#include <QFile>

namespace {

// Set with SetDefaultCopyRtf in the runs that copy a heading: one Arial paragraph in style 1
// reading Site Description.
const QByteArray kHeadingRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
                               "\\pard\\plain \\s1\\keepn {\\fs28\\b Site Description\r\n\\par }}";

// The commands from the first EditCopy on.
QStringList fromCopy(const QStringList &commands)
{
    // indexOf gives -1 when no copy was made, and that yields an empty list rather than the whole
    // log. Otherwise mid drops the opening and searching commands before the copy. For example
    // {"FileOpen", "EditFind", "EditCopy", "X"} becomes {"EditCopy", "X"}.
    const qsizetype at = commands.indexOf(QStringLiteral("EditCopy"));
    return at < 0 ? QStringList() : commands.mid(at);
}

// Pairs one question with its answer so that tests can hand both to the expansion and answer-code
// functions as a one-row survey.
struct Row
{
    SQuestion question;
    SAnswer answer;
    // The response holds pointers into this Row, so it is valid only while the Row lives where it
    // is. Each use below calls view() again on a Row that stays in place.
    SurveyResponse view() { return SurveyResponse{&answer, &question, 1}; }
};

} // namespace

// ---------------------------------------------------------------------------
// Field expansion

TEST(ExpandMergeFields, ValuesGoInAsText)
{
    MergeFieldExpansion fields;
    const QString fld = QStringLiteral("{\\field{\\*\\fldinst{MERGEFIELD Description }}#\\'abDescription\\'bb}");
    // Each value goes into string 0 of a type-5 answer, and each text is expanded as response 0. A
    // field's group is replaced by its value in braces. For example "a " + fld + " b" with value
    // "7" becomes "a {7} b". With "a\r\nb\r\n", both line ends become \par, while a lone or final
    // CR LF elsewhere is dropped.
    const struct Case
    {
        const char *what;
        QString value;
        QString text;
        QByteArray expected;
    } cases[] = {
        {"one character as it is", "7", "a " + fld + " b", "a {7} b"},
        {"a final CR LF removed", "tank\r\n", fld, "{tank}"},
        {"a CR LF in the middle and one at the end both kept", "a\r\nb\r\n", fld, "{a\\par b\\par }"},
        {"a lone final CR LF removed", "\r\n", fld, ""},
        {"a blank after a value followed by a control word", "tank", fld + "\\par", "{tank }\\par"},
        {"no blank before other text", "tank", fld + "x", "{tank}x"},
        {"braces and a backslash escaped", "{\\}", fld, "{\\{\\\\\\}}"},
        {"an accented letter escaped", QStringLiteral("caf\u00e9"), fld, "{caf\\'e9}"},
        {"a leading digit after a control word stays text", "12", "\\b" + fld, "\\b{12}"},
        {"MERGEFIELD in a value is never a field", "MERGEFIELD Description", fld + " " + fld,
         "{\\'4dERGEFIELD Description} {\\'4dERGEFIELD Description}"},
        {"an unknown name gives nothing",
         "x", "a{\\field{\\*\\fldinst{MERGEFIELD Nothing Like It }}#\\'abN\\'bb}b", "ab"},
        {"a marker without an end keeps the rest", "see <<Picture: /p/a.jpg", fld,
         "{see <<Picture: /p/a.jpg}"},
    };
    // One expansion object serves every case, so the empty attachment list checked after each call
    // also shows that nothing is left over from the case before.
    for (const Case &c : cases) {
        Row r;
        r.question.Type = 5;
        r.answer.Strings[0] = c.value;
        EXPECT_EQ(fields.ExpandMergeFields(r.view(), c.text, 0, 5), c.expected) << c.what;
        EXPECT_TRUE(fields.ExpandedAttachmentPaths().isEmpty()) << c.what;
    }
}

// Attachment markers are removed from the value and their paths are gathered in the order they
// appear, each with a flag saying whether it was a picture. Here "Tank <<File: ...>>one<<Picture:
// ...>> end" leaves "{Tank one end}", one file and then one picture.
TEST(ExpandMergeFields, AttachmentsAreCutOutInOrder)
{
    MergeFieldExpansion fields;
    Row r;
    r.question.Type = 5;
    r.answer.Strings[0] = QStringLiteral("Tank <<File: /docs/log.txt>>one<<Picture: /photos/tank1.jpg>> end");
    const QString fld = QStringLiteral("{\\field{\\*\\fldinst{MERGEFIELD Description }}#\\'abD\\'bb}");
    EXPECT_EQ(fields.ExpandMergeFields(r.view(), fld, 0, 5), QByteArray("{Tank one end}"));
    EXPECT_EQ(fields.ExpandedAttachmentPaths(), (QStringList{"/docs/log.txt", "/photos/tank1.jpg"}));
    EXPECT_EQ(fields.ExpandedAttachmentIsPicture(), (QList<bool>{false, true}));
    // The next text starts with empty lists.
    r.answer.Strings[0] = QStringLiteral("plain");
    // The result of this call is not needed. It is made only to show that a new expansion clears
    // the lists from the previous one.
    fields.ExpandMergeFields(r.view(), fld, 0, 5);
    EXPECT_TRUE(fields.ExpandedAttachmentPaths().isEmpty());
}

// For the choice types 3, 12 and 13, a text expanded for response j reads string j, not string 0.
TEST(ExpandMergeFields, ChoicesReadTheirOwnStrings)
{
    MergeFieldExpansion fields;
    const QString fld = QStringLiteral("{\\field{\\*\\fldinst{MERGEFIELD Description }}#\\'abD\\'bb}");
    for (int type : {3, 12, 13}) {
        Row r;
        r.question.Type = type;
        for (int j = 0; j < 5; ++j) {
            r.answer.Strings[size_t(j)] = QStringLiteral("S%1").arg(j);
            r.answer.Bools[size_t(j)] = j == 1 || j == 3;
        }
        // Responses 1 and 3: each text reads its own string.
        const AnswerCodeList codes = AnswerCodes::BuildAnswerCodes(r.view());
        // codes[0] counts the chosen responses and codes[1] to codes[codes[0]] name them. With
        // Bools 1 and 3 set, the count is 2, and the loop expands each named response.
        ASSERT_EQ(codes[0], 2);
        for (int n = codes[0]; n >= 1; --n) {
            const int j = codes[size_t(n)];
            EXPECT_EQ(fields.ExpandMergeFields(r.view(), fld, j, type), QStringLiteral("{S%1}").arg(j).toLatin1())
                << "type " << type << " response " << j;
        }
        // All five.
        for (int j = 0; j < 5; ++j) {
            r.answer.Bools[size_t(j)] = true;
            EXPECT_EQ(fields.ExpandMergeFields(r.view(), fld, j, type), QStringLiteral("{S%1}").arg(j).toLatin1());
        }
        // None chosen: code 7 selects no text at all.
        r.answer.Bools = {};
        const AnswerCodeList noneCodes = AnswerCodes::BuildAnswerCodes(r.view());
        EXPECT_EQ(noneCodes[1], AnswerCodes::NoChoice);
    }
}

// ---------------------------------------------------------------------------
// Output paths

TEST(MergeOutputPaths, NamesAndFolders)
{
    EXPECT_EQ(MergeJob::SafeFileName(QStringLiteral("a/b\\c:d*e?f\"g<h>i|j\tk")), QStringLiteral("a_b_c_d_e_f_g_h_i_j_k"));
    EXPECT_EQ(MergeJob::SafeFileName(QStringLiteral("..")), QStringLiteral("Survey"));
    EXPECT_EQ(MergeJob::SafeFileName(QStringLiteral(".")), QStringLiteral("Survey"));
    // The survey name is made safe before ".doc" is added. The slash in "../x" becomes an
    // underscore, so the file stays inside /jobs.
    EXPECT_EQ(MergeJob::OutputFileFor(QStringLiteral("/jobs"), QStringLiteral("../x")), QStringLiteral("/jobs/.._x.doc"));
    // A relative output path is joined to the project folder, even when it holds a subfolder. An
    // absolute path is kept as it is.
    EXPECT_EQ(MergeJob::ResolveOutputPath(QStringLiteral("Report.doc"), QStringLiteral("/jobs")),
              QStringLiteral("/jobs/Report.doc"));
    EXPECT_EQ(MergeJob::ResolveOutputPath(QStringLiteral("out/Report.doc"), QStringLiteral("/jobs")),
              QStringLiteral("/jobs/out/Report.doc"));
    EXPECT_EQ(MergeJob::ResolveOutputPath(QStringLiteral("/else/R.doc"), QStringLiteral("/jobs")),
              QStringLiteral("/else/R.doc"));
    // A repeated path gets " (n)", where n counts the names met so far that match regardless of
    // case. "/jobs/a.doc" is the third such name, so it becomes "a (3)" and keeps its own lower
    // case. "A" repeated in third place becomes "A (2)".
    std::vector<RInfo> entries(4);
    entries[0].OutputFile = QStringLiteral("/jobs/A.doc");
    entries[1].OutputFile = QStringLiteral("/jobs/B.doc");
    entries[2].OutputFile = QStringLiteral("/jobs/A.doc");
    entries[3].OutputFile = QStringLiteral("/jobs/a.doc");
    EXPECT_EQ(MergeJob::DistinctOutputPaths(entries),
              (QStringList{"/jobs/A.doc", "/jobs/B.doc", "/jobs/A (2).doc", "/jobs/a (3).doc"}));
}

// ---------------------------------------------------------------------------
// The run, with the recording engine

class MergeRunTest : public MergeFixture
{
protected:
    void SetUp() override
    {
        MergeFixture::SetUp();
        // The template only has to exist and open. The recording engine never reads its bytes.
        writeTemplate("{\\rtf1 template}");
        output = QDir(projectDir).filePath(QStringLiteral("Report.doc"));
    }
    // Every run in these tests talks to this engine. recording.alive() counts the engines still
    // held after a run.
    ScopedRecordingWordEngine recording;
    RecordingWordEngine &engine = recording.engine;
    QString output;
};

// The plain type-5 question is pasted below its heading. The question with bit 0x10000 set
// replaces its heading.
TEST_F(MergeRunTest, BelowAndReplacingSendTheirCommandsInOrder)
{
    addQuestion(0, 5, QStringLiteral("Site Description"), {reportRtf("below")});
    addQuestion(1, 5 | 0x10000, QStringLiteral("Summary"), {reportRtf("replacing")});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("Smith Site"));
    engine.ScriptHeadings({QStringLiteral("Site Description"), QStringLiteral("Summary")});
    engine.SetDefaultCopyRtf(kHeadingRtf);
    prompts.service.AnswerMessage(PromptService::IdNo);
    merge(id, output);

    // Below: copy the heading, go to the end of the line and down one line, then paste. Replacing:
    // copy and paste with no move, then a find for the next heading. The template is then saved
    // under the output name, and the program exits without saving again.
    EXPECT_EQ(fromCopy(engine.commands()),
              (QStringList{"EditCopy", "EndOfLine", "LineDown", "EditPasteSpecial", "EditFind", "EditFindFound",
                           "GetSelStartPos", "GetSelEndPos", "GetText(28, 36)", "EditCopy", "EditPasteSpecial",
                           "EditFind", "EditFindFound", QString("FileSaveAs(\"%1\")").arg(output), "FileExit(2)"}));
    ASSERT_EQ(engine.pastes().size(), 2);
    EXPECT_TRUE(engine.pastes()[0].rtf.contains("below"));
    EXPECT_TRUE(engine.pastes()[1].rtf.contains("replacing"));
    // The owner records each status in order. The first six cover loading, opening Word and the
    // document, and merging into questionnaire Q.
    EXPECT_EQ(owner.statuses.mid(0, 6),
              (QStringList{"Initializing...", "Loading survey responses...", "Loading report template...",
                           "Opening Word...", "Opening document...", "Merging response to 'Q'..."}));
    EXPECT_EQ(engine.commands().first(), QString("FileOpen(\"%1\")").arg(templatePath));
    // The run writes only through FileSaveAs to the output, never through FileSave into the opened
    // template.
    EXPECT_EQ(engine.count("FileSave"), 0);
    EXPECT_EQ(owner.threadDone, 1);
    EXPECT_EQ(owner.steps, 2 + 2); // the questions while loading, then the headings
}

// Five questions: two share a heading, one carries the questionnaire heading, one has no heading,
// and one replaces its heading. Each case scripts a single heading and merges the same survey
// again.
TEST_F(MergeRunTest, HeadingMatching)
{
    addQuestion(0, 5, QStringLiteral("Site Reconnaissance"), {reportRtf("first")});
    addQuestion(1, 5, QStringLiteral("Site Reconnaissance"), {reportRtf("second")});
    addQuestion(2, 5, QStringLiteral("Appendix A - Phase I Questionnaire"), {reportRtf("questionnaire")});
    addQuestion(3, 5, QString(), {reportRtf("empty")});
    addQuestion(4, 5 | 0x10000, QStringLiteral("Replaced"), {reportRtf("replaced")});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"));
    const struct Case
    {
        const char *what;
        QString heading;
        QString pasted; // the report text pasted, or empty for none
        bool below;
    } cases[] = {
        {"blanks and control characters trimmed", " Site Reconnaissance \t", "first", true},
        {"case-sensitive", "site reconnaissance", "", true},
        {"the first question wins", "Site Reconnaissance", "first", true},
        {"the questionnaire heading takes priority", "Appendix A - Phase I Questionnaire", "", true},
        {"an empty heading paragraph never matched", "", "", true},
        {"section replacement replaces", "Replaced", "replaced", false},
    };
    for (const Case &c : cases) {
        // The log is cleared and the script reset before each case, so the counts below belong to
        // this case only.
        engine.clearLog();
        engine.ScriptHeadings({c.heading});
        engine.SetDefaultCopyRtf(kHeadingRtf);
        prompts.service.AnswerMessage(PromptService::IdNo);
        merge(id, output);
        // An unmatched heading pastes nothing. The questionnaire heading pastes its section
        // directly, with no EditCopy and no EditPasteSpecial.
        if (c.pasted.isEmpty()) {
            // No question's text; under the questionnaire heading only the
            // questions-and-answers section, which is pasted as it is.
            const bool section = c.heading.contains(QStringLiteral("Phase I Questionnaire"));
            EXPECT_EQ(engine.pastes().isEmpty(), !section) << c.what;
            EXPECT_EQ(engine.count("EditPasteSpecial"), 0) << c.what;
            EXPECT_EQ(engine.count("EditCopy"), 0) << c.what;
        } else {
            ASSERT_EQ(engine.pastes().size(), 1) << c.what;
            EXPECT_TRUE(engine.pastes()[0].rtf.contains(c.pasted.toLatin1())) << c.what;
            // Only a text placed below its heading moves down a line before pasting. The replacing
            // question pastes over the heading.
            EXPECT_EQ(engine.count("LineDown"), c.below ? 1 : 0) << c.what;
        }
    }
}

// The single box after a successful run decides the last command. Yes shows the program with the
// report. No exits it with FileExit(2). Either way the engine is released.
TEST_F(MergeRunTest, CompletionQuestion)
{
    addQuestion(0, 5, QStringLiteral("A"), {reportRtf("a")});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"));
    const struct Case
    {
        PromptService::Result answer;
        const char *last;
    } cases[] = {{PromptService::IdYes, "AppShow"}, {PromptService::IdNo, "FileExit(2)"}};
    for (const Case &c : cases) {
        engine.clearLog();
        prompts.service.clear();
        prompts.service.AnswerMessage(c.answer);
        merge(id, output);
        EXPECT_EQ(engine.commands().last(), QLatin1String(c.last));
        ASSERT_EQ(prompts.service.shown().size(), 1);
        const auto &box = prompts.service.shown()[0];
        EXPECT_EQ(box.text, QStringLiteral("The merge of document 'Report.doc' has completed successfully.\r\n"
                                           "Open document in Word?"));
        EXPECT_EQ(box.caption, QStringLiteral("Merge Complete"));
        EXPECT_EQ(box.buttons, PromptService::YesNo);
        EXPECT_EQ(box.icon, PromptService::Information);
        EXPECT_EQ(recording.alive(), 0);
    }
}

TEST_F(MergeRunTest, NoHeadingMergedNeverReplacesAnEarlierReport)
{
    addQuestion(0, 5, QStringLiteral("Site Description"), {reportRtf("a")});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"));
    // The message text shows the template path with native separators, as the user would type it.
    const QString noStyle = QStringLiteral("Section header could not be located\nThe style 'Phase 1 ESA' is not in the "
                                           "report template '")
                            + QDir::toNativeSeparators(templatePath) + QStringLiteral("'.");
    const QString completed =
        QStringLiteral("The merge of document 'Report.doc' has completed successfully.\r\nOpen document in Word?");
    const QString left = QStringLiteral("No section header was found, so the report '")
                         + QDir::toNativeSeparators(output) + QStringLiteral("' was left as it was.");
    const QString noMatch = QStringLiteral("No section header in the style 'Phase 1 ESA' of the report template '")
                            + QDir::toNativeSeparators(templatePath)
                            + QStringLiteral("' matched a question, so the report '") + QDir::toNativeSeparators(output)
                            + QStringLiteral("' was left as it was.");
    const struct Case
    {
        const char *what;
        bool styleMissing;
        QStringList headings;
        bool earlierReport;
        QStringList messages;
        int saves;
    } cases[] = {
        {"no style, no report yet: the copy is saved", true, {}, false, {noStyle, completed}, 1},
        {"no style, an earlier report stays", true, {}, true, {noStyle, left}, 0},
        {"no heading in the style, an earlier report stays", false, {}, true, {left}, 0},
        {"headings that match no question, an earlier report stays", false,
         {"Site description", "Site Descriptions", "Summary"}, true, {noMatch}, 0},
        {"an empty heading paragraph matches nothing either", false, {""}, true, {noMatch}, 0},
        {"headings that match no question, no report yet: the copy is saved", false, {"Summary"}, false,
         {completed}, 1},
        {"one heading that matches is enough", false, {"Summary", "Site Description"}, true, {completed}, 1},
        {"the questionnaire heading is merged as well", false, {"Appendix A - Phase I Questionnaire"}, true,
         {completed}, 1},
    };
    // Each case has its own recording engine, so its script, failures and log start empty.
    for (const Case &c : cases) {
        ScopedRecordingWordEngine fresh;
        // When the style search fails, no heading can be found at all. The run reports the missing
        // style and goes on to the save decision.
        if (c.styleMissing)
            fresh.engine.FailOn(QStringLiteral("EditFindStyle"), QStringLiteral("no such style"));
        fresh.engine.ScriptHeadings(c.headings);
        fresh.engine.SetDefaultCopyRtf(kHeadingRtf);
        QFile::remove(output);
        if (c.earlierReport) {
            ASSERT_TRUE(writeFile(output, "earlier report"));
        }
        prompts.service.clear();
        // Queued in the order the boxes come: OK closes the first message and No declines to open
        // the report. The No is left unused where the run asks no question.
        prompts.service.AnswerMessage(PromptService::IdOk);
        prompts.service.AnswerMessage(PromptService::IdNo);
        merge(id, output);
        EXPECT_EQ(prompts.service.messageTexts(), c.messages) << c.what;
        // With the style found, the finds are one per scripted heading plus the final find that
        // ends the search. Without the style there are none.
        EXPECT_EQ(fresh.engine.count("EditFind"), c.styleMissing ? 0 : 1 + int(c.headings.size())) << c.what;
        EXPECT_EQ(fresh.engine.count("FileSaveAs"), c.saves) << c.what;
        // When nothing was merged and a report already existed, its bytes must be unchanged. The
        // copy with nothing merged is never saved over it.
        if (c.earlierReport && c.saves == 0) {
            EXPECT_EQ(readFile(output), QByteArray("earlier report")) << c.what;
        }
        EXPECT_EQ(fresh.alive(), 0) << c.what;
    }
}

// A save that fails says the file is open only where another program holds
// it open; either way the reason follows and the earlier report stays.
TEST_F(MergeRunTest, AFailedSaveSaysTheFileIsOpenOnlyWhenItIs)
{
    // Each case saves into its own fresh folder, so a lock file from one case cannot affect the
    // next.
    addQuestion(0, 5, QStringLiteral("A"), {reportRtf("a")});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"));
    const QString open = QStringLiteral("The merged document could not be saved since the file is already open\n"
                                        "the reason");
    const QString notSaved = QStringLiteral("The merged document could not be saved\nthe reason");
    const struct Case
    {
        const char *what;
        QString lockFile; // beside the report; empty: none
        QString message;
    } cases[] = {
        {"open in LibreOffice", QStringLiteral(".~lock.Report.doc#"), open},
        {"open in Word", QStringLiteral("~$port.doc"), open},
        {"nothing holds it", QString(), notSaved},
        {"another document is open", QStringLiteral(".~lock.Other.doc#"), notSaved},
    };
    for (const Case &c : cases) {
        TempDir folder;
        const QString report = folder.file(QStringLiteral("Report.doc"));
        ASSERT_TRUE(writeFile(report, "earlier report"));
        if (!c.lockFile.isEmpty()) {
            ASSERT_TRUE(writeFile(folder.file(c.lockFile), "someone"));
        }
        ScopedRecordingWordEngine fresh;
        fresh.engine.ScriptHeadings({QStringLiteral("A")});
        fresh.engine.SetDefaultCopyRtf(kHeadingRtf);
        // Every save fails with the same reason, so only the lock file decides which of the two
        // messages is shown.
        fresh.engine.FailOn(QStringLiteral("FileSaveAs"), QStringLiteral("the reason"));
        prompts.service.clear();
        merge(id, report);
        ASSERT_EQ(prompts.service.shown().size(), 1) << c.what;
        EXPECT_EQ(prompts.service.shown()[0].text, c.message) << c.what;
        EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Error")) << c.what;
        EXPECT_EQ(readFile(report), QByteArray("earlier report")) << c.what;
    }
}

TEST_F(MergeRunTest, ShowingFailsAfterTheSaveSaysTheReportWasSaved)
{
    addQuestion(0, 5, QStringLiteral("A"), {reportRtf("a")});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"));
    // The save succeeds and only showing the program fails. The second box must say where the
    // report was saved and must not claim that the save failed.
    engine.FailOn(QStringLiteral("AppShow"), QStringLiteral("no program for .doc files"));
    prompts.service.AnswerMessage(PromptService::IdYes);
    merge(id, output);
    EXPECT_EQ(engine.count("FileSaveAs"), 1);
    ASSERT_EQ(prompts.service.shown().size(), 2);
    const auto &box = prompts.service.shown()[1];
    EXPECT_EQ(box.text, QStringLiteral("The merged document was saved as '") + QDir::toNativeSeparators(output)
                            + QStringLiteral("' but could not be opened.\nno program for .doc files"));
    EXPECT_FALSE(box.text.contains(QLatin1String("could not be saved")));
    EXPECT_EQ(recording.alive(), 0);
}

TEST_F(MergeRunTest, ProgressReachesItsEnd)
{
    // Five questions set a progress maximum of 5. With only one heading scripted, the position
    // must still reach the maximum by the end of the run.
    for (int q = 0; q < 5; ++q)
        addQuestion(q, 5, QStringLiteral("Heading %1").arg(q), {reportRtf("a")});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"));
    engine.ScriptHeadings({QStringLiteral("Heading 1")});
    prompts.service.AnswerMessage(PromptService::IdNo);
    merge(id, output);
    EXPECT_EQ(owner.maximum, 5);
    EXPECT_EQ(owner.position, owner.maximum);
}

// A stored template path that does not exist is looked for by its file name in the templates
// folder given as the third setting. The fixture's job() leaves that setting empty.
TEST_F(MergeRunTest, TemplateFromAnotherComputerIsFoundByName)
{
    addQuestion(0, 5, QStringLiteral("A"), {reportRtf("a")});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"));
    const QString templates = dir.file(QStringLiteral("templates"));
    ASSERT_TRUE(QDir().mkpath(templates));
    ASSERT_TRUE(writeFile(QDir(templates).filePath(QStringLiteral("Site Report.rtf")), "{\\rtf1 found}"));
    const struct Case
    {
        const char *what;
        QString stored;
        QString opened; // empty: refused
    } cases[] = {
        {"a Windows path, the name in another case", QStringLiteral("C:\\Program Files\\ESA\\Report Templates\\SITE REPORT.RTF"),
         QDir(templates).filePath(QStringLiteral("Site Report.rtf"))},
        {"a path of this system that is gone", QStringLiteral("/gone/Site Report.rtf"),
         QDir(templates).filePath(QStringLiteral("Site Report.rtf"))},
        {"a stored path that exists is used as it is", templatePath, templatePath},
        {"no file of that name", QStringLiteral("C:\\Templates\\Other.doc"), QString()},
    };
    for (const Case &c : cases) {
        engine.clearLog();
        prompts.service.clear();
        prompts.service.AnswerMessage(PromptService::IdNo);
        // The job is built here rather than through job(), so that the templates folder can be
        // set.
        MergeJob j(dataDB, questionDB, MergeJob::Settings{projectDir, QStringLiteral("Phase 1 ESA"), templates},
                   {.Owner = &owner, .SurveyID = id, .TemplatePath = c.stored, .OutputPath = output});
        j.Execute();
        if (c.opened.isEmpty()) {
            EXPECT_EQ(engine.count("FileOpen"), 0) << c.what;
            ASSERT_EQ(prompts.service.shown().size(), 1) << c.what;
            EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("File Creation Error")) << c.what;
            // The refusal also names the second place where the template was looked for, in native
            // form.
            EXPECT_TRUE(prompts.service.shown()[0].text.endsWith(
                QStringLiteral("\nThe template was also looked for as '")
                + QDir::toNativeSeparators(QDir(templates).filePath(QStringLiteral("Other.doc"))) + QStringLiteral("'.")))
                << c.what << ": " << prompts.service.shown()[0].text.toStdString();
        } else {
            EXPECT_TRUE(engine.commands().contains(QStringLiteral("FileOpen(\"%1\")").arg(c.opened)))
                << c.what << ": " << engine.commands().join(QLatin1Char(' ')).toStdString();
        }
    }
}

TEST_F(MergeRunTest, AKilledEarlierSaveIsCleanedUpByTheNextMerge)
{
    addQuestion(0, 5, QStringLiteral("A"), {reportRtf("a")});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"));
    // Leftovers are written beside the output, where a save would leave its own.
    const QString folder = QFileInfo(output).absolutePath();
    const struct
    {
        const char *name;
        bool removed;
    } files[] = {
        {"Report.doc.Ab3dE9", true},     // what a save writes before its rename
        {"Report.doc.bak", false},       // the user's own
        {"Report.doc.Ab3dE9x", false},   // not the save's name
        {"Other.doc.Ab3dE9", false},     // another report's
        {"Report.docx.Ab3dE9", false},
    };
    // Only the first name is a leftover of this report's save. The others differ from it in
    // suffix, report name or extension, and must survive the run.
    for (const auto &f : files)
        ASSERT_TRUE(writeFile(QDir(folder).filePath(QString::fromLatin1(f.name)), "left over"));
    prompts.service.AnswerMessage(PromptService::IdNo);
    merge(id, output);
    for (const auto &f : files)
        EXPECT_EQ(QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(f.name))), !f.removed) << f.name;
}

TEST_F(MergeRunTest, RefusedRunsTouchNothing)
{
    // The questionnaire has no questions. Every case is refused before the engine is started, so
    // nothing beyond that point matters here.
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"));
    ASSERT_TRUE(writeFile(output, "earlier report"));
    const QString creation = QStringLiteral("File Creation Error");
    const struct Case
    {
        const char *what;
        QString templ;
        QString out;
        QString caption;
    } cases[] = {
        {"a missing template", dir.file(QStringLiteral("missing.rtf")), output, creation},
        {"the output is the template", templatePath, templatePath, creation},
        {"the output's folder does not exist", templatePath, dir.file(QStringLiteral("none/R.doc")), creation},
    };
    // Each refusal shows one File Creation Error box, sends no command to the engine, and leaves
    // the earlier report and the template byte for byte. Each refused run still signals ThreadDone
    // once, which makes three for three cases.
    for (const Case &c : cases) {
        engine.clearLog();
        prompts.service.clear();
        auto j = job({.SurveyID = id, .TemplatePath = c.templ, .OutputPath = c.out});
        j->Execute();
        ASSERT_EQ(prompts.service.shown().size(), 1) << c.what;
        EXPECT_EQ(prompts.service.shown()[0].caption, c.caption) << c.what;
        EXPECT_TRUE(engine.commands().isEmpty()) << c.what;
        EXPECT_EQ(readFile(output), QByteArray("earlier report")) << c.what;
        EXPECT_EQ(readFile(templatePath), QByteArray("{\\rtf1 template}")) << c.what;
    }
    EXPECT_EQ(owner.threadDone, 3);
}

TEST_F(MergeRunTest, EngineFailuresEndTheRunCleanly)
{
    addQuestion(0, 5, QStringLiteral("A"), {reportRtf("a")});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"));
    ASSERT_TRUE(writeFile(output, "earlier report"));
    const struct Case
    {
        const char *what;
        const char *command;
        QString caption;
    } cases[] = {
        {"the document does not open", "FileOpen", "Cannot Start Word"},
        {"the save fails", "FileSaveAs", "Error"},
        {"a find stops answering", "EditFind", "Error"},
    };
    // One failure at each stage: opening, saving and finding.
    for (const Case &c : cases) {
        ScopedRecordingWordEngine fresh;
        fresh.engine.ScriptHeadings({QStringLiteral("A")});
        fresh.engine.SetDefaultCopyRtf(kHeadingRtf);
        fresh.engine.FailOn(QLatin1String(c.command), QStringLiteral("the reason"));
        prompts.service.clear();
        // Taken before the run, so the check below counts only this run's ThreadDone.
        const int done = owner.threadDone;
        merge(id, output);
        ASSERT_FALSE(prompts.service.shown().isEmpty()) << c.what;
        EXPECT_EQ(prompts.service.shown().last().caption, c.caption) << c.what;
        EXPECT_TRUE(prompts.service.shown().last().text.endsWith(QStringLiteral("\nthe reason"))) << c.what;
        // Whatever failed, the run ends by exiting the program and releasing the engine. It also
        // clears the status and keeps the earlier report.
        EXPECT_EQ(fresh.engine.commands().last(), QStringLiteral("FileExit(2)")) << c.what;
        EXPECT_EQ(fresh.alive(), 0) << c.what;
        EXPECT_EQ(owner.threadDone, done + 1) << c.what;
        EXPECT_EQ(owner.statuses.last(), QString()) << c.what;
        EXPECT_EQ(readFile(output), QByteArray("earlier report")) << c.what;
        // The run's read transactions end with it, failed or not.
        EXPECT_EQ(dataDB.TransactionDepth(), 0) << c.what;
        EXPECT_EQ(questionDB.TransactionDepth(), 0) << c.what;
    }
    // A clean run right after the failures saves once, which shows that no failure left a
    // transaction or any other state behind.
    ScopedRecordingWordEngine fresh;
    fresh.engine.ScriptHeadings({QStringLiteral("A")});
    fresh.engine.SetDefaultCopyRtf(kHeadingRtf);
    merge(id, output);
    EXPECT_TRUE(fresh.engine.commands().filter(QStringLiteral("FileSaveAs")).size() == 1);
    EXPECT_EQ(dataDB.TransactionDepth(), 0);
    EXPECT_EQ(questionDB.TransactionDepth(), 0);
}

TEST_F(MergeRunTest, MergeAllWritesEverySurveyAndAsksNothing)
{
    addQuestion(0, 5, QStringLiteral("A"), {reportRtf("a")});
    finishQuestionnaire();
    // Two of the names are the same. entry() reads each survey's info back from the data database,
    // so each entry carries the output file the run uses.
    for (const char *name : {"North", "South", "North"})
        owner.entries.push_back(entry(addSurvey(QLatin1String(name))));
    // The middle survey's template is gone; the others are still written.
    owner.entries[1].ReportTemplate = dir.file(QStringLiteral("gone.rtf"));
    auto j = job({.Mode = tmMergeAll});
    j->Execute();
    QStringList saves;
    for (const QString &c : engine.commands())
        if (c.startsWith(QLatin1String("FileSaveAs")))
            saves << c;
    const QDir jobs(projectDir);
    // South is skipped. The two Norths are saved as North.doc and North (2).doc, following the
    // same rule as DistinctOutputPaths.
    EXPECT_EQ(saves, (QStringList{QString("FileSaveAs(\"%1\")").arg(jobs.filePath("North.doc")),
                                  QString("FileSaveAs(\"%1\")").arg(jobs.filePath("North (2).doc"))}))
        << saves.join(QLatin1Char(' ')).toStdString();
    // The only box is the missing template's error. Merge All asks no completion question and
    // shows no program, and it exits once per document it opened.
    EXPECT_EQ(prompts.service.messageTexts().size(), 1);
    EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("File Creation Error"));
    EXPECT_EQ(engine.count("AppShow"), 0);
    EXPECT_EQ(engine.count("FileExit"), 2);
    EXPECT_EQ(owner.threadDone, 1);
}

TEST_F(MergeRunTest, RepeatedGroupsWriteEveryInstanceOnce)
{
    // A type-6 question repeats its text for each instance. Its text is a tab-separated header
    // line followed by two fields.
    addQuestion(0, 6, QStringLiteral("Tanks"),
                {reportRtf(QStringLiteral("Size\tContents\\par ") + field("Size") + "\t" + field("Contents"))});
    finishQuestionnaire();
    // The three instances carry 1000, 2000 and 3000 in Ints[0]. InstanceCount is set to match the
    // list.
    const qint32 id = addSurvey(QStringLiteral("S"), [](std::vector<SAnswer> &answers) {
        for (int k = 0; k < 3; ++k) {
            SAnswer tank;
            tank.Ints[0] = 1000 * (k + 1);
            answers[0].Instances.push_back(tank);
        }
        answers[0].InstanceCount = 3;
    });
    engine.ScriptHeadings({QStringLiteral("Tanks")});
    engine.SetDefaultCopyRtf(kHeadingRtf);
    prompts.service.AnswerMessage(PromptService::IdNo);
    merge(id, output);
    // One paste per instance, each holding its own size. None is repeated or left out.
    ASSERT_EQ(engine.pastes().size(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(engine.pastes()[k].rtf.contains(QByteArray::number(1000 * (k + 1)))) << k;
}

TEST_F(MergeRunTest, FailedInsertionsAreSkippedAndListed)
{
    // Attachments from the Description value are inserted after the paste, in the order they
    // appear in the value.
    addQuestion(0, 5, QStringLiteral("A"), {reportRtf("see " + field("Description"))});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"), [](std::vector<SAnswer> &answers) {
        answers[0].Strings[0] = QStringLiteral("<<Picture: /p/1.jpg>><<File: /p/2.txt>><<Picture: /p/3.jpg>>");
    });
    engine.ScriptHeadings({QStringLiteral("A")});
    engine.SetDefaultCopyRtf(kHeadingRtf);
    // Every file insertion fails. The picture before the file goes in, the failure stops that
    // text's later insertions, and /p/3.jpg is never tried.
    engine.FailOn(QStringLiteral("InsertFile"), QStringLiteral("not a readable file"));
    prompts.service.AnswerMessage(PromptService::IdNo);
    merge(id, output);
    EXPECT_EQ(fromCopy(engine.commands()).mid(0, 6),
              (QStringList{"EditCopy", "EndOfLine", "LineDown", "EditPasteSpecial", "InsertPicture(\"/p/1.jpg\")",
                           "InsertFile(\"/p/2.txt\")"}));
    EXPECT_EQ(engine.count("InsertPicture"), 1);
    ASSERT_EQ(prompts.service.shown().size(), 2);
    // The second box lists what was not inserted: the failed file and the skipped picture, one per
    // line.
    EXPECT_TRUE(prompts.service.shown()[1].text.contains(QStringLiteral("/p/2.txt\n/p/3.jpg")));
}

// Each survey of Merge All is merged on its own: its report holds its own
// answers only. What could not be inserted is gathered over the whole run
// and told once, after the last survey.
TEST_F(MergeRunTest, MergeAllMergesEachSurveyOnItsOwnAndWarnsOnceAtTheEnd)
{
    addQuestion(0, 5, QStringLiteral("A"), {reportRtf("see " + field("Description"))});
    finishQuestionnaire();
    for (const char *name : {"North", "South"}) {
        const QString survey = QLatin1String(name);
        // Each survey's value names the survey and a file of its own, so a paste that holds
        // another survey's text would show up in the checks below.
        owner.entries.push_back(entry(addSurvey(survey, [survey](std::vector<SAnswer> &answers) {
            answers[0].Strings[0] = survey + QStringLiteral(" tank <<File: /f/") + survey + QStringLiteral(".txt>>");
        })));
    }
    // One heading in each survey's copy of the template.
    engine.ScriptHeadings({QStringLiteral("A")});
    // The not-found entry ends the first survey's heading search. The second script then serves
    // the second survey's copy.
    engine.AddNotFound();
    engine.ScriptHeadings({QStringLiteral("A")});
    engine.SetDefaultCopyRtf(kHeadingRtf);
    engine.FailOn(QStringLiteral("InsertFile"), QStringLiteral("not a readable file"));
    job({.Mode = tmMergeAll})->Execute();

    ASSERT_EQ(engine.pastes().size(), 2);
    const struct
    {
        const char *own;
        const char *other;
    } reports[] = {{"North tank", "South"}, {"South tank", "North"}};
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(engine.pastes()[k].rtf.contains(reports[k].own)) << k;
        EXPECT_FALSE(engine.pastes()[k].rtf.contains(reports[k].other)) << k;
    }
    EXPECT_EQ(engine.commands().filter(QStringLiteral("FileSaveAs")).size(), 2);
    // One box for the whole run lists both files in survey order. No completion question and no
    // per-survey warning are shown.
    ASSERT_EQ(prompts.service.shown().size(), 1) << prompts.service.messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Merge Document"));
    EXPECT_TRUE(prompts.service.shown()[0].text.endsWith(QStringLiteral(":\n/f/North.txt\n/f/South.txt")))
        << prompts.service.shown()[0].text.toStdString();
    EXPECT_EQ(owner.threadDone, 1);
}

// ---------------------------------------------------------------------------
// The run with our own word processor, read back by our reader

TEST_F(MergeFixture, RealEngineWritesUnderTheHeadings)
{
    // Installs the RTF engine for every run. The lambda answers true for every URL it is given.
    RtfWordEngine::InstallAsDefault([](const QUrl &) { return true; });
    const QByteArray templ = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                             "{\\stylesheet{\\s0 Normal;}{\\s1 Phase 1 ESA;}}\r\n"
                             "\\pard\\plain\\s1\\f0\\fs28\\b Site Description\\par\r\n"
                             "\\pard\\plain\\f0\\fs22 Between.\\par\r\n"
                             "\\pard\\plain\\s1\\f0\\fs28\\b Records\\par\r\n"
                             "\\pard\\plain\\s1\\f0\\fs28\\b Summary\\par\r\n"
                             "\\pard\\plain\\f0\\fs22 End.\\par\r\n}";
    writeTemplate(templ);
    addQuestion(0, 5, QStringLiteral("Site Description"),
                {reportRtf(QStringLiteral("The site is ") + field("Description") + ".")});
    // Question 1 has two report texts, one per answer. With Bools[0] false, the merged report
    // shows "N/A" under Records.
    addQuestion(1, 1, QStringLiteral("Records"), {reportRtf("Records were found."), QStringLiteral("0")});
    addQuestion(2, 5 | 0x10000, QStringLiteral("Summary"), {reportRtf("The summary in place of its heading.")});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"), [](std::vector<SAnswer> &answers) {
        // The value holds an accented letter and braces. Both must read back as plain characters,
        // not as RTF.
        answers[0].Strings[0] = QStringLiteral("a caf\u00e9 {here}");
        answers[1].Bools[0] = false;
    });
    const QString out = QDir(projectDir).filePath(QStringLiteral("S.doc"));
    prompts.service.AnswerMessage(PromptService::IdNo);
    merge(id, out);
    // The template must be left exactly as written. The merge works on a copy.
    EXPECT_EQ(readFile(templatePath), templ);
    const QStringList lines = plainLines(out);
    // Each heading keeps its place and the text below it. The replacing question's text takes the
    // place of the Summary heading.
    EXPECT_EQ(lines, (QStringList{"Site Description", QStringLiteral("The site is a caf\u00e9 {here}."), "Between.",
                                  "Records", "N/A", "The summary in place of its heading.", "End."}));
    // Resets the engine factory so that later tests do not use the RTF engine.
    WordEngine::InstallFactory({});
}

// The picture is a text file named .jpg and the file is a folder. Neither can be inserted, and
// both must be named to the user.
TEST_F(MergeFixture, RealEngineRefusesAttachmentsThatAreNotWhatTheySay)
{
    RtfWordEngine::InstallAsDefault([](const QUrl &) { return true; });
    writeTemplate("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\stylesheet{\\s0 Normal;}{\\s1 Phase 1 ESA;}}\r\n"
                  "\\pard\\plain\\s1\\f0\\fs28\\b Photos\\par\r\n\\pard\\plain\\f0\\fs22 End.\\par\r\n}");
    const QString notAPicture = dir.file(QStringLiteral("notes.jpg"));
    ASSERT_TRUE(writeFile(notAPicture, "just some words, not a picture"));
    const QString folder = dir.file(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    addQuestion(0, 5, QStringLiteral("Photos"), {reportRtf("Photos: " + field("Description"))});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"), [&](std::vector<SAnswer> &answers) {
        answers[0].Strings[0] = QStringLiteral("<<Picture: %1>><<File: %2>>").arg(notAPicture, folder);
    });
    const QString out = QDir(projectDir).filePath(QStringLiteral("S.doc"));
    prompts.service.AnswerMessage(PromptService::IdNo);
    merge(id, out);
    // The factory is reset before any ASSERT below can end the test early.
    WordEngine::InstallFactory({});
    // The paste went in, the bad picture stopped that text's insertions, and
    // the user is told which attachments are missing.
    ASSERT_EQ(prompts.service.shown().size(), 2) << prompts.service.messageTexts().join('\n').toStdString();
    EXPECT_EQ(prompts.service.shown()[1].caption, QStringLiteral("Merge Document"));
    // The second box carries the full paths of both refused attachments.
    EXPECT_TRUE(prompts.service.shown()[1].text.contains(notAPicture));
    EXPECT_TRUE(prompts.service.shown()[1].text.contains(folder));
    const auto doc = RtfReader::Parse(readFile(out));
    ASSERT_TRUE(doc.has_value());
    EXPECT_TRUE(doc->PlainText().contains(QStringLiteral("Photos:")));
}

TEST_F(MergeFixture, RealEngineMergesAnswersFromAcrossTheSurveyInTheTemplatesOrder)
{
    // The answers are read a block of questions at a time as headings need
    // them: headings out of question order, on both sides of a block's
    // edge, and the last question each get their own answer.
    RtfWordEngine::InstallAsDefault([](const QUrl &) { return true; });
    // 140 questions. The headings visit 63, 64, 65 and 127, 128, which lie around multiples of 64,
    // as well as the first and last questions, in a shuffled order.
    const int questions = 140;
    const int headings[] = {139, 0, 64, 63, 65, 127, 128};
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\stylesheet{\\s0 Normal;}{\\s1 Phase 1 ESA;}}\r\n";
    for (const int q : headings)
        rtf += "\\pard\\plain\\s1\\f0\\fs28\\b Section " + QByteArray::number(q + 1) + "\\par\r\n\\pard\\plain\\f0\\fs22 Body "
               + QByteArray::number(q + 1) + ".\\par\r\n";
    writeTemplate(rtf + "}");
    {
        // One transaction around the 140 inserts and the questionnaire row. It is committed before
        // the survey is added.
        Transaction rows(questionDB);
        for (int q = 0; q < questions; ++q)
            addQuestion(q, 5, QStringLiteral("Section %1").arg(q + 1), {reportRtf("Answer " + field("Description"))});
        finishQuestionnaire();
        rows.Commit();
    }
    const qint32 id = addSurvey(QStringLiteral("S"), [](std::vector<SAnswer> &answers) {
        // Answer q holds "value q", so each line shows whether a heading got its own question's
        // answer.
        for (size_t q = 0; q < answers.size(); ++q)
            answers[q].Strings[0] = QStringLiteral("value %1").arg(q);
    });
    const QString out = QDir(projectDir).filePath(QStringLiteral("S.doc"));
    prompts.service.AnswerMessage(PromptService::IdNo);
    merge(id, out);
    WordEngine::InstallFactory({});
    const QStringList lines = plainLines(out);
    QStringList expected;
    // Heading q+1, then answer q, then the template's body text, in the template's order.
    for (const int q : headings)
        expected << QStringLiteral("Section %1").arg(q + 1) << QStringLiteral("Answer value %1").arg(q)
                 << QStringLiteral("Body %1.").arg(q + 1);
    EXPECT_EQ(lines, expected);
}

// ---------------------------------------------------------------------------
// Report texts filled in one reading

namespace {

const QByteArray kFillFonts = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                              "{\\f1\\froman Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;}\r\n";

// A field quoting its name, with «name» as its shown result.
QByteArray fillField(const char *name)
{
    return QByteArray("{\\field{\\*\\fldinst{MERGEFIELD \"") + name + "\" }}#\\'ab" + name + "\\'bb}";
}

// The body goes into one Arial 11-point paragraph that ends the document.
QByteArray fillText(const QByteArray &body)
{
    return kFillFonts + "\\pard\\plain\\f0\\fs22 " + body + "\\par\r\n}";
}

// A text read as the merge reads what it pastes: paragraphs of runs, each
// run its text with its bold, italic and underline ("b", "i", "u" before a
// "|"), a paragraph mark a run "\n" of its own.
using Runs = QStringList;

struct RunsBuilder {
    Runs runs;
    // Text is split at each \n. A piece joins the last run when that run has the same marks, and
    // otherwise starts a new run. Each \n becomes a run of its own. For example, "ab\ncd" in bold
    // gives "b--|ab", "\n", "b--|cd". After a "\n" run the next piece always starts fresh.
    void add(const QString &text, const RtfCharFormat &f)
    {
        const QString mark = QString(f.bold ? u'b' : u'-') + (f.italic ? u'i' : u'-') + (f.underline ? u'u' : u'-') + u'|';
        qsizetype from = 0;
        // Going one past the end flushes the last piece, which has no \n after it.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != u'\n')
                continue;
            if (i > from) {
                const QString piece = text.mid(from, i - from);
                if (!runs.isEmpty() && runs.back().startsWith(mark))
                    runs.back() += piece;
                else
                    runs << mark + piece;
            }
            if (i < text.size())
                runs << QStringLiteral("\n");
            from = i + 1;
        }
    }
};

// Reads leniently, as the merge reads what it pastes. Any failure to read gives no document.
std::optional<RtfDocument> readLeniently(const QByteArray &rtf)
{
    RtfReaderOptions options;
    options.lenient = true;
    RtfDocument doc;
    if (!RtfReader(options).Read(rtf, &doc))
        return std::nullopt;
    return doc;
}

// The runs of a document; each merge field (when `values` is given) as the
// next of the values, in the field's format.
Runs runsOf(const RtfDocument &doc, QStringList *values = nullptr)
{
    RunsBuilder out;
    for (size_t p = 0; p < doc.paragraphs.size(); ++p) {
        const RtfParagraph &para = doc.paragraphs[p];
        // In a styled paragraph, each run takes the formats its style sets where the run itself
        // sets none.
        const bool styled = para.format.set & RtfParaFormat::StyleBit;
        for (const RtfInline &item : para.items) {
            // Check boxes and pictures carry no text to compare.
            if (item.kind == RtfInline::CheckBox || item.kind == RtfInline::Picture)
                continue;
            RtfCharFormat f = item.format;
            if (styled)
                f.Inherit(doc.ResolvedCharFormat(para.format.style));
            // A merge field stands for the next value in field order. "<no value>" marks a field
            // the value list cannot cover, so that a mismatch shows in the comparison.
            if (values && item.IsMergeField())
                out.add(values->isEmpty() ? QStringLiteral("<no value>") : values->takeFirst(), f);
            else
                out.add(item.text.toString(), f);
        }
        // Paragraph marks go only between paragraphs, never after the last one.
        if (p + 1 < doc.paragraphs.size())
            out.add(QStringLiteral("\n"), RtfCharFormat());
    }
    // Paragraph marks after the last text go into no report.
    while (!out.runs.isEmpty() && out.runs.back() == QStringLiteral("\n"))
        out.runs.removeLast();
    return out.runs;
}

// A report text filled as the merge fills it, then read (`filled`), beside
// the same text read first, each merge field then standing for its value
// (`expected`). `comparable` is false where the two cannot agree by their
// nature: the reader sees other fields than the merge fills, a value is RTF
// of its own, or a field that leaves nothing stood right after a control
// word (its bytes then join what follows).
struct FillAndRead {
    bool comparable = false;
    Runs filled;
    Runs expected;
};
// First the text is filled and the filled and unfilled texts are both read. Then the text's fields
// are walked in order, building each field's value as its lines would read alone. Any field that
// cannot agree by its nature leaves comparable false.
FillAndRead fillAndRead(Row &r, const QByteArray &text)
{
    FillAndRead out;
    MergeFieldExpansion fields;
    const std::optional<RtfDocument> filled =
        readLeniently(fields.ExpandMergeFields(r.view(), RtfText::FromAnsi(text), 0, r.question.Type));
    const std::optional<RtfDocument> unfilled = readLeniently(text);
    if (!filled || !unfilled)
        return out;
    QStringList values;
    qsizetype start = 0;
    qsizetype length = 0;
    for (qsizetype from = 0;;) {
        QString name;
        // The walk stops at the last field. It also stops on a zero length, which would never move
        // `from` on.
        if (MergeFieldValues::FindMergeField(text, start, length, from, name).isEmpty() || length <= 0)
            break;
        from = start + length;
        // Whether a blank must follow depends on the bytes after the field, so it is computed from
        // the original text.
        const bool blankAfter = MergeValue::NeedsBlankAfter(text, from);
        const int index = MergeFieldValues::MatchMergeFieldName(name);
        // A value that is RTF of its own is read as formatting, not as the text the reader saw.
        if (index >= 0
            && MergeFieldValues::FormatMergeValue(r.view(), MergeFieldValues::ResponseFieldIndex(index, r.question.Type, 0))
                   .IsRtf())
            return out;
        QStringList paths;
        QList<bool> pictures;
        const QByteArray value = MergeFieldExpansion::ExpandedValue(r.view(), index, 0, r.question.Type, blankAfter, paths, pictures);
        // An empty value after a letter, digit, '-' or apostrophe joins the control word before
        // the field to the bytes after it. For example "\b" + field + "0" reads as \b0.
        if (value.isEmpty() && start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '-' || text[start - 1] == '\''))
            return out;
        // The value's text, read alone.
        const std::optional<RtfDocument> alone = readLeniently("{\\rtf1\\ansi " + value + "}");
        QString lines;
        for (size_t p = 0; alone && p < alone->paragraphs.size(); ++p)
            lines += alone->paragraphs[p].Text()
                     + (alone->paragraphs[p].end == RtfParagraph::None ? QString() : QStringLiteral("\n"));
        values << lines;
    }
    // A count that differs means the reader sees other fields than FindMergeField finds, so the
    // two sides cannot be paired.
    if (values.size() != unfilled->MergeFieldNames().size())
        return out;
    out.comparable = true;
    out.filled = runsOf(*filled);
    out.expected = runsOf(*unfilled, &values);
    return out;
}
} // namespace

// A report text with its fields filled, read as the merge reads it, shows
// each field's value where the field stood, in the field's format, its lines
// as paragraphs: what reading the text first and then putting the values in
// gives.
TEST(ReportTextFill, FillingThenReadingGivesTheValuesWhereTheFieldsStood)
{
    const QByteArray description = fillField("Description");
    struct Case {
        const char *what;
        QByteArray text;
        QString value; // Description's value (string 0)
        bool comparable;
    };
    // The comparable flag is checked too, which pins which texts are excluded and why.
    const Case cases[] = {
        {"a field in a sentence", fillText("The site is " + description + " today."), "vacant", true},
        {"formats, a byte of 1252 and a field in a bold group",
         fillText("\\plain\\f0\\fs22\\b caf\\'e9 \\plain\\f0\\fs22 is {\\b " + description + "} and \\i it\\i0  \\ul"
                  " was\\ulnone  here"),
         "bold value", true},
        {"value lines become paragraphs", fillText("Lines: " + description + " end"), "one\r\ntwo\rthree\nfour\r\n",
         true},
        {"value with braces, backslashes and the field word", fillText(description),
         QStringLiteral("a {b} c\\d MERGEFIELD x \u2013 na\u00efve\u00a0\u00ad"), true},
        {"a blank goes in before a control word", fillText("Now " + description + "\\par Next"), "v", true},
        {"an empty value leaves nothing", fillText("A " + description + " B"), "", true},
        {"an empty value right after a control word", fillText("\\b" + description + "0 text"), "", false},
        {"a value right after a control word", fillText("\\b0" + description + " text"), "x", true},
        {"symbol words and control symbols", fillText("a\\tab b\\emdash c\\~d\\-e\\_f\\\\g\\{h\\}"), "", true},
        {"kept groups and other underlines", fillText("{\\*\\bkmkstart x}a{\\*\\bkmkend x} \\uldb u\\ulnone  "
                                                      "{\\*\\fldinst{MERGEFIELD Description }}b"),
         "", true},
        {"a field with a result group", fillText("{\\field{\\*\\fldinst { MERGEFIELD  Description \\\\* MERGEFORMAT }}"
                                                 "{\\fldrslt 12}} left"),
         "twelve", true},
        {"attachments are cut out", fillText(description), "see <<Picture: /p/a.jpg>> and <<File: /d/b.txt>>.", true},
        {"a character beyond code page 1252", fillText(description), QStringLiteral("\u4e2d"), true},
        {"a tab in the value", fillText(description), "a\tb", true},
        {"a character beyond code page 1252 where \\uN skips two", fillText("\\uc2 " + description + "\\i  x"),
         QStringLiteral("\u4e2d"), true},
        {"a paragraph style", fillText("\\s2 styled " + description), "x", true},
        {"a \\u character", fillText("\\u8364? " + description), "x", true},
        {"another kind of field", fillText("{\\field{\\*\\fldinst PAGE }{\\fldrslt 1}}"), "x", true},
        {"a field in a field", fillText("{\\field{\\*\\fldinst{MERGEFIELD Description }}{\\fldrslt "
                                        + description + "}}"),
         "x", false},
        {"a starred field", fillText("{\\*\\field{\\*\\fldinst{MERGEFIELD Description }}#}"), "x", false},
        {"a font in another code page", kFillFonts.chopped(2) + "{\\f2\\fcharset204 Arial Cyr;}}\\pard\\f2 \\'c0 "
                                            + description + "\\par}",
         "x", true},
        {"another document code page", "{\\rtf1\\ansi\\ansicpg1251 " + description + "}", "x", true},
        {"a table", fillText("\\trowd\\cellx2000\\pard\\intbl " + description + "\\cell\\row"), "x", true},
        {"a list number", fillText("{\\pntext 1.\\tab}" + description), "x", true},
        {"a picture", fillText("{\\pict\\pngblip 00}" + description), "x", true},
        {"an unclosed text", fillText(description).chopped(1), "x", true},
        {"text after the document", fillText(description) + "x", "x", true},
        {"plain text", "0", "x", false},
        {"the property-use list", fillText(fillField("Property Use List")), "x", false},
    };
    // Every case uses a type-5 question with the value in string 0.
    for (const Case &c : cases) {
        Row r;
        r.question.Type = 5;
        r.answer.Strings[0] = c.value;
        r.answer.Bools[1] = true;
        const FillAndRead both = fillAndRead(r, c.text);
        EXPECT_EQ(both.comparable, c.comparable) << c.what;
        if (both.comparable) {
            EXPECT_EQ(both.filled.join(u'/').toStdString(), both.expected.join(u'/').toStdString()) << c.what;
        }
    }
}

// Report texts put together at random from pieces the reader takes in
// different ways (formats, groups, symbols, fields, words kept as they
// stand, words it passes over): wherever the two can agree, filling then
// reading gives what reading then putting the values in gives.
TEST(ReportTextFill, RandomTextsReadTheSameFilledOrFilledAfterwards)
{
    // Pieces the reader takes in different ways. Some repeat, as "{" and "}" do, so that groups
    // balance more often.
    const char *pieces[] = {
        "\\b ", "\\b0 ", "\\b2 ", "\\i ", "\\i0", "\\ul ", "\\ul0 ", "\\ulnone ", "\\ulw ", "\\ul2 ", "\\plain ",
        "\\pard ", "\\par ", "\\par\r\n", "{", "}", "{", "}", "text ", "word", " ", "7", "caf\\'e9 ", "\\'93q\\'94",
        "\\'80\\'81", "\\tab ", "\\line ", "\\emdash ", "\\~", "\\-", "\\_", "\\\\", "\\{", "\\}", "\\;", "\\|",
        "{\\field{\\*\\fldinst{MERGEFIELD Description }}#\\'abDescription\\'bb}",
        "{\\field{\\*\\fldinst { MERGEFIELD  \"Description\" \\\\* MERGEFORMAT }}{\\fldrslt old}}",
        "{\\field{\\*\\fldinst{MERGEFIELD Nothing Like It }}#}", "{\\field{\\*\\fldinst PAGE }{\\fldrslt 1}}",
        "{\\*\\bkmkstart a}", "{\\*\\fldinst x}", "{\\fldinst y}", "{\\info{\\title T}}", "\\f1 ", "\\fs20 ",
        "\\cf1 ", "\\lang1033 ", "\\s1 ", "\\u8364?", "\\'", "\\ql ", "\\qc ", "\\li720 ", "\\fi-360 ", "\\sect ",
        "\\page ", "\\column ", "{\\pntext 1.\\tab}", "{\\listtext a}", "\\*", "\\\r\n", "\t", "0", "\\v ",
        "\\caps ", "\\strike ", "\\ab ", "\\loch ", "\\uc2 ", "\\intbl ", "\\cell ", "\\trowd ", "\\brdrs ",
        "{\\colortbl;\\red1\\green2\\blue3;}", "{\\stylesheet{\\s1\\b Heading;}}", "\\deff1 ", "\\ansicpg1252 ",
        "\\mac ", "\\bin1 x", "{\\*\\field x}", "\\fcharset0 ", "\\rtf1 ", "\\field ",
    };
    const QString values[] = {QString(), "v", "a\r\nb", "x\\{}", "MERGEFIELD", QStringLiteral("caf\u00e9"),
                              QStringLiteral("\u4e2d"), "<<Picture: /a.jpg>>tail", "line\r\n", "\r\n\r\n",
                              " lead", "\ttab"};
    const qsizetype pieceCount = qsizetype(std::size(pieces));
    // The fixed seed makes every run draw the same 3000 texts, so a failure repeats. The update is
    // the well-known 1664525 and 1013904223 linear congruential step. Shifting out the low 8 bits
    // drops its least random bits before the modulo.
    quint32 seed = 12345;
    auto next = [&seed](quint32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int taken = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray body;
        // Each text has from 0 to 13 pieces.
        const quint32 count = next(14);
        for (quint32 k = 0; k < count; ++k)
            body += pieces[next(quint32(pieceCount))];
        // Every seventh text has no font header, so bare documents are tried as well.
        const QByteArray text = round % 7 == 0 ? "{\\rtf1 " + body + "}" : fillText(body);
        Row r;
        r.question.Type = 5;
        r.answer.Strings[0] = values[next(quint32(std::size(values)))];

        const FillAndRead both = fillAndRead(r, text);
        if (!both.comparable)
            continue;
        ++taken;
        // Stops at the first disagreement and prints the text and the value, so that the case can
        // be rebuilt.
        ASSERT_EQ(both.filled.join(u'/').toStdString(), both.expected.join(u'/').toStdString()) << text.toStdString() << " / " << r.answer.Strings[0].toStdString();
    }
    // Some texts hide their fields from the reader; most are compared.
    EXPECT_GT(taken, 1500);
}
