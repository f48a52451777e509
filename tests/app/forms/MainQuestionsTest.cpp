// The questionnaire commands wired into the real main window, as the program does.
#include "projects/BlankDatabases.h"
#include "app/forms/MainQuestionsHost.h"
#include "app/forms/TMainForm.h"
#include "documents/RtfText.h"
#include "platform/HelpSystem.h"
#include "testing/ScriptedPromptService.h"
#include "platform/forms/DialogRunner.h"
#include "platform/forms/QtPromptService.h"
#include "documents/forms/RichTextEdit.h"
#include "app/forms/Artwork.h"
#include "questionnaires/QuestionnaireDatabase.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/forms/SectionTree.h"
#include "questionnaires/forms/TNewQuestionnaireForm.h"
#include "questionnaires/forms/TOpenQuestionnaireForm.h"
#include "questionnaires/forms/TQuestionGeneralForm.h"
#include "questionnaires/forms/TQuestionnaireForm.h"
#include "questionnaires/forms/TSectionForm.h"

#include "common/TempDir.h"
#include "common/DialogScript.h"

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
#include <QDir>
#include <QFileInfo>
#include <QEnterEvent>
#include <QSet>
#include <QStatusBar>
#include <QToolButton>
#include <QTableWidget>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

namespace {
// Runs the main window with only the questionnaire commands attached, over blank databases in a
// scratch folder that also serves as the program folder. Dialogs are answered from steps, in the
// order they come up.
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
    // The form drops its pointer to the commands before either is destroyed.
    void TearDown() override
    {
        form->SetQuestionnaireCommands(nullptr);
        form.reset();
        questions.reset();
    }

    // nullptr when there is no active child or it is not a questionnaire window.
    TSectionForm *active() const { return qobject_cast<TSectionForm *>(form->ActiveChild()); }
    // The name Edit > General shows, i.e. the questionnaire the Edit menu acts on.
    QString generalDialogName();

    TempDir dir;
    QString data;
    ScopedPrompts prompts;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<MainQuestions> questions;
    DialogScript script;
    // Bound to script.steps when the fixture is constructed, which works because script is
    // declared just before it.
    std::deque<DialogRunner::Hook> &steps = script.steps;
};

// Fills in Name and ASTM as the standard and clicks OK. The tests that use this step still get a
// window although it returns Rejected, so the command goes by what the OK click did.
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
// The window's Edit menu as the menu bar holds it now.
QMenu *editMenu(TMainForm &form)
{
    for (QAction *top : form.menuBar()->actions()) {
        if (top->menu() && top->menu()->objectName() == QLatin1String("EditMenu"))
            return top->menu();
    }
    return nullptr;
}

