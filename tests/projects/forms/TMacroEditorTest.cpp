/*
 * Drives the macro editor dialog through synthetic user input and checks what it shows, prompts
 * and stores. Each test stores section and macro rows through the fixture, shows the editor
 * modally in Editor or Picker mode, and acts inside a dialog hook with mouse, key and focus events
 * sent to its widgets. Checks cover the lists, the library the editor holds, the messages and file
 * dialogs recorded by the scripted prompt service, and the stored rows after the dialog returns.
 * The helpers share the editor built in SetUp and the prompts member, so a test queues a prompt
 * answer before the action that asks for it. Rows are snapshotted before showing and compared
 * afterwards to tell which ways of closing wrote the tables.
 */
#include "common/TestFiles.h"
#include "platform/AppLog.h"
#include "platform/HelpSystem.h"
#include "platform/forms/DialogRunner.h"
#include "projects/MacroFile.h"
#include "projects/MacroFixture.h"
#include "projects/forms/TMacroEditor.h"
#include "testing/ScriptedPromptService.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {
// Turns a UTF-8 literal into a QString, so expected texts compare directly with widget and library
// strings.
QString S(const char *text) { return QString::fromUtf8(text); }

// Drives the editor as a user does: clicks on items and buttons, keys to
// the focused control, focus moving between the controls.
class MacroEditorTest : public MacroFixture
{
protected:
    // The fixture's SetUp runs first because the editor is built over its db; QuestionDirectory is
    // pointed at the test folder, which the import and export tests later expect as the file
    // dialogs' directory.
    void SetUp() override
    {
        MacroFixture::SetUp();
        editor = std::make_unique<TMacroEditor>(db);
        editor->QuestionDirectory = dir.path();
    }
    // Drops the editor after each test, so no dialog from one test is seen by the next.
    void TearDown() override { editor.reset(); }

    // Shows the editor in a mode and runs `user` while it is up; returns
    // whether it closed with OK (a user who closes nothing cancels).
    bool Show(TMacroEditor::Mode mode, const std::function<void()> &user)
    {
        // The hook is in place only while ShowModal runs. The dialog is activated and pending
        // events are processed before the callback, so focus and visibility checks inside it see a
        // shown, active window. Returning Rejected is the result when the callback does not close
        // the dialog itself.
        DialogRunner::ScopedHook hook([&](QDialog &dialog) {
            dialog.activateWindow();
            QApplication::setActiveWindow(&dialog);
            QApplication::processEvents();
            user();
            return int(QDialog::Rejected);
        });
        // The bool from ShowModal is what the tests compare with OK or Cancel.
        return editor->ShowModal(mode);
    }

    // Delivers pending events, so posted focus changes and deferred updates take effect before the
    // next check.
    static void Settle() { QApplication::processEvents(); }

    // visualItemRect is in viewport coordinates, so the point suits events sent to the list's
    // viewport.
    static QPoint Centre(QListWidget *list, QListWidgetItem *item)
    {
        return list->visualItemRect(item).center();
    }
    static void Mouse(QWidget *target, QEvent::Type type, const QPoint &at, Qt::KeyboardModifiers modifiers = {})
    {
        // The button state follows a real click: the left button is held during press and double
        // click, and no button is held after release.
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &event);
    }
    // A click on an item moves the focus to its list, as a real click does.
    static void Click(QListWidget *list, QListWidgetItem *item, Qt::KeyboardModifiers modifiers = {})
    {
        // MouseFocusReason lets the editor's focus handling treat this as a click rather than a
        // tab or window change.
        list->setFocus(Qt::MouseFocusReason);
        Mouse(list->viewport(), QEvent::MouseButtonPress, Centre(list, item), modifiers);
        Mouse(list->viewport(), QEvent::MouseButtonRelease, Centre(list, item), modifiers);
        Settle();
    }
    static void DoubleClick(QListWidget *list, QListWidgetItem *item)
    {
        // A real double click arrives as press, release, double click, release; Click supplies the
        // first pair and the focus.
        Click(list, item);
        Mouse(list->viewport(), QEvent::MouseButtonDblClick, Centre(list, item));
        Mouse(list->viewport(), QEvent::MouseButtonRelease, Centre(list, item));
        Settle();
    }
    static void ClickTool(QToolBar *bar, QAction *action)
    {
        // The toolbar's own button is clicked instead of triggering the action, so a disabled
        // action does nothing, as ToolBarsFollowTheFocus relies on. The assert ends only this
        // helper.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        button->click();
        Settle();
    }
    static void Key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // Keys go to whichever widget holds the focus, as from a keyboard; with no focus widget
        // the helper fails and sends nothing.
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &release);
        Settle();
    }
    // The caption editor open in a list, or null.
    static QLineEdit *CaptionEditor(QListWidget *list)
    {
        // The caption editor is a line edit made inside the viewport; hidden ones are skipped, so
        // an editor that is closing is not reported as open.
        for (QLineEdit *e : list->viewport()->findChildren<QLineEdit *>()) {
            if (e->isVisible())
                return e;
        }
        return nullptr;
    }
    // Types into the open caption editor and presses Enter.
    static void TypeCaption(QListWidget *list, const QString &text)
    {
        // The editor must exist and hold the focus, otherwise the Enter below would go to some
        // other control.
        QLineEdit *e = CaptionEditor(list);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->hasFocus());
        // Select all, then insert, replaces the proposed caption instead of appending to it.
        e->selectAll();
        e->insert(text);
        Key(Qt::Key_Return);
        // Pending deferred deletes are delivered so the closed caption editor is destroyed before
        // the next step looks for one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle();
    }
    // Item texts in list order, the form most checks compare against.
    static QStringList Captions(QListWidget *list)
    {
        QStringList captions;
        for (int i = 0; i < list->count(); ++i)
            captions << list->item(i)->text();
        return captions;
    }
    QListWidgetItem *SectionItem(const QString &caption) const
    {
        const auto found = editor->MacroSection->findItems(caption, Qt::MatchExactly);
        // Null unless exactly one item has the caption, so a duplicate caption fails the lookup
        // instead of picking one item silently.
        return found.size() == 1 ? found.front() : nullptr;
    }
    QListWidgetItem *MacroItem(const QString &caption) const
    {
        const auto found = editor->Macro->findItems(caption, Qt::MatchExactly);
        return found.size() == 1 ? found.front() : nullptr;
    }
    // Each section becomes "name: text, text"; for example Site holding one and two gives "Site:
    // one, two", and an empty Other gives "Other: ".
    QStringList Library() const
    {
        QStringList sections;
        for (const SMacroText &s : editor->Library().Sections())
            sections << s.SectionName + QStringLiteral(": ") + s.Texts.join(QStringLiteral(", "));
        return sections;
    }

    // Records each message and file dialog the editor raises and hands back answers queued with
    // AnswerMessage and AnswerFile.
    ScopedPrompts prompts;
    std::unique_ptr<TMacroEditor> editor;
};
} // namespace

