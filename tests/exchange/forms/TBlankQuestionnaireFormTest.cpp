/*
 * GUI tests for TBlankQuestionnaireForm, which is opened through the section window's
 * BlankFormBtn. The fixture stores a questionnaire named "Small" and opens its window. Each test
 * then drives the dialog through run(), and checks the prompts recorded by the scripted prompt
 * service and the file on disk. By default a real RtfWordEngine writes the document. The failure
 * tests swap in a recording engine set to fail on one command.
 */
#include "exchange/forms/TBlankQuestionnaireForm.h"

#include "questionnaires/forms/WindowFixture.h"

#include "common/TempDir.h"
#include "documents/RtfReader.h"
#include "documents/RtfWordEngine.h"
#include "exchange/QuestionnaireOutput.h"
#include "testing/RecordingWordEngine.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
// Replaces the field's text as a user does: select all, type.
void type(QLineEdit *edit, const QString &text)
{
    // Focus, select all and then insert replaces the whole field, as typing would.
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class BlankFormTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The hook must be set before the window opens so that its command opens this form.
        questions->Hooks.BlankForm = &TBlankQuestionnaireForm::Open;
        StoreSmall();
        window = Open(QStringLiteral("Small"));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->BlankFormBtn->isEnabled());
        // Prompts raised during setup are cleared, so each test counts only its own.
        prompts.service.clear();
    }

    // Clicks the window's command; `act` is the user at the form. Returns
    // the form's result.
    int run(const std::function<void(TBlankQuestionnaireForm &)> &act)
    {
        int result = -1;
        DialogScript script;
        // The script runs `act` while the dialog is shown. It records the dialog's own result only
        // if `act` closed it, otherwise -1.
        script.Add<TBlankQuestionnaireForm>([&](TBlankQuestionnaireForm &form) {
            act(form);
            result = form.isVisible() ? -1 : form.result();
            return int(QDialog::Rejected);
        });
        window->BlankFormBtn->trigger();
        // The command must have shown the form exactly once.
        EXPECT_EQ(script.shown, 1);
        return result;
    }

    // Each test gets a real RTF engine whose URL callback always answers true, so documents are
    // actually written.
    ScopedWordEngineFactory realEngine{[] { return std::make_unique<RtfWordEngine>([](const QUrl &) { return true; }); }};
    TSectionForm *window = nullptr;
};
} // namespace

TEST_F(BlankFormTest, TheFormShowsItsQuestionnaireAndProposesAPath)
{
    run([&](TBlankQuestionnaireForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Blank Questionaire"));
        EXPECT_EQ(form.QuestionnaireName, QStringLiteral("Small"));
        EXPECT_EQ(form.Questionnaire->text(), QStringLiteral("Questionnaire"));
        EXPECT_EQ(form.CreateBtn->text(), QStringLiteral("Create"));
        EXPECT_EQ(form.CancelBtn->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(form.ProgressBar->maximum(), 100);
        // The proposed output is the questionnaire name plus ".doc" in the project directory.
        EXPECT_EQ(QDir::fromNativeSeparators(form.OutputDocument->text()), QDir(dir.path()).filePath("Small.doc"));
        form.CancelBtn->click();
        EXPECT_FALSE(form.isVisible());
        // Cancel closes with result 2, and no file is written.
        EXPECT_EQ(form.result(), 2);
    });
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath("Small.doc")));
}

// Written where the user said, with no status text, and closed after the
// end question whatever the answer.
TEST_F(BlankFormTest, CreateWritesTheFormAndCloses)
{
    const QString sub = QDir(dir.path()).filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const struct {
        const char *name;
        QString typed;
        QString written;
        PromptService::Result answer;
    } cases[] = {
        {"bare name, Yes", QStringLiteral("Form.doc"), QDir(dir.path()).filePath("Form.doc"), PromptService::IdYes},
        {"full path, No", QDir(sub).filePath("Mine.doc"), QDir(sub).filePath("Mine.doc"), PromptService::IdNo},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.service.clear();
        // Queues the answer to the "Merge Complete" message, the only prompt expected.
        prompts.service.AnswerMessage(c.answer);
        const int result = run([&](TBlankQuestionnaireForm &form) {
            type(form.OutputDocument, c.typed);
            form.CreateBtn->click();
        });
        EXPECT_EQ(result, 2);
        ASSERT_EQ(prompts.service.shown().size(), 1);
        EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Merge Complete"));
        EXPECT_EQ(prompts.service.shown()[0].text, QuestionnaireOutput::CompletedText(c.written));
        QString error;
        const auto doc = RtfReader::Parse(contents(c.written), &error);
        ASSERT_TRUE(doc.has_value()) << error.toStdString();
        // The document opens with the questionnaire name, and its first question appears as "1.
        // q0".
        EXPECT_EQ(doc->paragraphs[0].Text(), QStringLiteral("Small"));
        EXPECT_TRUE(doc->PlainText().contains(QStringLiteral("1. q0\r\n")));
    }
}