// Chooses Edit > item in the menu bar.
void chooseEdit(TMainForm &form, const QString &item)
{
    // A failed ASSERT returns from this function only; a missing item is reported with
    // ADD_FAILURE.
    QMenu *menu = editMenu(form);
    ASSERT_NE(menu, nullptr);
    for (QAction *action : menu->actions()) {
        if (action->text() == item) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no Edit item " << item.toStdString();
}

// Queues a step that reads the name field, then runs Edit > General. The step runs inside
// chooseEdit, so shown is still alive when written. The result is empty if no dialog came up.
QString MainQuestionsTest::generalDialogName()
{
    QString shown;
    steps.push_back([&shown](QDialog &dialog) {
        shown = dynamic_cast<TQuestionGeneralForm &>(dialog).NameEdit->text();
        return int(QDialog::Rejected);
    });
    chooseEdit(*form, QStringLiteral("General"));
    return shown;
}

// Picks the named entry in the Open picker and clicks its Open button.
void pickDialog(std::deque<DialogRunner::Hook> &steps, const QString &name)
{
    steps.push_back([name](QDialog &dialog) {
        auto &picker = dynamic_cast<TOpenQuestionnaireForm &>(dialog);
        // Exact match, so Alpha does not also pick a longer name that starts with it.
        const QList<QTableWidgetItem *> rows = picker.List->findItems(name, Qt::MatchExactly);
        EXPECT_FALSE(rows.isEmpty()) << name.toStdString();
        if (!rows.isEmpty())
            picker.List->selectRow(rows.first()->row());
        // OkBtn is an action here, so it is triggered rather than clicked.
        picker.OkBtn->trigger();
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
    // The first recent entry expected after creating Alpha.
    EXPECT_EQ(form->RecentTemplates().value(0), QStringLiteral("Alpha,Alpha"));
    // The window's Edit menu stands after File while it is active.
    EXPECT_EQ(form->menuBar()->actions().value(1)->text(), QStringLiteral("&Edit"));
    // Its title bar shows the program's icon, not the toolkit's logo.
    EXPECT_EQ(window->parentWidget()->windowIcon().pixmap(16).toImage(), Artwork::ProgramIcon().pixmap(16).toImage());

    // Builds a section and a subsection. Posted deferred deletes are then run before the tree is
    // used again, and the subsection is selected so the new question goes under it.
    window->NewSectionClick();
    window->SectionTreeView->setCurrentItem(window->RootNode->child(0));
    window->SubSectionClick();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->SectionTreeView->setCurrentItem(window->RootNode->child(0)->child(0));
    // The editor's insert-field menu reaches its report text through the main window's command.
    steps.push_back([](QDialog &dialog) {
        auto &editor = dynamic_cast<TQuestionnaireForm &>(dialog);
        editor.Question->setPlainText(QStringLiteral("Any tanks?"));
        // The combo box is given the index of question type 6, and QuestionTypeChosen is called
        // with the same index.
        editor.QuestionType->setCurrentIndex(QuestionTypePosition(6));
        editor.QuestionTypeChosen(QuestionTypePosition(6));
        for (QAction *field : editor.InsertMenu->actions()) {
            if (field->text() == QLatin1String("Gallons"))
                field->trigger();
        }
        // Choosing the Gallons field from the insert menu must put a MERGEFIELD for it into the
        // response text's RTF.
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
    // The stored type is question type 6 with SectionReplacementFlag set on top.
    EXPECT_EQ(stored[0].Type, 6 | SectionReplacementFlag);

    // Save As under a new name: the old questionnaire stays.
    steps.push_back([](QDialog &dialog) {
        auto &f = dynamic_cast<TNewQuestionnaireForm &>(dialog);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Save As Questionnaire"));
        // Save As opens with an empty name rather than the current one.
        EXPECT_TRUE(f.Name->text().isEmpty());
        f.Name->setText(QStringLiteral("Beta"));
        f.Standard->setText(QStringLiteral("ASTM"));
        f.OkBtn->click();
        return int(QDialog::Rejected);
    });
    form->Action(QStringLiteral("SaveAsBtn"))->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Beta"));
    // Save As adds Beta to the list and keeps Alpha, giving two entries.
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
    // The question editor is cancelled, so Gamma is saved with whatever it holds.
    steps.push_back([](QDialog &) { return int(QDialog::Rejected); });
    window->NewQuestionClick();
    window->Save();
    form->FileCloseItemClick();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closed and deleted, Gamma remains only in the recent list that TemplateOptionOneClick opens
    // from.
    EXPECT_TRUE(form->Children().isEmpty());

    // A close request while the questionnaire loads is refused. The load
    // never runs the event loop, so the request is made from inside it, when
    // the window's progress bar moves.
    int refused = 0;
    bool asked = false;
    auto *area = form->findChild<QMdiArea *>();
    ASSERT_NE(area, nullptr);
    // When a questionnaire window becomes active, a handler is connected to its progress bar. The
    // first move during loading asks its frame to close, and the refusal is counted. asked limits
    // this to one request; the inner connection uses the window as context, so it goes away with
    // the window.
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
    // Only the outer connection needs undoing.
    QObject::disconnect(watch);
    EXPECT_TRUE(asked);
    EXPECT_EQ(refused, 1);
    ASSERT_EQ(form->Children().size(), 1);
    // The refused close left the load complete, with its one question.
    EXPECT_EQ(active()->Document->Questions().size(), size_t(1));
    // Index 0 of the recent list names the same questionnaire, so the second call finds it open.
    form->TemplateOptionOneClick(0); // already open: brought to the front
    EXPECT_EQ(form->Children().size(), 1);
    EXPECT_EQ(active()->Document->Name(), QStringLiteral("Gamma"));
}

TEST_F(MainQuestionsTest, TheImportDialogsOkButtonReadsImport)
{
    // The real dialogs, so the button the user sees is checked.
    QtPromptService real;
    // The real prompt service is installed, and the previous one is put back before real goes out
    // of scope.
    PromptService *previous = PromptService::Install(&real);
    QStringList seen;
    const auto readButton = [&seen](QDialog &dialog) {
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        // Reads the text of the button in the Open role, which is expected to read &Import.
        QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        seen << dialog.windowTitle() + QLatin1Char('|') + (ok ? ok->text() : QString());
        return int(QDialog::Rejected);
    };
    steps.push_back(readButton);
    form->Action(QStringLiteral("ImportQuestionnaireMenuItem1"))->trigger();
    PromptService::Install(previous);
    EXPECT_EQ(seen, QStringList{QStringLiteral("Import Questionnaire|&Import")});
}

// Properties changed through Edit > General and then discarded at close:
// the list, a reopened window and the database row all keep what was stored.
TEST_F(MainQuestionsTest, DiscardedPropertiesLeaveTheStoredOnesEverywhere)
{
    nameDialog(steps, QStringLiteral("Alpha"));
    form->Action(QStringLiteral("FileNewItem1"))->trigger();
    ASSERT_NE(active(), nullptr);
    steps.push_back([](QDialog &dialog) {
        auto &general = dynamic_cast<TQuestionGeneralForm &>(dialog);
        // Changes the standard and the report template through Edit > General, and the open
        // document takes the new standard at once.
        general.StandardEdit->setText(QStringLiteral("E1527-21"));
        general.ReportEdit->setText(QStringLiteral("other.rtf"));
        general.OkBtn->click();
        return int(QDialog::Rejected);
    });
    chooseEdit(*form, QStringLiteral("General"));
    EXPECT_EQ(active()->Document->Standard(), QStringLiteral("E1527-21"));

    // No to the save question throws the change away.
    prompts.service.AnswerMessage(PromptService::IdNo);
    form->Action(QStringLiteral("CloseBtn"))->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(active(), nullptr);
    const int entry = questions->List.Find(QStringLiteral("Alpha"));
    ASSERT_GE(entry, 0);
    EXPECT_EQ(questions->List.QuestionnaireEntries[size_t(entry)].Standard, QStringLiteral("ASTM"));
    // Alpha was created with no template, so its stored template stays empty.
    EXPECT_EQ(questions->List.QuestionnaireEntries[size_t(entry)].ReportTemplate, QString());

    pickDialog(steps, QStringLiteral("Alpha"));
    form->Action(QStringLiteral("FileOpenItem1"))->trigger();
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->Document->Standard(), QStringLiteral("ASTM"));
    steps.push_back([](QDialog &dialog) {
        EXPECT_EQ(dynamic_cast<TQuestionGeneralForm &>(dialog).StandardEdit->text(), QStringLiteral("ASTM"));
        return int(QDialog::Rejected);
    });
    chooseEdit(*form, QStringLiteral("General"));

    // Nothing changed since the reopen, so the main window closes, and the row in the database
    // still holds ASTM.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(form->QuestionDB.QueryValue(QStringLiteral("SELECT Standard FROM Questionnaires WHERE Name = ?"),
                                          {QStringLiteral("Alpha")}).toString(),
              QStringLiteral("ASTM"));
}

// After Save As the question editor names the questionnaire by its new name.
TEST_F(MainQuestionsTest, SaveAsRenamesTheQuestionEditorToo)
{
    nameDialog(steps, QStringLiteral("Alpha"));
    form->Action(QStringLiteral("FileNewItem1"))->trigger();
    TSectionForm *window = active();
    ASSERT_NE(window, nullptr);
    steps.push_back([](QDialog &dialog) {
        auto &f = dynamic_cast<TNewQuestionnaireForm &>(dialog);
        f.Name->setText(QStringLiteral("Beta"));
        f.Standard->setText(QStringLiteral("E1527"));
        f.OkBtn->click();
        return int(QDialog::Rejected);
    });
    form->Action(QStringLiteral("SaveAsBtn"))->trigger();
    // The editor as it next comes up, however it is opened.
    EXPECT_EQ(window->QuestionEditor->windowTitle(), QStringLiteral("Beta"));
    EXPECT_EQ(window->QuestionEditor->Name->text(), QStringLiteral("Beta"));
    EXPECT_EQ(window->QuestionEditor->Standard->text(), QStringLiteral("E1527"));
}

// Each time the New Questionnaire dialog opens, Name has the focus, even
// when the user left it on another field the time before.
TEST_F(MainQuestionsTest, NameHasTheFocusEachTimeTheNewDialogOpens)
{
    for (const char *name : {"Alpha", "Beta", "Gamma"}) {
        steps.push_back([name](QDialog &dialog) {
            auto &f = dynamic_cast<TNewQuestionnaireForm &>(dialog);
            EXPECT_EQ(f.focusWidget(), f.Name) << name;
            f.Name->setText(QString::fromLatin1(name));
            // Focus is moved to Standard and then to Cancel before cancelling, so each next
            // opening must put it back on Name.
            f.Standard->setFocus();
            f.Standard->setText(QStringLiteral("ASTM"));
            f.CancelBtn->setFocus();
            f.CancelBtn->click();
            return int(QDialog::Rejected);
        });
        form->Action(QStringLiteral("FileNewItem1"))->trigger();
    }
    // Three openings consumed all three steps.
    EXPECT_TRUE(steps.empty());
}

// A changed window shows it in its frame's caption; Save takes the mark away.
TEST_F(MainQuestionsTest, TheCaptionMarksUnsavedChanges)
{
    nameDialog(steps, QStringLiteral("Alpha"));
    form->Action(QStringLiteral("FileNewItem1"))->trigger();
    TSectionForm *window = active();
    ASSERT_NE(window, nullptr);
    auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("Alpha")));
    EXPECT_FALSE(frame->isWindowModified());
    window->NewSection->trigger();
    // Runs pending deferred deletes before the frame's modified state is read.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame->isWindowModified());
    // The frame's title holds the [*] placeholder that Qt shows as the modified mark.
    EXPECT_TRUE(frame->windowTitle().contains(QStringLiteral("[*]")));
    form->Action(QStringLiteral("SaveBtn"))->trigger();
    EXPECT_FALSE(frame->isWindowModified());
    // The window's own title stays the bare name.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Alpha"));
}