// Checks the captions, hints, visibility and item images as the editor first appears, that a new
// macro needs an open section, and what the help button asks for.
TEST_F(MacroEditorTest, WindowAsShown)
{
    StoreRows({{S("Site"), {S("a")}}});
    Show(TMacroEditor::Mode::Editor, [&] {
        EXPECT_EQ(editor->windowTitle(), S("Macro Editor"));
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->SelectedMacro->text(), S("No Macro Section Selected"));
        EXPECT_EQ(editor->SectionHeader->text(), S("Macro Section"));
        EXPECT_EQ(editor->AddMacroSection->toolTip(), S("Add a new section"));
        EXPECT_EQ(editor->DeleteMacroSection->toolTip(), S("Delete a section"));
        EXPECT_EQ(editor->AddMacro->toolTip(), S("Add a new text macro"));
        EXPECT_EQ(editor->DeleteMacro->toolTip(), S("Delete text macro"));
        EXPECT_EQ(editor->DoneBtn->toolTip(), S("Done editing"));
        EXPECT_FALSE(editor->DoneBtn->isVisible());
        EXPECT_FALSE(editor->MacroMemo->isVisible());
        EXPECT_TRUE(editor->OkBtn->isDefault());
        EXPECT_EQ(editor->ImportBtn->toolTip(), S("Import macros from a file"));
        EXPECT_EQ(editor->ExportBtn->toolTip(), S("Export macros to a file"));
        ASSERT_EQ(editor->MacroSection->count(), 1);
        // Section items carry an image index under ImageRole; macro items carry a different one,
        // checked below.
        EXPECT_EQ(editor->MacroSection->item(0)->data(TMacroEditor::ImageRole).toInt(), 16);
        // With no section open a new macro would belong nowhere.
        editor->Macro->setFocus();
        // Ctrl+N with the focus in the macro list but no section open adds no item and opens no
        // caption editor.
        Key(Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(editor->Macro->count(), 0);
        EXPECT_EQ(CaptionEditor(editor->Macro), nullptr);
        Click(editor->MacroSection, SectionItem(S("Site")));
        ASSERT_EQ(editor->Macro->count(), 1);
        EXPECT_EQ(editor->Macro->item(0)->data(TMacroEditor::ImageRole).toInt(), 17);
        // The hint shows a clicked macro's full text.
        Click(editor->Macro, MacroItem(S("a")));
        EXPECT_EQ(editor->Macro->toolTip(), S("a"));

        QList<QUrl> opened;
        // InstallOpener hands back the opener it replaces, which is put back after the click, so
        // the help URL is captured instead of opened.
        const HelpSystem::Opener previous = HelpSystem::InstallOpener([&](const QUrl &url) {
            opened.append(url);
            return true;
        });
        // The topic asked for goes to the trace log in the current folder.
        const QString folder = QDir::currentPath();
        // The current folder is switched to the test folder so the trace log is written there,
        // then restored straight after the click.
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        editor->HelpBtn->click();
        QDir::setCurrent(folder);
        HelpSystem::InstallOpener(previous);
        ASSERT_EQ(opened.size(), 1);
        // One URL is opened, a local file with the help file's name.
        EXPECT_TRUE(opened[0].toLocalFile().endsWith(S("Sitelark.chm")));
        QFile log(dir.file(QString::fromLatin1(AppLog::FileName)));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // The last log line records the help context the button asked for.
        EXPECT_TRUE(log.readAll().trimmed().endsWith("] Help context 603"));
        EXPECT_TRUE(editor->isVisible());
    });
    // Closing empties both lists.
    EXPECT_EQ(editor->MacroSection->count(), 0);
    EXPECT_EQ(editor->Macro->count(), 0);
}

