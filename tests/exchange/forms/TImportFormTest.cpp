/*
 * These tests drive the import dialog against a device folder holding a project listing, two
 * survey lists and two survey files, with one questionnaire loaded and a desk project open. Get
 * Projects runs a listing job that fills ProjectView and the ListedSurveys records. Selecting a
 * node runs a query job that reads a survey's header or lists a project's surveys, and the import
 * buttons run jobs that write survey rows into the project's database. The Host gives the form the
 * fixture's root, questionnaires and project through lambdas and records each request to open,
 * create or remember a project. Each test pumps the event loop until the job queue is empty before
 * checking the tree, statuses, prompts and rows.
 */
#include "exchange/HandheldFixture.h"
#include "exchange/forms/UserInput.h"

#include "exchange/DeviceSurveyList.h"
#include "exchange/HandheldImport.h"
#include "exchange/ProjectListingFile.h"
#include "exchange/forms/TImportForm.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>

namespace {

// The questionnaire path the survey files refer to. Its file name matches the loaded "Phase One"
// questionnaire, so surveys carrying it are accepted, while one carrying "\x\Other.qtn" is refused
// as unknown.
const QByteArray KnownPath = "\\Program Files\\Velmora\\Sitelark\\Questionnaire\\Phase One.qtn";

class TImportFormTest : public HandheldFixture
{
protected:
    // SetUp builds the device's survey lists and files. Project 4 lists North as survey 1 and
    // South as survey 2, each with a survey file of its own, and project 7 has an empty survey
    // list.
    void SetUp() override
    {
        HandheldFixture::SetUp();
        addQuestionnaire(QStringLiteral("Phase One"), 2);
        loadQuestionnaires();
        // The desk project is what imports go into unless a test unloads it or a new project is
        // made.
        createProject(QStringLiteral("Desk"));
        // Two projects: "Site A" (number 4) with two surveys, "Empty" (7) with none.
        put(ProjectListingFile::Path(),
            DeviceNameList::Write({{QStringLiteral("Site A"), 4}, {QStringLiteral("Empty"), 7}}));
        put(DeviceSurveyList::Path(4),
            DeviceNameList::Write({{QStringLiteral("North"), 1}, {QStringLiteral("South"), 2}}));
        put(DeviceSurveyList::Path(7), DeviceNameList::Write({}));
        put(DeviceSurveyList::SurveyPath(4, 1), SurveyFile(KnownPath, "north answer"));
        put(DeviceSurveyList::SurveyPath(4, 2), SurveyFile(KnownPath, "south answer"));
        // `root` starts at the fixture's device folder; tests set it to a missing or empty path to
        // stand for an unplugged or unchosen device.
        root = deviceRoot;
        makeForm();
    }

    // OpenProject counts each request and opens the desk project only when `openOnRequest` is set.
    // CreateProject records the proposed name and reports success only when `createOnRequest` is
    // set and the project was really made. The status connection is made before show() so the
    // history starts with the first message.
    void makeForm()
    {
        TImportForm::Host host;
        host.Link = link;
        host.Jobs = &jobs;
        host.DeviceRoot = [this] { return root; };
        host.Questionnaires = [this]() -> const std::vector<SQList> & { return questionnaires.QuestionnaireEntries; };
        host.Project = [this] { return project.get(); };
        host.OpenProject = [this] {
            ++openRequests;
            if (openOnRequest)
                project->LoadProject(QStringLiteral("Desk"), projectDir);
        };
        host.CreateProject = [this](const QString &name) {
            proposedNames << name;
            return createOnRequest && project->CreateProject(name, projectDir, mainDir, list).Ok();
        };
        host.AddRecentProject = [this](const QString &name) { recent << name; };
        form = std::make_unique<TImportForm>(host);
        QObject::connect(form->StatusBar, &QStatusBar::messageChanged,
                         [this](const QString &text) { statuses << text; });
        form->show();
    }