// Minimize All, then a window chosen from the Window menu: the restored
// window brings its Edit menu back, and its commands act on it.
TEST_F(MainQuestionsTest, AWindowRestoredFromTheWindowMenuHasItsEditMenu)
{
    const struct
    {
        QStringList open;
        const char *chosen;
    } cases[] = {
        {{QStringLiteral("Alpha")}, "Alpha"},
        {{QStringLiteral("Beta"), QStringLiteral("Gamma")}, "Beta"},
        {{QStringLiteral("Delta"), QStringLiteral("Epsilon")}, "Epsilon"},
    };
    // Found by objectName; its checkable actions are the open windows.
    QMenu *windowMenu = form->findChild<QMenu *>(QStringLiteral("Window1"));
    ASSERT_NE(windowMenu, nullptr);
    for (const auto &c : cases) {
        // Three cases: one window; two windows choosing the first created; two windows choosing
        // the last.
        SCOPED_TRACE(std::to_string(c.open.size()) + " open, " + c.chosen);
        for (const QString &name : c.open) {
            nameDialog(steps, name);
            form->Action(QStringLiteral("FileNewItem1"))->trigger();
        }
        form->Action(QStringLiteral("WindowMinimizeItem1"))->trigger();
        QApplication::processEvents();
        // The menu is open while its entries are read, then hidden.
        windowMenu->popup(form->mapToGlobal(QPoint(10, 10)));
        QAction *item = nullptr;
        for (QAction *a : windowMenu->actions()) {
            // Entries carry a numbered mnemonic, e.g. &1 Alpha, so the name is matched at the end
            // of the text.
            if (a->isCheckable() && a->text().endsWith(QLatin1String(c.chosen)))
                item = a;
        }
        windowMenu->hide();
        ASSERT_NE(item, nullptr);
        item->trigger();
        QApplication::processEvents();
        TSectionForm *window = questions->FindWindow(QLatin1String(c.chosen));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(active(), window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(editMenu(*form), window->EditMenu);
        // Edit > General must show the chosen window's name, proving the Edit menu acts on it.
        EXPECT_EQ(generalDialogName(), QLatin1String(c.chosen));
        for (MdiChild *child : form->Children())
            child->ForgetCloseAnswer();
        // Every window is closed, so the next case starts empty, which is checked before going on.
        form->MdiArea->closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(form->Children().isEmpty());
    }
}

// Every Edit command acts on the active window: the one just opened, the
// one chosen after Cascade, after another was closed, or from the Window menu.
TEST_F(MainQuestionsTest, EditCommandsActOnTheActiveWindowOnly)
{
    for (const char *name : {"Alpha", "Beta", "Gamma"}) {
        nameDialog(steps, QString::fromLatin1(name));
        form->Action(QStringLiteral("FileNewItem1"))->trigger();
    }
    form->Action(QStringLiteral("WindowCascadeItem1"))->trigger();
    prompts.service.AnswerMessage(PromptService::IdNo);
    // No to the save question closes Gamma unsaved; its deferred delete is then run.
    form->Action(QStringLiteral("CloseBtn"))->trigger(); // Gamma
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(form->Children().size(), 2);
    for (TSectionForm *w : {questions->FindWindow(QStringLiteral("Alpha")), questions->FindWindow(QStringLiteral("Beta"))})
        w->ForgetCloseAnswer();
    // Closed without saving, it is opened again from the list.
    pickDialog(steps, QStringLiteral("Gamma"));
    form->Action(QStringLiteral("FileOpenItem1"))->trigger();
    TSectionForm *gamma = questions->FindWindow(QStringLiteral("Gamma"));
    ASSERT_NE(gamma, nullptr);

    // Checks that the window is active, is last in stacking order (the top), and is the only Edit
    // menu in the bar, and that Edit > General names its document.
    auto expectActive = [&](TSectionForm *window) {
        EXPECT_EQ(active(), window);
        // On top of the others, and the only Edit menu in the bar is its own.
        EXPECT_EQ(form->MdiArea->subWindowList(QMdiArea::StackingOrder).last()->widget(), window);
        int editMenus = 0;
        for (QAction *top : form->menuBar()->actions())
            editMenus += top->menu() && top->menu()->objectName() == QLatin1String("EditMenu");
        EXPECT_EQ(editMenus, 1);
        EXPECT_EQ(editMenu(*form), window->EditMenu);
        EXPECT_EQ(generalDialogName(), window->Document->Name());
    };
    expectActive(gamma);

    // The Window menu lists the open windows, the active one checked; choosing one activates it.
    QMenu *windowMenu = form->findChild<QMenu *>(QStringLiteral("Window1"));
    ASSERT_NE(windowMenu, nullptr);
    windowMenu->popup(form->mapToGlobal(QPoint(10, 10)));
    QStringList listed;
    QAction *alphaItem = nullptr;
    for (QAction *item : windowMenu->actions()) {
        if (!item->isCheckable())
            continue;
        // Checked entries get " *", so &3 Gamma * marks Gamma as active.
        listed << item->text() + (item->isChecked() ? QStringLiteral(" *") : QString());
        if (item->text().endsWith(QLatin1String("Alpha")))
            alphaItem = item;
    }
    windowMenu->hide();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("&1 Alpha"), QStringLiteral("&2 Beta"), QStringLiteral("&3 Gamma *")}));
    ASSERT_NE(alphaItem, nullptr);
    alphaItem->trigger();
    expectActive(questions->FindWindow(QStringLiteral("Alpha")));

    // Reopening one that is open brings it to the front.
    pickDialog(steps, QStringLiteral("Beta"));
    // Opening Beta again from the picker brings the open window forward.
    form->Action(QStringLiteral("FileOpenItem1"))->trigger();
    expectActive(questions->FindWindow(QStringLiteral("Beta")));
}

