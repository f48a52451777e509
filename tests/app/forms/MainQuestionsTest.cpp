// The questionnaire commands wired into the real main window, as the program does.
#include "projects/BlankDatabases.h"
#include "app/forms/MainQuestionsHost.h"
#include "app/forms/TMainForm.h"
#include "documents/RtfText.h"
#include "testing/ScriptedPromptService.h"
#include "platform/forms/DialogRunner.h"
#include "platform/forms/QtPromptService.h"
#include "documents/forms/RichTextEdit.h"
#include "questionnaires/QuestionnaireDatabase.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/forms/SectionTree.h"
#include "questionnaires/forms/TNewQuestionnaireForm.h"
#include "questionnaires/forms/TQuestionnaireForm.h"
#include "questionnaires/forms/TSectionForm.h"

#include "common/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

namespace {
class MainQuestionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = dir.file(QStringLiteral("data"));
        ASSERT_EQ(BlankDatabases::CreateMissing(data).size(), 3);
        QSettings raw(dir.file(QStringLiteral("settings.ini")), QSettings::IniFormat);
        for (const char *ident : {"Question Directory", "Main Database Directory", "Project Directory", "Report Directory"})
            raw.setValue(QStringLiteral("Directories/") + QString::fromLatin1(ident), data);
        raw.sync();
        form = std::make_unique<TMainForm>(TMainForm::Environment{dir.file(QStringLiteral("settings.ini")), dir.path()});
        questions = std::make_unique<MainQuestions>(form->QuestionDB, form->Settings, &form->ProgramLog,
                                                    MainQuestionsHost::For(*form));
        form->SetQuestionnaireCommands(questions.get());
        form->FormCreate();
        form->show();
    }
    void TearDown() override
    {
        form->SetQuestionnaireCommands(nullptr);
        form.reset();
        questions.reset();
    }

    TSectionForm *active() const { return qobject_cast<TSectionForm *>(form->ActiveChild()); }

    TempDir dir;
    QString data;
    ScopedPrompts prompts;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<MainQuestions> questions;
    std::deque<DialogRunner::Hook> steps;
    DialogRunner::ScopedHook hook{[this](QDialog &dialog) {
        if (steps.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        }
        DialogRunner::Hook step = steps.front();
        steps.pop_front();
        return step(dialog);
    }};
};

void nameDialog(std::deque<DialogRunner::Hook> &steps, const QString &name)
{
    steps.push_back([name](QDialog &dialog) {
        auto &form = dynamic_cast<TNewQuestionnaireForm &>(dialog);
        form.Name->setText(name);
        form.Standard->setText(QStringLiteral("ASTM"));
        form.OkBtn->click();
        return int(QDialog::Rejected);
    });
}
} // namespace

TEST_F(MainQuestionsTest, NewEditMergeFieldSaveAsAndClose)
{
    ASSERT_TRUE(form->Action(QStringLiteral("FileNewItem1"))->isEnabled());
    nameDialog(steps, QStringLiteral("Alpha"));
    form->Action(QStringLiteral("FileNewItem1"))->trigger();
    TSectionForm *window = active();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(form->RecentTemplates().value(0), QStringLiteral("Alpha,Alpha"));
    // The window's Edit menu stands after File while it is active.
    EXPECT_EQ(form->menuBar()->actions().value(1)->text(), QStringLiteral("&Edit"));

    window->NewSectionClick();
    window->SectionTreeView->setCurrentItem(window->RootNode->child(0));
    window->SubSectionClick();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->SectionTreeView->setCurrentItem(window->RootNode->child(0)->child(0));
    // The editor's insert-field menu reaches its report text through the main window's command.
    steps.push_back([](QDialog &dialog) {
        auto &editor = dynamic_cast<TQuestionnaireForm &>(dialog);
        editor.Question->setPlainText(QStringLiteral("Any tanks?"));
        editor.QuestionType->setCurrentIndex(QuestionTypePosition(6));
        editor.QuestionTypeChosen(QuestionTypePosition(6));
        for (QAction *field : editor.InsertMenu->actions()) {
            if (field->text() == QLatin1String("Gallons"))
                field->trigger();
        }
        EXPECT_TRUE(editor.ResponseText->SaveRtf().contains("MERGEFIELD Gallons"));
        editor.OkBtn->trigger();
        return int(QDialog::Rejected);
    });
    window->NewQuestionClick();
    EXPECT_EQ(window->RootNode->child(0)->child(0)->child(0)->text(0), QStringLiteral("Any tanks?"));

    form->Action(QStringLiteral("SaveBtn"))->trigger();
    EXPECT_FALSE(window->IsModified());
    const std::vector<tagRQuestion> stored = QuestionnaireDatabase::ReadQuestions(form->QuestionDB, QStringLiteral("Alpha"));
    ASSERT_EQ(stored.size(), size_t(1));
    EXPECT_EQ(stored[0].Type, 6 | SectionReplacementFlag);

    // Save As under a new name: the old questionnaire stays.
    steps.push_back([](QDialog &dialog) {
        auto &f = dynamic_cast<TNewQuestionnaireForm &>(dialog);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Save As Questionnaire"));
        EXPECT_TRUE(f.Name->text().isEmpty());
        f.Name->setText(QStringLiteral("Beta"));
        f.Standard->setText(QStringLiteral("ASTM"));
        f.OkBtn->click();
        return int(QDialog::Rejected);
    });
    form->Action(QStringLiteral("SaveAsBtn"))->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Beta"));
    EXPECT_EQ(questions->List.QuestionnaireCount(), 2);
    EXPECT_EQ(QuestionnaireDatabase::ReadQuestions(form->QuestionDB, QStringLiteral("Beta")).size(), size_t(1));

    // Closing the main window with a changed questionnaire asks once; Cancel keeps everything.
    window->RootNode->child(0)->setText(0, QStringLiteral("Changed"));
    prompts.service.AnswerMessage(PromptService::IdCancel);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(active(), window);
    prompts.service.AnswerMessage(PromptService::IdNo);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(prompts.service.shown().size(), 2);
}

