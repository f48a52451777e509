// The handheld commands wired into the real main window, as the program does.
#include "app/forms/MainExchangeHost.h"
#include "app/forms/MainQuestionsHost.h"
#include "app/forms/TMainForm.h"
#include "common/TempDir.h"
#include "exchange/DeviceNameList.h"
#include "exchange/ProjectListingFile.h"
#include "exchange/RapiBinding.h"
#include "platform/Database.h"
#include "platform/forms/DialogRunner.h"
#include "projects/BlankDatabases.h"
#include "questionnaires/forms/MainQuestions.h"
#include "testing/ScriptedPromptService.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QToolBar>
#include <QTreeWidget>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

const RapiBinding &Link()
{
    static const RapiBinding binding(QStringList{QStringLiteral(RD_RAPI_LIBRARY)});
    return binding;
}

bool RunUntil(const std::function<bool()> &done, int milliseconds = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class MainExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = dir.file(QStringLiteral("data"));
        device = dir.file(QStringLiteral("device"));
        ASSERT_TRUE(QDir().mkpath(device));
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
        raw.sync();
        form = std::make_unique<TMainForm>(TMainForm::Environment{dir.file(QStringLiteral("settings.ini")), dir.path()});
        questions = std::make_unique<MainQuestions>(form->QuestionDB, form->Settings, &form->ProgramLog,
                                                    MainQuestionsHost::For(*form));
        form->SetQuestionnaireCommands(questions.get());
        exchange = MainExchangeHost::Make(*form, *questions, &Link());
        form->SetExchangeCommands(exchange.get());
        form->FormCreate();
        form->show();
    }
    void TearDown() override
    {
        form->SetExchangeCommands(nullptr);
        form->SetQuestionnaireCommands(nullptr);
        exchange.reset();
        form.reset();
        questions.reset();
    }

    TempDir dir;
    QString data;
    QString device;
    ScopedPrompts prompts;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<MainQuestions> questions;
    std::unique_ptr<HandheldExchange> exchange;
};

} // namespace

TEST_F(MainExchangeTest, ExportToPocketWritesTheCheckedQuestionnaireIntoTheDeviceFolder)
{
    QAction *command = form->Action(QStringLiteral("ExportToPocketPCBtn"));
    ASSERT_TRUE(command->isEnabled());
    EXPECT_TRUE(form->Action(QStringLiteral("ExporttoPocketMenuItem1"))->isEnabled());
    bool shown = false;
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
    EXPECT_TRUE(QFile::exists(QDir(device).filePath(QStringLiteral("Program Files/Velmora/Sitelark/Questionnaire/Tank.qtn"))));
    EXPECT_EQ(prompts.service.messageTexts(), QStringList{QStringLiteral("Data has been exported successfully.")});
}

TEST_F(MainExchangeTest, ImportResponsesListsTheHandheldAndTheMergeStaysOff)
{
    const QString listing = QDir(device).filePath(QStringLiteral("Program Files/Velmora/Sitelark/Projects"));
    ASSERT_TRUE(QDir().mkpath(listing));
    QFile file(QDir(listing).filePath(QStringLiteral("ZizudOESA.main")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(DeviceNameList::Write({{QStringLiteral("Site A"), 1}}));
    file.close();

    for (const char *name : {"ImportFromPocket", "ImportResponse"})
        EXPECT_TRUE(form->Action(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_FALSE(exchange->Provides(ExchangeCommands::Command::MergeSelection));
    EXPECT_FALSE(form->ESAMerge->isEnabled());

    int showings = 0;
    DialogRunner::ScopedHook hook([&](QDialog &dialog) {
        auto &importForm = dynamic_cast<TImportForm &>(dialog);
        ++showings;
        // Each showing starts from an empty tree.
        EXPECT_EQ(importForm.ProjectView->topLevelItemCount(), 0);
        importForm.GetDataBtn->trigger();
        EXPECT_TRUE(RunUntil([&] { return !importForm.ListingRunning && form->Jobs().Count() == 0; }));
        EXPECT_EQ(importForm.ProjectView->topLevelItemCount(), 1);
        importForm.CloseBtn->trigger();
        return int(QDialog::Rejected);
    });
    form->Action(QStringLiteral("ImportFromPocket"))->trigger();
    form->Action(QStringLiteral("ImportResponse"))->trigger();
    EXPECT_EQ(showings, 2);
}