// New windows stand apart; Cascade leaves each one a size to work in.
TEST_F(MainQuestionsTest, NewWindowsAreOffsetAndCascadeKeepsAUsableSize)
{
    // A fixed size so the cascade bounds below are the same from run to run.
    form->resize(1000, 760);
    for (const char *name : {"Alpha", "Beta", "Gamma", "Delta"}) {
        nameDialog(steps, QString::fromLatin1(name));
        form->Action(QStringLiteral("FileNewItem1"))->trigger();
    }
    const QList<QMdiSubWindow *> windows = form->MdiArea->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(windows.size(), 4);
    // Each window in creation order lies right of and below the one before it.
    for (int i = 1; i < windows.size(); ++i) {
        EXPECT_GT(windows[i]->x(), windows[i - 1]->x()) << i;
        EXPECT_GT(windows[i]->y(), windows[i - 1]->y()) << i;
    }
    form->Action(QStringLiteral("WindowCascadeItem1"))->trigger();
    const QSize frame = form->MdiArea->viewport()->size();
    QSet<QPoint> corners;
    for (QMdiSubWindow *window : windows) {
        // With a 900 by 600 viewport, for example, each window must be at least 600 wide and 400
        // high. The multiplication comes first, so the integer division loses less.
        EXPECT_GE(window->width(), frame.width() * 2 / 3);
        EXPECT_GE(window->height(), frame.height() * 2 / 3);
        // Each window lies fully inside the viewport, and the four top-left corners must all
        // differ.
        EXPECT_TRUE(QRect(QPoint(0, 0), frame).contains(window->geometry()));
        corners.insert(window->pos());
    }
    EXPECT_EQ(corners.size(), 4);
}

