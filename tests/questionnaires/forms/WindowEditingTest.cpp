// The questionnaire window driven as a user does: label edits ended every
// way there is, Delete on the tree, viewing a question, and the editor's
// insert-field menu with two questionnaires open.
#include "WindowFixture.h"

#include "documents/forms/RichTextEdit.h"
#include "questionnaires/forms/TFindForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <functional>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Sends a real press and release to the viewport at the centre of the node's rectangle. This way
// the tree's own selection and edit-on-click handling runs, rather than a bare setCurrentItem.
void ClickNode(TSectionForm *window, QTreeWidgetItem *node)
{
    QWidget *viewport = window->SectionTreeView->viewport();
    const QPoint at = window->SectionTreeView->visualItemRect(node).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

// Delivers the press and then the release synchronously through sendEvent, so the handlers have
// run by the time this returns.
void PressKey(QWidget *target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// The inline label editor is a QLineEdit child of the viewport. Only a visible one counts, and
// null means no rename is in progress.
QLineEdit *LabelEditor(TSectionForm *window)
{
    for (QLineEdit *e : window->SectionTreeView->viewport()->findChildren<QLineEdit *>()) {
        if (e->isVisible())
            return e;
    }
    return nullptr;
}

// With section below zero the top-level section names are listed; otherwise the subsection names
// of that section are listed. Sorting makes comparisons independent of order.
QStringList SectionNames(const QuestionnaireDocument &d, int section = -1)
{
    QStringList names;
    const int count = section < 0 ? d.SectionCount() : d.SubsectionCount(section);
    for (int i = 0; i < count; ++i)
        names.append(section < 0 ? d.SectionName(i) : d.SectionName(section, i));
    names.sort();
    return names;
}

// The tree shows what the document holds.
void ExpectTreeShowsDocument(TSectionForm *window, const char *name)
{
    const QuestionnaireDocument &d = *window->Document;
    EXPECT_EQ(window->RootNode->text(0), d.Name()) << name;
    // Compares the whole tree structure with the document's outline, so a stale or missing node
    // fails the check.
    QuestionnaireOutline shown = window->Outline();
    EXPECT_EQ(shown, d.Outline()) << name;
}

} // namespace

// A rename ends however the user ends it, and every way runs the same
// checks: a sibling's name and an empty name are refused, a new name of the
// questionnaire reaches its header and its save.
TEST_F(WindowFixture, EveryWayALabelEditEndsRunsTheSameChecks)
{
    StoreSmall();
    // Each way returns false where the user cannot take it (a disabled button).
    struct Way
    {
        const char *name;
        std::function<bool(TSectionForm *)> end;
    };
    // Builds a Way from a pointer to one of the window's actions. A disabled action is not
    // triggered, and that row is then skipped.
    auto button = [](QAction *TSectionForm::*action) {
        return [action](TSectionForm *w) {
            QAction *a = w->*action;
            if (!a->isEnabled())
                return false;
            a->trigger();
            return true;
        };
    };
    // Six ways times three targets gives 18 rows. Add Subsection is disabled on the subsection and
    // root targets, which leaves the 16 counted at the end.
    const Way ways[] = {
        {"Enter", [](TSectionForm *w) {
             PressKey(LabelEditor(w), Qt::Key_Return);
             QApplication::processEvents();
             return true;
         }},
        {"click on another node", [](TSectionForm *w) {
             ClickNode(w, Node(w, {1, 0, 0}));
             return true;
         }},
        {"Add Section", button(&TSectionForm::NewSection)},
        {"Add Subsection", button(&TSectionForm::SubSection)},
        {"Move Up", button(&TSectionForm::ToolbarButton971)},
        {"Move Down", button(&TSectionForm::MoveDownBtn)},
    };
    int taken = 0;
    struct Target
    {
        const char *name;
        QList<int> node;
        QString typed;
        std::function<void(TSectionForm *, const std::string &)> check;
    };
    // Node paths index from the root: {0, 1} is subsection B of section S0, {1} is section S1, and
    // an empty path is the root, which carries the questionnaire name.
    const Target targets[] = {
        {"subsection given a sibling's name", {0, 1}, S("A"),
         [this](TSectionForm *w, const std::string &row) {
             EXPECT_EQ(SectionNames(*w->Document, 0), (QStringList{S("A"), S("B")})) << row;
             EXPECT_EQ(prompts.service.messageTexts(),
                       QStringList{S("Error renaming subsection 'B' to 'A': a section with that name already exists, "
                                     "please choose another name.")})
                 << row;
         }},
        {"section emptied", {1}, QString(),
         [this](TSectionForm *w, const std::string &row) {
             EXPECT_TRUE(SectionNames(*w->Document).contains(S("S1"))) << row;
             EXPECT_FALSE(SectionNames(*w->Document).contains(QString())) << row;
             EXPECT_TRUE(prompts.service.shown().isEmpty()) << row;
         }},
        {"questionnaire renamed", {}, S("Renamed"),
         [this](TSectionForm *w, const std::string &row) {
             EXPECT_EQ(w->Document->Name(), S("Renamed")) << row;
             EXPECT_EQ(w->windowTitle(), S("Renamed")) << row;
             EXPECT_TRUE(w->IsModified()) << row;
             // Saving clears the modified flag, and the count shows that the new name reached the
             // Questionnaires table.
             w->Save();
             EXPECT_FALSE(w->IsModified()) << row;
             EXPECT_EQ(count(S("SELECT count(*) FROM Questionnaires WHERE Name = 'Renamed'")), 1) << row;
             // Drops the row the save wrote and reloads the list, so later rows open Small as it
             // was stored.
             db.Execute(S("DELETE FROM Questionnaires WHERE Name = 'Renamed'"));
             questions->LoadQuestionnaireList();
         }},
    };
    for (const Way &way : ways) {
        for (const Target &target : targets) {
            const std::string row = std::string(way.name) + ", " + target.name;
            // A fresh window per row keeps one row's rename from carrying into the next.
            TSectionForm *window = Open(S("Small"));
            ASSERT_NE(window, nullptr) << row;
            prompts.service.clear();
            // A click on the node already selected would start a rename of its own.
            if (window->SectionTreeView->currentItem() != Node(window, target.node))
                ClickNode(window, Node(window, target.node));
            // F2 starts the inline rename on the current node, so the editor must exist right
            // after.
            PressKey(window->SectionTreeView, Qt::Key_F2);
            QLineEdit *editor = LabelEditor(window);
            ASSERT_NE(editor, nullptr) << row;
            editor->setText(target.typed);
            const bool ended = way.end(window);
            // An edit the command itself opened is left as it stands.
            if (QLineEdit *opened = LabelEditor(window))
                PressKey(opened, Qt::Key_Escape);
            if (ended) {
                ++taken;
                target.check(window, row);
                ExpectTreeShowsDocument(window, row.c_str());
            }
            // Answers the save question on close with No, discarding whatever the row changed.
            prompts.service.AnswerMessage(PromptService::IdNo);
            ASSERT_TRUE(Close(window)) << row;
            prompts.service.clear();
        }
    }
    EXPECT_EQ(taken, 16); // Add Subsection is there for sections only
}

// Delete on a selected node asks and deletes as the menu command does; the
// root has nothing to delete. F2 renames a section, Enter on it does nothing.
TEST_F(WindowFixture, DeleteKeyOnTheTree)
{
    StoreSmall();
    struct Case
    {
        const char *name;
        QList<int> node;
        QString asked;
        QStringList sections;     // sorted, after the answer Yes
        QStringList subsectionsOfS0;
        int questions;
    };
    // Small has sections S0 and S1, with S0 holding A and B, and six questions in all. Deleting a
    // section or a subsection leaves the question count at 6, and only deleting q1 brings it to 5.
    // The root asks nothing and changes nothing.
    const Case cases[] = {
        {"section", {1}, S("Section S1 has 1 subsection delete anyway?"), {S("S0")}, {S("A"), S("B")}, 6},
        {"subsection", {0, 1}, S("Subsection B has 1 question delete anyway?"), {S("S0"), S("S1")}, {S("A")}, 6},
        {"question", {0, 0, 1}, S("Do you wish to delete the question 'q1'?\n(Question Number: 1)"), {S("S0"), S("S1")},
         {S("A"), S("B")}, 5},
        {"root", {}, QString(), {S("S0"), S("S1")}, {S("A"), S("B")}, 6},
    };
    for (const Case &c : cases) {
        TSectionForm *window = Open(S("Small"));
        ASSERT_NE(window, nullptr) << c.name;
        prompts.service.clear();
        if (window->SectionTreeView->currentItem() != Node(window, c.node))
            ClickNode(window, Node(window, c.node));
        ASSERT_EQ(window->SectionTreeView->currentItem(), Node(window, c.node)) << c.name;
        // The answer is queued before the key so that the confirmation Delete raises is answered
        // Yes.
        prompts.service.AnswerMessage(PromptService::IdYes);
        PressKey(window->SectionTreeView, Qt::Key_Delete);
        EXPECT_EQ(prompts.service.messageTexts(), c.asked.isEmpty() ? QStringList() : QStringList{c.asked}) << c.name;
        EXPECT_EQ(SectionNames(*window->Document), c.sections) << c.name;
        EXPECT_EQ(SectionNames(*window->Document, 0), c.subsectionsOfS0) << c.name;
        EXPECT_EQ(window->Document->QuestionCount(), c.questions) << c.name;
        ExpectTreeShowsDocument(window, c.name);
        prompts.service.clear();
        // After a delete, closing asks whether to save; answering No discards the delete.
        prompts.service.AnswerMessage(PromptService::IdNo);
        ASSERT_TRUE(Close(window)) << c.name;
        prompts.service.clear();
    }

    TSectionForm *window = Open(S("Small"));
    ClickNode(window, Node(window, {1}));
    // Return on a section opens neither an editor nor a prompt, while F2 opens the rename with the
    // section's current name.
    PressKey(window->SectionTreeView, Qt::Key_Return);
    EXPECT_EQ(LabelEditor(window), nullptr);
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    PressKey(window->SectionTreeView, Qt::Key_F2);
    ASSERT_NE(LabelEditor(window), nullptr);
    EXPECT_EQ(LabelEditor(window)->text(), S("S1"));
}

// Viewing a question whose text holds line breaks leaves it as stored.
TEST_F(WindowFixture, ViewingAQuestionKeepsItsLineBreaks)
{
    StoreSmall();
    // The stored text uses CRLF line breaks and is written straight to the database before the
    // window opens, so the window loads it that way.
    const QString stored = S("Tanks on site?\r\nList each one.\r\n");
    db.Execute(S("UPDATE Questions SET Question = ? WHERE QuestionNum = 1"), {stored});
    struct Case
    {
        const char *name;
        std::function<void(TQuestionnaireForm &)> act;
        bool modified;
        QString text;
    };
    // Only the edited case marks the window modified. Its text comes back with LF breaks only,
    // because the edit box's plain text holds "\n", while the untouched cases must keep the CRLF
    // text.
    const Case cases[] = {
        {"OK", [](TQuestionnaireForm &e) { e.findChild<QPushButton *>(S("OkBtn"))->click(); }, false, stored},
        {"Next, then OK",
         [](TQuestionnaireForm &e) {
             e.NextToolBtn->trigger();
             e.findChild<QPushButton *>(S("OkBtn"))->click();
         },
         false, stored},
        {"Previous, Next, Cancel",
         [](TQuestionnaireForm &e) {
             e.PrevToolBtn->trigger();
             e.NextToolBtn->trigger();
             e.findChild<QPushButton *>(S("CancelBtn"))->click();
         },
         false, stored},
        {"edited, then OK",
         [](TQuestionnaireForm &e) {
             e.Question->setPlainText(e.Question->toPlainText() + S(" Edited"));
             e.findChild<QPushButton *>(S("OkBtn"))->click();
         },
         true, S("Tanks on site?\nList each one.\n Edited")},
    };
    for (const Case &c : cases) {
        TSectionForm *window = Open(S("Small"));
        ASSERT_NE(window, nullptr) << c.name;
        ASSERT_EQ(window->Document->Questions()[1].Question, stored) << c.name;
        DialogScript script;
        // The handler clicks the buttons itself, so the outcome is judged by the document and the
        // database, not by the Rejected value returned.
        script.Add<TQuestionnaireForm>([&c](TQuestionnaireForm &e) {
            EXPECT_EQ(e.CurrentIndex(), 1) << c.name;
            c.act(e);
            return int(QDialog::Rejected);
        });
        ClickNode(window, Node(window, {0, 0, 1}));
        // Return on a question node opens the question editor, here on question index 1.
        PressKey(window->SectionTreeView, Qt::Key_Return);
        EXPECT_EQ(script.shown, 1) << c.name;
        EXPECT_EQ(window->IsModified(), c.modified) << c.name;
        EXPECT_EQ(window->Document->Questions()[1].Question, c.text) << c.name;
        // Saving and reading back through ReadQuestions shows that the stored text matches the
        // document; the row is then reset for the next case.
        window->Save();
        EXPECT_EQ(QuestionnaireDatabase::ReadQuestions(db, S("Small"))[1].Question, c.text) << c.name;
        db.Execute(S("UPDATE Questions SET Question = ? WHERE QuestionNum = 1"), {stored});
        ASSERT_TRUE(Close(window)) << c.name;
    }
}

// The question editor from the keyboard: it opens in the question's text,
// Tab leaves the text for Type and Report section (Shift+Tab comes back)
// and puts no tab into the question.
TEST_F(WindowFixture, QuestionEditorTabMovesThroughItsFieldsAndKeepsTabsOutOfTheText)
{
    StoreSmall();
    TSectionForm *window = Open(S("Small"));
    ASSERT_NE(window, nullptr);
    DialogScript script;
    script.Add<TQuestionnaireForm>([](TQuestionnaireForm &e) {
        // The editor opens with focus already in the question text.
        EXPECT_EQ(e.focusWidget(), e.Question);
        e.Question->setFocus(); // the rest of the walk from the question all the same
        QTest::keyClick(e.Question, Qt::Key_End);
        QTest::keyClicks(e.Question, S(" now"));
        const struct
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            QWidget *reached;
        } steps[] = {
            {Qt::Key_Tab, Qt::NoModifier, e.QuestionType},
            {Qt::Key_Backtab, Qt::ShiftModifier, e.Question},
            {Qt::Key_Tab, Qt::NoModifier, e.QuestionType},
            {Qt::Key_Tab, Qt::NoModifier, e.ReportSection},
            {Qt::Key_Tab, Qt::NoModifier, e.SectionReplace},
        };
        for (const auto &step : steps) {
            QTest::keyClick(e.focusWidget(), step.key, step.modifiers);
            // Focus may land on a child of the expected widget, such as the line edit inside a
            // combo box, so the parent counts as well.
            EXPECT_EQ(e.focusWidget() == step.reached || e.focusWidget()->parentWidget() == step.reached, true)
                << e.focusWidget()->objectName().toStdString();
        }
        // Tab and Backtab only moved focus: the text gained " now" and no tab character.
        EXPECT_EQ(e.Question->toPlainText(), S("q1 now"));
        e.findChild<QPushButton *>(S("OkBtn"))->click();
        return int(QDialog::Rejected);
    });
    ClickNode(window, Node(window, {0, 0, 1}));
    PressKey(window->SectionTreeView, Qt::Key_Return);
    EXPECT_EQ(script.shown, 1);
    // The OK click stored the edit even though the handler returns Rejected, and the tree label
    // holds no tab either.
    EXPECT_EQ(window->Document->Questions()[1].Question, S("q1 now"));
    EXPECT_EQ(Node(window, {0, 0, 1})->text(0).contains(QLatin1Char('\t')), false);
}

