/*
 * Tests the life of an open user project: where its database file lives, loading and creating it
 * from a blank database, adding and deleting surveys, and what the recording view is told. Each
 * test works on the fixture's project, its view, the project list, the shared data database and
 * the project and main directories, using the fixture's createProject and addSurvey helpers to set
 * up state. The view's log holds one text per notification, such as "opened", "closed", "added
 * <id> <name>" or "deleted <id>". Tests check that log exactly, so a missing or doubled
 * notification fails. Refused operations are also checked on disk by listing the folder and
 * comparing file bytes.
 */
#include "ProjectStoreFixture.h"

#include "projects/DatabaseLocations.h"
#include "projects/ProjectStore.h"
#include "platform/Database.h"
#include "projects/ResponseClass.h"
#include "projects/ResponseStore.h"

#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {
// Returns the whole file, or an empty array when it cannot be opened, so a before/after comparison
// also catches a file that has gone.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

using UserProjectTest = ProjectStoreFixture;

// The database path is the folder, a slash, the project name and a fixed suffix, with no separator
// between name and suffix: folder "C:/P" and name "A" give "C:/P/AzizudOprj.mdb".
TEST_F(UserProjectTest, DatabasePathIsFolderNameAndSuffixWithNothingBetween)
{
    EXPECT_EQ(DatabaseLocations::ProjectDatabaseFile(QStringLiteral("C:/P"), QStringLiteral("A")), QStringLiteral("C:/P/AzizudOprj.mdb"));
    createProject(QStringLiteral("A"));
    // Unloading clears the path, so the check after LoadProject proves the load sets it again
    // rather than keeping a stale value.
    project->UnloadProject();
    EXPECT_TRUE(project->DatabasePath().isEmpty());
    ASSERT_TRUE(project->LoadProject(QStringLiteral("A"), projectDir));
    EXPECT_EQ(project->DatabasePath(), projectDir + QStringLiteral("/AzizudOprj.mdb"));
    EXPECT_EQ(project->ProjectName(), QStringLiteral("A"));
    EXPECT_EQ(project->Directory(), projectDir);
}

TEST_F(UserProjectTest, LoadingAMissingProjectCreatesNothingAndLeavesNoProjectOpen)
{
    createProject(QStringLiteral("Open"));
    // Clearing the log leaves only what the failed load itself announces.
    view->log.clear();
    // The load fails, yet the project that was open is closed first: the log ends with exactly one
    // "closed" and no "opened".
    EXPECT_FALSE(project->LoadProject(QStringLiteral("Gone"), projectDir));
    EXPECT_FALSE(project->IsOpen());
    // A failed load must not create a database file for the missing name.
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocations::ProjectDatabaseFile(projectDir, QStringLiteral("Gone"))));
    // The shared data database closes along with the project.
    EXPECT_FALSE(dataDB.IsOpen());
    EXPECT_EQ(view->log, QStringList{QStringLiteral("closed")});
    EXPECT_TRUE(project->ProjectName().isEmpty());
    EXPECT_TRUE(project->Directory().isEmpty());
    EXPECT_TRUE(project->DatabasePath().isEmpty());
    EXPECT_TRUE(project->Surveys().empty());

    // A listed name that would lead out of its folder opens nothing there.
    createProject(QStringLiteral("Elsewhere"));
    // From the sub folder, the relative name points above that folder, so no project may be opened
    // through it.
    const QString sub = projectDir + QStringLiteral("/sub");
    QDir().mkpath(sub);
    EXPECT_FALSE(project->LoadProject(QStringLiteral("../jobs/Elsewhere"), sub));
    EXPECT_FALSE(project->IsOpen());
}

