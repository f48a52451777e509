// The handheld commands wired into the real main window, as the program does.
#include "app/forms/MainExchangeHost.h"
#include "app/forms/MainProjectsHost.h"
#include "app/forms/MainQuestionsHost.h"
#include "app/forms/TMainForm.h"
#include "common/TempDir.h"
#include "exchange/DeviceNameList.h"
#include "exchange/DeviceSurveyList.h"
#include "exchange/ProjectListingFile.h"
#include "exchange/RapiBinding.h"
#include "platform/Database.h"
#include "platform/forms/DialogRunner.h"
#include "projects/BlankDatabases.h"
#include "projects/forms/MainProjects.h"
#include "projects/forms/TProjectForm.h"
#include "questionnaires/forms/MainQuestions.h"
#include "testing/ScriptedPromptService.h"
#include "common/RunUntil.h"
#include "common/DialogScript.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <deque>
#include <QSettings>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QtEndian>
#include <QTreeWidget>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// One binding serves every test: the static is made on first call from the library named by
// RD_RAPI_LIBRARY, and since MainExchangeHost::Make receives its address, it has to outlive each
// fixture.
const RapiBinding &Link()
{
    static const RapiBinding binding(QStringList{QStringLiteral(RD_RAPI_LIBRARY)});
    return binding;
}

// Creates the parent folders first. A failed ASSERT here returns only from Put, and the calling
// test goes on.
void Put(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Four bytes, least significant first: Le32(1) gives 01 00 00 00.
QByteArray Le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// A count of characters plus one, then each byte followed by a zero byte, then a two-byte zero
// terminator. Wide("yes") is 04 00 00 00, y 0 e 0 s 0, 0 0: twelve bytes. Wide("") is a count of 1
// and the terminator.
QByteArray Wide(const QByteArray &latin)
{
    QByteArray b = Le32(quint32(latin.size() + 1));
    for (char c : latin)
        b += QByteArray(1, c) + QByteArray(1, '\0');
    return b + QByteArray(2, '\0');
}

// SetUp builds a data folder with the three blank databases and one questionnaire, Tank. It writes
// a settings file pointing every directory there and the Pocket PC Directory at a separate device
// folder, then builds and wires the main window.
class MainExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = dir.file(QStringLiteral("data"));
        device = dir.file(QStringLiteral("device"));
        ASSERT_TRUE(QDir().mkpath(device));
        // CreateMissing reports the three databases it made; the Tank row gives the export dialog
        // one questionnaire to list.
        ASSERT_EQ(BlankDatabases::CreateMissing(data).size(), 3);
        {
            Database questionDB;
            questionDB.SetDatabaseFile(QDir(data).filePath(BlankDatabases::QuestionnaireDatabase));
            questionDB.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard, ReportTemplate, "
                                              "NumberOfQuestions, FileName) VALUES ('Tank', 'ASTM', '', 0, '')"));
        }
        QSettings raw(dir.file(QStringLiteral("settings.ini")), QSettings::IniFormat);
        for (const char *ident : {"Question Directory", "Main Database Directory", "Project Directory", "Report Directory"})
            raw.setValue(QStringLiteral("Directories/") + QString::fromLatin1(ident), data);
        raw.setValue(QStringLiteral("Directories/Pocket PC Directory"), device);
        // Flushed so TMainForm finds the settings when it reads the file.
        raw.sync();
        form = std::make_unique<TMainForm>(TMainForm::Environment{dir.file(QStringLiteral("settings.ini")), dir.path()});
        // The command objects are built over the form's own databases and settings, and the form
        // receives all three before FormCreate runs.
        questions = std::make_unique<MainQuestions>(form->QuestionDB, form->Settings, &form->ProgramLog,
                                                    MainQuestionsHost::For(*form));
        projects = std::make_unique<MainProjects>(form->ProjectDB, form->DataDB, form->Settings,
                                                  MainProjectsHost::For(*form, questions.get()));
        form->SetQuestionnaireCommands(questions.get());
        form->SetProjectCommands(projects.get());
        exchange = MainExchangeHost::Make(*form, *questions, projects.get(), &Link());
        form->SetExchangeCommands(exchange.get());
        form->FormCreate();
        form->show();
    }
    void TearDown() override
    {
        // The form lets go of each command object before that object is destroyed. The objects
        // then go in reverse order of creation and the form last, since they were built over its
        // members.
        form->SetExchangeCommands(nullptr);
        form->SetProjectCommands(nullptr);
        form->SetQuestionnaireCommands(nullptr);
        exchange.reset();
        projects.reset();
        questions.reset();
        form.reset();
    }

    TempDir dir;
    QString data;
    QString device;
    // Records the prompts, so tests read the message boxes back through
    // prompts.service.messageTexts().
    ScopedPrompts prompts;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<MainQuestions> questions;
    std::unique_ptr<MainProjects> projects;
    std::unique_ptr<HandheldExchange> exchange;
};

} // namespace