    // Triggers the action directly rather than clicking it, then waits first for the listing flag
    // to drop and then for the queue to empty.
    void getProjects()
    {
        form->GetDataBtn->trigger();
        ASSERT_TRUE(RunUntil([this] { return !form->ListingRunning; }));
        ASSERT_TRUE(RunUntil([this] { return jobs.Count() == 0; }));
    }
    // Returns the first project whose name matches, or, when `survey` is given, its child with
    // that name. Without a match under one project the loop goes on to any later project of the
    // same name, and it returns nullptr when nothing matches.
    QTreeWidgetItem *node(const QString &projectName, const QString &survey = QString()) const
    {
        for (int i = 0; i < form->ProjectView->topLevelItemCount(); ++i) {
            QTreeWidgetItem *p = form->ProjectView->topLevelItem(i);
            if (p->text(0) != projectName)
                continue;
            if (survey.isEmpty())
                return p;
            for (int c = 0; c < p->childCount(); ++c)
                if (p->child(c)->text(0) == survey)
                    return p->child(c);
        }
        return nullptr;
    }
    // Clicks a node as the user does and waits for its query.
    void select(QTreeWidgetItem *item)
    {
        // The parent is expanded first because a child of a closed project has no visible
        // rectangle to click.
        ASSERT_TRUE(item);
        if (item->parent())
            item->parent()->setExpanded(true); // as the user opens the project
        const QRect rect = form->ProjectView->visualItemRect(item);
        Click(form->ProjectView->viewport(), rect.center());
        // The click must make the item current before waiting, so a click that missed fails here
        // rather than as a wrong result later.
        ASSERT_EQ(form->ProjectView->currentItem(), item);
        ASSERT_TRUE(RunUntil([this] { return !form->QueryRunning() && jobs.Count() == 0; }));
    }
// As select(), from the keyboard: Home, then Down, and Right to open the
    // project; each item passed on the way is queried, so each is waited for.
    void selectByKeys(QTreeWidgetItem *item)
    {
        // Starting from Home, each step presses Right on the closed parent and Down otherwise,
        // waiting after each key because every item passed runs its own query. The walk gives up
        // after ten steps, and the final check fails if the item was not reached.
        ASSERT_TRUE(item);
        QTreeWidget *tree = form->ProjectView;
        tree->setFocus();
        const auto settled = [this] { return !form->QueryRunning() && jobs.Count() == 0; };
        Key(tree, Qt::Key_Home);
        ASSERT_TRUE(RunUntil(settled));
        for (int step = 0; step < 10 && tree->currentItem() != item; ++step) {
            Key(tree, tree->currentItem() == item->parent() && !item->parent()->isExpanded() ? Qt::Key_Right : Qt::Key_Down);
            ASSERT_TRUE(RunUntil(settled));
        }
        ASSERT_EQ(tree->currentItem(), item);
    }
    void clickAndWait(QPushButton *button)
    {
        // Waits only for the queue, since an import has no running flag of its own.
        Click(button);
        ASSERT_TRUE(RunUntil([this] { return jobs.Count() == 0; }));
    }
    int surveyRows()
    {
        // Gives -1 when the count query returns no row, so a failed query cannot pass for zero
        // surveys.
        auto q = dataDB.Query(QStringLiteral("SELECT COUNT(*) FROM Surveys"));
        return q.Next() ? q.Value(0).toInt() : -1;
    }
    // The rows the store itself writes for these bytes, under the given ID.
    QStringList expectedRows(const QByteArray &bytes, qint32 id)
    {
        // The same bytes are imported into a scratch survey through the project's own import, its
        // rows are read from the four answer tables, and the scratch survey is deleted. The
        // leading "digits|" field of each row is replaced by `id`, so a scratch row "53|q1|yes"
        // read for id 9 becomes "9|q1|yes". This makes the rows comparable with those of the
        // survey under test.
        const qint32 scratch = addSurvey(QStringLiteral("scratch"), QStringLiteral("Phase One"), 2);
        EXPECT_TRUE(project->ImportSurveyResponses(bytes, scratch).Ok());
        QStringList out;
        for (const char *t : {"SurveyStrings", "SurveyInts", "SurveyBools", "Visited"})
            for (QString row : rows(QLatin1String(t), scratch))
                out << QLatin1String(t) + QLatin1Char(':') + row.replace(QRegularExpression(QStringLiteral("^\\d+\\|")), QString::number(id) + QLatin1Char('|'));
        project->DeleteSurvey(scratch);
        return out;
    }
    QStringList answerRows(qint32 id)
    {
        QStringList out;
        for (const char *t : {"SurveyStrings", "SurveyInts", "SurveyBools", "Visited"})
            for (const QString &row : rows(QLatin1String(t), id))
                out << QLatin1String(t) + QLatin1Char(':') + row;
        return out;
    }

    QString root;
    // The form is given this pointer through the Host; a test that replaces it must call makeForm
    // again and keep the new binding alive as long as the form.
    const RapiBinding *link = &HandheldLink();
    std::unique_ptr<TImportForm> form;
    // Every status bar message in the order it was set.
    QStringList statuses;
    // Each name the form passed to CreateProject, whether or not the project was made.
    QStringList proposedNames;
    QStringList recent;
    // How many times the form asked for a project to be opened.
    int openRequests = 0;
    bool openOnRequest = false;
    bool createOnRequest = true;
};

} // namespace