TEST_F(BlankFormTest, AnExistingFileIsReplacedOnlyAfterYes)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Small.doc"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier report");
    old.close();

    // "No" to replacing leaves the form open and the old file untouched.
    prompts.service.AnswerMessage(PromptService::IdNo);
    run([&](TBlankQuestionnaireForm &form) {
        form.CreateBtn->click();
        EXPECT_TRUE(form.isVisible()); // back at the form
        EXPECT_EQ(contents(path), QByteArray("an earlier report"));
        form.CancelBtn->click();
    });
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown()[0].text, TBlankQuestionnaireForm::ReplaceQuestionText(path));
    EXPECT_EQ(contents(path), QByteArray("an earlier report"));

    prompts.service.clear();
    prompts.service.AnswerMessage(PromptService::IdYes);
    // The first answer replaces the file and the second answers the completion message, hence two
    // prompts.
    prompts.service.AnswerMessage(PromptService::IdNo);
    EXPECT_EQ(run([&](TBlankQuestionnaireForm &form) { form.CreateBtn->click(); }), 2);
    EXPECT_EQ(prompts.service.shown().size(), 2);
    EXPECT_TRUE(contents(path).startsWith("{\\rtf1"));
}

TEST_F(BlankFormTest, SaveAsChoosesThePathInTheProjectDirectory)
{
    const QString chosen = QDir(dir.path()).filePath(QStringLiteral("Chosen.doc"));
    prompts.service.AnswerFile(chosen);
    run([&](TBlankQuestionnaireForm &form) {
        form.SaveAsBtn->click();
        EXPECT_EQ(QDir::fromNativeSeparators(form.OutputDocument->text()), chosen);
        form.CancelBtn->click();
    });
    ASSERT_EQ(prompts.service.shown().size(), 1);
    // Save As shows a save-file dialog starting in the project directory, and its choice fills the
    // output field.
    EXPECT_EQ(prompts.service.shown()[0].kind, ScriptedPromptService::Shown::SaveFile);
    EXPECT_EQ(prompts.service.shown()[0].dialog.directory, dir.path());
}

TEST_F(BlankFormTest, AFailedPasteIsToldAndTheFormCloses)
{
    ScopedRecordingWordEngine recording;
    recording.engine.FailOn(QStringLiteral("EditPaste"), QStringLiteral("no more room"), 2);
    // A failed paste still closes the form with result 2. The message is the fixed failure text
    // plus the engine's reason.
    EXPECT_EQ(run([&](TBlankQuestionnaireForm &form) { form.CreateBtn->click(); }), 2);
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(prompts.service.shown()[0].icon, PromptService::Error);
    EXPECT_EQ(prompts.service.shown()[0].text,
              QuestionnaireOutput::WriteFailedText + QStringLiteral("\nno more room"));
    // The engine is exited once and destroyed, and no file is left behind.
    EXPECT_EQ(recording.engine.count(QStringLiteral("FileExit")), 1);
    EXPECT_EQ(recording.alive(), 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath("Small.doc")));
}

// A save that fails is told with its reason; the file is said to be open
// only where an office program holds it open. The form closes either way.
TEST_F(BlankFormTest, AFailedSaveIsToldWithItsReason)
{
    const struct {
        const char *what;
        QString lockFile; // beside the form; empty: none
        QString told;
    } cases[] = {
        {"nothing holds it", QString(), QStringLiteral("The merged document could not be saved\nno room")},
        {"open in LibreOffice", QStringLiteral(".~lock.Small.doc#"),
         QStringLiteral("The merged document could not be saved since the file is already open\nno room")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case keeps one case's lock file from affecting the other.
        TempDir folder;
        if (!c.lockFile.isEmpty()) {
            // A lock file of this name beside the document makes the message add that the file is
            // already open.
            QFile lock(folder.file(c.lockFile));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write("someone");
        }
        ScopedRecordingWordEngine recording;
        recording.engine.FailOn(QStringLiteral("FileSaveAs"), QStringLiteral("no room"));
        prompts.service.clear();
        EXPECT_EQ(run([&](TBlankQuestionnaireForm &form) {
                      type(form.OutputDocument, folder.file(QStringLiteral("Small.doc")));
                      // Space on the focused button activates it, just as a click does.
                      QTest::keyClick(form.CreateBtn, Qt::Key_Space);
                  }),
                  2);
        ASSERT_EQ(prompts.service.shown().size(), 1);
        EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(prompts.service.shown()[0].icon, PromptService::Error);
        EXPECT_EQ(prompts.service.shown()[0].text, c.told);
        EXPECT_EQ(recording.alive(), 0);
    }
}