TEST_F(MainQuestionsTest, RecentQuestionnaireOpensOnceAndLoaderRefusesToClose)
{
    nameDialog(steps, QStringLiteral("Gamma"));
    form->Action(QStringLiteral("FileNewItem1"))->trigger();
    TSectionForm *window = active();
    ASSERT_NE(window, nullptr);
    window->NewSectionClick();
    window->SectionTreeView->setCurrentItem(window->RootNode->child(0));
    window->SubSectionClick();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->SectionTreeView->setCurrentItem(window->RootNode->child(0)->child(0));
    steps.push_back([](QDialog &) { return int(QDialog::Rejected); });
    window->NewQuestionClick();
    window->Save();
    form->FileCloseItemClick();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form->Children().isEmpty());

    // A close request while the questionnaire loads is refused. The load
    // never runs the event loop, so the request is made from inside it, when
    // the window's progress bar moves.
    int refused = 0;
    bool asked = false;
    auto *area = form->findChild<QMdiArea *>();
    ASSERT_NE(area, nullptr);
    const auto watch = QObject::connect(area, &QMdiArea::subWindowActivated, form.get(), [&](QMdiSubWindow *sub) {
        auto *loading = sub ? qobject_cast<TSectionForm *>(sub->widget()) : nullptr;
        if (!loading)
            return;
        QObject::connect(loading->ProgressBar, &QProgressBar::valueChanged, loading, [&, loading, sub] {
            if (asked || !loading->IsLoading())
                return;
            asked = true;
            if (!sub->close())
                ++refused;
        });
    });
    form->TemplateOptionOneClick(0);
    QObject::disconnect(watch);
    EXPECT_TRUE(asked);
    EXPECT_EQ(refused, 1);
    ASSERT_EQ(form->Children().size(), 1);
    EXPECT_EQ(active()->Document->Questions().size(), size_t(1));
    form->TemplateOptionOneClick(0); // already open: brought to the front
    EXPECT_EQ(form->Children().size(), 1);
    EXPECT_EQ(active()->Document->Name(), QStringLiteral("Gamma"));
}

TEST_F(MainQuestionsTest, TheImportDialogsOkButtonReadsImport)
{
    // The real dialogs, so the button the user sees is checked.
    QtPromptService real;
    PromptService *previous = PromptService::Install(&real);
    QStringList seen;
    const auto readButton = [&seen](QDialog &dialog) {
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        seen << dialog.windowTitle() + QLatin1Char('|') + (ok ? ok->text() : QString());
        return int(QDialog::Rejected);
    };
    steps.push_back(readButton);
    form->Action(QStringLiteral("ImportQuestionnaireMenuItem1"))->trigger();
    PromptService::Install(previous);
    EXPECT_EQ(seen, QStringList{QStringLiteral("Import Questionnaire|&Import")});
}
