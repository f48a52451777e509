/*
 * Tests the merge dialog through its public entry point MergeSelection. A DialogRunner hook takes
 * over the modal run, so each test can work the dialog's widgets and read its state before the run
 * ends. The fixture builds a one-question questionnaire, a template file and a tree with a root
 * and three survey nodes. A recording word engine captures the commands a merge issues, and the
 * prompt service records every message, so tests check saves, pastes and prompts rather than real
 * documents. The cases cover path shortening, filling from the selected node, Escape and Cancel,
 * single and batch merges, write errors, question-only output and cancelling a slow template
 * conversion.
 */
#include "exchange/MergeFixture.h"

#include "common/TempDir.h"
#include "common/TestFiles.h"
#include "settings/ProgramSettings.h"
#include "documents/LibreOfficeConverter.h"
#include "documents/RtfWordEngine.h"
#include "exchange/forms/TMergeFormDialog.h"
#include "platform/HelpSystem.h"
#include "projects/forms/ProjectTreeNode.h"
#include "platform/forms/DialogRunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

// The tree data role under which SetUp stores each survey node's ID.
constexpr int SurveyRole = ProjectTreeNode::SurveyIDRole;

// Sends a press and a release for each character, carrying the character as text with no key code.
// The text therefore reaches the widget through its key handling, as typing would, rather than
// through setText. Focus is set first so the widget handles the events as the focused field.
void typeInto(QWidget *target, const QString &text)
{
    target->setFocus(Qt::MouseFocusReason);
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

// Ctrl+A selects the current text first, so the typed text replaces it instead of being appended.
// For example, a prefilled "North.doc" becomes "Report.doc".
void selectAllAndType(QLineEdit *edit, const QString &text)
{
    edit->setFocus(Qt::MouseFocusReason);
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(edit, &all);
    typeInto(edit, text);
}

} // namespace

class MergeDialogTest : public MergeFixture
{
protected:
    // The root's children are North, South and East in that order, so child(0) is North and
    // child(1) is South in the tests below. Each child stores the ID that addSurvey returns.
    void SetUp() override
    {
        MergeFixture::SetUp();
        writeTemplate("{\\rtf1 template}");
        addQuestion(0, 5, QStringLiteral("A"), {reportRtf("a")});
        finishQuestionnaire();
        settings.ProjectDirectory = projectDir;
        settings.QuestionDirectory = mainDir;
        settings.SectionHeaderName = QStringLiteral("Phase 1 ESA");
        root = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Phase I ESA Surveys")});
        for (const char *name : {"North", "South", "East"}) {
            auto *node = new QTreeWidgetItem(root, QStringList{QLatin1String(name)});
            node->setData(0, SurveyRole, addSurvey(QLatin1String(name)));
        }
    }
    // Every pointer refers to a fixture member, so the data stays alive for the whole dialog run.
    TMergeFormDialog::Host host()
    {
        TMergeFormDialog::Host h;
        h.ProjectTree = &tree;
        h.SurveyIDOf = &ProjectTreeNode::SurveyID;
        h.DataDB = &dataDB;
        h.QuestionDB = &questionDB;
        h.Settings = &settings;
        return h;
    }
    // Opens the dialog as the merge action does and lets `user` act on it.
    int run(const std::function<void(TMergeFormDialog &)> &user)
    {
        // Stays -1 only if the hook never runs, which means the dialog was never shown.
        int result = -1;
        DialogRunner::ScopedHook hook([&](QDialog &d) {
            auto &dialog = static_cast<TMergeFormDialog &>(d);
            user(dialog);
            // -2 marks a dialog still open after the user's actions; otherwise the dialog's own
            // result is kept. Tests expect 2 where the dialog closed, and -2 where it stayed open.
            result = dialog.isVisible() ? -2 : dialog.result();
            return 2;
        });
        // No parent widget is passed.
        TMergeFormDialog::MergeSelection(host(), nullptr);
        return result;
    }

    ProgramSettings settings;
    QTreeWidget tree;
    QTreeWidgetItem *root = nullptr;
    ScopedRecordingWordEngine recording;
};