TEST_F(TImportFormTest, GetProjectsListsTheHandheldsProjectsAndSurveys)
{
    // The project panel stays hidden until a listing has been read.
    EXPECT_FALSE(form->ProjectPanel->isVisible());
    getProjects();
    ASSERT_EQ(form->ProjectView->topLevelItemCount(), 2);
    EXPECT_EQ(form->ProjectView->topLevelItem(0)->text(0), QStringLiteral("Site A"));
    // A project and a survey node carry different values in ImageRole, and the test checks each.
    EXPECT_EQ(form->ProjectView->topLevelItem(0)->data(0, TImportForm::ImageRole).toInt(), 13);
    ASSERT_EQ(form->ProjectView->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(node(QStringLiteral("Site A"), QStringLiteral("South"))->data(0, TImportForm::ImageRole).toInt(), 12);
    EXPECT_EQ(form->ProjectView->topLevelItem(1)->childCount(), 0);
    EXPECT_TRUE(form->ProjectPanel->isVisible());
    EXPECT_TRUE(form->Connected);
    EXPECT_FALSE(form->Timeout->isActive());
    const QStringList expected{QStringLiteral("Connected..."), QStringLiteral("Getting Project Listing..."),
                               QStringLiteral("Geting data for 2 projects..."), QStringLiteral("Getting Project Site A"),
                               QStringLiteral("Site A"), QStringLiteral("Getting Project Empty"),
                               QStringLiteral("Empty"), QStringLiteral("Done")};
    EXPECT_EQ(statuses, expected);
    // One record per survey across all projects, in listing order. The record's device path is
    // built from the project number and the survey number, and its header counts as unread until
    // the survey is selected.
    ASSERT_EQ(form->ListedSurveys.size(), 2u);
    EXPECT_EQ(form->ListedSurveys[1].DevicePath,
              QStringLiteral("\\Program Files\\Velmora\\Sitelark\\Projects\\prj4\\prj4Survey2.esa"));
    EXPECT_FALSE(form->ListedSurveys[1].HeaderRead);
}

// A listing that cannot be read leaves an empty tree, and the status says,
// on a line of its own that the bar shows as one, which folder and why.
TEST_F(TImportFormTest, NoListingFileGivesAnEmptyTreeAndTheErrorStatus)
{
    // The sound listing is kept so the last step can restore it.
    const QByteArray listing = get(ProjectListingFile::Path());
    const struct {
        const char *what;
        qint64 size; // -1: no listing file
        const char *why;
    } cases[] = {
        {"no listing file", -1, "holds no project listing"},
        {"a listing too large to be one", HandheldImport::MaxListingBytes + 1, "could not be read: "},
    };
    // The height of one text line, used to tell whether the status bar shows one line or two.
    const int oneLine = form->StatusBar->fontMetrics().lineSpacing();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a listing file. The oversized case then creates an empty file
        // and resizes it to one byte past MaxListingBytes, which fills it with zero bytes.
        QFile::remove(local(ProjectListingFile::Path()));
        if (c.size >= 0) {
            put(ProjectListingFile::Path(), QByteArray());
            QFile big(local(ProjectListingFile::Path()));
            ASSERT_TRUE(big.resize(c.size));
        }
        getProjects();
        EXPECT_EQ(form->ProjectView->topLevelItemCount(), 0);
        // The status has exactly two lines: the fixed error line, and a line naming the device
        // folder and the reason.
        const QStringList lines = form->StatusBar->currentMessage().split(u'\n');
        ASSERT_EQ(lines.size(), 2) << form->StatusBar->currentMessage().toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Error: Projects could not be read!"));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("The ")) && lines[1].contains(root)) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(QLatin1String(c.why))) << lines[1].toStdString();
        EXPECT_TRUE(form->ProjectPanel->isVisible());
        Idle(20); // the layouts settle
        // The bar grows to show both lines instead of cutting the second.
        EXPECT_GE(form->StatusBar->height(), 2 * oneLine);
    }
    // A listing that reads shows the bar at one line again.
    put(ProjectListingFile::Path(), listing);
    getProjects();
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Done"));
    Idle(20);
    EXPECT_LT(form->StatusBar->height(), 2 * oneLine);
}

TEST_F(TImportFormTest, SelectingShowsTheSurveysQuestionnaireOrTheProjectsSurveys)
{
    getProjects();
    // Selecting a survey reads its header, which fills the questionnaire fields, shows only the
    // questionnaire page and marks the record's header as read. Only Import into Project is
    // enabled.
    select(node(QStringLiteral("Site A"), QStringLiteral("North")));
    EXPECT_EQ(form->Name->text(), QStringLiteral("Phase One"));
    EXPECT_EQ(form->Standard->text(), QStringLiteral("ASTM"));
    EXPECT_EQ(form->Template->text(), QStringLiteral("c:/t.doc"));
    EXPECT_EQ(form->nQuestions->text(), QStringLiteral("7")); // the integer after the path
    EXPECT_EQ(form->PageControl1->currentWidget(), form->QuestionnaireSheet);
    EXPECT_FALSE(form->PageControl1->isTabVisible(1));
    EXPECT_TRUE(form->ImportProject->isEnabled());
    EXPECT_FALSE(form->Import->isEnabled());
    EXPECT_TRUE(form->ListedSurveys[0].HeaderRead);

    // Selecting a project shows only the project page, with one row per survey and its
    // questionnaire, and enables both import buttons.
    select(node(QStringLiteral("Site A")));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->ProjectSheet);
    EXPECT_FALSE(form->PageControl1->isTabVisible(0));
    ASSERT_EQ(form->ProjectList->topLevelItemCount(), 2);
    EXPECT_EQ(form->ProjectList->topLevelItem(1)->text(0), QStringLiteral("South"));
    EXPECT_EQ(form->ProjectList->topLevelItem(1)->text(1), QStringLiteral("Phase One"));
    EXPECT_TRUE(form->ImportProject->isEnabled());
    EXPECT_TRUE(form->Import->isEnabled());

    // A project without surveys changes nothing, and Import as New Project on
    // it creates nothing.
    select(node(QStringLiteral("Empty")));
    EXPECT_EQ(form->ProjectList->topLevelItemCount(), 2);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->ProjectSheet);
    Click(form->Import);
    Idle(50);
    EXPECT_TRUE(proposedNames.isEmpty());
    EXPECT_EQ(surveyRows(), 0);
}