// Covers the Picker mode: what OK picks, what keys do, and which rows are written.
TEST_F(MacroEditorTest, PickerReturnsTheSelectedTextAsShownAndWritesOnlyWhatWasChanged)
{
    // The second macro holds a CR LF line break; the memo shows it as a plain newline and the pick
    // returns CR LF again.
    StoreRows({{S("Site"), {S("first"), S("second\r\nline")}}, {S("Other"), {S("x")}}});
    // Snapshot of the rows in the order StoreRows wrote them, with Site before Other.
    const QStringList before = Rows();

    // Choosing alone writes nothing: the rows keep their unsorted order.
    EXPECT_TRUE(Show(TMacroEditor::Mode::Picker, [&] {
        Click(editor->MacroSection, SectionItem(S("Site")));
        // The first item is "first", as the macros are listed in stored order.
        Click(editor->Macro, editor->Macro->item(0));
        editor->OkBtn->click();
    }));
    EXPECT_EQ(editor->PickedMacro, S("first"));
    EXPECT_EQ(Rows(), before);

    QString shownHeader;
    EXPECT_TRUE(Show(TMacroEditor::Mode::Picker, [&] {
        EXPECT_FALSE(editor->MacroSectionBar->isVisible());
        EXPECT_FALSE(editor->MacroBar->isVisible());
        EXPECT_FALSE(editor->MacroMemo->isVisible());
        Click(editor->MacroSection, SectionItem(S("Site")));
        shownHeader = editor->SelectedMacro->text();
        // Read-only: no caption editor, no new section, no deletion.
        Key(Qt::Key_F2);
        EXPECT_EQ(CaptionEditor(editor->MacroSection), nullptr);
        Key(Qt::Key_N, Qt::ControlModifier);
        Key(Qt::Key_Delete);
        EXPECT_EQ(editor->MacroSection->count(), 2);
        QListWidgetItem *second = editor->Macro->item(1);
        Click(editor->Macro, second);
        Key(Qt::Key_F2);
        EXPECT_EQ(CaptionEditor(editor->Macro), nullptr);
        Key(Qt::Key_Delete);
        Key(Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(editor->Macro->count(), 2);
        // A double click opens the memo, so the macro can be adjusted; OK
        // picks the text as shown, edit included.
        DoubleClick(editor->Macro, second);
        ASSERT_TRUE(editor->MacroMemo->isVisible());
        ASSERT_TRUE(editor->MacroMemo->hasFocus());
        EXPECT_EQ(editor->MacroMemo->toPlainText(), S("second\nline"));
        editor->MacroMemo->moveCursor(QTextCursor::End);
        // Typing " 12", Enter and "more" at the end leaves "second\nline 12\nmore" in the memo;
        // the pick below holds "second\r\nline 12\r\nmore", each newline turned into CR LF.
        QTest::keyClicks(editor->MacroMemo, S(" 12"));
        QTest::keyClick(editor->MacroMemo, Qt::Key_Return);
        QTest::keyClicks(editor->MacroMemo, S("more"));
        Settle();
        editor->OkBtn->click();
    }));
    EXPECT_EQ(shownHeader, S("Open Macro Section: Site"));
    EXPECT_EQ(editor->PickedMacro, S("second\r\nline 12\r\nmore"));
    // The adjusted macro is kept, as the editor's OK would keep it.
    EXPECT_EQ(Rows(), (QStringList{S("S Other"), S("S Site"), S("T 0:text Other 0:text x"),
                                   S("T 1:text Site 0:text first"), S("T 1:text Site 1:text second\r\nline 12\r\nmore")}));

    // An edit closed by the focus moving away stays on show and is what OK
    // picks; Cancel keeps the library as it was.
    const QStringList edited = Rows();
    // This showing is cancelled, so Show returns false.
    EXPECT_FALSE(Show(TMacroEditor::Mode::Picker, [&] {
        Click(editor->MacroSection, SectionItem(S("Site")));
        EXPECT_EQ(Captions(editor->Macro), (QStringList{S("first"), S("second\r\nline 12\r\nmore")}));
        QListWidgetItem *first = editor->Macro->item(0);
        DoubleClick(editor->Macro, first);
        ASSERT_TRUE(editor->MacroMemo->hasFocus());
        editor->MacroMemo->selectAll();
        QTest::keyClicks(editor->MacroMemo, S("changed"));
        // Moving the focus to the section list by Tab closes the memo and puts its text into the
        // list and the library.
        editor->MacroSection->setFocus(Qt::TabFocusReason);
        Settle();
        EXPECT_FALSE(editor->MacroMemo->isVisible());
        EXPECT_EQ(Captions(editor->Macro), (QStringList{S("changed"), S("second\r\nline 12\r\nmore")}));
        // Site is library index 1 here, as the rewritten rows list Other first.
        EXPECT_EQ(editor->Library().Texts(1).value(0), S("changed"));
        editor->CancelBtn->click();
    }));
    // The cancel left the rows as the previous OK wrote them, despite the edit.
    EXPECT_EQ(Rows(), edited);

    // Nothing selected: nothing picked, not the previous pick.
    EXPECT_TRUE(Show(TMacroEditor::Mode::Picker, [&] {
        // Other is opened but none of its macros is clicked.
        Click(editor->MacroSection, SectionItem(S("Other")));
        editor->OkBtn->click();
    }));
    // PickedMacro is emptied rather than keeping the earlier pick of the second macro.
    EXPECT_TRUE(editor->PickedMacro.isEmpty());
    EXPECT_EQ(Rows(), edited);

    // The next showing as the editor has its tool bars back.
    EXPECT_FALSE(Show(TMacroEditor::Mode::Editor, [&] {
        EXPECT_TRUE(editor->MacroSectionBar->isVisible());
        EXPECT_TRUE(editor->MacroBar->isVisible());
        editor->CancelBtn->click();
    }));
    EXPECT_EQ(Rows(), edited);
}

// From the keyboard: Enter in the macro list picks the selected macro, as
// OK does; Escape leaves, as Cancel does. Neither writes the library.
TEST_F(MacroEditorTest, PickerIsConfirmedWithEnterAndLeftWithEscape)
{
    // Enter, Escape and the keypad Enter are each tried on a fresh showing of the same library.
    StoreRows({{S("Site"), {S("first"), S("second")}}});
    const QStringList before = Rows();
    const struct {
        int key;
        bool accepted;
    } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Escape, false}, {Qt::Key_Enter, true}};
    for (const auto &c : cases) {
        // The key code names the failing case.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Show(TMacroEditor::Mode::Picker, [&] {
            Click(editor->MacroSection, SectionItem(S("Site")));
            Click(editor->Macro, editor->Macro->item(1));
            // Key sends to the focus widget, so the macro list must hold the focus for Enter or
            // Escape to reach it.
            ASSERT_TRUE(editor->Macro->hasFocus());
            // The keypad Enter is sent with KeypadModifier, as a keypad key arrives.
            Key(c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            // The key closed the dialog while the callback was still running.
            EXPECT_FALSE(editor->isVisible());
        }), c.accepted);
        // PickedMacro is checked only when accepted; Escape's pick is not part of this case.
        if (c.accepted) {
            EXPECT_EQ(editor->PickedMacro, S("second"));
        }
        // The rows stay as stored whichever key closed the dialog.
        EXPECT_EQ(Rows(), before);
    }
}