// A toolbar hint leaves the status bar with the mouse, in the main window's
// toolbars and in a questionnaire window's, also when the button under the
// mouse was disabled by its own click (Close disables Save and Close).
TEST_F(MainQuestionsTest, AToolbarHintLeavesWithTheMouse)
{
    nameDialog(steps, QStringLiteral("Alpha"));
    form->Action(QStringLiteral("FileNewItem1"))->trigger();
    TSectionForm *window = active();
    ASSERT_NE(window, nullptr);
    // Finds the tool button the action is shown as, through the action's associated objects.
    auto buttonOf = [](QAction *action) -> QToolButton * {
        for (QObject *w : action->associatedObjects()) {
            if (auto *button = qobject_cast<QToolButton *>(w))
                return button;
        }
        return nullptr;
    };
    auto hover = [&](QAction *action) {
        QToolButton *button = buttonOf(action);
        EXPECT_NE(button, nullptr) << action->objectName().toStdString();
        if (!button)
            return;
        // Enter goes to the toolbar first and then to the button, as moving the mouse over it
        // would. The status bar must then show the action's status tip.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(button->parentWidget(), &enter);
        QApplication::sendEvent(button, &enter);
        EXPECT_EQ(form->statusBar()->currentMessage(), action->statusTip()) << action->objectName().toStdString();
    };
    auto leave = [&](QAction *action, bool buttonToo) {
        QToolButton *button = buttonOf(action);
        QEvent event(QEvent::Leave);
        // Leave goes to the button when asked, then always to the toolbar, and the status bar must
        // be empty afterwards.
        if (buttonToo)
            QApplication::sendEvent(button, &event);
        QApplication::sendEvent(button->parentWidget(), &event);
        EXPECT_EQ(form->statusBar()->currentMessage(), QString()) << action->objectName().toStdString();
    };
    // Buttons from both toolbars of the main window and from the questionnaire window's own.
    for (QAction *action : {form->Action(QStringLiteral("SaveBtn")), form->Action(QStringLiteral("HelpContents")),
                            window->NewSection, window->CheckKeywordBtn}) {
        hover(action);
        leave(action, true);
    }
    // Close disables the very button under the mouse. Only the toolbar then gets Leave, and the
    // hint must still go.
    QAction *close = form->Action(QStringLiteral("CloseBtn"));
    hover(close);
    close->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(close->isEnabled());
    leave(close, false);
}