TEST_F(TImportFormTest, ImportIntoProjectWritesTheSurveysRows)
{
    getProjects();
    select(node(QStringLiteral("Site A"), QStringLiteral("South")));
    // Importing South writes one Surveys row holding its header fields, plus answer rows equal to
    // those the store itself writes for the same bytes.
    clickAndWait(form->ImportProject);
    ASSERT_EQ(project->SurveyNames(), (std::vector<QString>{QStringLiteral("South")}));
    const qint32 id = project->Surveys()[0].ID;
    EXPECT_EQ(rows(QStringLiteral("Surveys"), id),
              QStringList{QString::number(id) + QStringLiteral("|South|Phase One|ASTM|c:/t.doc|7")});
    EXPECT_EQ(answerRows(id), expectedRows(SurveyFile(KnownPath, "south answer"), id));
    EXPECT_EQ(shown(QStringLiteral("Imported Successfully")),
              QStringList{QStringLiteral("The Phase I ESA survey has been imported.")});
    EXPECT_EQ(prompts.shown().last().icon, PromptService::Exclamation);
    // The listing record remembers the ID the survey was given in the project.
    EXPECT_EQ(form->ListedSurveys[1].SurveyID, id);

    // A second listing keeps the records of the first.
    const tagPOCKET_RESPONSE_INFO first = form->ListedSurveys[1];
    getProjects();
    ASSERT_EQ(form->ListedSurveys.size(), 4u);
    EXPECT_EQ(form->ListedSurveys[1], first);
    EXPECT_EQ(form->ProjectView->topLevelItemCount(), 2);
}

TEST_F(TImportFormTest, ImportOfAWholeProjectIntoANewProject)
{
    getProjects();
    select(node(QStringLiteral("Site A")));
    // The new project is proposed under the device project's name, is added to the recent list
    // once made, and receives both surveys in listing order.
    clickAndWait(form->Import);
    EXPECT_EQ(proposedNames, QStringList{QStringLiteral("Site A")});
    EXPECT_EQ(recent, QStringList{QStringLiteral("Site A")});
    EXPECT_EQ(project->ProjectName(), QStringLiteral("Site A"));
    EXPECT_EQ(project->SurveyNames(), (std::vector<QString>{QStringLiteral("North"), QStringLiteral("South")}));
    EXPECT_EQ(shown(QStringLiteral("Imported Successfully")),
              QStringList{QStringLiteral("The Phase I ESA project has been imported.")});
}

TEST_F(TImportFormTest, ANewProjectThatIsNotMadeImportsNothing)
{
    // When the new project cannot be made, the desk project stays current and nothing is imported
    // or added to the recent list.
    createOnRequest = false;
    getProjects();
    select(node(QStringLiteral("Site A")));
    clickAndWait(form->Import);
    EXPECT_EQ(proposedNames, QStringList{QStringLiteral("Site A")});
    EXPECT_EQ(project->ProjectName(), QStringLiteral("Desk"));
    EXPECT_EQ(surveyRows(), 0);
    EXPECT_TRUE(recent.isEmpty());
}

TEST_F(TImportFormTest, WithNoProjectOpenItFirstOffersToOpenOne)
{
    getProjects();
    select(node(QStringLiteral("Site A"), QStringLiteral("North")));
    // With no project open, the import first asks the Host to open one.
    project->UnloadProject();

    // Cancelled: nothing changes.
    clickAndWait(form->ImportProject);
    EXPECT_EQ(openRequests, 1);
    EXPECT_FALSE(project->IsOpen());
    EXPECT_TRUE(prompts.shown().isEmpty());

    // Opened: the survey comes into it.
    openOnRequest = true;
    // The second request opens the desk project and the survey is imported into it.
    clickAndWait(form->ImportProject);
    EXPECT_EQ(openRequests, 2);
    ASSERT_TRUE(project->IsOpen());
    EXPECT_EQ(surveyRows(), 1);
}