// With two questionnaires open, a merge field chosen in the question editor
// of the one that is not active (opened from its search window) goes into
// that editor's report text.
TEST_F(WindowFixture, InsertFieldGoesToTheEditorThatIsOpen)
{
    // Two questionnaires with the same layout, so question q1 exists in both.
    Store(S("One"), 2, {SSection{S("S"), {SSubsection{S("A"), {0, 1}}}}}, 6);
    Store(S("Two"), 2, {SSection{S("S"), {SSubsection{S("A"), {0, 1}}}}}, 6);
    TSectionForm *one = Open(S("One"));
    TSectionForm *two = Open(S("Two"));
    ASSERT_TRUE(one && two);
    TFindForm *find = nullptr;
    {
        // The new search window is the one Find1 added, found by comparing the child count before
        // and after.
        const int before = int(two->findChildren<TFindForm *>().size());
        two->Find1->trigger();
        const QList<TFindForm *> forms = two->findChildren<TFindForm *>();
        ASSERT_EQ(forms.size(), before + 1);
        find = forms.last();
    }
    // Activating One makes Two's window inactive, while Two's search window can still drive it.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(one->parentWidget()));
    ASSERT_EQ(area->currentSubWindow()->widget(), one);

    find->Search->setText(S("q1"));
    find->Question->setChecked(true);
    // Searching q1 in question text alone gives exactly one hit in Two.
    find->Find->click();
    ASSERT_EQ(find->Result->topLevelItemCount(), 1);

    QByteArray twoText, oneText;
    DialogScript script;
    script.Add<TQuestionnaireForm>([&](TQuestionnaireForm &e) {
        EXPECT_EQ(&e, two->QuestionEditor);
        // The insert menu targets the response text of the tab shown, so ResponseTabOne is made
        // current first.
        e.PageControl1->setCurrentWidget(e.ResponseTabOne);
        bool found = false;
        for (QAction *field : e.InsertMenu->actions()) {
            if (field->text() == QLatin1String("Gallons")) {
                field->trigger();
                found = true;
            }
        }
        EXPECT_TRUE(found);
        // Both editors' response text is saved as RTF for comparison after the dialog ends; only
        // Two's must hold the Gallons merge field.
        twoText = e.ResponseText->SaveRtf();
        oneText = one->QuestionEditor->ResponseText->SaveRtf();
        return int(QDialog::Rejected);
    });
    find->Result->setCurrentItem(find->Result->topLevelItem(0));
    // Double-clicking the hit opens Two's question editor, which the script handles.
    find->ResultDblClick();
    EXPECT_EQ(script.shown, 1);
    EXPECT_TRUE(twoText.contains("MERGEFIELD Gallons"));
    EXPECT_FALSE(oneText.contains("MERGEFIELD"));
    EXPECT_EQ(commands.size(), 1);
}
