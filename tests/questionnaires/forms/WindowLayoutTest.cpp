// The question editor, its preview, the search window and the pickers as a
// user meets them: where they come up, what they cover, where typing goes.
#include "WindowFixture.h"

#include "common/FakeXdgOpen.h"
#include "documents/RtfText.h"
#include "documents/RtfWordEngine.h"
#include "documents/WordEngine.h"
#include "documents/forms/RichTextEdit.h"
#include "questionnaires/forms/TFindForm.h"
#include "questionnaires/forms/TOpenQuestionnaireForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

void Click(QWidget *target, const QPoint &at, QEvent::Type second = QEvent::MouseButtonRelease)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(second, at, target->mapToGlobal(at), Qt::LeftButton,
                        second == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Double-clicks a node of the window's tree.
void DoubleClickNode(TSectionForm *window, QTreeWidgetItem *node)
{
    QWidget *viewport = window->SectionTreeView->viewport();
    const QPoint at = window->SectionTreeView->visualItemRect(node).center();
    Click(viewport, at);
    Click(viewport, at, QEvent::MouseButtonDblClick);
}

QRect GlobalRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

void ChooseField(TQuestionnaireForm &e, const QString &name)
{
    for (QAction *field : e.InsertMenu->actions()) {
        if (field->text() == name) {
            field->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no field " << name.toStdString();
}

} // namespace

// A field goes in at the report text's caret: after the text when the user
// never clicked there, at the clicked place otherwise, even once the focus
// moved on to the response list; the focus then is back in the report text.
TEST_F(WindowFixture, InsertFieldGoesInAtTheCaretAndTypingGoesOnThere)
{
    Store(S("Tanks"), 2, {SSection{S("S"), {SSubsection{S("A"), {0, 1}}}}}, 6);
    TSectionForm *window = Open(S("Tanks"));
    ASSERT_NE(window, nullptr);
    QStringList texts;
    DialogScript script;
    script.Add<TQuestionnaireForm>([&](TQuestionnaireForm &e) {
        e.PageControl1->setCurrentWidget(e.ResponseTabOne);
        e.ResponseCombo->setFocus();
        ChooseField(e, S("Gallons"));
        EXPECT_EQ(e.focusWidget(), e.ResponseText);
        texts << e.ResponseText->toPlainText();

        // The caret placed with the mouse after "q0", then the focus moves away.
        e.ResponseText->moveCursor(QTextCursor::Start);
        QTextCursor caret = e.ResponseText->textCursor();
        caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
        Click(e.ResponseText->viewport(), e.ResponseText->cursorRect(caret).center());
        e.ResponseCombo->setFocus();
        ChooseField(e, S("Gallons"));
        EXPECT_EQ(e.focusWidget(), e.ResponseText);
        texts << e.ResponseText->toPlainText();
        return int(QDialog::Rejected);
    });
    DoubleClickNode(window, window->QuestionNode(0));
    ASSERT_EQ(script.shown, 1);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(S("q0 r0"))) << texts[0].toStdString();
    EXPECT_GT(texts[0].size(), 5);
    EXPECT_TRUE(texts[1].startsWith(S("q0"))) << texts[1].toStdString();
    EXPECT_FALSE(texts[1].startsWith(S("q0 r0"))) << texts[1].toStdString();
}

// The editor comes up centred on its window, at the same place each time,
// and in front.
TEST_F(WindowFixture, TheEditorComesUpCentredOnItsWindow)
{
    StoreSmall();
    TSectionForm *window = Open(S("Small"));
    ASSERT_NE(window, nullptr);
    // Wide enough for the editor to fit on the screen when centred on it.
    window->parentWidget()->setGeometry(20, 10, 760, 680);
    QList<QPoint> centres;
    DialogScript script;
    for (int i = 0; i < 2; ++i) {
        script.Add<TQuestionnaireForm>([&](TQuestionnaireForm &e) {
            centres << e.frameGeometry().center();
            return int(QDialog::Rejected);
        });
    }
    DoubleClickNode(window, window->QuestionNode(0));
    DoubleClickNode(window, window->QuestionNode(4));
    ASSERT_EQ(centres.size(), 2);
    EXPECT_EQ(centres[0], centres[1]);
    const QPoint owner = GlobalRect(window).center();
    EXPECT_LE((centres[0] - owner).manhattanLength(), 4)
        << centres[0].x() << "," << centres[0].y() << " vs " << owner.x() << "," << owner.y();
}

// The type preview, from its button or while the type list is browsed,
// covers neither the type box, the list nor the question text.
TEST_F(WindowFixture, ThePreviewCoversNothingTheUserNeeds)
{
    StoreSmall();
    TSectionForm *window = Open(S("Small"));
    ASSERT_NE(window, nullptr);
    DialogScript script;
    script.Add<TQuestionnaireForm>([&](TQuestionnaireForm &e) {
        e.resize(520, 420);
        auto expectClear = [&](const char *how) {
            EXPECT_TRUE(e.Preview->isVisible()) << how;
            const QRect preview = e.Preview->frameGeometry();
            EXPECT_FALSE(preview.intersects(GlobalRect(e.QuestionType))) << how;
            EXPECT_FALSE(preview.intersects(GlobalRect(e.Question))) << how;
            if (e.QuestionType->view()->isVisible()) {
                EXPECT_FALSE(preview.intersects(GlobalRect(e.QuestionType->view()))) << how;
            }
        };
        e.PreviewButton->trigger();
        expectClear("button");
        e.PreviewButton->trigger();
        EXPECT_FALSE(e.Preview->isVisible());
        e.QuestionType->showPopup();
        expectClear("browsing");
        e.QuestionType->hidePopup();
        EXPECT_FALSE(e.Preview->isVisible());
        return int(QDialog::Rejected);
    });
    DoubleClickNode(window, window->QuestionNode(0));
    EXPECT_EQ(script.shown, 1);
}

// A hit opened from the stay-on-top search window: the window steps aside
// while the editor is up and comes back, its Close working, afterwards.
TEST_F(WindowFixture, TheSearchWindowNeverCoversTheEditor)
{
    StoreSmall();
    TSectionForm *window = Open(S("Small"));
    ASSERT_NE(window, nullptr);
    window->Find1->trigger();
    TFindForm *find = window->findChildren<TFindForm *>().value(0);
    ASSERT_NE(find, nullptr);
    find->Search->setText(S("q3"));
    find->Question->setChecked(true);
    find->Find->click();
    ASSERT_EQ(find->Result->topLevelItemCount(), 1);
    bool searchShownOverEditor = true;
    DialogScript script;
    script.Add<TQuestionnaireForm>([&](TQuestionnaireForm &e) {
        EXPECT_EQ(e.CurrentIndex(), 3);
        searchShownOverEditor = find->isVisible() && find->frameGeometry().intersects(e.frameGeometry());
        return int(QDialog::Rejected);
    });
    QTreeWidgetItem *hit = find->Result->topLevelItem(0);
    const QPoint at = find->Result->visualItemRect(hit).center();
    Click(find->Result->viewport(), at);
    Click(find->Result->viewport(), at, QEvent::MouseButtonDblClick);
    EXPECT_EQ(script.shown, 1);
    EXPECT_FALSE(searchShownOverEditor);
    EXPECT_TRUE(find->isVisible());
    find->CloseBtn->click();
    EXPECT_FALSE(find->isVisible());
}

// Captions are whole: the pickers' "# Questions" header, a long standard on
// one line with its tip, the search results with tips and the last column
// filling the window, the Insert button with room for its arrow.
TEST_F(WindowFixture, CaptionsAndCellsAreNotCut)
{
    Store(S("Long"), 1, {SSection{S("S"), {SSubsection{S("A"), {0}}}}});
    questions->List.QuestionnaireEntries[0].Standard =
        S("ASTM E1527-21 Standard Practice for Environmental Site Assessments: Phase I Environmental Site Assessment Process");
    TOpenQuestionnaireForm picker(questions->List);
    picker.FormActivate();
    picker.show();
    QHeaderView *header = picker.List->horizontalHeader();
    const int questionsColumn = 2;
    EXPECT_EQ(picker.List->horizontalHeaderItem(questionsColumn)->text(), S("# Questions"));
    EXPECT_GE(header->sectionSize(questionsColumn), header->sectionSizeHint(questionsColumn));
    EXPECT_LE(picker.List->rowHeight(0), picker.List->fontMetrics().height() + 10);
    EXPECT_EQ(picker.List->item(0, 1)->toolTip(), questions->List.QuestionnaireEntries[0].Standard);

    TSectionForm *window = Open(S("Long"));
    ASSERT_NE(window, nullptr);
    window->Find1->trigger();
    TFindForm *find = window->findChildren<TFindForm *>().value(0);
    ASSERT_NE(find, nullptr);
    find->Search->setText(S("q0"));
    find->Question->setChecked(true);
    find->ReportText->setChecked(true);
    find->Find->click();
    ASSERT_GT(find->Result->topLevelItemCount(), 0);
    const QTreeWidgetItem *row = find->Result->topLevelItem(0);
    EXPECT_EQ(row->toolTip(0), row->text(0));
    EXPECT_EQ(row->toolTip(2), row->text(2));
    find->resize(900, 400);
    QApplication::sendPostedEvents();
    const QHeaderView *columns = find->Result->header();
    EXPECT_GE(columns->sectionPosition(2) + columns->sectionSize(2), find->Result->viewport()->width() - 1);

    QToolButton *insert = window->QuestionEditor->InsertMenuBtn;
    const int arrow = insert->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, insert);
    EXPECT_GE(insert->minimumSizeHint().width() > 0 ? qMax(insert->minimumWidth(), insert->sizeHint().width()) : 0,
              insert->fontMetrics().horizontalAdvance(insert->text()) + arrow);
}