TEST_F(TImportFormTest, AProjectClosedBeforeTheImportRunsSaysWhichSurveysWereNotImported)
{
    // Each survey gets its own message. A project import puts them under a heading and joins them
    // with blank lines.
    const QString north = QStringLiteral("No project is open.\nThe survey 'North' has not been imported.");
    const QString south = QStringLiteral("No project is open.\nThe survey 'South' has not been imported.");
    const struct {
        const char *name;
        QString survey; // empty: the whole project
        QString message;
    } cases[] = {
        {"one survey", QStringLiteral("North"), north},
        {"a project", QString(),
         QStringLiteral("These surveys have not been imported:\n\n") + north + QStringLiteral("\n\n") + south},
    };
    getProjects();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        project->LoadProject(QStringLiteral("Desk"), projectDir);
        ASSERT_TRUE(project->IsOpen());
        select(node(QStringLiteral("Site A"), c.survey));
        // The project goes while the job waits for the handheld.
        Click(form->ImportProject);
        project->UnloadProject();
        ASSERT_TRUE(RunUntil([this] { return jobs.Count() == 0; }));
        EXPECT_EQ(shown(QStringLiteral("Error")), QStringList{c.message});
        EXPECT_EQ(prompts.shown().last().icon, PromptService::Error);
        EXPECT_TRUE(shown(QStringLiteral("Imported Successfully")).isEmpty());
        EXPECT_EQ(openRequests, 0);
    }
}

TEST_F(TImportFormTest, RefusedSurveysLeaveNoRowAndSayWhy)
{
    struct Case {
        const char *name;
        QByteArray bytes; // empty: no file on the handheld
        QString message;
    };
    // The three refusals are a survey naming an unknown questionnaire, a survey file that is
    // missing, and a valid file cut to its first 80 bytes. An empty `bytes` means the file is
    // removed instead of replaced.
    const Case cases[] = {
        {"unknown questionnaire", SurveyFile("\\x\\Other.qtn", "a"),
         QStringLiteral("The questionnaire 'Other' of the survey 'North' could not be located.\n"
                        "The survey has not been imported.")},
        {"no file", QByteArray(), QStringLiteral("could not be read")},
        {"cut short", SurveyFile(KnownPath, "a").left(80), QStringLiteral("damaged")},
    };
    getProjects();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        if (c.bytes.isEmpty())
            QFile::remove(local(DeviceSurveyList::SurveyPath(4, 1)));
        else
            put(DeviceSurveyList::SurveyPath(4, 1), c.bytes);
        // Clearing the flag makes the next selection read the header again from the bytes just
        // written.
        form->ListedSurveys[0].HeaderRead = false;
        select(node(QStringLiteral("Site A"), QStringLiteral("North")));
        clickAndWait(form->ImportProject);
        EXPECT_EQ(surveyRows(), 0);
        // A refused survey leaves no Surveys row and no survey in the project, and it is reported
        // by one Error prompt with the error icon.
        EXPECT_TRUE(project->Surveys().empty());
        const QStringList errors = shown(QStringLiteral("Error"));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(c.message)) << errors[0].toStdString();
        EXPECT_EQ(prompts.shown().last().icon, PromptService::Error);
        EXPECT_TRUE(shown(QStringLiteral("Imported Successfully")).isEmpty());
        // Away and back, so the next case selects it afresh.
        select(node(QStringLiteral("Site A"), QStringLiteral("South")));
    }
}