TEST_F(MainExchangeTest, ExportToPocketWritesTheCheckedQuestionnaireIntoTheDeviceFolder)
{
    QAction *command = form->Action(QStringLiteral("ExportToPocketPCBtn"));
    ASSERT_TRUE(command->isEnabled());
    EXPECT_TRUE(form->Action(QStringLiteral("ExporttoPocketMenuItem1"))->isEnabled());
    bool shown = false;
    // The hook stands in for running the dialog: it ticks the only questionnaire, presses Export,
    // waits for the dialog to hide and returns Accepted.
    DialogRunner::ScopedHook hook([&](QDialog &dialog) {
        auto &exportForm = dynamic_cast<TExportForm &>(dialog);
        shown = true;
        EXPECT_EQ(exportForm.Questionnaires->topLevelItemCount(), 1);
        exportForm.Questionnaires->topLevelItem(0)->setCheckState(0, Qt::Checked);
        exportForm.ExportBtn->trigger();
        EXPECT_TRUE(RunUntil([&] { return !exportForm.isVisible(); }));
        return int(QDialog::Accepted);
    });
    command->trigger();
    EXPECT_TRUE(shown);
    // The exported file lands under the device folder in the handheld's program path.
    EXPECT_TRUE(QFile::exists(QDir(device).filePath(QStringLiteral("Program Files/Velmora/Sitelark/Questionnaire/Tank.qtn"))));
    EXPECT_EQ(prompts.service.messageTexts(), QStringList{QStringLiteral("Data has been exported successfully.")});
}