// Open Report Template on a desktop with no program for the file says so,
// naming the file, instead of failing unseen; with a program it says nothing.
TEST_F(WindowFixture, OpeningTheTemplateWithoutAProgramForItSaysSo)
{
    StoreSmall();
    TSectionForm *window = Open(S("Small"));
    ASSERT_NE(window, nullptr);
    const QString templ = dir.file(S("Phase I report.rtf"));
    QFile file(templ);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi\\pard Site Description\\par}");
    file.close();
    window->Document->SetHeader(window->Document->Name(), window->Document->Standard(), templ);

    WordEngine::Factory previous = WordEngine::InstallFactory({});
    RtfWordEngine::InstallAsDefault();
    {
        FakeXdgOpen desktop(3, S("xdg-open: no method available for opening it"));
        prompts.service.clear();
        window->OpenReportBtn->trigger();
        EXPECT_EQ(desktop.Opened(), QStringList{templ});
        ASSERT_EQ(prompts.service.shown().size(), 1);
        EXPECT_TRUE(prompts.service.shown().front().text.contains(QDir::toNativeSeparators(templ)))
            << prompts.service.shown().front().text.toStdString();
        EXPECT_EQ(prompts.service.shown().front().icon, PromptService::Error);
    }
    {
        FakeXdgOpen desktop(0, QString());
        prompts.service.clear();
        window->OpenReportBtn->trigger();
        EXPECT_EQ(desktop.Opened(), QStringList{templ});
        EXPECT_TRUE(prompts.service.shown().isEmpty());
    }
    WordEngine::InstallFactory(previous);
}