TEST_F(TImportFormTest, AProjectImportBringsInTheRestAndNamesTheBadSurvey)
{
    // North now names an unknown questionnaire, while South stays valid.
    put(DeviceSurveyList::SurveyPath(4, 1), SurveyFile("\\x\\Other.qtn", "a"));
    getProjects();
    select(node(QStringLiteral("Site A")));
    // The project import goes on past the refused survey, brings in South, and reports North alone
    // under the heading.
    clickAndWait(form->ImportProject);
    EXPECT_EQ(project->SurveyNames(), (std::vector<QString>{QStringLiteral("South")}));
    EXPECT_EQ(surveyRows(), 1);
    const QStringList errors = shown(QStringLiteral("Error"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("These surveys have not been imported:\n\n"
                                        "The questionnaire 'Other' of the survey 'North' could not be located.\n"
                                        "The survey has not been imported."));
    EXPECT_EQ(prompts.shown().last().icon, PromptService::Error);
    EXPECT_TRUE(shown(QStringLiteral("Imported Successfully")).isEmpty());
}

TEST_F(TImportFormTest, TheSelectionStaysWhileAQueryRuns)
{
    getProjects();
    // The device is gone: the query waits for it, and the tree is held.
    const QString away = deviceRoot + QStringLiteral(".away");
    ASSERT_TRUE(QDir().rename(deviceRoot, away));
    QTreeWidgetItem *north = node(QStringLiteral("Site A"), QStringLiteral("North"));
    north->parent()->setExpanded(true);
    Click(form->ProjectView->viewport(), form->ProjectView->visualItemRect(north).center());
    // While the query runs, the tree shows the wait cursor and ignores both clicks and arrow keys,
    // so North stays current.
    ASSERT_TRUE(form->QueryRunning());
    EXPECT_EQ(form->ProjectView->cursor().shape(), Qt::WaitCursor);
    Click(form->ProjectView->viewport(), form->ProjectView->visualItemRect(node(QStringLiteral("Empty"))).center());
    Key(form->ProjectView, Qt::Key_Down);
    EXPECT_EQ(form->ProjectView->currentItem(), north);

    // Get Projects ends the query with the tree it belonged to.
    form->GetDataBtn->trigger();
    EXPECT_FALSE(form->QueryRunning());
    ASSERT_TRUE(QDir().rename(away, deviceRoot));
    // Once the folder is back, the listing rebuilds the tree with nothing selected, so both import
    // buttons are off.
    ASSERT_TRUE(RunUntil([this] { return !form->ListingRunning && jobs.Count() == 0; }));
    EXPECT_FALSE(form->QueryRunning());
    EXPECT_EQ(form->ProjectView->topLevelItemCount(), 2);
    EXPECT_FALSE(form->ImportProject->isEnabled());
    EXPECT_FALSE(form->Import->isEnabled());
}

TEST_F(TImportFormTest, TimeOutWarnsWhileTheDeviceIsMissingAndCloseSuspendsTheListing)
{
    // A missing folder with a short interval makes the time-out warning repeat.
    root = dir.file(QStringLiteral("unplugged"));
    form->Timeout->setInterval(30);
    form->GetDataBtn->trigger();
    ASSERT_TRUE(form->ListingRunning);
    ASSERT_TRUE(RunUntil([this] { return shown(QStringLiteral("Unable to Locate")).size() >= 2; }));
    const ScriptedPromptService::Shown box = prompts.shown().first();
    EXPECT_EQ(box.text, QStringLiteral("The PocketPC could not be located.\n"
                                       "Make sure it is connected to your computer and switched on"));
    // The warning appears as a plain box with no icon.
    EXPECT_EQ(box.icon, PromptService::NoIcon);

    // Close while waiting: the listing is suspended and the warnings stop.
    form->CloseBtn->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Timeout->isActive());
    EXPECT_EQ(jobs.Count(), 1);
    ASSERT_TRUE(QDir().mkpath(root));
    const int warnings = int(shown(QStringLiteral("Unable to Locate")).size());
    Idle(150);
    EXPECT_EQ(shown(QStringLiteral("Unable to Locate")).size(), warnings);
    EXPECT_TRUE(form->ListingRunning); // paused at the device's answer

    // Get Projects resumes it.
    form->show();
    form->GetDataBtn->trigger();
    ASSERT_TRUE(RunUntil([this] { return !form->ListingRunning && jobs.Count() == 0; }));
    EXPECT_TRUE(form->StatusBar->currentMessage().startsWith(QStringLiteral("Error: Projects could not be read!\n")))
        << form->StatusBar->currentMessage().toStdString();
    Idle(100);
    EXPECT_EQ(shown(QStringLiteral("Unable to Locate")).size(), warnings);
}

TEST_F(TImportFormTest, NoWarningOnceTheDeviceHasAnsweredAndCloseEndsTheListing)
{
    bool triedClose = false;
    bool closeEnabled = false;
    bool closed = false;
    // The handler runs inside the emission of "Getting Project Listing...", so Idle there pumps
    // the event loop during the listing, and the flag makes it act only once.
    QObject::connect(form->StatusBar, &QStatusBar::messageChanged, [&](const QString &text) {
        if (text != QStringLiteral("Getting Project Listing...") || triedClose)
            return;
        triedClose = true;
        // The device has answered. The time-out is shortened only now: a
        // short one from the start warns whenever a busy machine takes longer
        // to connect. Shortening restarts a timer that still runs.
        form->Timeout->setInterval(30);
        Idle(100); // past the interval while the listing reads
        // Unlike during an export, Close stays enabled while the listing reads, and clicking it
        // hides the dialog.
        closeEnabled = form->CloseBtn->isEnabled();
        Click(form->ToolBar->widgetForAction(form->CloseBtn));
        closed = !form->isVisible();
    });
    getProjects();
    EXPECT_TRUE(triedClose);
    EXPECT_TRUE(closeEnabled);
    EXPECT_TRUE(closed);
    // The listing ended where it was, before its first project, and says so.
    EXPECT_EQ(form->ProjectView->topLevelItemCount(), 0);
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("The listing was cancelled."));
    EXPECT_TRUE(shown(QStringLiteral("Unable to Locate")).isEmpty());

    // Shown again, Get Projects lists afresh.
    form->show();
    getProjects();
    EXPECT_EQ(form->ProjectView->topLevelItemCount(), 2);
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Done"));
}