// Export proposes the questionnaire's name; import and export start in the
// folder last used.
TEST_F(MainQuestionsTest, ExchangeDialogsProposeTheNameAndTheLastFolder)
{
    nameDialog(steps, QStringLiteral("Alpha"));
    form->Action(QStringLiteral("FileNewItem1"))->trigger();
    const QString elsewhere = dir.file(QStringLiteral("exchange"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));

    pickDialog(steps, QStringLiteral("Alpha"));
    // The first export is answered with a file in another folder, and the next two dialogs are
    // expected to start there.
    prompts.service.AnswerFile(elsewhere + QStringLiteral("/Alpha.qtn"));
    form->Action(QStringLiteral("ExportMenuItem1"))->trigger();
    pickDialog(steps, QStringLiteral("Alpha"));
    form->Action(QStringLiteral("ExportMenuItem1"))->trigger(); // cancelled this time
    form->Action(QStringLiteral("ImportQuestionnaireMenuItem1"))->trigger(); // cancelled

    QList<PromptService::FileDialog> dialogs;
    for (const ScriptedPromptService::Shown &shown : prompts.service.shown()) {
        // Only the file dialogs are kept from everything shown, three in all: two exports and one
        // import.
        if (shown.kind == ScriptedPromptService::Shown::SaveFile || shown.kind == ScriptedPromptService::Shown::OpenFile)
            dialogs.append(shown.dialog);
    }
    ASSERT_EQ(dialogs.size(), 3);
    EXPECT_EQ(dialogs[0].fileName, QStringLiteral("Alpha.qtn"));
    // With no folder used yet, the first export starts in the question directory and proposes the
    // questionnaire's name plus .qtn.
    EXPECT_EQ(dialogs[0].directory, form->Settings.QuestionDirectory);
    EXPECT_EQ(dialogs[1].directory, elsewhere);
    EXPECT_EQ(dialogs[2].directory, elsewhere);
}