// A path longer than the maximum loses its middle folders to "...", keeping the head plus the last
// folder and file name. The first path is 64 characters and shortens to exactly 50. The second is
// 41 characters and comes back unchanged. On the third path, "/home" serves as the head.
TEST_F(MergeDialogTest, ShortenPath)
{
    const struct Case
    {
        QString path;
        int maximum;
        QString expected;
    } cases[] = {
        {"C:\\Reports\\Templates\\Environmental\\Phase I Standard Template.doc", 50,
         "C:\\...\\Environmental\\Phase I Standard Template.doc"},
        {"C:\\Reports\\Templates\\Phase I Standard.doc", 50, "C:\\Reports\\Templates\\Phase I Standard.doc"},
        {"/home/ann/reports/templates/environmental/Phase I Standard.doc", 50,
         "/home/.../environmental/Phase I Standard.doc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TMergeFormDialog::ShortenPath(c.path, c.maximum), c.expected) << c.path.toStdString();
    // Shortening a result that is already at the limit leaves its 50 characters as they are.
    EXPECT_EQ(TMergeFormDialog::ShortenPath(cases[0].expected, 50).size(), 50);
}

// With a single survey selected, the list holds only that survey and both controls are locked. The
// output defaults to <project folder>/<survey>.doc.
TEST_F(MergeDialogTest, FillsFromTheSelectedNode)
{
    tree.setCurrentItem(root->child(1));
    run([&](TMergeFormDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Merge Document"));
        EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
        ASSERT_EQ(d.Responses->count(), 1);
        EXPECT_EQ(d.Responses->itemText(0), QStringLiteral("South"));
        EXPECT_FALSE(d.Responses->isEnabled());
        EXPECT_FALSE(d.MergeAll->isEnabled());
        EXPECT_EQ(d.OutputDocument->text(), QDir(projectDir).filePath(QStringLiteral("South.doc")));
        EXPECT_EQ(d.Questionnaire->text(), QStringLiteral("Q"));
    });
    // With the root selected, all three surveys are offered and North comes first.
    tree.setCurrentItem(root);
    run([&](TMergeFormDialog &d) {
        ASSERT_EQ(d.Responses->count(), 3);
        EXPECT_EQ(d.Responses->currentText(), QStringLiteral("North"));
        EXPECT_TRUE(d.Responses->isEnabled());
        EXPECT_TRUE(d.MergeAll->isEnabled());
        // At first the template path shows shortened to 50 characters; after the choice changes,
        // the full path is shown.
        EXPECT_EQ(d.Document->text(), TMergeFormDialog::ShortenPath(templatePath, 50));
        // The user picks East with the keyboard.
        d.Responses->setFocus(Qt::TabFocusReason);
        // Two Down presses move from North through South to East. Each change renames the output
        // after the chosen survey.
        for (int k = 0; k < 2; ++k) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(d.Responses, &down);
        }
        EXPECT_EQ(d.OutputDocument->text(), QDir(projectDir).filePath(QStringLiteral("East.doc")));
        EXPECT_EQ(d.Document->text(), templatePath);
        // Help asks for the merge's topic and keeps the dialog open.
        int opened = 0;
        // InstallOpener returns the opener it replaces. Restoring it afterwards keeps this
        // counting opener from leaking into other tests.
        const HelpSystem::Opener previous = HelpSystem::InstallOpener([&](const QUrl &) { return ++opened, true; });
        d.HelpBtn->click();
        HelpSystem::InstallOpener(previous);
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(d.isVisible());
        // Cancel closes.
        d.CancelBtn->click();
        EXPECT_FALSE(d.isVisible());
    });
}

// Escape from a field closes the dialog as Cancel does, merging nothing.
TEST_F(MergeDialogTest, EscapeClosesAsCancelDoes)
{
    // Escape gives the same closed result of 2 as the merge test, and no document is saved.
    tree.setCurrentItem(root);
    const int result = run([&](TMergeFormDialog &d) {
        d.Responses->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d.Responses, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(recording.engine.count("FileSaveAs"), 0);
}

TEST_F(MergeDialogTest, MergeIntoATypedNameInTheProjectFolder)
{
    tree.setCurrentItem(root);
    // Any message the merge shows during this run is answered No.
    prompts.service.AnswerMessage(PromptService::IdNo);
    const int result = run([&](TMergeFormDialog &d) {
        selectAllAndType(d.OutputDocument, QStringLiteral("Report.doc"));
        // The click runs the whole merge before returning, so the status and the cleared ActiveJob
        // can be checked right after it.
        d.Merge->click();
        EXPECT_EQ(d.StatusBar->currentMessage(), QStringLiteral("Done"));
        EXPECT_EQ(d.ActiveJob, nullptr);
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(recording.engine.count("FileSaveAs"), 1);
    // A bare file name is resolved against the project folder.
    EXPECT_TRUE(recording.engine.commands().contains(
        QString("FileSaveAs(\"%1\")").arg(QDir(projectDir).filePath(QStringLiteral("Report.doc")))));
}

TEST_F(MergeDialogTest, UnwritableOutputKeepsTheDialogOpen)
{
    // The output lies in a folder that does not exist, so the merge stops before the engine gets
    // any command. It shows one Write Error and leaves the dialog open with Cancel available, so
    // the result is -2.
    tree.setCurrentItem(root->child(0));
    const int result = run([&](TMergeFormDialog &d) {
        selectAllAndType(d.OutputDocument, dir.file(QStringLiteral("no/such/folder/R.doc")));
        d.Merge->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.CancelBtn->isEnabled());
    });
    EXPECT_EQ(result, -2);
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Write Error"));
    EXPECT_TRUE(prompts.service.shown()[0].text.endsWith(
        QStringLiteral("' Could not be openened for editing.\nMake sure the document is not open or read-only")));
    EXPECT_TRUE(recording.engine.commands().isEmpty());
}

TEST_F(MergeDialogTest, MergeAllWritesEachSurveyAndButtonsStayOffDuringTheRun)
{
    tree.setCurrentItem(root);
    int checks = 0;
    bool enabledDuringRun = false;
    // The engine is scripted to report heading A, the label of the fixture's one question.
    recording.engine.ScriptHeadings({QStringLiteral("A")});
    run([&](TMergeFormDialog &d) {
        // Merge All ignores this name: each survey is written to a file named after it.
        d.OutputDocument->setText(QStringLiteral("ignored.doc"));
        // One "Merging" status appears per survey, three in all. At each one, none of the three
        // buttons may be enabled.
        QObject::connect(d.StatusBar, &QStatusBar::messageChanged, &d, [&](const QString &text) {
            if (!text.startsWith(QLatin1String("Merging")))
                return;
            ++checks;
            enabledDuringRun = enabledDuringRun || d.Merge->isEnabled() || d.MergeAll->isEnabled()
                               || d.CancelBtn->isEnabled();
        });
        d.MergeAll->click();
    });
    EXPECT_EQ(checks, 3);
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_EQ(recording.engine.count("FileSaveAs"), 3);
    EXPECT_EQ(recording.engine.count("AppShow"), 0);
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    for (const char *name : {"North.doc", "South.doc", "East.doc"})
        EXPECT_TRUE(recording.engine.commands().contains(
            QString("FileSaveAs(\"%1\")").arg(QDir(projectDir).filePath(QLatin1String(name)))))
            << name;
}

// "Output Questionnaire and Answers Only": the template takes no part, and
// Merge All writes each survey's questions and answers, asking nothing.
TEST_F(MergeDialogTest, QuestionOnlyWritesTheQuestionsAndAnswers)
{
    tree.setCurrentItem(root);
    // Choosing question-only output replaces the template path with "N/A".
    run([&](TMergeFormDialog &d) {
        ASSERT_TRUE(d.QuestionOnly->isEnabled());
        d.QuestionOnly->click();
        EXPECT_EQ(d.Document->text(), QStringLiteral("N/A"));
        d.MergeAll->click();
    });
    // The template is never opened; each survey gets a new document that is saved and closed.
    EXPECT_EQ(recording.engine.count("FileOpen"), 0);
    EXPECT_EQ(recording.engine.count("FileNew"), 3);
    EXPECT_EQ(recording.engine.count("FileSaveAs"), 3);
    EXPECT_EQ(recording.engine.count("FileExit"), 3);
    EXPECT_EQ(recording.engine.count("AppShow"), 0);
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    QStringList bold;
    // Only a paste holding bold RTF counts, giving one per document for the single question.
    for (const auto &paste : recording.engine.pastes())
        if (paste.rtf.contains("\\b"))
            bold << QString::fromLatin1(paste.rtf);
    EXPECT_EQ(bold.size(), 3); // the one question's line in each document
}

// A template only LibreOffice can read: while it converts, the dialog keeps
// painting and taking clicks, the bar shows that work goes on, and Cancel
// ends the conversion; the run then ends with its usual message.
TEST_F(MergeDialogTest, ATemplateConversionCanBeCancelledFromTheDialog)
{
    // The converter's program is a script that only sleeps for 30 seconds, so a conversion never
    // finishes by itself in the test.
    TempDir tools;
    // A Word 97 file by its content, whatever its name.
    writeTemplate(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0'));
    auto converter = std::make_shared<LibreOfficeConverter>(tools.file(QStringLiteral("profile")));
    converter->SetProgram(TestFiles::Write(tools.file(QStringLiteral("soffice")), "#!/bin/sh\nsleep 30\n", true));
    const ScopedWordEngineFactory factory([converter]() -> std::unique_ptr<WordEngine> {
        auto engine = std::make_unique<RtfWordEngine>([](const QUrl &) { return true; });
        engine->SetConverter(converter);
        return engine;
    });
    // North is chosen so that the cancellation message names North.doc.
    tree.setCurrentItem(root->child(0));
    bool busy = false;
    bool cancelOpen = false;
    bool othersShut = true;
    QElapsedTimer clock;
    run([&](TMergeFormDialog &d) {
        // This timer fires inside Merge's run, which only happens if the dialog keeps processing
        // events during the conversion. A progress maximum of 0 is taken as the busy indicator.
        // Only Cancel may be enabled at that point.
        QTimer::singleShot(400, &d, [&] {
            busy = d.ProgressBar->maximum() == 0;
            cancelOpen = d.CancelBtn->isEnabled();
            othersShut = !d.Merge->isEnabled() && !d.MergeAll->isEnabled() && !d.QuestionOnly->isEnabled();
            QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
        });
        clock.start();
        d.Merge->click();
    });
    // Finishing well under the script's 30-second sleep shows that Cancel stopped the conversion
    // instead of waiting for it.
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(cancelOpen);
    EXPECT_TRUE(othersShut);
    // The user cancelled: nothing failed, and Word is not blamed.
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Merge Document"));
    // The message names the report with native separators and says it was left unchanged.
    EXPECT_EQ(prompts.service.shown()[0].text,
              QStringLiteral("The merge was cancelled, so the report '")
                  + QDir::toNativeSeparators(QDir(projectDir).filePath(QStringLiteral("North.doc")))
                  + QStringLiteral("' was left as it was."));
}