// A new user meets "Unable to Locate" with no folder chosen, closes the
// dialog and chooses the folder: the next Get Projects uses it.
TEST_F(TImportFormTest, AFolderChosenAfterClosingIsUsedByTheNextGetProjects)
{
    // No folder chosen: the warning appears, the dialog is closed, and then the folder is set. The
    // next Get Projects reads `root` anew through the Host and lists both projects.
    root.clear();
    form->Timeout->setInterval(30);
    form->GetDataBtn->trigger();
    ASSERT_TRUE(RunUntil([this] { return !shown(QStringLiteral("Unable to Locate")).isEmpty(); }));
    form->CloseBtn->trigger();
    EXPECT_FALSE(form->isVisible());
    root = deviceRoot;
    form->show();
    getProjects();
    EXPECT_EQ(form->ProjectView->topLevelItemCount(), 2);
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Done"));
}

TEST_F(TImportFormTest, EveryAttemptWithAnUnloadableLinkSaysWhy)
{
    // A binding whose library cannot be loaded. Each Get Projects must report its Problem() text
    // as an Error and queue no job.
    const RapiBinding missing(QStringList{QStringLiteral("/nonexistent/librapi.so")});
    link = &missing;
    makeForm();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        form->GetDataBtn->trigger();
        EXPECT_EQ(shown(QStringLiteral("Error")).size(), attempt);
    }
    EXPECT_EQ(shown(QStringLiteral("Error")).first(), missing.Problem());
    EXPECT_EQ(jobs.Count(), 0);
    // The form holds `missing` by pointer through the Host, so it is destroyed while that binding
    // still exists.
    form.reset();
}

// The dialog reopens without the last run's status, pages and labels.
TEST_F(TImportFormTest, ReopeningStartsFromAFreshStatusAndPage)
{
    // Visiting a survey and then a project leaves the project page and filled labels behind.
    // Reopening must clear the status, show only the questionnaire page and reset the labels to
    // their prompt.
    getProjects();
    select(node(QStringLiteral("Site A"), QStringLiteral("North")));
    select(node(QStringLiteral("Site A")));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->ProjectSheet);
    Click(form->ToolBar->widgetForAction(form->CloseBtn));
    form->show();
    EXPECT_TRUE(form->StatusBar->currentMessage().isEmpty());
    EXPECT_EQ(form->PageControl1->currentWidget(), form->QuestionnaireSheet);
    EXPECT_TRUE(form->PageControl1->isTabVisible(0));
    EXPECT_FALSE(form->PageControl1->isTabVisible(1));
    EXPECT_EQ(form->Name->text(), QStringLiteral("Please select a response"));
    EXPECT_TRUE(form->Template->text().isEmpty());
}

// An import waiting for a missing device folder says what it waits for.
TEST_F(TImportFormTest, AnImportWaitingForTheDeviceSaysSo)
{
    // After the listing, the device goes missing and Import into Project is pressed. The status
    // shows the wait for the device and keeps showing it while the job stays queued.
    getProjects();
    select(node(QStringLiteral("Site A"), QStringLiteral("North")));
    root = dir.file(QStringLiteral("unplugged"));
    Click(form->ImportProject);
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Connecting to Pocket..."));
    EXPECT_EQ(jobs.Count(), 1);
    Idle(100);
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Connecting to Pocket..."));
    // The folder is restored and the waiting job cancelled so nothing is left queued when the test
    // ends.
    root = deviceRoot;
    jobs.CancelAll();
}

TEST_F(TImportFormTest, ClosingTheProgramDuringAListingEndsItsJob)
{
    // With the device missing, the listing job stays queued. CancelAll removes it before the form
    // is destroyed.
    root = dir.file(QStringLiteral("unplugged"));
    form->GetDataBtn->trigger();
    ASSERT_EQ(jobs.Count(), 1);
    jobs.CancelAll();
    EXPECT_EQ(jobs.Count(), 0);
    form.reset();
}

// The template of a survey shows whole however long its path: the panel
// grows to its text instead of cutting it.
TEST_F(TImportFormTest, ALongTemplatePathShowsWhole)
{
    // The template path is set on the loaded questionnaire before the listing, so the survey
    // header shows it when North is selected.
    const QString longPath = QStringLiteral("C:/Users/consultant/Documents/Report Templates/Phase I ESA/"
                                            "Commercial and Industrial Properties/Standard Practice E1527-21 Report.doc");
    questionnaires.QuestionnaireEntries[0].ReportTemplate = longPath;
    getProjects();
    select(node(QStringLiteral("Site A"), QStringLiteral("North")));
    Idle(50); // the layouts settle
    EXPECT_EQ(form->Template->text(), longPath);
    // The label is at least as wide as its text needs, and its right edge lies inside the dialog,
    // so the dialog widened to fit the text.
    EXPECT_GE(form->Template->width(), form->Template->sizeHint().width());
    EXPECT_LE(form->Template->mapTo(form.get(), QPoint(form->Template->width(), 0)).x(), form->width());
}

