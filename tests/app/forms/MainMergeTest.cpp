// The merge from the main window: the merge action on a survey of the project
// tree opens the merge dialog over the window, and Merge writes the report.

#include "app/forms/MainMergeHost.h"
#include "app/forms/TMainForm.h"

#include "common/TempDir.h"
#include "exchange/forms/ExchangeCommands.h"
#include "platform/forms/DialogRunner.h"
#include "projects/BlankDatabases.h"
#include "projects/ProjectList.h"
#include "projects/UserProject.h"
#include "projects/forms/ProjectTreeNode.h"
#include "testing/RecordingWordEngine.h"
#include "testing/ScriptedPromptService.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {


// Stands in for the exchange commands: the two handheld commands do nothing, and MergeSelection
// hands the form to MainMergeHost::MergeSelection. Triggering the window's merge action therefore
// runs the host's merge over whatever the project tree has selected.
class MergeOnlyExchange : public ExchangeCommands
{
public:
    explicit MergeOnlyExchange(TMainForm &form) : m_form(form) {}
    void ImportFromHandheld() override {}
    void ExportToHandheld() override {}
    void MergeSelection() override
    {
        MainMergeHost::MergeSelection(m_form);
    }

private:
    // Held by reference, so the form must outlive this object or stop using it first; the end of
    // the test clears the form's pointer for that reason.
    TMainForm &m_form;
};

} // namespace

TEST(MainMerge, MergeActionOpensTheDialogAndMergeWritesTheReport)
{
    TempDir dir;
    const QString data = dir.file(QStringLiteral("data"));
    const QString jobs = dir.file(QStringLiteral("jobs"));
    ASSERT_TRUE(QDir().mkpath(jobs));
    // CreateMissing returns the databases it made, and all three are missing in a fresh folder.
    ASSERT_EQ(BlankDatabases::CreateMissing(data).size(), 3);
    const QString settingsFile = dir.file(QStringLiteral("settings.ini"));
    {
        // Written in its own block so the QSettings object is destroyed, and the file written,
        // before TMainForm reads it. Project Directory points at jobs, where the report is
        // expected; the other three directories point at data.
        QSettings raw(settingsFile, QSettings::IniFormat);
        for (const char *ident : {"Question Directory", "Main Database Directory", "Report Directory"})
            raw.setValue(QStringLiteral("Directories/") + QString::fromLatin1(ident), data);
        raw.setValue(QStringLiteral("Directories/Project Directory"), jobs);
    }
    const QString programFolder = dir.file(QStringLiteral("program"));
    QDir().mkpath(programFolder);
    ScopedPrompts prompts;
    ScopedRecordingWordEngine recording;

    TMainForm form(TMainForm::Environment{settingsFile, programFolder});
    MergeOnlyExchange exchange(form);
    form.SetExchangeCommands(&exchange);
    form.FormCreate();
    // Drops what the service recorded while FormCreate ran, so the message check at the end sees
    // only what the merge showed.
    prompts.service.clear();

    const QString templatePath = dir.file(QStringLiteral("template.rtf"));
    {
        QFile f(templatePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 template}");
    }
    // The questionnaire row carries the template path through the bound placeholder, so the merge
    // has a real RTF file to work from.
    form.QuestionDB.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard, ReportTemplate, "
                                           "NumberOfQuestions, FileName) VALUES ('Q', 'ASTM', ?, 0, '')"),
                            {templatePath});
    UserProject project(form.DataDB);
    ProjectList list;
    ASSERT_TRUE(project.CreateProject(QStringLiteral("Smith"), jobs, data, list).Ok());
    SQList questionnaire;
    questionnaire.Name = QStringLiteral("Q");
    questionnaire.Standard = QStringLiteral("ASTM");
    questionnaire.ReportTemplate = templatePath;
    // AddSurvey returns the new survey's id, which the tree node below must carry for the merge to
    // find the survey.
    const qint32 id = project.AddSurvey(QStringLiteral("Main Street"), questionnaire);

    // The tree is built by hand: a root and one child whose SurveyIDRole holds the survey id.
    // Making that child current is what the enabled check on ESAMerge depends on.
    auto *root = new QTreeWidgetItem(form.ProjectTree, QStringList{QStringLiteral("Phase I ESA Surveys")});
    auto *survey = new QTreeWidgetItem(root, QStringList{QStringLiteral("Main Street")});
    survey->setData(0, ProjectTreeNode::SurveyIDRole, id);
    form.ProjectTree->setCurrentItem(survey);
    ASSERT_TRUE(form.ESAMerge->isEnabled());

    bool shown = false;
    // Runs in place of showing the dialog, and its return value is handed back as the dialog's
    // result. The null guards let a missing combo box or button fail the test without a crash.
    DialogRunner::ScopedHook hook([&](QDialog &d) {
        shown = true;
        EXPECT_EQ(d.parentWidget(), &form);
        auto *responses = d.findChild<QComboBox *>(QStringLiteral("Responses"));
        EXPECT_NE(responses, nullptr);
        if (responses) {
            EXPECT_EQ(responses->currentText(), QStringLiteral("Main Street"));
        }
        auto *merge = d.findChild<QPushButton *>(QStringLiteral("Merge"));
        EXPECT_NE(merge, nullptr);
        if (merge)
            merge->click();
        return 2;
    });
    // Queued before the trigger, because the question about opening the document in Word comes up
    // while the command is still running.
    prompts.service.AnswerMessage(PromptService::IdNo);
    form.ESAMerge->trigger();
    EXPECT_TRUE(shown);
    // With jobs as the project directory, the report is saved as jobs/Main Street.doc. On failure,
    // every recorded Word command is printed.
    EXPECT_TRUE(recording.engine.commands().contains(
        QString("FileSaveAs(\"%1\")").arg(QDir(jobs).filePath(QStringLiteral("Main Street.doc")))))
        << recording.engine.commands().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(prompts.service.messageTexts().contains(
        QStringLiteral("The merge of document 'Main Street.doc' has completed successfully.\r\nOpen document in Word?")))
        << prompts.service.messageTexts().join(QLatin1Char('\n')).toStdString();
    // exchange is destroyed before form at the end of the scope, so the form's pointer to it is
    // cleared first.
    form.SetExchangeCommands(nullptr);
}
