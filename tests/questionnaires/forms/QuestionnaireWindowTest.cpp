#include "WindowFixture.h"

#include "testing/RecordingWordEngine.h"
#include "documents/WordEngineError.h"
#include "documents/forms/RichTextEdit.h"
#include "questionnaires/forms/TNewQuestionnaireForm.h"
#include "questionnaires/forms/TOpenQuestionnaireForm.h"
#include "questionnaires/forms/TQuestionGeneralForm.h"
#include "common/FlatOdtTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <set>

namespace {
// Fills one page of the question editor: text, type, choices, two report texts.
void FillPage(TQuestionnaireForm &editor, const QString &text, int position)
{
    editor.Question->setPlainText(text);
    editor.QuestionType->setCurrentIndex(position);
    editor.QuestionTypeChosen(position);
    const int k = MultipleChoiceCount(QuestionTypeCodeAt(position));
    for (int r = 0; r < k; ++r)
        editor.MultipleAnswers->item(r, 1)->setText(text + QStringLiteral(" choice %1").arg(r + 1));
    editor.ResponseText->InputText(text + QStringLiteral(" first "));
    // A merge field from the insert menu, routed through the main window.
    const QList<QAction *> fields = editor.InsertMenu->actions();
    for (QAction *field : fields) {
        if (!field->isSeparator() && field->isEnabled()) {
            field->trigger();
            break;
        }
    }
    if (editor.ResponseCombo->count() > 1) {
        editor.ResponseCombo->setCurrentIndex(1);
        editor.ResponseComboChange(1);
        editor.ResponseText->InputText(text + QStringLiteral(" second"));
    }
}

struct Snapshot {
    std::vector<tagRQuestion> questions;
    std::vector<CharPointer> texts;
    QString outline;
};

// The window's questionnaire in tree order, as saving writes it.
Snapshot Take(TSectionForm *window)
{
    Snapshot s;
    const QuestionnaireOutline outline = window->Outline();
    for (size_t sec = 0; sec < outline.size(); ++sec) {
        for (size_t sub = 0; sub < outline[sec].Subsections.size(); ++sub) {
            for (qint32 index : outline[sec].Subsections[sub].Questions) {
                tagRQuestion q = window->Document->Questions()[size_t(index)];
                q.QuestionSection = PackQuestionSection(int(sec), int(sub));
                s.questions.push_back(q);
                s.texts.push_back(window->Document->ReportTexts().Entry(index));
            }
        }
    }
    s.outline = window->OutlineText();
    return s;
}
} // namespace

