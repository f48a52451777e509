/*
 * Checks ReportTemplateHeadings, which opens a template through the word engine and finds each
 * paragraph in the section header style. It reads each paragraph's text, cleans and sorts it into
 * a keyword list, and then sends FileExit(2). A recording engine logs every command, so each test
 * can compare the exact sequence, and the fixture's counters confirm that every engine created is
 * released. Failures come back as Outcome values or Result codes with a message. The prompt
 * service is checked to have shown nothing, so the caller decides what the user sees.
 */
#include "TemplateHeadingsFixture.h"

#include <QFile>

TEST_F(ReportTemplateHeadingsTest, ReadsSortedHeadingsWithoutBlanksOrDuplicates)
{
    // The second heading differs only by a trailing blank, and the last holds only a tab and a
    // carriage return. Cleaning drops the first as a duplicate and the second as empty.
    word.engine.ScriptHeadings({S("Site Description"), S("Site Description "), S("Records Review"), S("\t\r")});
    QStringList headings;
    QString error;
    ReportTemplateHeadings::Result result = ReportTemplateHeadings::CannotOpen;
    // The result starts as CannotOpen, so the check proves that Read overwrote it.
    EXPECT_TRUE(ReportTemplateHeadings::Read(path, Style, &headings, &error, &result));
    EXPECT_EQ(result, ReportTemplateHeadings::Complete);
    EXPECT_EQ(headings, (QStringList{S("Records Review"), S("Site Description")}));
    EXPECT_TRUE(error.isEmpty());
    // "Site Description\r" 0..17, "Body text.\r" 17..28, and so on.
    EXPECT_EQ(word.engine.commands(), readCommands({{0, 17}, {28, 46}, {57, 72}, {83, 86}}));
    // One engine was created and none is left alive, so the engine is released after a complete
    // read as well.
    EXPECT_EQ(word.created(), 1);
    EXPECT_EQ(word.alive(), 0);
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}

TEST_F(ReportTemplateHeadingsTest, KeepsWhatTheListHeldAndSortsNewHeadingsIn)
{
    word.engine.ScriptHeadings({S("Mid"), S("alpha"), S("Zeta")});
    QStringList headings{S("Alpha"), S("Zeta")};
    EXPECT_TRUE(ReportTemplateHeadings::Read(path, Style, &headings));
    // The list is searched only for exact duplicates, so 'alpha' joins 'Alpha'. Ordering ignores
    // case, and of the two spellings the capitalized one comes first, as the AddKeyword table
    // below also expects.
    EXPECT_EQ(headings, (QStringList{S("Alpha"), S("alpha"), S("Mid"), S("Zeta")}));

    // Refresh empties the list first: a heading gone from the template goes.
    word.engine.clearLog();
    word.engine.ScriptHeadings({S("Records Review"), S("Adjoining Properties")});
    EXPECT_TRUE(ReportTemplateHeadings::RefreshKeywords(path, Style, &headings));
    EXPECT_EQ(headings, (QStringList{S("Adjoining Properties"), S("Records Review")}));
}

TEST_F(ReportTemplateHeadingsTest, CleanAndAddKeywordTable)
{
    // Clean trims leading and trailing blanks and control characters such as the tab and carriage
    // return, and keeps the inner space.
    EXPECT_EQ(ReportTemplateHeadings::Clean(S(" \t Site Description\r\x07")), S("Site Description"));
    EXPECT_EQ(ReportTemplateHeadings::Clean(S("\xc2\xa0Site\xc2\xa0")), S("\xc2\xa0Site\xc2\xa0")); // only blanks and controls
    // A string of only control characters cleans to an empty string.
    EXPECT_EQ(ReportTemplateHeadings::Clean(S("\r\n")), QString());

    QStringList list;
    // AddKeyword returns true only when it inserts. An exact repeat or an empty keyword is
    // refused, while 'B' does not count as a repeat of 'b'.
    EXPECT_TRUE(ReportTemplateHeadings::AddKeyword(&list, S("b")));
    EXPECT_FALSE(ReportTemplateHeadings::AddKeyword(&list, S("b")));
    EXPECT_FALSE(ReportTemplateHeadings::AddKeyword(&list, QString()));
    EXPECT_TRUE(ReportTemplateHeadings::AddKeyword(&list, S("B")));
    EXPECT_TRUE(ReportTemplateHeadings::AddKeyword(&list, S("a")));
    EXPECT_TRUE(ReportTemplateHeadings::AddKeyword(&list, S("C")));
    EXPECT_EQ(list, (QStringList{S("a"), S("B"), S("b"), S("C")}));
}