// Two questionnaires whose names differ only at the end must not look alike
// in the pickers (Open, Delete, Export, Select): a name is shown whole while
// it fits a bounded column, and a longer one loses its middle, not its end.
TEST_F(WindowFixture, PickerNamesShowWholeOrLoseTheirMiddle)
{
    const QString medium = S("Phase I ESA Questionnaire Commercial Property ");
    const QString longer = S("Phase I Environmental Site Assessment Questionnaire for Commercial and Industrial "
                             "Properties with Underground Storage Tanks, Revision ");
    const struct {
        const char *label;
        QString first;
        QString second;
        bool whole;
    } cases[] = {
        {"fits", medium + S("North"), medium + S("South"), true},
        {"too long", longer + S("North"), longer + S("South"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        questions->List.QuestionnaireEntries.clear();
        questions->List.QuestionnaireEntries.push_back(SQList{c.first, S("ASTM"), S("t.doc"), QString(), 1, 0});
        questions->List.QuestionnaireEntries.push_back(SQList{c.second, S("ASTM"), S("t.doc"), QString(), 1, 0});
        TOpenQuestionnaireForm picker(questions->List);
        picker.FormActivate();
        picker.show();
        const int width = picker.List->columnWidth(TOpenQuestionnaireForm::NameColumn);
        const QFontMetrics metrics = picker.List->fontMetrics();
        EXPECT_EQ(metrics.horizontalAdvance(c.first) < width, c.whole) << width;
        EXPECT_LE(width, TOpenQuestionnaireForm::MaxNameWidth);
        for (const QString &name : {c.first, c.second}) {
            const int row = name == c.first ? 0 : 1;
            EXPECT_EQ(picker.List->item(row, 0)->text(), name);
            EXPECT_EQ(picker.List->item(row, 0)->toolTip(), name);
        }
        // What the cell shows of each keeps the end that tells them apart.
        EXPECT_EQ(picker.List->textElideMode(), Qt::ElideMiddle);
        const QString shownFirst = metrics.elidedText(c.first, picker.List->textElideMode(), width - 8);
        const QString shownSecond = metrics.elidedText(c.second, picker.List->textElideMode(), width - 8);
        EXPECT_NE(shownFirst, shownSecond);
        EXPECT_TRUE(shownFirst.endsWith(S("North"))) << shownFirst.toStdString();
    }
}