// The template button offers every kind of template the program reads under
// its first filter, as the file dialog shows it.
TEST_F(MainQuestionsTest, TheTemplateDialogOffersEveryKindFirst)
{
    steps.push_back([](QDialog &dialog) {
        // The template button on the New Questionnaire dialog opens exactly one open-file prompt.
        dynamic_cast<TNewQuestionnaireForm &>(dialog).ToolbarButton971->click();
        return int(QDialog::Rejected);
    });
    form->Action(QStringLiteral("FileNewItem1"))->trigger();
    ASSERT_EQ(prompts.service.shown().size(), 1);
    const ScriptedPromptService::Shown &shown = prompts.service.shown().front();
    ASSERT_EQ(shown.kind, ScriptedPromptService::Shown::OpenFile);
    // Splits the dialog's filter string into name filters and takes the first, which must list all
    // four extensions.
    const QString first = QtPromptService::NameFilters(shown.dialog.filter).value(0);
    for (const char *kind : {"*.doc", "*.docx", "*.odt", "*.rtf"})
        EXPECT_TRUE(first.contains(QLatin1String(kind))) << first.toStdString() << " lacks " << kind;
}

// Properties changed and then saved under another name: the questionnaire
// they came from keeps its stored properties in the list and the database.
TEST_F(MainQuestionsTest, PropertiesSavedUnderANewNameLeaveTheOldEntryAsStored)
{
    nameDialog(steps, QStringLiteral("Alpha"));
    form->Action(QStringLiteral("FileNewItem1"))->trigger();
    ASSERT_NE(active(), nullptr);
    steps.push_back([](QDialog &dialog) {
        auto &general = dynamic_cast<TQuestionGeneralForm &>(dialog);
        general.StandardEdit->setText(QStringLiteral("E1527-21"));
        // Alpha's standard is changed in the open window before it is saved under a new name.
        general.OkBtn->click();
        return int(QDialog::Rejected);
    });
    chooseEdit(*form, QStringLiteral("General"));
    steps.push_back([](QDialog &dialog) {
        auto &f = dynamic_cast<TNewQuestionnaireForm &>(dialog);
        f.Name->setText(QStringLiteral("Beta"));
        f.Standard->setText(QStringLiteral("E1527-21"));
        f.OkBtn->click();
        return int(QDialog::Rejected);
    });
    form->Action(QStringLiteral("SaveAsBtn"))->trigger();
    const auto standardOf = [&](const char *name) {
        const int entry = questions->List.Find(QString::fromLatin1(name));
        return entry < 0 ? QString() : questions->List.QuestionnaireEntries[size_t(entry)].Standard;
    };
    // Beta takes the changed standard while Alpha's list entry keeps ASTM, and so does its
    // database row after the close.
    EXPECT_EQ(standardOf("Alpha"), QStringLiteral("ASTM"));
    EXPECT_EQ(standardOf("Beta"), QStringLiteral("E1527-21"));
    EXPECT_TRUE(form->close());
    EXPECT_EQ(form->QuestionDB.QueryValue(QStringLiteral("SELECT Standard FROM Questionnaires WHERE Name = ?"),
                                          {QStringLiteral("Alpha")}).toString(),
              QStringLiteral("ASTM"));
}