TEST_F(UserProjectTest, CreateOpensAnEmptyProjectAndRegistersItInOrder)
{
    // The list already holds "B" and "b". Character codes order them 'B' (66), 'S' (83), 'b' (98),
    // so "Smith" belongs at index 1 between them.
    list.ProjectEntries = {{QStringLiteral("B"), QString(), QStringLiteral("/b")}, {QStringLiteral("b"), QString(), QStringLiteral("/b")}};
    createProject(QStringLiteral("Smith"));
    EXPECT_TRUE(project->IsOpen());
    EXPECT_TRUE(QFileInfo(projectDir + QStringLiteral("/SmithzizudOprj.mdb")).isFile());
    EXPECT_EQ(view->log, QStringList{QStringLiteral("opened")});
    EXPECT_TRUE(view->surveys.empty());
    EXPECT_EQ(project->ProjectName(), QStringLiteral("Smith"));
    EXPECT_EQ(project->Directory(), projectDir);
    ASSERT_EQ(list.ProjectCount(), 3);
    EXPECT_EQ(list.ProjectEntries[1].ProjectName, QStringLiteral("Smith"));
    EXPECT_EQ(list.ProjectEntries[1].Directory, projectDir);
    // The list entry records the same database file that the open project uses.
    EXPECT_EQ(list.ProjectEntries[1].ProjectFile, project->DatabasePath());
    // Nothing was left behind by the copy.
    EXPECT_EQ(QDir(projectDir).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Each refused create returns a failed Outcome captioned "Error" and leaves the open project, its
// surveys, the view and the folder as they were.
TEST_F(UserProjectTest, CreateRefusesBeforeClosingTheOpenProject)
{
    createProject(QStringLiteral("Open"));
    const qint32 id = addSurvey(QStringLiteral("kept"));
    // A file already stands where "Taken" would put its database; its bytes must survive the
    // refusal unchanged.
    const QString existing = DatabaseLocations::ProjectDatabaseFile(projectDir, QStringLiteral("Taken"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not to be touched");
    f.close();
    // This main directory exists but is empty, so no blank database can be found in it to copy.
    const QString noBlank = dir.file(QStringLiteral("empty"));
    QDir().mkpath(noBlank);

    // One row per refusal. Only a prefix of the message is compared because the directory message
    // goes on with more text. Name, list and directory errors carry ErrorIcon; the blank-database
    // and existing-file errors carry NoIcon.
    const struct {
        const char *name;
        QString folder;
        QString mainDirectory;
        const char *message; // a prefix of the message
        Outcome::Icon icon;
    } cases[] = {
        {"", projectDir, mainDir, "'' is not a valid project name.", Outcome::ErrorIcon},
        {"   ", projectDir, mainDir, "'   ' is not a valid project name.", Outcome::ErrorIcon},
        {"a/b", projectDir, mainDir, "'a/b' is not a valid project name.", Outcome::ErrorIcon},
        {"a:b", projectDir, mainDir, "'a:b' is not a valid project name.", Outcome::ErrorIcon},
        {"../up", projectDir, mainDir, "'../up' is not a valid project name.", Outcome::ErrorIcon},
        // Names that would make a hidden file or one named unlike the project.
        {".", projectDir, mainDir, "'.' is not a valid project name.", Outcome::ErrorIcon},
        {"..", projectDir, mainDir, "'..' is not a valid project name.", Outcome::ErrorIcon},
        {" Lead", projectDir, mainDir, "' Lead' is not a valid project name.", Outcome::ErrorIcon},
        {"Trail ", projectDir, mainDir, "'Trail ' is not a valid project name.", Outcome::ErrorIcon},
        {"Open", projectDir, mainDir, "A project named 'Open' is already in the project list.", Outcome::ErrorIcon},
        {"New", dir.file(QStringLiteral("nowhere")), mainDir, "The project directory", Outcome::ErrorIcon},
        {"New", projectDir, noBlank, "Blank Database file can not be found. Contact Velmora.", Outcome::NoIcon},
        {"Taken", projectDir, mainDir,
         "Database file already exists in project directory. Use import project or delete project instead.",
         Outcome::NoIcon},
    };
    // After the loop, an empty log proves that no case closed or reopened the open project.
    view->log.clear();
    for (const auto &c : cases) {
        const Outcome result = project->CreateProject(QString::fromUtf8(c.name), c.folder, c.mainDirectory, list);
        EXPECT_FALSE(result.Ok()) << c.name;
        EXPECT_TRUE(result.Text().startsWith(QString::fromUtf8(c.message))) << c.name << ": " << result.Text().toStdString();
        EXPECT_EQ(result.Caption(), QStringLiteral("Error"));
        EXPECT_EQ(result.MessageIcon(), c.icon) << c.name;
        EXPECT_TRUE(project->IsOpen()) << c.name;
        EXPECT_EQ(project->ProjectName(), QStringLiteral("Open"));
        EXPECT_EQ(project->Directory(), projectDir);
        // The survey added before the loop is still the only one.
        EXPECT_EQ(project->SurveyIDs(), std::vector<qint32>{id});
        EXPECT_EQ(view->names(), QStringList{QStringLiteral("kept")});
    }
    EXPECT_TRUE(view->log.isEmpty()) << view->log.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(readAll(existing), QByteArray("not to be touched"));
    // Only "Open" is registered; none of the refused names reached the list.
    EXPECT_EQ(list.ProjectCount(), 1);
    // Nothing odd was made in the folder.
    const QStringList files = QDir(projectDir).entryList(QDir::Files | QDir::Hidden);
    // Exactly the two database files remain, so names such as "." or " Lead" made no file.
    EXPECT_EQ(files, (QStringList{QStringLiteral("OpenzizudOprj.mdb"), QStringLiteral("TakenzizudOprj.mdb")}));
}

TEST_F(UserProjectTest, SurveysAreAddedSelectedAndReloadedInOrder)
{
    createProject();
    const qint32 a = addSurvey(QStringLiteral("A"));
    const qint32 unnamed = addSurvey(QString());
    // The third survey uses questionnaire "Other" with 7 questions. The standard and template
    // checked after the reload are whatever the fixture's addSurvey stores with it.
    const qint32 b = addSurvey(QStringLiteral("B"), QStringLiteral("Other"), 7);
    // The view selects the survey added last.
    EXPECT_EQ(view->selected, b);
    EXPECT_NE(a, unnamed);
    EXPECT_NE(unnamed, b);
    const std::vector<UserProject::Survey> added = project->Surveys();

    view->log.clear();
    // Reloading the open project closes it and opens it again, which gives two notifications in
    // that order.
    ASSERT_TRUE(project->LoadProject(project->ProjectName(), project->Directory()));
    EXPECT_EQ(view->log, (QStringList{QStringLiteral("closed"), QStringLiteral("opened")}));
    // Every survey, the unnamed one included, comes back equal and in the order it was added.
    EXPECT_EQ(project->Surveys(), added);
    EXPECT_EQ(project->SurveyIDs(), (std::vector<qint32>{a, unnamed, b}));
    EXPECT_EQ(project->SurveyNames(), (std::vector<QString>{QStringLiteral("A"), QString(), QStringLiteral("B")}));
    EXPECT_EQ(project->Surveys()[2].Questionnaire.Name, QStringLiteral("Other"));
    EXPECT_EQ(project->Surveys()[2].Questionnaire.NumberOfQuestions, 7);
    EXPECT_EQ(project->Surveys()[2].Questionnaire.Standard, QStringLiteral("ASTM"));
    EXPECT_EQ(project->Surveys()[2].Questionnaire.ReportTemplate, QStringLiteral("c:/t.doc"));
    // The survey without a name stays in the project but gets no node.
    EXPECT_EQ(view->surveys, (std::vector<ProjectRecorder::Node>{{QStringLiteral("A"), a}, {QStringLiteral("B"), b}}));
}

TEST_F(UserProjectTest, DeletingMovesTheLastSurveyIntoTheGapAndClearsEveryTable)
{
    // Questionnaire Q has two questions, so answers can be stored for the surveys below.
    addQuestionnaire(QStringLiteral("Q"), 2);
    createProject();
    const qint32 a = addSurvey(QStringLiteral("A"));
    const qint32 b = addSurvey(QStringLiteral("B"));
    const qint32 c = addSurvey(QStringLiteral("C"));
    // Storing a visited answer for survey a puts rows in the response tables, so the delete has
    // something to clear.
    ResponseClass survey(dataDB, questionDB);
    ASSERT_TRUE(survey.GetResponsesFromFile(a).Ok());
    SAnswer typed;
    typed.Strings[0] = QStringLiteral("text");
    typed.Visited = true;
    survey.StoreAnswer(0, typed);
    ASSERT_TRUE(survey.SaveResponsesToFile(a).Ok());
    // Snapshot of b's rows, to prove that deleting a leaves them alone.
    const QStringList untouched = allRows(b);

    view->log.clear();
    project->DeleteSurvey(a);
    EXPECT_EQ(view->log, QStringList{QStringLiteral("deleted %1").arg(a)});
    // Deletion moves the last survey into the gap: {a, b, c} without a becomes {c, b}, and the
    // view's nodes follow the same order.
    EXPECT_EQ(project->SurveyIDs(), (std::vector<qint32>{c, b}));
    EXPECT_EQ(project->SurveyNames(), (std::vector<QString>{QStringLiteral("C"), QStringLiteral("B")}));
    EXPECT_EQ(view->names(), (QStringList{QStringLiteral("C"), QStringLiteral("B")}));
    // An entry ending in ':' lists no rows for its table, so every table has dropped a's rows.
    for (const QString &table : allRows(a))
        EXPECT_TRUE(table.endsWith(QLatin1Char(':'))) << table.toStdString();
    EXPECT_EQ(allRows(b), untouched);

    // An ID the project does not hold only has its rows removed, unannounced.
    view->log.clear();
    // 999 is not in the project; its survey list and the view stay unchanged.
    project->DeleteSurvey(999);
    EXPECT_EQ(project->SurveyIDs(), (std::vector<qint32>{c, b}));
    EXPECT_TRUE(view->log.isEmpty());
}

// A survey stored inside a caller's transaction joins the open project only
// when the caller adds it, after the commit; a rolled-back row is never shown.
TEST_F(UserProjectTest, AStoredSurveyJoinsTheProjectOnlyWhenItsEntryIsAdded)
{
    createProject();
    const qint32 kept = addSurvey(QStringLiteral("Kept"));
    view->log.clear();
    SQList questionnaire;
    questionnaire.Name = QStringLiteral("Q");
    questionnaire.Standard = QStringLiteral("ASTM");
    questionnaire.ReportTemplate = QStringLiteral("c:/t.doc");
    questionnaire.NumberOfQuestions = 3;
    // FileName is set here only to show later that the survey entry does not carry it.
    questionnaire.FileName = QStringLiteral("not stored");
    {
        // The scope ends without Commit, so this insert is rolled back and never appears.
        Transaction transaction(dataDB);
        ProjectStore::InsertSurvey(dataDB, QStringLiteral("Rolled back"), questionnaire);
    }
    qint32 id = 0;
    {
        Transaction transaction(dataDB);
        id = ProjectStore::InsertSurvey(dataDB, QStringLiteral("Committed"), questionnaire);
        transaction.Commit();
    }
    // Inserting rows alone tells the view nothing and does not change the project's survey list.
    EXPECT_TRUE(view->log.isEmpty());
    EXPECT_EQ(project->SurveyIDs(), std::vector<qint32>{kept});

    // Only AddSurveyEntry makes the committed survey join the project, with exactly one "added"
    // notification.
    project->AddSurveyEntry(id, QStringLiteral("Committed"), questionnaire);
    EXPECT_EQ(view->log, QStringList{QStringLiteral("added %1 Committed").arg(id)});
    EXPECT_EQ(project->SurveyIDs(), (std::vector<qint32>{kept, id}));
    // The entry is what a reload reads from the table.
    const std::vector<UserProject::Survey> added = project->Surveys();
    // The entry drops FileName, which matches what a reload reads from the table.
    EXPECT_TRUE(added[1].Questionnaire.FileName.isEmpty());
    ASSERT_TRUE(project->LoadProject(project->ProjectName(), project->Directory()));
    EXPECT_EQ(project->Surveys(), added);
}

// Deleting the highest ID and adding again still gives a larger ID, so IDs are not taken as one
// more than the highest remaining row.
TEST_F(UserProjectTest, SurveyIdsAreNeverReused)
{
    createProject();
    addSurvey(QStringLiteral("A"));
    const qint32 highest = addSurvey(QStringLiteral("B"));
    project->DeleteSurvey(highest);
    EXPECT_GT(addSurvey(QStringLiteral("C")), highest);
}

TEST_F(UserProjectTest, VisitedTableIsCreatedOnlyWhenMissing)
{
    // EnsureVisitedTable returns true only when it had to create the table.
    createProject();
    // A newly created project already has the Visited table.
    EXPECT_FALSE(ResponseStore::EnsureVisitedTable(dataDB));
    dataDB.Execute(QStringLiteral("DROP TABLE Visited"));
    EXPECT_TRUE(ResponseStore::EnsureVisitedTable(dataDB));
    EXPECT_TRUE(dataDB.HasTable(QStringLiteral("Visited")));
    EXPECT_FALSE(ResponseStore::EnsureVisitedTable(dataDB));
    // The key refuses a second row for the same answer.
    dataDB.Execute(QStringLiteral("INSERT INTO Visited VALUES (1, 0, 1)"));
    EXPECT_THROW(dataDB.Execute(QStringLiteral("INSERT INTO Visited VALUES (1, 0, 0)")), DatabaseError);
}

TEST_F(UserProjectTest, AFileThatIsNoDatabaseIsNeverTakenForAMissingTable)
{
    const QString path = dir.file(QStringLiteral("damaged.mdb"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file begins with the 16-byte SQLite header text followed by filler bytes, so it looks
    // like a database but cannot be read as one.
    f.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff'));
    f.close();
    const QByteArray before = readAll(path);
    Database db;
    db.SetDatabaseFile(path);
    // The read fails with an error instead of taking the file for one without the table and
    // writing to it. The next check proves the bytes were left as they were.
    EXPECT_THROW(ResponseStore::EnsureVisitedTable(db), DatabaseError);
    EXPECT_EQ(readAll(path), before);

    // Opening such a project reports the error and leaves none open.
    QFile::copy(path, DatabaseLocations::ProjectDatabaseFile(projectDir, QStringLiteral("Bad")));
    // The load throws, and afterwards no project is open and no name is kept.
    EXPECT_THROW(project->LoadProject(QStringLiteral("Bad"), projectDir), DatabaseError);
    EXPECT_FALSE(project->IsOpen());
    EXPECT_TRUE(project->ProjectName().isEmpty());
}

TEST_F(UserProjectTest, AProjectFromStartToEnd)
{
    // Create from the blank database, add surveys, answer one, bring one in
    // from a handheld file, delete one, and keep the project list.
    addQuestionnaire(QStringLiteral("Q"), 2);
    // The list is loaded from the main database first, so the later save writes the entries it
    // already knew plus the new project.
    ASSERT_TRUE(list.LoadProjectList(mainDB).Ok());
    createProject(QStringLiteral("Field"));
    const qint32 answered = addSurvey(QStringLiteral("Answered"), QStringLiteral("Q"), 2);
    const qint32 imported = addSurvey(QStringLiteral("Imported"), QStringLiteral("Q"), 2);
    const qint32 dropped = addSurvey(QStringLiteral("Dropped"), QStringLiteral("Q"), 2);
    {
        ResponseClass survey(dataDB, questionDB);
        ASSERT_TRUE(survey.GetResponsesFromFile(answered).Ok());
        SAnswer typed;
        typed.Strings[0] = QStringLiteral("typed in");
        survey.StoreAnswer(1, typed);
        ASSERT_TRUE(survey.SaveResponsesToFile(answered).Ok());
    }
    SurveyResponseFile::Contents file;
    file.Answers.resize(1);
    // The handheld file carries one answer with Ints[2] set to 42.
    file.Answers[0].Ints[2] = 42;
    ASSERT_TRUE(project->ImportSurveyResponses(file, imported).Ok());
    project->DeleteSurvey(dropped);
    // Saving the list lets a second ProjectList read the project back from the main database.
    ASSERT_TRUE(list.SaveProjectList(mainDB, projectDir).Ok());

    // A second UserProject on the same data database finds the project only through the saved
    // list.
    UserProject reopened(dataDB);
    ProjectList known;
    ASSERT_TRUE(known.LoadProjectList(mainDB).Ok());
    ASSERT_EQ(known.ProjectCount(), 1);
    ASSERT_TRUE(reopened.LoadProject(known.ProjectEntries[0].ProjectName, known.ProjectEntries[0].Directory));
    // Dropped was last, so deleting it moves nothing; answered and imported keep their order.
    EXPECT_EQ(reopened.SurveyIDs(), (std::vector<qint32>{answered, imported}));
    ResponseClass survey(dataDB, questionDB);
    ASSERT_TRUE(survey.GetResponsesFromFile(answered).Ok());
    EXPECT_EQ(survey.AnswerAt(1).Strings[0], QStringLiteral("typed in"));
    ASSERT_TRUE(survey.GetResponsesFromFile(imported).Ok());
    EXPECT_EQ(survey.AnswerAt(0).Ints[2], 42);
    // The survey still holds two answers, one per question, although the imported file carried
    // only one.
    EXPECT_EQ(survey.AnswerCount(), 2);
}

TEST_F(UserProjectTest, EveryChangeIsToldOnceAndOnlyWhenItHappened)
{
    // One project through its life; each step names what it tells and the
    // state it leaves.
    SQList q;
    q.Name = QStringLiteral("Q");
    q.Standard = QStringLiteral("ASTM");
    q.NumberOfQuestions = 2;
    qint32 first = 0;
    // Each step gives its label, the change to make, the exact notifications it should cause, and
    // the open state, name and survey names it should leave.
    const struct {
        const char *label;
        std::function<void()> change;
        QStringList told;
        bool open;
        QString name;
        QStringList surveys;
    } steps[] = {
        {"close with none open", [&] { project->UnloadProject(); }, {}, false, QString(), {}},
        {"add with none open",
         [&] { EXPECT_THROW(project->AddSurvey(QStringLiteral("X"), q), DatabaseError); }, {}, false, QString(), {}},
        {"refused name", [&] { EXPECT_FALSE(project->CreateProject(QStringLiteral(".."), projectDir, mainDir, list)); },
         {}, false, QString(), {}},
        {"create", [&] { createProject(QStringLiteral("Smith")); }, {QStringLiteral("opened")}, true,
         QStringLiteral("Smith"), {}},
        {"add", [&] { first = project->AddSurvey(QStringLiteral("North"), q); },
         {QStringLiteral("added 1 North")}, true, QStringLiteral("Smith"), {QStringLiteral("North")}},
        {"add another", [&] { project->AddSurvey(QStringLiteral("South"), q); },
         {QStringLiteral("added 2 South")}, true, QStringLiteral("Smith"), {QStringLiteral("North"), QStringLiteral("South")}},
        {"delete one that is not there", [&] { project->DeleteSurvey(77); }, {}, true, QStringLiteral("Smith"),
         {QStringLiteral("North"), QStringLiteral("South")}},
        {"delete", [&] { project->DeleteSurvey(first); }, {QStringLiteral("deleted 1")}, true, QStringLiteral("Smith"),
         {QStringLiteral("South")}},
        {"create another: the open one closes first",
         [&] { createProject(QStringLiteral("Jones")); }, {QStringLiteral("closed"), QStringLiteral("opened")}, true,
         QStringLiteral("Jones"), {}},
        {"open the first again", [&] { EXPECT_TRUE(project->LoadProject(QStringLiteral("Smith"), projectDir)); },
         {QStringLiteral("closed"), QStringLiteral("opened")}, true, QStringLiteral("Smith"), {QStringLiteral("South")}},
        {"close", [&] { project->UnloadProject(); }, {QStringLiteral("closed")}, false, QString(), {}},
    };
    // For each step the log is cleared, the change is made, and then the project and the data
    // database must agree on being open. The directory is projectDir only while open, and the
    // view's nodes must match the project's survey names.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.label);
        view->log.clear();
        step.change();
        EXPECT_EQ(view->log, step.told);
        EXPECT_EQ(project->IsOpen(), step.open);
        EXPECT_EQ(dataDB.IsOpen(), step.open);
        EXPECT_EQ(project->ProjectName(), step.name);
        EXPECT_EQ(project->Directory(), step.open ? projectDir : QString());
        EXPECT_EQ(view->names(), step.surveys);
        QStringList names;
        for (const QString &n : project->SurveyNames())
            names << n;
        EXPECT_EQ(names, step.surveys);
    }
}