TEST_F(ReportTemplateHeadingsTest, FailuresAreToldAndTheEngineQuits)
{
    using R = ReportTemplateHeadings;
    const QString open = S("FileOpen(\"") + path + S("\")");
    struct Case {
        const char *name;
        const char *failing;   // command that throws, or "create"
        int occurrence;
        R::Result result;
        QStringList commands;
        QStringList headings;
    };
    // Each case breaks one step: engine creation, opening, finding the style, the second GetText,
    // or FileExit itself. When the second GetText fails, only the first heading is kept. When
    // FileExit fails, the log shows it sent twice and the read still fails after both headings
    // were read. Every non-empty log ends in FileExit(2), and headings read before the break stay
    // in the list.
    const Case cases[] = {
        {"engine cannot start", "create", 0, R::CannotOpen, {}, {}},
        {"template cannot be opened", "FileOpen", 0, R::CannotOpen, {open, S("FileExit(2)")}, {}},
        {"no section header style", "EditFindStyle", 0, R::HeadingsUnreadable,
         {open, S("EditFindClearFormatting"), S("EditFindStyle(\"Phase 1 ESA\")"), S("FileExit(2)")}, {}},
        {"second heading unreadable", "GetText", 2, R::HeadingsUnreadable,
         {open, S("EditFindClearFormatting"), S("EditFindStyle(\"Phase 1 ESA\")"), S("EditFind"),
          S("EditFindFound"), S("GetSelStartPos"), S("GetSelEndPos"), S("GetText(0, 6)"), S("EditFind"),
          S("EditFindFound"), S("GetSelStartPos"), S("GetSelEndPos"), S("GetText(17, 24)"), S("FileExit(2)")},
         {S("First")}},
        {"quitting fails as well", "FileExit", 0, R::HeadingsUnreadable,
         QStringList{open, S("EditFindClearFormatting"), S("EditFindStyle(\"Phase 1 ESA\")"), S("EditFind"),
                     S("EditFindFound"), S("GetSelStartPos"), S("GetSelEndPos"), S("GetText(0, 6)"), S("EditFind"),
                     S("EditFindFound"), S("GetSelStartPos"), S("GetSelEndPos"), S("GetText(17, 24)"),
                     S("EditFind"), S("EditFindFound"), S("FileExit(2)"), S("FileExit(2)")},
         {S("First"), S("Second")}},
    };
    for (const Case &c : cases) {
        ScopedPrompts scoped;
        ScopedRecordingWordEngine engine;
        engine.engine.ScriptHeadings({S("First"), S("Second")});
        // With creation failing no engine exists, so that case expects an empty command log.
        if (QLatin1String(c.failing) == QLatin1String("create"))
            engine.FailCreate(S("no word processor"));
        else
            engine.engine.FailOn(QLatin1String(c.failing), S("failed"), c.occurrence);
        QStringList headings;
        const Outcome read = R::ReadReportKeywords(path, Style, &headings);
        EXPECT_FALSE(read) << c.name;
        EXPECT_EQ(engine.engine.commands(), c.commands) << c.name;
        EXPECT_EQ(headings, c.headings) << c.name;
        EXPECT_EQ(engine.alive(), 0) << c.name;
        // Only CannotOpen maps to CannotOpenMessage; every other failure carries
        // CannotLocateMessage.
        EXPECT_EQ(read.Text(), c.result == R::CannotOpen ? R::CannotOpenMessage : R::CannotLocateMessage) << c.name;
        EXPECT_EQ(read.Caption(), S("Error"));
        EXPECT_EQ(read.MessageIcon(), Outcome::ErrorIcon);
        EXPECT_TRUE(scoped.service.shown().isEmpty()) << c.name;

        QString error;
        QStringList again;
        // A second pass through Read, with the log cleared and the headings scripted again,
        // reports the same failure as a Result code and a non-empty error text.
        engine.engine.clearLog();
        engine.engine.ScriptHeadings({S("First"), S("Second")});
        R::Result result = R::Complete;
        EXPECT_FALSE(R::Read(path, Style, &again, &error, &result)) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(ReportTemplateHeadingsTest, MissingTemplateSendsNothing)
{
    using R = ReportTemplateHeadings;
    QStringList headings{S("Kept")};
    QString error;
    // A missing file, an empty path and a directory all count as TemplateMissing with
    // CannotOpenMessage. No engine is created for any of them, as the final check confirms.
    for (const QString &missing : {dir.file(S("gone.doc")), QString(), dir.path()}) {
        R::Result result = R::Complete;
        EXPECT_FALSE(R::Read(missing, Style, &headings, &error, &result));
        EXPECT_EQ(result, R::TemplateMissing);
        EXPECT_EQ(error, R::CannotOpenMessage);
    }
    // Opening the questionnaire window stays silent; a refresh tells it.
    const Outcome opening = R::ReadReportKeywords(dir.file(S("gone.doc")), Style, &headings);
    EXPECT_FALSE(opening);
    EXPECT_FALSE(opening.HasMessage());
    EXPECT_EQ(headings, QStringList{S("Kept")});
    // Unlike the read on opening, the refresh empties the list even though the template is
    // missing, and it returns the error for the caller to show.
    const Outcome refresh = R::RefreshKeywords(dir.file(S("gone.doc")), Style, &headings);
    EXPECT_FALSE(refresh);
    EXPECT_TRUE(headings.isEmpty());
    EXPECT_EQ(refresh, Outcome::Failed(R::CannotOpenMessage, S("Error"), Outcome::ErrorIcon));
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    EXPECT_EQ(word.created(), 0);
}

TEST_F(ReportTemplateHeadingsTest, AFindThatWrapsRoundEndsTheRead)
{
    // The document holds one heading paragraph of 8 characters, and every find reports the same
    // range from 0 to 8.
    word.engine.SetDocumentText(S("Heading\rBody\r"));
    word.engine.AddFound(0, 8);
    word.engine.AddFound(0, 8); // found again from the start
    word.engine.AddFound(0, 8);
    QStringList headings;
    EXPECT_TRUE(ReportTemplateHeadings::Read(path, Style, &headings));
    EXPECT_EQ(headings, QStringList{S("Heading")});
    // The repeated range ends the loop before a second GetText, and the engine still quits with
    // FileExit(2).
    EXPECT_EQ(word.engine.count(S("GetText")), 1);
    EXPECT_EQ(word.engine.commands().back(), S("FileExit(2)"));
}

TEST_F(ReportTemplateHeadingsTest, OpenForUserShowsTheTemplate)
{
    // Showing the template ends with AppShow and no FileExit, yet the engine counter still returns
    // to zero.
    EXPECT_TRUE(ReportTemplateHeadings::OpenForUser(path));
    EXPECT_EQ(word.engine.commands(), (QStringList{S("FileOpen(\"") + path + S("\")"), S("AppShow")}));
    EXPECT_EQ(word.alive(), 0);
    EXPECT_TRUE(prompts.service.shown().isEmpty());

    word.engine.clearLog();
    word.engine.FailOn(S("AppShow"), S("cannot show"));
    // The message says which file could not be opened, and why.
    const auto cannotOpen = [](const QString &detail) {
        return Outcome::Failed(ReportTemplateHeadings::CannotOpenMessage + S("\n\n") + detail, S("Error"),
                               Outcome::ErrorIcon);
    };
    // When AppShow fails, FileExit(2) follows, and the outcome joins CannotOpenMessage, a blank
    // line and the engine's detail.
    EXPECT_EQ(ReportTemplateHeadings::OpenForUser(path), cannotOpen(S("cannot show")));
    EXPECT_EQ(word.engine.commands(), (QStringList{S("FileOpen(\"") + path + S("\")"), S("AppShow"), S("FileExit(2)")}));

    word.engine.clearLog();
    // For a missing file no command is sent, and the message carries no detail.
    EXPECT_EQ(ReportTemplateHeadings::OpenForUser(dir.file(S("gone.doc"))),
              Outcome::Failed(ReportTemplateHeadings::CannotOpenMessage, S("Error"), Outcome::ErrorIcon));
    EXPECT_TRUE(word.engine.commands().isEmpty());
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}

// Unused keeps, in list order, the keywords that no question's ReportSection equals exactly. A
// difference in case or a trailing blank prevents a match, and a question keyword absent from the
// list is not reported.
TEST(ReportTemplateHeadings, UnusedKeywordsTable)
{
    const QStringList keywords{S("A"), S("B"), S("C")};
    struct Case { const char *name; std::vector<QString> used; QStringList unused; };
    const Case cases[] = {
        {"none used", {}, {S("A"), S("B"), S("C")}},
        {"exact comparison", {S("a"), S("B "), S("C")}, {S("A"), S("B")}},
        {"keyword not in the template is not reported", {S("A"), S("X"), S("0")}, {S("B"), S("C")}},
        {"all used", {S("C"), S("B"), S("A")}, {}},
    };
    for (const Case &c : cases) {
        std::vector<tagRQuestion> questions;
        for (const QString &k : c.used)
            questions.push_back(WithKeyword(k));
        EXPECT_EQ(ReportTemplateHeadings::Unused(keywords, questions), c.unused) << c.name;
    }
}