// A dialog's Help button with no help file beside the program hands the
// file on; even with no viewer taking it the program shows nothing.
TEST_F(MainQuestionsTest, AHelpButtonWithoutTheHelpFileLeavesItToTheViewer)
{
    // The test needs a program folder with no help file in it.
    ASSERT_FALSE(QFileInfo::exists(HelpSystem::HelpFilePath()));
    QList<QUrl> handed;
    // Records each URL handed over and reports failure, as when no viewer takes it. The previous
    // opener is put back after the command.
    const HelpSystem::Opener previous = HelpSystem::InstallOpener([&](const QUrl &url) {
        handed << url;
        return false;
    });
    steps.push_back([](QDialog &dialog) {
        dynamic_cast<TNewQuestionnaireForm &>(dialog).HelpBtn->click();
        return int(QDialog::Rejected);
    });
    form->Action(QStringLiteral("FileNewItem1"))->trigger();
    HelpSystem::InstallOpener(previous);
    // The Help button handed over the help file's path exactly once, and no message was shown.
    EXPECT_EQ(handed, QList<QUrl>{QUrl::fromLocalFile(HelpSystem::HelpFilePath())});
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}

// A window opened from the Open dialog stays the active one once the main
// window is active again and gives the focus back: the focus goes into the
// new window, not to where it was before the dialog.
TEST_F(MainQuestionsTest, AWindowOpenedFromTheDialogStaysActiveWhenTheFocusReturns)
{
    for (const char *name : {"Alpha", "Beta"}) {
        nameDialog(steps, QString::fromLatin1(name));
        form->Action(QStringLiteral("FileNewItem1"))->trigger();
    }
    prompts.service.AnswerMessage(PromptService::IdNo);
    form->Action(QStringLiteral("CloseBtn"))->trigger(); // Beta
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TSectionForm *alpha = questions->FindWindow(QStringLiteral("Alpha"));
    ASSERT_NE(alpha, nullptr);
    // Alpha keeps the focus in its section tree before the Open dialog runs.
    alpha->ForgetCloseAnswer();
    form->activateWindow();
    QApplication::processEvents();
    alpha->SectionTreeView->setFocus();
    QApplication::processEvents();

    pickDialog(steps, QStringLiteral("Beta"));
    form->Action(QStringLiteral("FileOpenItem1"))->trigger();
    form->activateWindow();
    // Several passes let the activation and focus events from activateWindow arrive.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    TSectionForm *beta = questions->FindWindow(QStringLiteral("Beta"));
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(active(), beta);
    EXPECT_EQ(form->MdiArea->activeSubWindow() ? form->MdiArea->activeSubWindow()->widget() : nullptr, beta);
    // The focus must be inside Beta or on Beta itself, not back in Alpha's tree.
    EXPECT_TRUE(beta->isAncestorOf(form->focusWidget()) || form->focusWidget() == beta);
    EXPECT_EQ(editMenu(*form), beta->EditMenu);
}