TEST_F(MainExchangeTest, ImportResponsesListsTheHandheldAndTheMergeWaitsForASurvey)
{
    // A listing file naming one project, Site A, is what Get Data reads from the device.
    const QString listing = QDir(device).filePath(QStringLiteral("Program Files/Velmora/Sitelark/Projects"));
    ASSERT_TRUE(QDir().mkpath(listing));
    QFile file(QDir(listing).filePath(QStringLiteral("ZizudOESA.main")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(DeviceNameList::Write({{QStringLiteral("Site A"), 1}}));
    file.close();

    for (const char *name : {"ImportFromPocket", "ImportResponse"})
        EXPECT_TRUE(form->Action(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(exchange->Provides(ExchangeCommands::Command::MergeSelection));
    // Merging is provided but stays disabled until a project tree item is selected.
    EXPECT_FALSE(form->ESAMerge->isEnabled()); // nothing selected in the project tree

    int showings = 0;
    DialogRunner::ScopedHook hook([&](QDialog &dialog) {
        auto &importForm = dynamic_cast<TImportForm &>(dialog);
        ++showings;
        // Each showing starts from an empty tree.
        EXPECT_EQ(importForm.ProjectView->topLevelItemCount(), 0);
        importForm.GetDataBtn->trigger();
        // Listing runs in the background; the wait ends when it and the form's jobs are done, and
        // the tree then holds Site A.
        EXPECT_TRUE(RunUntil([&] { return !importForm.ListingRunning && form->Jobs().Count() == 0; }));
        EXPECT_EQ(importForm.ProjectView->topLevelItemCount(), 1);
        importForm.CloseBtn->trigger();
        return int(QDialog::Rejected);
    });
    form->Action(QStringLiteral("ImportFromPocket"))->trigger();
    form->Action(QStringLiteral("ImportResponse"))->trigger();
    // Both commands open the import dialog, so the hook runs twice.
    EXPECT_EQ(showings, 2);
}

TEST_F(MainExchangeTest, ImportAsNewProjectBringsTheSurveysIntoTheNewProject)
{
    const QString projectsFolder = QDir(device).filePath(QStringLiteral("Program Files/Velmora/Sitelark/Projects"));
    // The listing pairs Field with 3 and the project files sit in prj3. prj3.prj names survey
    // North. prj3Survey1.esa is built from a length-prefixed path to Tank.qtn, a wide string,
    // Le32(1) and the answer bytes above.
    Put(QDir(projectsFolder).filePath(QStringLiteral("ZizudOESA.main")), DeviceNameList::Write({{QStringLiteral("Field"), 3}}));
    Put(QDir(projectsFolder).filePath(QStringLiteral("prj3/prj3.prj")), DeviceNameList::Write({{QStringLiteral("North"), 1}}));
    QByteArray answer = Wide("yes") + Wide("") + Wide("") + Wide("") + Wide("");
    for (int i = 0; i < 5; ++i)
        answer += Le32(0);
    answer += QByteArray(10, '\0') + QByteArray(1, '\1') + Le32(0);
    const QByteArray path = "\\Program Files\\Velmora\\Sitelark\\Questionnaire\\Tank.qtn";
    Put(QDir(projectsFolder).filePath(QStringLiteral("prj3/prj3Survey1.esa")),
        Le32(quint32(path.size())) + path + Wide("unused") + Le32(1) + answer);

    // Each dialog shown takes the next step in order, so steps.empty() at the end shows both
    // dialogs came up.
    DialogScript script;
    std::deque<DialogRunner::Hook> &steps = script.steps;
    steps.push_back([&](QDialog &dialog) {
        auto &importForm = dynamic_cast<TImportForm &>(dialog);
        importForm.GetDataBtn->trigger();
        EXPECT_TRUE(RunUntil([&] { return !importForm.ListingRunning && form->Jobs().Count() == 0; }));
        QTreeWidgetItem *field = importForm.ProjectView->topLevelItem(0);
        // With no project listed, the step refuses instead of using a null item, and the later
        // checks fail.
        if (!field)
            return int(QDialog::Rejected);
        importForm.ProjectView->setCurrentItem(field);
        EXPECT_TRUE(RunUntil([&] { return !importForm.QueryRunning() && form->Jobs().Count() == 0; }));
        // Clicking Import brings up the New Project dialog, which the second step handles while
        // this one waits; the remaining jobs must then finish before closing.
        importForm.Import->click(); // the New Project dialog comes next
        EXPECT_TRUE(RunUntil([&] { return form->Jobs().Count() == 0; }));
        importForm.CloseBtn->trigger();
        return int(QDialog::Rejected);
    });
    steps.push_back([](QDialog &dialog) {
        auto &project = dynamic_cast<TProjectForm &>(dialog);
        EXPECT_EQ(project.ProjectName->text(), QStringLiteral("Field"));
        project.OkBtn->click();
        // Returns whatever result clicking OK left on the dialog.
        return dialog.result();
    });
    form->Action(QStringLiteral("ImportFromPocket"))->trigger();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(this->projects->CurrentProject.ProjectName(), QStringLiteral("Field"));
    EXPECT_EQ(this->projects->CurrentProject.SurveyNames(), std::vector<QString>{QStringLiteral("North")});
    // Only the part before the first comma of the newest recent entry is compared.
    EXPECT_EQ(form->RecentProjects().value(0).section(u',', 0, 0), QStringLiteral("Field"));
    EXPECT_TRUE(prompts.service.messageTexts().contains(QStringLiteral("The Phase I ESA project has been imported.")))
        << prompts.service.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(form->Action(QStringLiteral("CloseProject"))->isEnabled());
}

// Neither handheld dialog is made at start; each is made by its own command
// the first time and the same one comes up again.
TEST_F(MainExchangeTest, EachHandheldDialogIsMadeByItsFirstShowing)
{
    // Before any command runs, neither dialog exists as a child of the form.
    EXPECT_TRUE(form->findChildren<TImportForm *>().isEmpty());
    EXPECT_TRUE(form->findChildren<TExportForm *>().isEmpty());
    QList<QDialog *> shown;
    DialogRunner::ScopedHook hook([&](QDialog &dialog) {
        shown << &dialog;
        return int(QDialog::Rejected);
    });
    for (int run = 0; run < 2; ++run)
        form->Action(QStringLiteral("ExportToPocketPCBtn"))->trigger();
    EXPECT_EQ(form->findChildren<TExportForm *>().size(), 1);
    EXPECT_TRUE(form->findChildren<TImportForm *>().isEmpty());
    for (int run = 0; run < 2; ++run)
        form->Action(QStringLiteral("ImportResponse"))->trigger();
    EXPECT_EQ(form->findChildren<TImportForm *>().size(), 1);
    ASSERT_EQ(shown.size(), 4);
    // Each pair of showings got the same dialog object, and the host's accessors return those same
    // objects.
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(shown[2], shown[3]);
    EXPECT_EQ(shown[0], exchange->ExportForm());
    EXPECT_EQ(shown[2], exchange->ImportForm());
}