// A survey whose header cannot be read says why when selected, as the
// import of it does.
TEST_F(TImportFormTest, ASurveyWithADamagedHeaderSaysWhyWhenSelected)
{
    // The file begins with Le32(300) but holds only 20 bytes after it. Selecting South reports the
    // file as damaged and quotes the 300 bytes in the status.
    put(DeviceSurveyList::SurveyPath(4, 2), Le32(300) + QByteArray(20, 'x'));
    getProjects();
    select(node(QStringLiteral("Site A"), QStringLiteral("South")));
    const QString status = form->StatusBar->currentMessage();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Error: The survey file of 'South' on the handheld is damaged: ")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("300 bytes"))) << status.toStdString();

    // The import of the same survey fails with the same reason and writes no row.
    clickAndWait(form->ImportProject);
    const QStringList errors = shown(QStringLiteral("Error"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("300 bytes"))) << errors[0].toStdString();
    EXPECT_EQ(surveyRows(), 0);
}

// A damaged or oversized listing never ends in a plain "Done": the dialog
// says what is wrong, shows what could be read, and can be closed.
TEST_F(TImportFormTest, DamagedAndOversizedListingsSaySo)
{
    // The sound two-project listing is kept so each case can be built from it.
    const QByteArray sound = DeviceNameList::Write({{QStringLiteral("Site A"), 4}, {QStringLiteral("Empty"), 7}});
    // Two million entries with empty names: eight bytes each.
    QByteArray huge = Le32(2000000);
    // Empty names make the file small for its count: the test sizes it at eight bytes per entry.
    huge.append(QByteArray(2000000 * 8, '\0'));
    const struct {
        const char *what;
        QByteArray listing;
        int projects;
        const char *status;
    } cases[] = {
        {"cut in its last entry", sound.left(sound.size() - 2), 1, "entry 2 of 2 cannot be read"},
        {"two million entries", huge, 0, "2000000 entries, more than the 5000 a handheld holds"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        put(ProjectListingFile::Path(), c.listing);
        getProjects();
        EXPECT_EQ(form->ProjectView->topLevelItemCount(), c.projects);
        const QString status = form->StatusBar->currentMessage();
        // Both cases use the two-line error naming the folder as damaged, followed by the case's
        // own reason.
        EXPECT_TRUE(status.startsWith(QStringLiteral("Error: Projects could not be read!\nThe project listing in the "
                                                     "folder '%1' is damaged: ").arg(root)))
            << status.toStdString();
        EXPECT_TRUE(status.contains(QLatin1String(c.status))) << status.toStdString();
        // The dialog is not left locked after a damaged listing, so it can still be closed.
        EXPECT_FALSE(form->Locked());
    }
}

// However long the values the panel shows, the project tree keeps room to
// be read and clicked: the dialog widens instead.
TEST_F(TImportFormTest, LongValuesBesideTheTreeLeaveItUsable)
{
    const QString longText = QStringLiteral("C:/Users/consultant/Documents/Report Templates/Phase I ESA/"
                                            "Commercial and Industrial Properties/Standard Practice Report.doc");
    const struct {
        const char *what;
        // A pointer to the questionnaire field that each case fills with the long text.
        QString SQList::*field;
        bool byKeys;
    } cases[] = {
        {"long template, clicked", &SQList::ReportTemplate, false},
        {"long standard, clicked", &SQList::Standard, false},
        {"long template, chosen with the arrow keys", &SQList::ReportTemplate, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SQList &entry = questionnaires.QuestionnaireEntries[0];
        // The entry is copied so it can be restored at the end of each case.
        const SQList kept = entry;
        entry.*(c.field) = longText;
        // Clearing the records makes the listing read the headers again with the lengthened value.
        form->ListedSurveys.clear(); // headers are read again with the new values
        getProjects();
        Idle(20);
        // The tree's height after listing, which selecting a survey with long values must not
        // change.
        const int listedHeight = form->ProjectView->height();
        if (c.byKeys)
            selectByKeys(node(QStringLiteral("Site A"), QStringLiteral("North")));
        else
            select(node(QStringLiteral("Site A"), QStringLiteral("North")));
        Idle(50); // the layouts settle
        EXPECT_TRUE(form->Template->text() == longText || form->Standard->text() == longText);
        // The tree stays at least 200 pixels wide and its viewport still holds the whole North
        // label from its indent.
        EXPECT_GE(form->ProjectView->width(), 200);
        EXPECT_EQ(form->ProjectView->height(), listedHeight);
        EXPECT_GE(form->ProjectView->viewport()->width(),
                  form->ProjectView->visualItemRect(node(QStringLiteral("Site A"), QStringLiteral("North"))).left()
                      + form->ProjectView->fontMetrics().horizontalAdvance(QStringLiteral("North")));
        // The other survey can still be clicked.
        select(node(QStringLiteral("Site A"), QStringLiteral("South")));
        // The entry is restored and the dialog reopened so the next case starts from fresh pages
        // and labels.
        entry = kept;
        form->close();
        form->show();
    }
}