// Opened from the survey window, the picker offers the import: what it
// brought in is there after OK, as after the editor's OK, and is what the
// next showing lists.
TEST_F(MacroEditorTest, MacrosImportedInThePickerAreKeptByOk)
{
    // Covers an import in the Picker: OK keeps it, Cancel drops it, and a failed write keeps the
    // dialog open.
    StoreRows({{S("Old"), {S("o")}}});
    const QStringList before = Rows();
    const QString file = dir.file(S("in.mcb"));
    // The file lists Tanks before Drums; the section list after the import shows Drums first.
    ASSERT_TRUE(MacroFile::Save(file, {{S("Tanks"), {S("leaking"), S("sound")}}, {S("Drums"), {S("rusty")}}}).Ok());

    const struct {
        const char *label;
        bool ok;
        QStringList rows; // afterwards
    } cases[] = {
        {"Cancel drops the import", false, before},
        {"OK keeps it", true,
         {S("S Drums"), S("S Tanks"), S("T 0:text Drums 0:text rusty"), S("T 1:text Tanks 0:text leaking"),
          S("T 1:text Tanks 1:text sound")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Earlier prompts are cleared and the file answer queued afresh, since each case shows the
        // dialog again.
        prompts.service.clear();
        prompts.service.AnswerFile(file);
        EXPECT_EQ(Show(TMacroEditor::Mode::Picker, [&] {
            editor->ImportBtn->click();
            EXPECT_EQ(Captions(editor->MacroSection), (QStringList{S("Drums"), S("Tanks")}));
            Click(editor->MacroSection, SectionItem(S("Tanks")));
            Click(editor->Macro, MacroItem(S("sound")));
            (c.ok ? editor->OkBtn : editor->CancelBtn)->click();
        }), c.ok);
        // The open-file dialog is the only prompt; the import asks nothing else.
        EXPECT_EQ(prompts.service.shown().size(), 1); // the file dialog alone
        // After Cancel the pick is empty, not the macro that was clicked.
        EXPECT_EQ(editor->PickedMacro, c.ok ? S("sound") : QString());
        EXPECT_EQ(Rows(), c.rows);
    }
    // The next showing lists the imported sections because the last case was OK.
    EXPECT_TRUE(Show(TMacroEditor::Mode::Picker, [&] {
        EXPECT_EQ(Captions(editor->MacroSection), (QStringList{S("Drums"), S("Tanks")}));
        editor->OkBtn->click();
    }));

    // A picker whose library cannot be written says so and stays open, so
    // the user can try again or cancel.
    db.Execute(S("CREATE TRIGGER Refuse BEFORE INSERT ON MacroSections BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList stored = Rows();
    prompts.service.clear();
    prompts.service.AnswerFile(file);
    EXPECT_FALSE(Show(TMacroEditor::Mode::Picker, [&] {
        editor->ImportBtn->click();
        Click(editor->MacroSection, SectionItem(S("Drums")));
        Click(editor->Macro, MacroItem(S("rusty")));
        editor->OkBtn->click();
        EXPECT_TRUE(editor->isVisible());
        // The second prompt, after the file dialog, reports the failed save.
        ASSERT_EQ(prompts.service.shown().size(), 2);
        EXPECT_TRUE(prompts.service.shown()[1].text.startsWith(S("The text macros could not be saved.")));
        editor->CancelBtn->click();
    }));
    // No pick is kept from a showing that ended in Cancel after the failed OK.
    EXPECT_TRUE(editor->PickedMacro.isEmpty());
    // The rows are as they were before the failed OK.
    EXPECT_EQ(Rows(), stored);
}

// Covers adding sections and macros, renaming them in place with its name checks, and OK writing
// the result.
TEST_F(MacroEditorTest, AddRenameAndOkRewriteTheLibrary)
{
    StoreRows({{S("alpha"), {S("old")}}});
    EXPECT_TRUE(Show(TMacroEditor::Mode::Editor, [&] {
        // Ctrl+N in the section list: a new section, opened, its caption edited.
        editor->MacroSection->setFocus();
        // Ctrl+N in the section list adds "New Section", opens it and starts its caption edit.
        Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_NE(CaptionEditor(editor->MacroSection), nullptr);
        EXPECT_EQ(editor->SelectedMacro->text(), S("Open Macro Section: New Section"));
        TypeCaption(editor->MacroSection, S("Zeta"));
        // OkBtn is the default button, yet this Enter went to the caption editor and the dialog
        // stayed up.
        EXPECT_TRUE(editor->isVisible()); // Enter ended the edit, not the dialog
        EXPECT_EQ(editor->SelectedMacro->text(), S("Open Macro Section: Zeta"));

        // A macro from the tool bar, its caption typed in place.
        editor->Macro->setFocus();
        // Macros are added from the tool bar and then with Ctrl+N; each lands at the end of the
        // list, giving hello then bye.
        ClickTool(editor->MacroBar, editor->AddMacro);
        TypeCaption(editor->Macro, S("hello"));
        Key(Qt::Key_N, Qt::ControlModifier);
        TypeCaption(editor->Macro, S("bye"));
        EXPECT_EQ(Captions(editor->Macro), (QStringList{S("hello"), S("bye")}));
        // CaptionEditing is cleared once Enter commits the caption.
        EXPECT_FALSE(editor->CaptionEditing);

        // Enter on the proposed name keeps it without a complaint.
        editor->MacroSection->setFocus();
        ClickTool(editor->MacroSectionBar, editor->AddMacroSection);
        // Enter on the proposed caption keeps "New Section" and raises no prompt.
        Key(Qt::Key_Return);
        EXPECT_TRUE(prompts.service.shown().isEmpty());
        EXPECT_NE(SectionItem(S("New Section")), nullptr);

        // Another section's name is refused and the caption stays.
        Key(Qt::Key_F2);
        TypeCaption(editor->MacroSection, S("Zeta"));
        // The duplicate name raises one error prompt and the section keeps "New Section".
        ASSERT_EQ(prompts.service.shown().size(), 1);
        EXPECT_EQ(prompts.service.shown()[0].text,
                  S("Cannot rename New Section: A macro with that name already exists.\nPlease specify a different name."));
        EXPECT_EQ(prompts.service.shown()[0].caption, S("Macro Name Error"));
        EXPECT_EQ(prompts.service.shown()[0].icon, PromptService::Error);
        EXPECT_EQ(Captions(editor->MacroSection), (QStringList{S("New Section"), S("Zeta"), S("alpha")}));

        // Any other new name the handheld can hold as a file is taken, by a
        // double click; and back again.
        QString current = S("alpha");
        // current tracks the caption to look up, as each pass renames the same section: alpha to
        // "Tank #2", then "Misc. notes", then back to alpha.
        for (const QString &name : {S("Tank #2"), S("Misc. notes"), S("alpha")}) {
            SCOPED_TRACE(name.toStdString());
            QListWidgetItem *item = SectionItem(current);
            ASSERT_NE(item, nullptr);
            current = name;
            DoubleClick(editor->MacroSection, item);
            TypeCaption(editor->MacroSection, name);
            // The prompt count stays at the earlier error, so none of these names is refused.
            EXPECT_EQ(prompts.service.shown().size(), 1);
            EXPECT_EQ(item->text(), name);
            // The renamed section stays at library index 0, where alpha was first stored.
            EXPECT_EQ(editor->Library().SectionName(0), name);
            EXPECT_EQ(editor->SelectedMacro->text(), S("Open Macro Section: ") + name);
        }
        // A name the export could not write to the handheld is refused as
        // it is typed, saying why; the caption and the section stay.
        const struct {
            QString name;
            QString why;
        } refused[] = {
            {S("Site: north"), S("contains ':'")},
            {S("a/b"), S("contains '/'")},
            {S("Tank <2>"), S("contains '<'")},
            {S("Misc."), S("ends with a blank or a full stop")},
        };
        // Each refused name is typed over alpha after Enter starts the rename.
        for (const auto &c : refused) {
            SCOPED_TRACE(c.name.toStdString());
            prompts.service.clear();
            QListWidgetItem *item = SectionItem(S("alpha"));
            ASSERT_NE(item, nullptr);
            Click(editor->MacroSection, item);
            Key(Qt::Key_Return);
            TypeCaption(editor->MacroSection, c.name);
            ASSERT_EQ(prompts.service.shown().size(), 1);
            // For "a/b" the message reads "Cannot rename alpha: 'a/b' contains '/' and cannot be a
            // file name on the handheld." followed by the request for another name.
            EXPECT_EQ(prompts.service.shown()[0].text, S("Cannot rename alpha: '") + c.name + S("' ") + c.why
                                                           + S(" and cannot be a file name on the handheld.\n"
                                                               "Please specify a different name."));
            EXPECT_EQ(prompts.service.shown()[0].caption, S("Macro Name Error"));
            // The caption, the library name and the header all keep alpha.
            EXPECT_EQ(item->text(), S("alpha"));
            EXPECT_EQ(editor->Library().SectionName(0), S("alpha"));
            EXPECT_EQ(editor->SelectedMacro->text(), S("Open Macro Section: alpha"));
        }
        prompts.service.clear();

        // An edit still open when a tool button is clicked goes through the
        // same checks.
        Click(editor->MacroSection, SectionItem(S("alpha")));
        Key(Qt::Key_F2);
        ASSERT_NE(CaptionEditor(editor->MacroSection), nullptr);
        CaptionEditor(editor->MacroSection)->setText(S("Zeta"));
        // The click commits the open edit first, which raises the duplicate-name error.
        ClickTool(editor->MacroSectionBar, editor->AddMacroSection);
        ASSERT_EQ(prompts.service.shown().size(), 1);
        EXPECT_EQ(prompts.service.shown()[0].caption, S("Macro Name Error"));
        Key(Qt::Key_Escape);
        // The click still added a section, named "New Section (1)" because "New Section" is taken.
        EXPECT_EQ(Captions(editor->MacroSection), (QStringList{S("New Section"), S("New Section (1)"), S("Zeta"), S("alpha")}));
        // The added section is open and has no macros, so it is deleted without a question.
        ClickTool(editor->MacroSectionBar, editor->DeleteMacroSection);
        EXPECT_EQ(Captions(editor->MacroSection), (QStringList{S("New Section"), S("Zeta"), S("alpha")}));
        editor->OkBtn->click();
    }));
    // The rows hold the three sections, the macros typed into Zeta and alpha's original macro.
    EXPECT_EQ(Rows(), (QStringList{S("S New Section"), S("S Zeta"), S("S alpha"), S("T 1:text Zeta 0:text bye"),
                                   S("T 1:text Zeta 1:text hello"), S("T 2:text alpha 0:text old")}));
}

// Covers the question before deleting a section: asked only when it has macros, with singular and
// plural wording.
TEST_F(MacroEditorTest, DeletingASectionAsksOnlyWhenItHasMacros)
{
    const struct {
        const char *section;
        int macros;
        const char *question; // null: nothing asked
    } cases[] = {
        {"None", 0, nullptr},
        {"One", 1, "Macro section 'One' contains 1 macro.\nDelete anyway?"},
        {"Two", 2, "Macro section 'Two' contains 2 macros.\nDelete anyway?"},
    };
    // The stored sections hold 0, 1 and 2 macros, matching the cases above.
    StoreRows({{S("None"), {}}, {S("One"), {S("1")}}, {S("Two"), {S("1"), S("2")}}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section);
        // Each case is tried with No then Yes; a section that raises no question is deleted on the
        // first pass, so its No pass is skipped.
        for (const auto answer : {PromptService::IdNo, PromptService::IdYes}) {
            if (!c.question && answer == PromptService::IdNo)
                continue;
            prompts.service.clear();
            prompts.service.AnswerMessage(answer);
            // A section is gone when nothing is asked or the answer is Yes; One answered No stays,
            // leaving three sections.
            const bool deleted = !c.question || answer == PromptService::IdYes;
            Show(TMacroEditor::Mode::Editor, [&] {
                Click(editor->MacroSection, SectionItem(S(c.section)));
                ASSERT_EQ(editor->Macro->count(), c.macros);
                ClickTool(editor->MacroSectionBar, editor->DeleteMacroSection);
                if (c.question) {
                    ASSERT_EQ(prompts.service.shown().size(), 1);
                    EXPECT_EQ(prompts.service.shown()[0].text, S(c.question));
                    EXPECT_EQ(prompts.service.shown()[0].caption, S("Delete Macro Section"));
                    EXPECT_EQ(prompts.service.shown()[0].buttons, PromptService::YesNo);
                    EXPECT_EQ(prompts.service.shown()[0].icon, PromptService::Question);
                } else {
                    EXPECT_TRUE(prompts.service.shown().isEmpty());
                }
                EXPECT_EQ(SectionItem(S(c.section)) == nullptr, deleted);
                EXPECT_EQ(editor->MacroSection->count(), deleted ? 2 : 3);
                if (deleted) {
                    EXPECT_EQ(editor->Macro->count(), 0);
                    EXPECT_EQ(editor->SelectedMacro->text(), S("No Macro Section Selected"));
                    // After a deletion no section is open, shown as -1.
                    EXPECT_EQ(editor->Library().OpenSection(), -1);
                } else {
                    EXPECT_EQ(editor->Macro->count(), c.macros);
                }
                // Cancel leaves the stored rows, so each pass starts from all three sections.
                editor->CancelBtn->click();
            });
        }
    }
}

// Covers a deletion moving another section into the deleted one's slot, with the item's stored
// index following it.
TEST_F(MacroEditorTest, SectionMovedByADeleteStillOpensAndRenames)
{
    StoreRows({{S("A"), {S("a")}}, {S("B"), {S("b")}}, {S("C"), {S("c1"), S("c2")}}});
    EXPECT_TRUE(Show(TMacroEditor::Mode::Editor, [&] {
        Click(editor->MacroSection, SectionItem(S("A")));
        prompts.service.AnswerMessage(PromptService::IdYes);
        // A has a macro, so Delete asks and the queued Yes confirms.
        Key(Qt::Key_Delete);
        // C, the last section, now fills A's slot at index 0, giving "C: c1, c2" before "B: b".
        EXPECT_EQ(Library(), (QStringList{S("C: c1, c2"), S("B: b")}));
        // StateIndexRole on each item is updated to the section's new library index: C 0, B 1.
        EXPECT_EQ(SectionItem(S("C"))->data(TMacroEditor::StateIndexRole).toInt(), 0);
        EXPECT_EQ(SectionItem(S("B"))->data(TMacroEditor::StateIndexRole).toInt(), 1);

        Click(editor->MacroSection, SectionItem(S("C")));
        EXPECT_EQ(Captions(editor->Macro), (QStringList{S("c1"), S("c2")}));
        EXPECT_EQ(editor->SelectedMacro->text(), S("Open Macro Section: C"));
        // Enter on a selected section starts its rename.
        Key(Qt::Key_Return); // Enter starts the rename
        TypeCaption(editor->MacroSection, S("D"));
        Click(editor->MacroSection, SectionItem(S("B")));
        Click(editor->MacroSection, SectionItem(S("D")));
        // Switching to B and back to the renamed D still shows C's macros, so the item's index
        // finds the moved section.
        EXPECT_EQ(Captions(editor->Macro), (QStringList{S("c1"), S("c2")}));
        editor->OkBtn->click();
    }));
    // OK writes the renamed section D with both macros.
    EXPECT_EQ(Rows(), (QStringList{S("S B"), S("S D"), S("T 0:text B 0:text b"), S("T 1:text D 0:text c1"),
                                   S("T 1:text D 1:text c2")}));
}

// Covers the delete buttons following the focused list while both add buttons stay enabled.
TEST_F(MacroEditorTest, ToolBarsFollowTheFocus)
{
    StoreRows({{S("Site"), {S("a")}}});
    Show(TMacroEditor::Mode::Editor, [&] {
        const auto enabled = [&] {
            return QList<bool>{editor->AddMacroSection->isEnabled(), editor->DeleteMacroSection->isEnabled(),
                               editor->AddMacro->isEnabled(), editor->DeleteMacro->isEnabled()};
        };
        Click(editor->MacroSection, SectionItem(S("Site")));
        // With the section list focused, deleting a section is enabled and deleting a macro is
        // not.
        EXPECT_EQ(enabled(), (QList<bool>{true, true, true, false}));
        Click(editor->Macro, MacroItem(S("a")));
        // With the macro list focused it is the other way round.
        EXPECT_EQ(enabled(), (QList<bool>{true, false, true, true}));
        // A disabled button does nothing: the section stays.
        ClickTool(editor->MacroSectionBar, editor->DeleteMacroSection);
        EXPECT_EQ(editor->MacroSection->count(), 1);
        // Tab focus back to the section list restores the first state.
        editor->MacroSection->setFocus(Qt::TabFocusReason);
        Settle();
        EXPECT_EQ(enabled(), (QList<bool>{true, true, true, false}));
        editor->CancelBtn->click();
    });
}

// Covers the memo: edits go back to the list and library on Done and when the focus moves to
// another control.
TEST_F(MacroEditorTest, MemoEditsGoBackOnDoneAndWhenTheFocusLeaves)
{
    StoreRows({{S("Site"), {S("one"), S("two"), S("three")}}, {S("Other"), {}}});
    EXPECT_TRUE(Show(TMacroEditor::Mode::Editor, [&] {
        Click(editor->MacroSection, SectionItem(S("Site")));
        DoubleClick(editor->Macro, MacroItem(S("one")));
        ASSERT_TRUE(editor->MacroMemo->isVisible());
        EXPECT_TRUE(editor->DoneBtn->isVisible());
        EXPECT_FALSE(editor->Macro->isVisible());
        EXPECT_TRUE(editor->MacroMemo->hasFocus());
        EXPECT_EQ(editor->MacroMemo->toPlainText(), S("one"));
        editor->MacroMemo->selectAll();
        // The memo takes a plain newline; the list below shows it as CR LF.
        editor->MacroMemo->insertPlainText(S("line 1\nline 2"));
        // Done hides the memo and its button and shows the macro list again.
        ClickTool(editor->MacroBar, editor->DoneBtn);
        EXPECT_FALSE(editor->MacroMemo->isVisible());
        EXPECT_FALSE(editor->DoneBtn->isVisible());
        EXPECT_TRUE(editor->Macro->isVisible());
        EXPECT_EQ(Captions(editor->Macro), (QStringList{S("line 1\r\nline 2"), S("two"), S("three")}));
        // Each edit is made in the library, which the list shows.
        EXPECT_EQ(editor->Library().Texts(0), Captions(editor->Macro));

        // Reopened, the memo shows the lines; the focus moving to the
        // section list takes the text back.
        DoubleClick(editor->Macro, MacroItem(S("two")));
        ASSERT_TRUE(editor->MacroMemo->hasFocus());
        editor->MacroMemo->moveCursor(QTextCursor::End);
        editor->MacroMemo->insertPlainText(S(" more"));
        // Another window taking the activation is not the focus leaving.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(editor->MacroMemo, &away);
        EXPECT_TRUE(editor->MacroMemo->isVisible());
        // A click moving the focus to the section list closes the memo and stores "two more".
        editor->MacroSection->setFocus(Qt::MouseFocusReason);
        Settle();
        EXPECT_FALSE(editor->MacroMemo->isVisible());
        EXPECT_EQ(Captions(editor->Macro), (QStringList{S("line 1\r\nline 2"), S("two more"), S("three")}));
        EXPECT_EQ(editor->Library().Texts(0), Captions(editor->Macro));

        // A one-line edit that changes nothing keeps the line break.
        Click(editor->Macro, MacroItem(S("line 1\r\nline 2")));
        // F2 opens a one-line caption editor on a macro with a line break.
        Key(Qt::Key_F2);
        ASSERT_NE(CaptionEditor(editor->Macro), nullptr);
        EXPECT_TRUE(editor->CaptionEditing);
        // Enter with nothing changed commits, and the CR LF text stays as it was.
        Key(Qt::Key_Return);
        EXPECT_FALSE(editor->CaptionEditing);
        EXPECT_EQ(Captions(editor->Macro), (QStringList{S("line 1\r\nline 2"), S("two more"), S("three")}));

        // Delete removes every selected macro without a question.
        Click(editor->Macro, MacroItem(S("two more")));
        // The Ctrl click adds "three" to the selection, so Delete removes both macros.
        Click(editor->Macro, MacroItem(S("three")), Qt::ControlModifier);
        Key(Qt::Key_Delete);
        EXPECT_TRUE(prompts.service.shown().isEmpty());
        EXPECT_EQ(Captions(editor->Macro), (QStringList{S("line 1\r\nline 2")}));
        EXPECT_EQ(editor->Library().Texts(0), Captions(editor->Macro));

        // Another section opened, the first keeps its edits.
        Click(editor->MacroSection, SectionItem(S("Other")));
        EXPECT_EQ(Library(), (QStringList{S("Site: line 1\r\nline 2"), S("Other: ")}));
        editor->OkBtn->click();
    }));
    // OK writes Site with its one edited macro and keeps the empty Other section.
    EXPECT_EQ(Rows(), (QStringList{S("S Other"), S("S Site"), S("T 1:text Site 0:text line 1\r\nline 2")}));
}

// Covers Tab and Shift+Tab in the memo moving the focus instead of typing a tab.
TEST_F(MacroEditorTest, TabInTheMemoMovesTheFocusInsteadOfTyping)
{
    StoreRows({{S("Site"), {S("one"), S("two")}}});
    // Cancelled at the end: the check is on the list while the editor is open.
    EXPECT_FALSE(Show(TMacroEditor::Mode::Editor, [&] {
        // Shift+Tab arrives as Key_Backtab with ShiftModifier, as Qt delivers it.
        const std::pair<int, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Tab, {}}, {Qt::Key_Backtab, Qt::ShiftModifier}};
        for (const auto &[key, modifiers] : keys) {
            Click(editor->MacroSection, SectionItem(S("Site")));
            DoubleClick(editor->Macro, MacroItem(S("one")));
            ASSERT_TRUE(editor->MacroMemo->hasFocus()) << key;
            editor->MacroMemo->moveCursor(QTextCursor::End);
            // The key goes to the memo, which holds the focus after the double click.
            Key(key, modifiers);
            EXPECT_FALSE(editor->MacroMemo->hasFocus()) << key;
            // The focus leaving took the text back, without a tab in it.
            EXPECT_EQ(Captions(editor->Macro), (QStringList{S("one"), S("two")})) << key;
        }
        editor->CancelBtn->click();
    }));
}

// Covers importing: a broken or unusable file changes nothing, and a good file replaces the
// library while the open index is kept.
TEST_F(MacroEditorTest, ImportReplacesTheLibraryAndKeepsTheOpenIndex)
{
    StoreRows({{S("A"), {S("a")}}, {S("B"), {S("b")}}});
    const QStringList before = Rows();
    const QString file = dir.file(S("in.mcb"));
    // The file holds two sections named Y; the import renames the second to "Y (1)".
    ASSERT_TRUE(MacroFile::Save(file, {{S("X"), {S("x1")}}, {S("Y"), {S("y1"), S("y2")}}, {S("Y"), {}}}).Ok());
    // A short byte sequence that the import must fail to read.
    const QString broken = TestFiles::Write(dir.file(S("broken.mcb")), QByteArray::fromHex("02000000020000"));
    const QString unusable = dir.file(S("unusable.mcb"));
    // One section of this file has a ':' in its name, which the import refuses.
    ASSERT_TRUE(MacroFile::Save(unusable, {{S("Fine"), {S("f")}}, {S("Tanks: north"), {S("t")}}}).Ok());

    EXPECT_FALSE(Show(TMacroEditor::Mode::Editor, [&] {
        Click(editor->MacroSection, SectionItem(S("B")));
        // B is open, at library index 1, before any import.
        ASSERT_EQ(editor->Library().OpenSection(), 1);

        // A broken file changes nothing.
        prompts.service.AnswerFile(broken);
        editor->ImportBtn->click();
        // The open-file dialog and the read error are the two prompts.
        ASSERT_EQ(prompts.service.shown().size(), 2);
        const auto &dialog = prompts.service.shown()[0];
        EXPECT_EQ(dialog.kind, ScriptedPromptService::Shown::OpenFile);
        EXPECT_EQ(dialog.dialog.caption, S("Import Macros File Name"));
        EXPECT_EQ(dialog.dialog.filter, S("Macros|*.mcb"));
        EXPECT_EQ(dialog.dialog.defaultSuffix, S("mcb"));
        // The directory is the QuestionDirectory set in SetUp.
        EXPECT_EQ(dialog.dialog.directory, dir.path());
        EXPECT_EQ(prompts.service.shown()[1].text, S("Cannot read Macro file."));
        EXPECT_EQ(prompts.service.shown()[1].caption, S("Error"));
        EXPECT_EQ(Library(), (QStringList{S("A: a"), S("B: b")}));
        EXPECT_EQ(Captions(editor->MacroSection), (QStringList{S("A"), S("B")}));

        // A section the handheld could not hold as a file refuses the
        // whole file, saying which section and why.
        prompts.service.clear();
        prompts.service.AnswerFile(unusable);
        editor->ImportBtn->click();
        ASSERT_EQ(prompts.service.shown().size(), 2);
        EXPECT_EQ(prompts.service.shown()[1].text,
                  S("Cannot import the macro file: macro section 'Tanks: north' contains ':' and cannot be a file name "
                    "on the handheld."));
        EXPECT_EQ(prompts.service.shown()[1].caption, S("Error"));
        EXPECT_EQ(Library(), (QStringList{S("A: a"), S("B: b")}));
        // The refused import leaves B open at index 1.
        EXPECT_EQ(editor->Library().OpenSection(), 1);

        prompts.service.clear();
        prompts.service.AnswerFile(file);
        editor->ImportBtn->click();
        EXPECT_EQ(prompts.service.shown().size(), 1);
        // The good file replaces the library; the duplicate Y becomes "Y (1)" with no macros.
        EXPECT_EQ(Library(), (QStringList{S("X: x1"), S("Y: y1, y2"), S("Y (1): ")}));
        EXPECT_EQ(Captions(editor->MacroSection), (QStringList{S("X"), S("Y"), S("Y (1)")}));
        // Index 1 stays open, now holding Y, so its macros and header are shown.
        EXPECT_EQ(editor->Library().OpenSection(), 1);
        EXPECT_EQ(Captions(editor->Macro), (QStringList{S("y1"), S("y2")}));
        EXPECT_EQ(editor->SelectedMacro->text(), S("Open Macro Section: Y"));
        // No item is selected in the section list, though a section is open.
        EXPECT_TRUE(editor->MacroSection->selectedItems().isEmpty());

        // A new section stores the open one's list first, selected item or not.
        editor->Macro->setFocus();
        // A macro added with Ctrl+N is typed in before a section is added.
        Key(Qt::Key_N, Qt::ControlModifier);
        TypeCaption(editor->Macro, S("y3"));
        ClickTool(editor->MacroSectionBar, editor->AddMacroSection);
        // Escape ends the new section's caption edit, keeping its proposed name.
        Key(Qt::Key_Escape);
        // y3 is part of Y, so the open list was stored before the new section was added.
        EXPECT_EQ(Library(), (QStringList{S("X: x1"), S("Y: y1, y2, y3"), S("Y (1): "), S("New Section: ")}));
        editor->CancelBtn->click();
    }));
    // Only OK writes the tables.
    EXPECT_EQ(Rows(), before);
}

// Covers export writing the library as shown, including unsaved edits, and reporting a file that
// cannot be written.
TEST_F(MacroEditorTest, ExportWritesWhatTheUserSees)
{
    StoreRows({{S("A"), {S("x"), S("y")}}, {S("B"), {}}});
    const QString file = dir.file(S("out.mcb"));
    Show(TMacroEditor::Mode::Editor, [&] {
        Click(editor->MacroSection, SectionItem(S("A")));
        editor->Macro->setFocus();
        Key(Qt::Key_N, Qt::ControlModifier);
        // z is added but never confirmed with OK, yet the export below includes it.
        TypeCaption(editor->Macro, S("z"));
        prompts.service.AnswerFile(file);
        editor->ExportBtn->click();
        ASSERT_EQ(prompts.service.shown().size(), 1);
        const auto &dialog = prompts.service.shown()[0];
        EXPECT_EQ(dialog.kind, ScriptedPromptService::Shown::SaveFile);
        EXPECT_EQ(dialog.dialog.caption, S("Export Macros File Name"));
        EXPECT_EQ(dialog.dialog.filter, S("Macros|*.mcb"));
        EXPECT_EQ(dialog.dialog.defaultSuffix, S("mcb"));
        EXPECT_EQ(dialog.dialog.directory, dir.path());

        // A file that cannot be written is reported by name.
        prompts.service.clear();
        // The path is inside a folder that does not exist, so the write fails.
        const QString unwritable = dir.file(S("missing/out.mcb"));
        prompts.service.AnswerFile(unwritable);
        editor->ExportBtn->click();
        ASSERT_EQ(prompts.service.shown().size(), 2);
        EXPECT_EQ(prompts.service.shown()[1].caption, S("Write Error"));
        // The message names the file with native separators.
        EXPECT_TRUE(prompts.service.shown()[1].text.contains(QDir::toNativeSeparators(unwritable)));
        EXPECT_EQ(prompts.service.shown()[1].icon, PromptService::Error);
        editor->CancelBtn->click();
    });
    // The file written by the first export reloads as A with x, y and z, and an empty B, though
    // the dialog was cancelled.
    const auto read = MacroFile::Load(file);
    ASSERT_TRUE(read.outcome.Ok());
    const std::vector<SMacroText> expected{{S("A"), {S("x"), S("y"), S("z")}}, {S("B"), {}}};
    EXPECT_EQ(read.sections, expected);
}

// Covers an OK whose write fails: the error is shown, the dialog stays open and the rows are kept.
TEST_F(MacroEditorTest, FailedOkIsShownAndKeepsTheEditorOpen)
{
    StoreRows({{S("A"), {S("a")}}});
    const QStringList before = Rows();
    // The trigger aborts only inserting a macro whose text is "boom", so the other rows could
    // still be written.
    db.Execute(S("CREATE TRIGGER Refuse BEFORE INSERT ON MacroText WHEN NEW.MacroText = 'boom' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(Show(TMacroEditor::Mode::Editor, [&] {
        Click(editor->MacroSection, SectionItem(S("A")));
        editor->Macro->setFocus();
        Key(Qt::Key_N, Qt::ControlModifier);
        TypeCaption(editor->Macro, S("boom"));
        editor->OkBtn->click();
        // The failed OK leaves the dialog showing.
        EXPECT_TRUE(editor->isVisible());
        ASSERT_EQ(prompts.service.shown().size(), 1);
        EXPECT_EQ(prompts.service.shown()[0].icon, PromptService::Error);
        EXPECT_TRUE(prompts.service.shown()[0].text.startsWith(S("The text macros could not be saved.")));
        // The rows already match the snapshot while the dialog is open, so the failed write
        // changed nothing.
        EXPECT_EQ(Rows(), before);
        editor->CancelBtn->click();
    }));
    // The following Cancel leaves the rows as they were.
    EXPECT_EQ(Rows(), before);
}