// A questionnaire built from nothing through the windows: sections,
// subsections, questions of every type with choices and report texts with
// merge fields; saved, closed and opened again unchanged.
TEST_F(WindowFixture, BuiltFromNothingSavedAndReopenedUnchanged)
{
    DialogScript script;
    script.Add<TNewQuestionnaireForm>([](TNewQuestionnaireForm &form) {
        form.Name->setText(QStringLiteral("Phase One"));
        form.Standard->setText(QStringLiteral("ASTM E1527"));
        form.OkBtn->click();
        return int(QDialog::Rejected);
    });
    questions->NewQuestionnaire();
    TSectionForm *window = questions->FindWindow(QStringLiteral("Phase One"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Questionnaires WHERE Name = 'Phase One'")), 1);
    EXPECT_EQ(recent, QStringList{QStringLiteral("Phase One")});
    EXPECT_FALSE(window->IsModified()); // saved at once

    window->SectionTreeView->setCurrentItem(window->RootNode);
    window->NewSectionClick();
    TypeLabel(window, QStringLiteral("Site"));
    window->NewSectionClick();
    TypeLabel(window, QStringLiteral("History"));
    Select(window, {0});
    window->SubSectionClick();
    TypeLabel(window, QStringLiteral("Grounds"));
    Select(window, {1});
    window->SubSectionClick(); // keeps "New Subsection"
    TypeLabel(window, QStringLiteral("New Subsection"));
    EXPECT_EQ(window->OutlineText(),
              QStringLiteral("Phase One\r\n\tSite\r\n\t\tGrounds\r\n\tHistory\r\n\t\tNew Subsection"));

    // One question through the add command, the other 18 types inserted in the editor.
    script.Add<TQuestionnaireForm>([](TQuestionnaireForm &editor) {
        for (int p = 0; p < QuestionTypeComboCount; ++p) {
            if (p > 0)
                editor.InsertBtnClick();
            FillPage(editor, QStringLiteral("Question %1").arg(p), p);
        }
        editor.OkBtn->trigger();
        return int(QDialog::Rejected);
    });
    Select(window, {0, 0});
    window->NewQuestionClick();
    ASSERT_EQ(window->Document->Questions().size(), size_t(QuestionTypeComboCount));
    EXPECT_FALSE(commands.isEmpty());
    // Move the last question to the other section's subsection by a drop.
    Select(window, {0, 0, 18});
    window->SectionTreeStartDrag();
    window->SectionTreeDragDrop(Node(window, {1, 0}));
    window->SectionTreeEndDrag(Node(window, {1, 0}));
    EXPECT_EQ(Node(window, {1, 0})->childCount(), 1);
    EXPECT_TRUE(window->IsModified());

    const Snapshot before = Take(window);
    for (size_t i = 0; i < before.questions.size(); ++i) {
        EXPECT_TRUE(before.texts[i].Texts[0].contains(QStringLiteral("MERGEFIELD"))) << i;
        EXPECT_FALSE(before.texts[i].Texts[0].isEmpty()) << i;
    }
    window->Save();
    EXPECT_FALSE(window->IsModified());
    EXPECT_TRUE(Close(window)); // nothing to ask
    EXPECT_TRUE(prompts.service.shown().isEmpty()) << prompts.service.messageTexts().join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(questions->FindWindow(QStringLiteral("Phase One")), nullptr);

    TSectionForm *again = Open(QStringLiteral("Phase One"));
    ASSERT_NE(again, nullptr);
    const Snapshot after = Take(again);
    EXPECT_EQ(after.outline, before.outline);
    ASSERT_EQ(after.questions.size(), before.questions.size());
    for (size_t i = 0; i < before.questions.size(); ++i) {
        EXPECT_EQ(after.questions[i], before.questions[i]) << i;
        EXPECT_EQ(after.texts[i], before.texts[i]) << i;
    }
    // Every type is there once, with its choices.
    std::set<int> codes;
    for (const tagRQuestion &q : after.questions)
        codes.insert(QuestionTypeCode(q.Type));
    EXPECT_EQ(codes.size(), size_t(QuestionTypeComboCount));
    EXPECT_FALSE(again->IsModified());
}

// The close prompt: Cancel keeps the window and asks again next time, No
// closes without saving, Yes saves; a failed save keeps the window open.
TEST_F(WindowFixture, ClosePromptYesNoCancel)
{
    StoreSmall();
    const QStringList stored = dumpAll();
    TSectionForm *window = Open(QStringLiteral("Small"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->OutlineText(),
              QStringLiteral("Small\r\n\tS0\r\n\t\tA\r\n\t\t\tq0\r\n\t\t\tq1\r\n\t\t\tq2\r\n\t\tB\r\n\t\t\tq3\r\n\tS1\r\n\t\tC\r\n\t\t\tq4\r\n\t\t\tq5"));

    window->SectionTreeEditing(Node(window, {1}));
    window->SectionTreeEdited(Node(window, {1}), QStringLiteral("Renamed"));
    prompts.service.AnswerMessage(PromptService::IdCancel);
    EXPECT_FALSE(Close(window));
    prompts.service.AnswerMessage(PromptService::IdCancel);
    EXPECT_FALSE(Close(window)); // asked again
    ASSERT_EQ(prompts.service.shown().size(), 2);
    EXPECT_EQ(prompts.service.shown()[1].caption, QStringLiteral("Save?"));
    EXPECT_EQ(prompts.service.shown()[1].text,
              QStringLiteral("Changes have been made to the questionnaire 'Small'\nWould you like to save these changes?"));
    EXPECT_EQ(prompts.service.shown()[1].buttons, PromptService::YesNoCancel);
    EXPECT_EQ(Node(window, {1})->text(0), QStringLiteral("Renamed")); // changes kept

    // Yes with a save that fails: the window stays, with its changes.
    db.Execute(QStringLiteral("ALTER TABLE Reports RENAME TO ReportsAway"));
    prompts.service.AnswerMessage(PromptService::IdYes);
    EXPECT_FALSE(Close(window));
    db.Execute(QStringLiteral("ALTER TABLE ReportsAway RENAME TO Reports"));
    EXPECT_EQ(dumpAll(), stored);

    prompts.service.AnswerMessage(PromptService::IdNo);
    EXPECT_TRUE(Close(window));
    EXPECT_EQ(dumpAll(), stored);

    window = Open(QStringLiteral("Small"));
    window->SectionTreeEditing(Node(window, {1}));
    window->SectionTreeEdited(Node(window, {1}), QStringLiteral("Renamed"));
    prompts.service.AnswerMessage(PromptService::IdYes);
    EXPECT_TRUE(Close(window));
    EXPECT_EQ(dump(QStringLiteral("Sections")).join(QLatin1Char(';')).count(QStringLiteral("Renamed")), 1);
}

TEST_F(WindowFixture, MoveCopyPasteAndDragKeepReportTexts)
{
    StoreSmall();
    TSectionForm *window = Open(QStringLiteral("Small"));
    ASSERT_NE(window, nullptr);

    // Move up: q1 before q0; the first section cannot move up.
    Select(window, {0, 0, 1});
    window->MoveUpClick();
    Select(window, {0});
    window->MoveUpClick();
    // Copy q4 and paste it after the first question of A.
    Select(window, {1, 0, 0});
    window->CopyQuestionClick();
    EXPECT_TRUE(window->PasteQuestion->isEnabled());
    Select(window, {0, 0, 0});
    window->PasteQuestionClick();
    EXPECT_FALSE(window->PasteQuestion->isEnabled());
    // Drag the last question of A (the pasted copy took index 6 from it) onto subsection C, where it
    // goes last in index order.
    Select(window, {0, 0, 3});
    window->SectionTreeStartDrag();
    window->SectionTreeDragOver(Node(window, {1, 0, 0}));
    EXPECT_EQ(SectionTree::ImageIndex(Node(window, {1, 0, 0})), 2);
    window->SectionTreeDragOver(Node(window, {1, 0}));
    EXPECT_EQ(SectionTree::ImageIndex(Node(window, {1, 0, 0})), 10);
    window->SectionTreeDragDrop(Node(window, {1, 0}));
    window->SectionTreeEndDrag(Node(window, {1, 0}));
    // Drag within C: its last question onto its first.
    EXPECT_EQ(Node(window, {1, 0, 2})->text(0), QStringLiteral("q2"));
    Select(window, {1, 0, 2});
    window->SectionTreeStartDrag();
    window->SectionTreeDragDrop(Node(window, {1, 0, 0}));
    window->SectionTreeEndDrag(Node(window, {1, 0, 0}));
    // Subsection B dropped on S1 becomes its last subsection.
    Select(window, {0, 1});
    window->SectionTreeStartDrag();
    window->SectionTreeDragDrop(Node(window, {1}));
    window->SectionTreeEndDrag(Node(window, {1}));
    // Move section S1 up above S0.
    Select(window, {1});
    window->MoveUpClick();

    EXPECT_EQ(window->OutlineText(),
              QStringLiteral("Small\r\n\tS1\r\n\t\tC\r\n\t\t\tq2\r\n\t\t\tq4\r\n\t\t\tq5\r\n\t\tB\r\n\t\t\tq3\r\n\tS0\r\n\t\tA\r\n\t\t\tq1\r\n\t\t\tq4\r\n\t\t\tq0"));
    window->Save();
    EXPECT_EQ(StoredQuestions(QStringLiteral("Small")),
              (QStringList{"q2@0.0|q2 r0|q2 r1", "q4@0.0|q4 r0|q4 r1", "q5@0.0|q5 r0|q5 r1", "q3@0.1|q3 r0|q3 r1",
                           "q1@1.0|q1 r0|q1 r1", "q4@1.0|q4 r0|q4 r1", "q0@1.0|q0 r0|q0 r1"}));
    ASSERT_TRUE(Close(window));
    window = Open(QStringLiteral("Small"));
    EXPECT_EQ(window->OutlineText(),
              QStringLiteral("Small\r\n\tS1\r\n\t\tC\r\n\t\t\tq2\r\n\t\t\tq4\r\n\t\t\tq5\r\n\t\tB\r\n\t\t\tq3\r\n\tS0\r\n\t\tA\r\n\t\t\tq1\r\n\t\t\tq4\r\n\t\t\tq0"));

    // Wrong kinds of node explain themselves.
    Select(window, {0});
    window->CopyQuestionClick();
    window->PasteQuestionClick();
    EXPECT_EQ(prompts.service.messageTexts(),
              (QStringList{"Can not copy sections or subsections.",
                           "Can not paste into  sections. Select a subsection or question."}));
}

TEST_F(WindowFixture, DeleteAddAndRename)
{
    StoreSmall();
    StoreSmall(QStringLiteral("Other"));
    TSectionForm *window = Open(QStringLiteral("Small"));
    ASSERT_NE(window, nullptr);

    // A question: asked with its index; later indexes move down.
    Select(window, {0, 0, 1});
    prompts.service.AnswerMessage(PromptService::IdYes);
    window->DeleteMenuItemClick();
    EXPECT_EQ(prompts.service.shown().last().text,
              QStringLiteral("Do you wish to delete the question 'q1'?\n(Question Number: 1)"));
    EXPECT_EQ(window->Document->Questions().size(), size_t(5));
    EXPECT_EQ(Node(window, {1, 0, 0})->data(0, SectionTree::QuestionRole).toInt(), 3);
    // A section: No keeps it, Yes deletes it and renumbers the rest.
    Select(window, {0});
    prompts.service.AnswerMessage(PromptService::IdNo);
    window->DeleteMenuItemClick();
    EXPECT_EQ(prompts.service.shown().last().text, QStringLiteral("Section S0 has 2 subsections delete anyway?"));
    EXPECT_EQ(window->RootNode->childCount(), 2);
    prompts.service.AnswerMessage(PromptService::IdYes);
    window->DeleteMenuItemClick();
    EXPECT_EQ(window->RootNode->childCount(), 1);
    Select(window, {0, 0});
    prompts.service.AnswerMessage(PromptService::IdNo);
    window->DeleteMenuItemClick();
    EXPECT_EQ(prompts.service.shown().last().text, QStringLiteral("Subsection C has 2 questions delete anyway?"));
    // The root: nothing.
    const int before = int(prompts.service.shown().size());
    Select(window, {});
    window->DeleteMenuItemClick();
    EXPECT_EQ(prompts.service.shown().size(), before);

    // Added names are unique among siblings.
    window->NewSectionClick();
    TypeLabel(window, QStringLiteral("New Section"));
    window->NewSectionClick();
    TypeLabel(window, QStringLiteral("New Section (1)"));
    window->NewSectionClick();
    TypeLabel(window, QStringLiteral("New Section (2)"));
    // A sibling's name is refused; the old name stays.
    window->SectionTreeEditing(Node(window, {2}));
    window->SectionTreeEdited(Node(window, {2}), QStringLiteral("S1"));
    EXPECT_EQ(Node(window, {2})->text(0), QStringLiteral("New Section (1)"));
    EXPECT_EQ(prompts.service.shown().last().text,
              QStringLiteral("Error renaming section 'New Section (1)' to 'S1': a section with that name already "
                             "exists, please choose another name."));
    // The questionnaire cannot take another stored questionnaire's name.
    window->SectionTreeEditing(window->RootNode);
    window->SectionTreeEdited(window->RootNode, QStringLiteral("Other"));
    EXPECT_EQ(window->Document->Name(), QStringLiteral("Small"));
    EXPECT_EQ(window->RootNode->text(0), QStringLiteral("Small"));
    EXPECT_EQ(prompts.service.shown().last().caption, QStringLiteral("Error renaming questionnaire"));

    window->Save();
    EXPECT_EQ(StoredQuestions(QStringLiteral("Small")), (QStringList{"q4@0.0|q4 r0|q4 r1", "q5@0.0|q5 r0|q5 r1"}));
    EXPECT_EQ(StoredQuestions(QStringLiteral("Other")).size(), 6);
}

// The properties dialog changes the entry found by name, marks the window
// modified and refuses another questionnaire's name.
TEST_F(WindowFixture, PropertiesDialog)
{
    StoreSmall(QStringLiteral("Alpha"));
    StoreSmall(QStringLiteral("Beta"));
    TSectionForm *window = Open(QStringLiteral("Beta"));
    ASSERT_NE(window, nullptr);
    // A re-sort after the window opened makes its stored index stale.
    std::reverse(questions->List.QuestionnaireEntries.begin(), questions->List.QuestionnaireEntries.end());

    DialogScript script;
    script.Add<TQuestionGeneralForm>([](TQuestionGeneralForm &form) {
        form.NameEdit->setText(QStringLiteral("Alpha"));
        form.OkBtn->click(); // refused, stays open
        EXPECT_TRUE(form.isVisible());
        return int(QDialog::Rejected);
    });
    script.Add<TQuestionGeneralForm>([](TQuestionGeneralForm &form) {
        EXPECT_EQ(form.NameEdit->text(), QStringLiteral("Beta"));
        form.StandardEdit->setText(QStringLiteral("New Standard"));
        form.OkBtn->click();
        return int(QDialog::Rejected);
    });
    window->GeneralMenuItemClick();
    EXPECT_FALSE(window->IsModified());
    window->GeneralMenuItemClick();
    EXPECT_TRUE(window->IsModified());
    const int beta = questions->List.Find(QStringLiteral("Beta"));
    const int alpha = questions->List.Find(QStringLiteral("Alpha"));
    EXPECT_EQ(questions->List.QuestionnaireEntries[size_t(beta)].Standard, QStringLiteral("New Standard"));
    EXPECT_EQ(questions->List.QuestionnaireEntries[size_t(alpha)].Standard, QStringLiteral("Std"));
    EXPECT_EQ(window->Document->Standard(), QStringLiteral("New Standard"));
}

// The question editor's store rules.
TEST_F(WindowFixture, EditorStoreRules)
{
    Store(QStringLiteral("Rules"), 3, {SSection{QStringLiteral("S"), {SSubsection{QStringLiteral("A"), {0, 1, 2}}}}});
    // Question 1 of a type no editor knows, question 2 with a keyword the template lacks.
    db.Execute(QStringLiteral("UPDATE Questions SET Type = 10 WHERE QuestionNum = 1"));
    db.Execute(QStringLiteral("UPDATE Questions SET ReportSection = 'Gone' WHERE QuestionNum = 2"));
    TSectionForm *window = Open(QStringLiteral("Rules"));
    ASSERT_NE(window, nullptr);
    TQuestionnaireForm &editor = *window->QuestionEditor;
    editor.SetKeywords({QStringLiteral("Site"), QStringLiteral("Records")});

    DialogScript script;
    script.Add<TQuestionnaireForm>([](TQuestionnaireForm &e) {
        // Question 0: a change of type alone.
        e.QuestionType->setCurrentIndex(1);
        e.QuestionTypeChosen(1);
        // Emptying the first report text and switching responses stores it empty.
        e.ResponseText->SelectAll();
        e.ResponseText->textCursor().removeSelectedText();
        e.ResponseCombo->setCurrentIndex(1);
        e.ResponseComboChange(1);
        e.NextBtnClick();
        // Question 1: unknown type, shown without a type; its text is edited.
        EXPECT_EQ(e.QuestionType->currentIndex(), -1);
        e.Question->setPlainText(QStringLiteral("q1 edited"));
        e.NextBtnClick();
        // Question 2: the keyword stays.
        EXPECT_EQ(e.ReportSection->currentText(), QStringLiteral("Gone"));
        e.OkBtn->trigger();
        return int(QDialog::Rejected);
    });
    window->OpenQuestion(0);
    EXPECT_TRUE(window->Document->IsModified());
    const auto &qs = window->Document->Questions();
    EXPECT_EQ(qs[0].Type, QuestionTypeCodeAt(1));
    EXPECT_EQ(qs[1].Type, 10);
    EXPECT_EQ(qs[1].Question, QStringLiteral("q1 edited"));
    EXPECT_EQ(qs[2].ReportSection, QStringLiteral("Gone"));
    EXPECT_EQ(window->Document->ReportText(0, 0), QString());
    EXPECT_EQ(PlainOf(window->Document->ReportText(0, 1)), QStringLiteral("q0 r1"));
    EXPECT_EQ(PlainOf(window->Document->ReportText(1, 0)), QStringLiteral("q1 r0"));
    EXPECT_EQ(Node(window, {0, 0, 1})->text(0), QStringLiteral("q1"));
    EXPECT_EQ(Node(window, {0, 0, 2})->text(0), QStringLiteral("q2"));

    window->Save();
    const std::vector<tagRQuestion> stored = QuestionnaireDatabase::ReadQuestions(db, QStringLiteral("Rules"));
    ASSERT_EQ(stored.size(), size_t(3));
    EXPECT_EQ(stored[1].Type, 10);
    EXPECT_EQ(stored[2].ReportSection, QStringLiteral("Gone"));
    EXPECT_EQ(ReportTextFile::FromDatabase(db, QStringLiteral("Rules")).Texts[0].Texts[0], QString());
}

// Insert and delete in the editor; a question with nowhere to go still gets a node.
TEST_F(WindowFixture, EditorInsertAndDelete)
{
    // The first section has no subsection; the questions stand in the second.
    Store(QStringLiteral("Ins"), 3,
          {SSection{QStringLiteral("Empty"), {}}, SSection{QStringLiteral("S"), {SSubsection{QStringLiteral("A"), {0, 1, 2}}}}});
    TSectionForm *window = Open(QStringLiteral("Ins"));
    ASSERT_NE(window, nullptr);
    DialogScript script;
    script.Add<TQuestionnaireForm>([](TQuestionnaireForm &e) {
        e.InsertBtnClick(); // after question 1
        EXPECT_EQ(e.CurrentIndex(), 2);
        EXPECT_EQ(e.Question->toPlainText(), QStringLiteral("New Question"));
        e.Question->setPlainText(QStringLiteral("Inserted"));
        e.EndBtnClick();
        e.DeleteBtnClick(); // the last one, q2
        EXPECT_EQ(e.CurrentIndex(), 2);
        e.OkBtn->trigger();
        return int(QDialog::Rejected);
    });
    window->OpenQuestion(1);
    const auto &qs = window->Document->Questions();
    ASSERT_EQ(qs.size(), size_t(3));
    EXPECT_EQ(qs[2].Question, QStringLiteral("Inserted"));
    EXPECT_EQ(qs[2].Type, 0x10008);
    ASSERT_NE(window->QuestionNode(2), nullptr);
    EXPECT_EQ(window->QuestionNode(2)->text(0), QStringLiteral("Inserted"));
    EXPECT_EQ(PlainOf(window->Document->ReportText(1, 0)), QStringLiteral("q1 r0"));
    window->Save();
    EXPECT_EQ(StoredQuestions(QStringLiteral("Ins")),
              (QStringList{"q0@1.0|q0 r0|q0 r1", "q1@1.0|q1 r0|q1 r1", "Inserted@1.0||"}));

    // Only the last remaining question cannot be deleted.
    Store(QStringLiteral("One"), 1, {SSection{QStringLiteral("S"), {SSubsection{QStringLiteral("A"), {0}}}}});
    TSectionForm *one = Open(QStringLiteral("One"));
    script.Add<TQuestionnaireForm>([](TQuestionnaireForm &e) {
        e.DeleteBtnClick();
        return int(QDialog::Rejected);
    });
    one->OpenQuestion(0);
    EXPECT_EQ(one->Document->Questions().size(), size_t(1));
    EXPECT_EQ(prompts.service.shown().last().text, QStringLiteral("You cannot delete the last remaining question."));
}

// A stored question that no subsection can take is kept and saved.
TEST_F(WindowFixture, UnplaceableQuestionIsKept)
{
    Store(QStringLiteral("Bare"), 2, {});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Questions WHERE Name = 'Bare'")), 0);
    // Rows without any section, written as an older file might hold them.
    db.Execute(QStringLiteral("INSERT INTO Questions (Name, QuestionNum, Question, Type, QuestionSection, ReportSection) "
                              "VALUES ('Bare', 0, 'lonely', 1, 0, '0')"));
    TSectionForm *window = Open(QStringLiteral("Bare"));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->QuestionNode(0), nullptr);
    window->Save();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Questions WHERE Name = 'Bare'")), 1);
}

TEST_F(WindowFixture, NewOpenDeleteCommands)
{
    StoreSmall(QStringLiteral("Alpha"));
    StoreSmall(QStringLiteral("Beta"));
    ASSERT_TRUE(questions->LoadQuestionnaireList());

    // New: a stored name disables OK, an empty standard keeps the dialog open.
    DialogScript script;
    script.Add<TNewQuestionnaireForm>([this](TNewQuestionnaireForm &form) {
        EXPECT_TRUE(form.Name->text().isEmpty());
        form.Name->setText(QStringLiteral("Beta"));
        form.NameChange();
        EXPECT_FALSE(form.OkBtn->isEnabled());
        form.Name->setText(QStringLiteral("Beta2"));
        form.NameChange();
        EXPECT_TRUE(form.OkBtn->isEnabled());
        form.OkBtn->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(prompts.service.shown().last().text, QStringLiteral("Please enter a Standard"));
        form.Standard->setText(QStringLiteral("S"));
        form.OkBtn->click();
        return int(QDialog::Rejected);
    });
    questions->NewQuestionnaire();
    EXPECT_NE(questions->FindWindow(QStringLiteral("Beta2")), nullptr);
    EXPECT_EQ(questions->List.Find(QStringLiteral("Beta2")), 2); // sorted in

    // Open: the picker lists the entries in list order.
    auto pick = [](int row) {
        return [row](TOpenQuestionnaireForm &picker) {
            EXPECT_EQ(picker.List->rowCount(), 3);
            EXPECT_EQ(picker.List->item(2, 0)->text(), QStringLiteral("Beta2"));
            picker.List->selectRow(row);
            picker.OkBtn->trigger();
            return int(QDialog::Rejected);
        };
    };
    script.Add<TOpenQuestionnaireForm>(pick(0));
    questions->OpenQuestionnaire();
    ASSERT_NE(questions->FindWindow(QStringLiteral("Alpha")), nullptr);
    EXPECT_EQ(recent.last(), QStringLiteral("Alpha"));
    // Opening it again brings it to the front.
    script.Add<TOpenQuestionnaireForm>(pick(0));
    const int windows = int(area->subWindowList().size());
    questions->OpenQuestionnaire();
    EXPECT_EQ(area->subWindowList().size(), windows);
    EXPECT_EQ(activations, 1);

    // Delete: every row of the name goes, the list shrinks.
    script.Add<TOpenQuestionnaireForm>([](TOpenQuestionnaireForm &picker) {
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Delete Questionnaire"));
        picker.List->selectRow(0);
        picker.OkBtn->trigger();
        return int(QDialog::Rejected);
    });
    questions->DeleteQuestionnaire();
    EXPECT_EQ(questions->List.Find(QStringLiteral("Alpha")), -1);
    for (const char *table : {"Questionnaires", "Questions", "MultipleAnswers", "Reports", "Sections", "Subsections"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Name = 'Alpha'").arg(QLatin1String(table))), 0) << table;
    EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("ZizudOQuestionnaires.bak"))));
}

TEST_F(WindowFixture, EmptyListPickerWarns)
{
    DialogScript script;
    script.Add<TOpenQuestionnaireForm>([](TOpenQuestionnaireForm &picker) {
        EXPECT_FALSE(picker.OkBtn->isEnabled());
        return int(QDialog::Accepted);
    });
    questions->OpenQuestionnaire();
    EXPECT_EQ(prompts.service.messageTexts(), QStringList{"There are no questionnaires currently stored."});
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(WindowFixture, ExportAndImportThroughTheirDialogs)
{
    StoreSmall(QStringLiteral("Alpha"));
    ASSERT_TRUE(questions->LoadQuestionnaireList());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("alpha.qtn"));

    DialogScript script;
    script.Add<TOpenQuestionnaireForm>([](TOpenQuestionnaireForm &picker) {
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Export Questionnaire"));
        picker.OkBtn->trigger();
        return int(QDialog::Rejected);
    });
    prompts.service.AnswerFile(path);
    questions->ExportQuestionnaire();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("alpha.rpt"))));
    EXPECT_EQ(prompts.service.shown().last().caption, QStringLiteral("Questionnaire Exported Successfully"));

    // Import under a name already stored: asked for another, then opened.
    prompts.service.clear();
    prompts.service.AnswerFile(path);
    prompts.service.AnswerInput(QStringLiteral("Alpha Copy"));
    prompts.service.AnswerMessage(PromptService::IdYes);
    questions->ImportQuestionnaire();
    const QList<ScriptedPromptService::Shown> shown = prompts.service.shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].dialog.caption, QStringLiteral("Import Questionnaire"));
    EXPECT_EQ(shown[1].caption, QStringLiteral("Duplicate Questionnaire Name Alpha"));
    EXPECT_EQ(shown[1].text, QStringLiteral("Enter new questionnaire name:"));
    EXPECT_EQ(shown[2].text, QStringLiteral("Questionnaire has been imported. Open questionnaire?"));
    TSectionForm *window = questions->FindWindow(QStringLiteral("Alpha Copy"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(StoredQuestions(QStringLiteral("Alpha Copy")), StoredQuestions(QStringLiteral("Alpha")));
    EXPECT_EQ(recent.last(), QStringLiteral("Alpha Copy"));
}

// The report template must be a word-processor document, told by content.
TEST_F(WindowFixture, TemplateDocumentTypeWarning)
{
    const QString rtf = QDir(dir.path()).filePath(QStringLiteral("template.doc"));
    const QString text = QDir(dir.path()).filePath(QStringLiteral("notes.doc"));
    QFile f1(rtf);
    ASSERT_TRUE(f1.open(QIODevice::WriteOnly));
    f1.write("{\\rtf1\\ansi hello}");
    f1.close();
    QFile f2(text);
    ASSERT_TRUE(f2.open(QIODevice::WriteOnly));
    f2.write("just some words");
    f2.close();

    TNewQuestionnaireForm form(&questions->List, &settings);
    prompts.service.AnswerFile(rtf);
    form.ToolbarButton971Click();
    EXPECT_EQ(form.Template->text(), rtf);
    EXPECT_TRUE(prompts.service.messageTexts().isEmpty());
    prompts.service.AnswerFile(text);
    form.ToolbarButton971Click();
    EXPECT_EQ(form.Template->text(), text); // taken all the same
    EXPECT_EQ(prompts.service.messageTexts(),
              QStringList{QStringLiteral("The document '") + text + QStringLiteral("' is not a Word 97/2000/XP Document")});
    EXPECT_EQ(prompts.service.shown().last().caption, QStringLiteral("Check Document Type"));
}

// Every kind of template the engine reads is offered by the first filter
// and taken without a warning, flat OpenDocument text included.
TEST_F(WindowFixture, TemplateChoiceOffersEveryReadableKind)
{
    const QString fodt = QDir(dir.path()).filePath(QStringLiteral("template.fodt"));
    QFile f(fodt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(FlatOdtTemplate::Build({{FlatOdtTemplate::Heading, "Site Description"}}, false));
    f.close();

    TNewQuestionnaireForm form(&questions->List, &settings);
    prompts.service.AnswerFile(fodt);
    form.ToolbarButton971->click();
    EXPECT_EQ(form.Template->text(), fodt);
    EXPECT_TRUE(prompts.service.messageTexts().isEmpty()) << prompts.service.messageTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(prompts.service.shown().isEmpty());
    const QString first = prompts.service.shown().first().dialog.filter.section(QLatin1Char('|'), 1, 1);
    for (const char *pattern : {"*.doc", "*.docx", "*.odt", "*.fodt", "*.rtf"})
        EXPECT_TRUE(first.split(QLatin1Char(';')).contains(QLatin1String(pattern))) << pattern << " in " << first.toStdString();
}

// Keywords are read from the template as the window opens; every command
// but the blank form (whose output is installed elsewhere) is available.
TEST_F(WindowFixture, KeywordsOnOpenAndAvailableCommands)
{
    const QString templ = QDir(dir.path()).filePath(QStringLiteral("t.rtf"));
    QFile f(templ);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 x}");
    f.close();
    StoreSmall();
    db.Execute(QStringLiteral("UPDATE Questionnaires SET ReportTemplate = ? WHERE Name = 'Small'"), {templ});
    ASSERT_TRUE(questions->LoadQuestionnaireList());
    settings.SectionHeaderName = QStringLiteral("Phase 1 ESA");
    ScopedRecordingWordEngine word;
    word.engine.ScriptHeadings({QStringLiteral("Site Description"), QStringLiteral("Site Description "),
                                QStringLiteral("Records Review")});
    TSectionForm *window = Open(QStringLiteral("Small"));
    ASSERT_NE(window, nullptr);
    ASSERT_GE(word.engine.commands().size(), 3);
    EXPECT_EQ(word.engine.commands()[0], QStringLiteral("FileOpen(\"") + templ + QStringLiteral("\")"));
    EXPECT_EQ(word.engine.commands()[2], QStringLiteral("EditFindStyle(\"Phase 1 ESA\")"));
    EXPECT_EQ(window->QuestionEditor->Keywords(), (QStringList{"Records Review", "Site Description"}));
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    EXPECT_TRUE(window->RefreshKeywordByn->isEnabled());
    EXPECT_TRUE(window->CheckKeywordBtn->isEnabled());
    EXPECT_TRUE(window->OpenReportBtn->isEnabled());
    EXPECT_TRUE(window->Find1->isEnabled());
    EXPECT_FALSE(window->BlankFormBtn->isEnabled());
}

// The blank-form command offers to save first; Cancel still goes on, and the
// window's close prompt still sees the unsaved change afterwards.
TEST_F(WindowFixture, BlankFormPromptNeverRenewsTheSnapshot)
{
    StoreSmall();
    int forms = 0;
    questions->Hooks.BlankForm = [&](TSectionForm &) { ++forms; };
    TSectionForm *window = Open(QStringLiteral("Small"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->BlankFormBtn->isEnabled());
    window->BlankFormBtnClick();
    EXPECT_EQ(forms, 1);
    EXPECT_TRUE(prompts.service.shown().isEmpty()); // unchanged: nothing asked

    window->SectionTreeEditing(Node(window, {0}));
    window->SectionTreeEdited(Node(window, {0}), QStringLiteral("Changed"));
    prompts.service.AnswerMessage(PromptService::IdCancel);
    window->BlankFormBtnClick();
    EXPECT_EQ(forms, 2);
    EXPECT_EQ(prompts.service.shown().size(), 1);
    prompts.service.AnswerMessage(PromptService::IdCancel);
    EXPECT_FALSE(Close(window));
    EXPECT_EQ(prompts.service.shown().size(), 2);
    EXPECT_EQ(prompts.service.shown().last().caption, QStringLiteral("Save?"));
}

// A command of the question editor that fails (here the merge field the
// main window was asked to insert) is shown; the editor stays open and
// goes on taking clicks.
TEST_F(WindowFixture, AFailingEditorCommandIsShownAndTheEditorGoesOn)
{
    Store(QStringLiteral("Fails"), 2, {SSection{QStringLiteral("S"), {SSubsection{QStringLiteral("A"), {0, 1}}}}});
    TSectionForm *window = Open(QStringLiteral("Fails"));
    ASSERT_NE(window, nullptr);
    window->QuestionEditor->SendCommand = [](int) {
        throw WordEngineError(QStringLiteral("The word processor stopped."));
    };
    prompts.service.clear();

    DialogScript script;
    script.Add<TQuestionnaireForm>([this](TQuestionnaireForm &e) {
        QAction *field = nullptr;
        for (QAction *a : e.InsertMenu->actions())
            if (!a->isSeparator() && a->isEnabled() && !field)
                field = a;
        EXPECT_NE(field, nullptr);
        if (field)
            field->trigger(); // as a click on the menu entry does
        EXPECT_EQ(prompts.service.messageTexts(), QStringList{QStringLiteral("The word processor stopped.")});
        EXPECT_EQ(prompts.service.shown().value(0).caption, QStringLiteral("Error"));
        EXPECT_TRUE(e.isVisible());

        // The Next button still works, clicked as the user does.
        QToolButton *next = nullptr;
        for (QToolButton *b : e.findChildren<QToolButton *>())
            if (b->defaultAction() == e.NextToolBtn)
                next = b;
        EXPECT_NE(next, nullptr);
        if (next) {
            const QPointF at(next->width() / 2.0, next->height() / 2.0);
            QMouseEvent press(QEvent::MouseButtonPress, at, next->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(next, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, next->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(next, &release);
        }
        EXPECT_EQ(e.CurrentIndex(), 1);
        e.OkBtn->trigger();
        return int(QDialog::Accepted);
    });
    window->OpenQuestion(0);
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(prompts.service.shown().size(), 1);
}
