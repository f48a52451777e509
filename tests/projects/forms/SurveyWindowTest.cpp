/*
 * Tests the survey response window: its layout and commands before and after loading, the caption,
 * the collapsing header, the index tree built from sections and subsections and how the moves and
 * keys walk it, the size grip, the tables binding each panel's controls to answer slots, change
 * reporting, the fixed panel texts, the link between typed text and the survey document, and the
 * layout of long question texts. Each test builds its questionnaire and survey through the
 * fixture, opens a window in the shared MDI area, drives it with QTest mouse and key events or
 * direct calls, and checks widget state, the window's document or rows in the database.
 */
#include "SurveyWindowFixture.h"

#include "projects/forms/AnswerBinding.h"

#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTabWidget>
#include <QToolButton>

namespace {
QString actionLine(const QAction *a)
{
    // One line per action: objectName|text|tooltip|enabled as 1 or 0, or "-" for a separator, so
    // the whole toolbar compares as one list; "Save && Close" keeps the doubled ampersand, which
    // Qt shows as one literal ampersand.
    return a->isSeparator() ? QStringLiteral("-")
                            : a->objectName() + QLatin1Char('|') + a->text() + QLatin1Char('|') + a->toolTip()
            + QLatin1Char('|') + (a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0'));
}
} // namespace

class SurveyWindowTest : public SurveyWindowFixture
{
};

TEST_F(SurveyWindowTest, LayoutBeforeAndAfterLoading)
{
    addQuestionnaire(QStringLiteral("Phase I"), {{1}, {8}});
    const qint32 id = addSurvey(QStringLiteral("c:\\jobs\\2026\\Elm Street"), QStringLiteral("Phase I"), 2);

    // Built by hand rather than through open() so the window can be checked before it has a
    // survey.
    SurveyWindowContext context;
    context.DataDB = &dataDB;
    context.QuestionDB = &questionDB;
    context.Settings = &settings;
    QPointer<TResponseForm> w = new TResponseForm(context);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Empty Form"));
    EXPECT_EQ(w->size(), QSize(460, 545));
    EXPECT_EQ(w->Name->text(), QStringLiteral("Loading, please wait..."));
    EXPECT_FALSE(w->SaveBtn->isEnabled());
    EXPECT_TRUE(w->ResponseTabCtrl->isHidden());
    EXPECT_FALSE(w->ProgressPanel->isHidden());
    EXPECT_EQ(w->Label2->text(), QStringLiteral("Reading questionnaire..."));
    EXPECT_EQ(w->Panel1->height(), 67);
    EXPECT_EQ(w->ProgressPanel->height(), 37);
    EXPECT_TRUE(w->HiddenName->isHidden());
    for (QAction *a : {w->FirstBtn, w->PrevBtn, w->NextBtn, w->LastBtn, w->Previous, w->Next})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(qobject_cast<QSizeGrip *>(w->Gripper));
    for (const QLabel *label : w->findChildren<QLabel *>())
        EXPECT_NE(label->text(), QStringLiteral("o")) << label->objectName().toStdString();
    EXPECT_EQ(w->ProgressTemp->minimum(), 0);
    EXPECT_EQ(w->ProgressTemp->maximum(), 100);

    QStringList tools;
    for (QAction *a : w->Toolbar971->actions())
        tools << actionLine(a);
    EXPECT_EQ(tools, (QStringList{
                         QStringLiteral("SaveBtn|Save && Close|Save changes and close the form|0"), QStringLiteral("-"),
                         QStringLiteral("InsertMacro|Macro|Insert a Text Macro|0"),
                         QStringLiteral("InsertPicture|Picture|Insert a Picture|0"),
                         QStringLiteral("InsertFile|File|Insert a File|0"),
                         QStringLiteral("CheckAnswersBtn|Check|Check all questions have been answered|0"),
                         QStringLiteral("HelpBtn|Help|Display Help|0")}));
    QStringList popup;
    for (QAction *a : w->PopupMenu1->actions())
        popup << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(popup, (QStringList{QStringLiteral("Save and Close"), QStringLiteral("-"), QStringLiteral("Insert Macro"),
                                  QStringLiteral("Insert Picture"), QStringLiteral("Insert File")}));
    QStringList header;
    for (QWidget *c : std::initializer_list<QWidget *>{w->Label1, w->Label9, w->NumberLabel}) {
        auto *l = qobject_cast<QLabel *>(c);
        header << l->text() + (l->font().bold() ? QStringLiteral(" (bold)") : QString());
    }
    EXPECT_EQ(header, (QStringList{QStringLiteral("Questionnaire: (bold)"), QStringLiteral("Standard: (bold)"),
                                   QStringLiteral("Number of Questions: (bold)")}));
    EXPECT_EQ(w->ShrinkButton->text(), QStringLiteral("+"));

    // While nothing is loaded the window neither closes nor saves.
    QMdiSubWindow *sub = area->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    EXPECT_EQ(sub->geometry(), QRect(10, 10, 460, 545));
    // Finds the system menu entry whose shortcuts include the standard Close sequence, or null
    // when there is none.
    auto closeItem = [sub] {
        for (QAction *a : sub->systemMenu()->actions())
            if (a->shortcuts().contains(QKeySequence(QKeySequence::Close)))
                return a;
        return static_cast<QAction *>(nullptr);
    };
    ASSERT_TRUE(closeItem());
    EXPECT_FALSE(closeItem()->isEnabled());
    EXPECT_FALSE(sub->close());
    EXPECT_FALSE(w->SaveResponse());
    w->Save();
    // No SurveyStrings rows show that Save wrote nothing for the survey.
    EXPECT_EQ(rows(QStringLiteral("SurveyStrings"), id).size(), 0);

    // With ID and name set, loading enables the close command and fills the header from the
    // questionnaire.
    w->SurveyID = id;
    w->SurveyName = QStringLiteral("c:\\jobs\\2026\\Elm Street");
    ASSERT_TRUE(w->LoadSurvey());
    EXPECT_TRUE(closeItem()->isEnabled());
    EXPECT_EQ(w->QuestionNumber->text(), QStringLiteral("1"));
    EXPECT_EQ(w->ReportSection->text(), QStringLiteral("R0"));
    EXPECT_EQ(w->ShownNumber, 1);
    // The caption is the questionnaire name and the part of the survey name after its last
    // backslash.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Phase I - [Elm Street]"));
    EXPECT_EQ(w->Name->text(), QStringLiteral("Phase I"));
    EXPECT_EQ(w->Standard->text(), QStringLiteral("ASTM E1527"));
    EXPECT_EQ(w->NumResponses->text(), QStringLiteral("2"));
    EXPECT_EQ(w->QuestionnaireName, QStringLiteral("Phase I"));
    EXPECT_TRUE(w->SaveBtn->isEnabled());
    EXPECT_FALSE(w->ResponseTabCtrl->isHidden());
    EXPECT_TRUE(w->ProgressPanel->isHidden());
    EXPECT_EQ(w->ReportPage, 1);
    EXPECT_EQ(w->CurrentNumber, 1);
    QStringList tabs;
    for (int i = 0; i < w->ResponseTabCtrl->count(); ++i)
        tabs << w->ResponseTabCtrl->tabText(i);
    // The middle tab names the current question, here 1.
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Index"), QStringLiteral("Question 1"), QStringLiteral("Report")}));
    EXPECT_EQ(w->NothingLabel->text(), QStringLiteral("Nothing to Display"));
    for (QAction *a : {w->CheckAnswersBtn, w->HelpBtn})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // The insert commands wait for an answer field to have had the focus.
    for (QAction *a : {w->InsertMacro, w->InsertPicture, w->InsertFile, w->InsertMacro1, w->InsertPicture1, w->InsertFile1})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // On the first question First is off while Next and Last are on.
    EXPECT_FALSE(w->FirstBtn->isEnabled());
    EXPECT_TRUE(w->NextBtn->isEnabled());
    EXPECT_TRUE(w->LastBtn->isEnabled());
}

TEST_F(SurveyWindowTest, CaptionTakesTheNameAfterItsLastBackslash)
{
    // Each case adds its own survey on Q and opens it under the same name the survey was added
    // with.
    addQuestionnaire(QStringLiteral("Q"), {{1}});
    const struct
    {
        const char *name;
        const char *caption;
    } cases[] = {
        {"c:\\a\\b\\North Lot", "Q - [North Lot]"},
        {"North Lot", "Q - [North Lot]"},
        {"ends\\", "Q - []"},
        {"[*]", "Q - [[*]]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 id = addSurvey(QLatin1String(c.name), QStringLiteral("Q"), 1);
        TResponseForm *w = open(id, QLatin1String(c.name));
        EXPECT_EQ(w->Caption(), QLatin1String(c.caption));
        // Unchanged windows close without a question, so the cases do not pile up.
        EXPECT_TRUE(closeWindow(w));
    }
}

TEST_F(SurveyWindowTest, StorageTankContentsFillTheContentsBoxInListOrder)
{
    // One type-6 question; its contents box must hold the settings list from SetUp, Gasoline then
    // Heating Oil, in that order.
    addQuestionnaire(QStringLiteral("Q"), {{6}});
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 1));
    QStringList items;
    for (int i = 0; i < w->MultiAnswerFive4->count(); ++i)
        items << w->MultiAnswerFive4->itemText(i);
    EXPECT_EQ(items, settings.StorageTankContents);
}

TEST_F(SurveyWindowTest, HeaderCollapsesToTheNameAndBack)
{
    addQuestionnaire(QStringLiteral("Tanks and Wells"), {{1}});
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Tanks and Wells"), 1));
    frameOf(w)->resize(600, 545);
    QApplication::processEvents();
    // With the frame 600 wide, the name and count fields take the panel width less 200.
    EXPECT_EQ(w->Name->width(), w->Panel1->width() - 200);
    EXPECT_EQ(w->NumResponses->width(), w->Panel1->width() - 200);

    // Collapsing hides the section labels and shows the name alone in HiddenName, leaving the
    // panel the button's height plus 4.
    QTest::mouseClick(w->ShrinkButton, Qt::LeftButton);
    EXPECT_TRUE(w->Label9->isHidden());
    EXPECT_TRUE(w->Name->isHidden());
    EXPECT_FALSE(w->HiddenName->isHidden());
    EXPECT_EQ(w->HiddenName->text(), QStringLiteral("Tanks and Wells"));
    EXPECT_EQ(w->Panel1->height(), w->ShrinkButton->height() + 4);

    QTest::mouseClick(w->ShrinkButton, Qt::LeftButton);
    EXPECT_FALSE(w->Label9->isHidden());
    EXPECT_TRUE(w->HiddenName->isHidden());
    // Expanding shows the labels again at a panel height of 70.
    EXPECT_EQ(w->Panel1->height(), 70);

    // The size grip is hidden while maximized and back once the frame is normal.
    frameOf(w)->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(w->Gripper->isHidden());
    frameOf(w)->showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(w->Gripper->isHidden());
}

TEST_F(SurveyWindowTest, MissingQuestionnaireIsToldAndTheWindowGoes)
{
    // The survey names a questionnaire that was never added.
    const qint32 id = addSurvey(QStringLiteral("S"), QStringLiteral("Gone"), 2);
    QPointer<TResponseForm> w = open(id);
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown()[0].text,
              QStringLiteral("The questionnaire 'Gone' could not be located.\nThe response will now close."));
    EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Error"));
    // The creator may still use the window until control returns.
    ASSERT_TRUE(w);
    // After the one error the window still exists and reports Loaded until the deferred deletes
    // run.
    EXPECT_TRUE(w->Loaded);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_TRUE(area->subWindowList().isEmpty());
    // It leaves no frame in the area and writes no Visited rows.
    EXPECT_EQ(rows(QStringLiteral("Visited"), id).size(), 0);
}

// Where each question lands in the index tree.
TEST_F(SurveyWindowTest, QuestionsArePlacedBySectionAndSubsection)
{
    // Packs the section into the low 16 bits and the subsection into the high 16; at(0, 7) is 7 <<
    // 16 = 458752.
    auto at = [](quint32 section, quint32 subsection) { return section | (subsection << 16); };
    const struct
    {
        quint32 placed;
        const char *path; // empty: no node
    } cases[] = {
        {at(0, 0), "Site/North"},
        {at(0, 1), "Site/South"},
        {at(0, 7), "Site/South"},     // past the last subsection
        {at(1, 0), ""},               // a section without subsections
        {at(2, 0), "Roads/Main"},
        {at(40, 3), "Roads/Main"},    // past the last section
        {at(0xFFFF, 0xFFFF), "Roads/Main"},
    };
    // The question number is the case index, so each case's path belongs to the question of that
    // number.
    std::vector<TestQuestion> questions;
    for (const auto &c : cases)
        questions.push_back({1, c.placed, {}, {}});
    addQuestionnaire(QStringLiteral("Q"), questions,
                     {{QStringLiteral("Site"), {QStringLiteral("North"), QStringLiteral("South")}},
                      {QStringLiteral("Empty"), {}},
                      {QStringLiteral("Roads"), {QStringLiteral("Main")}}});
    // Only question 4 is stored as visited, so its node image is the one that differs from the
    // others.
    std::vector<SAnswer> answers(std::size(cases));
    answers[4].Visited = true;
    TResponseForm *w = open(addSurveyWith(QStringLiteral("S"), QStringLiteral("Q"), answers));

    EXPECT_EQ(w->RootNode->text(0), QStringLiteral("Q"));
    EXPECT_EQ(TResponseForm::NodeImage(w->RootNode), 12);
    EXPECT_EQ(TResponseForm::NodeImage(w->RootNode->child(0)), 9);
    EXPECT_EQ(TResponseForm::NodeImage(w->RootNode->child(0)->child(0)), 8);
    std::map<int, QString> placed;
    // QuestionRole holds the zero-based question number; the path is the grandparent's text, a
    // slash and the parent's text.
    for (QTreeWidgetItem *node : w->QuestionNodes()) {
        const int q = node->data(0, TResponseForm::QuestionRole).toInt();
        placed[q] = node->parent()->parent()->text(0) + QLatin1Char('/') + node->parent()->text(0);
        EXPECT_EQ(node->text(0), QStringLiteral("Question %1").arg(q));
        EXPECT_EQ(TResponseForm::NodeImage(node), q == 4 ? 18 : 10) << q;
    }
    // A question with no node compares as an empty string with the empty path of its case.
    for (size_t q = 0; q < std::size(cases); ++q)
        EXPECT_EQ(placed.count(int(q)) ? placed[int(q)] : QString(), QLatin1String(cases[q].path)) << q;

    // Next walks the nodes in tree order, past the empty section; at the
    // last node Next and Last are off although questions remain.
    std::vector<int> walked;
    // Records the zero-based shown question at each step; the limit of 8 ends the loop even if
    // Next never turns off.
    for (int i = 0; i < 8; ++i) {
        walked.push_back(w->ShownNumber - 1);
        if (!w->NextBtn->isEnabled())
            break;
        next(w);
    }
    // Question 3 has no node and is skipped.
    EXPECT_EQ(walked, (std::vector<int>{0, 1, 2, 4, 5, 6}));
    EXPECT_FALSE(w->LastBtn->isEnabled());
    // Six nodes were walked, so CurrentNumber is 6 while ShownNumber is 7, the one-based number of
    // question 6; without a node for question 3 the two counts part.
    EXPECT_EQ(w->CurrentNumber, 6);
    // At the last node a direct NavigateQuestion(1) leaves both numbers as they were.
    w->NavigateQuestion(1);
    EXPECT_EQ(w->CurrentNumber, 6);
    EXPECT_EQ(w->ShownNumber, 7);
    previous(w);
    EXPECT_EQ(w->ShownNumber, 6);
    click(w->ControlBar, w->FirstBtn);
    EXPECT_EQ(w->ShownNumber, 1);
    EXPECT_FALSE(w->PrevBtn->isEnabled());
    click(w->ControlBar, w->LastBtn);
    EXPECT_EQ(w->ShownNumber, 7);
    // The page tab names the position 6, not ShownNumber 7.
    EXPECT_EQ(w->ResponseTabCtrl->tabText(1), QStringLiteral("Question 6"));
    // The tree's current item follows the node shown.
    EXPECT_EQ(w->IndexTree->currentItem(), w->CurrentNode);
}

TEST_F(SurveyWindowTest, SubsectionsFollowTheirSectionsRowPosition)
{
    // The section in row 0 stores the number 5; its subsections are still those of number 0.
    addQuestionnaire(QStringLiteral("Q"), {{1}}, {});
    // The questionnaire is added with no sections, so this is the only section row, at position 0.
    questionDB.Execute(QStringLiteral("INSERT INTO Sections (Name, SectionNum, Section) VALUES ('Q', 5, 'Only')"));
    questionDB.Execute(QStringLiteral("INSERT INTO Subsections (Name, SectionNum, SubsectionNum, Subsection) "
                                      "VALUES ('Q', 0, 0, 'Below')"));
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 1));
    ASSERT_EQ(w->QuestionNodes().size(), 1u);
    // The one question, placed at section 0, lands under Below, whose SectionNum 0 matches the row
    // position rather than the stored 5.
    EXPECT_EQ(w->QuestionNodes()[0]->parent()->text(0), QStringLiteral("Below"));
}

// Windows with nothing to show: navigating, storing and Save & Close work.
TEST_F(SurveyWindowTest, NothingToShowDoesNotCrash)
{
    const struct
    {
        const char *name;
        std::vector<TestQuestion> questions;
        std::vector<TestSection> sections;
    } cases[] = {
        {"no sections", {{1}, {3}}, {}},
        {"no subsections", {{1}}, {{QStringLiteral("S"), {}}}},
        {"no questions", {}, {{QStringLiteral("S"), {QStringLiteral("U")}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        addQuestionnaire(QLatin1String(c.name), c.questions, c.sections);
        // One survey answer per question; zero when there are none.
        const qint32 id = addSurvey(QStringLiteral("S"), QLatin1String(c.name), int(c.questions.size()));
        QPointer<TResponseForm> w = open(id);
        ASSERT_TRUE(w);
        // No question has a node in any case, so CurrentNumber is -1 and the tab keeps the text
        // "Question n".
        EXPECT_EQ(w->CurrentNumber, -1);
        EXPECT_EQ(w->ResponseTabCtrl->tabText(1), QStringLiteral("Question n"));
        // All four modes are run on the empty tree; none may move or fail.
        for (int mode = 1; mode <= 4; ++mode)
            w->NavigateQuestion(mode);
        w->StoreCurrentAnswer();
        EXPECT_FALSE(w->IsModified());
        click(w->Toolbar971, w->SaveBtn);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w);
        // Save & Close still writes one Visited row per question, none for the case without
        // questions, and the window goes.
        EXPECT_EQ(rows(QStringLiteral("Visited"), id).size(), qsizetype(c.questions.size()));
    }
}

TEST_F(SurveyWindowTest, DoubleClickOpensQuestionNodesOnlyAndMarksThemVisited)
{
    addQuestionnaire(QStringLiteral("Q"), {{1}, {8}, {8}});
    // Three questions, all in the default Site/General outline.
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 3));
    // The Index page must be shown so the tree items have visible rectangles to click.
    w->ResponseTabCtrl->setCurrentIndex(0);
    QApplication::processEvents();
    w->IndexTree->expandAll();
    auto doubleClick = [w](QTreeWidgetItem *node) {
        const QRect r = w->IndexTree->visualItemRect(node);
        // A double click is a click followed by the second press.
        QTest::mouseClick(w->IndexTree->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(w->IndexTree->viewport(), Qt::LeftButton, {}, r.center());
    };
    doubleClick(w->RootNode->child(0)); // a section
    doubleClick(w->RootNode->child(0)->child(0)); // a subsection
    // Double clicks on the section and the subsection leave question 1 current and the Index page
    // shown.
    EXPECT_EQ(w->CurrentNumber, 1);
    EXPECT_EQ(w->ResponseTabCtrl->currentIndex(), 0);

    QTreeWidgetItem *third = w->QuestionNodes()[2];
    doubleClick(third);
    // A double click on the third question node shows it, switches to the question page and marks
    // it visited in the document.
    EXPECT_EQ(w->CurrentNumber, 3);
    EXPECT_EQ(w->ShownNumber, 3);
    EXPECT_EQ(w->ResponseTabCtrl->currentWidget(), w->TheQuestionOneTab);
    EXPECT_TRUE(w->SurveyAnswers.AnswerAt(2).Visited);
    EXPECT_EQ(TResponseForm::NodeImage(third), 18);
    // The first question was stored on leaving: visited too, nothing changed.
    EXPECT_EQ(TResponseForm::NodeImage(w->QuestionNodes()[0]), 18);
    EXPECT_EQ(TResponseForm::NodeImage(w->QuestionNodes()[1]), 10);
    EXPECT_FALSE(w->IsModified());
}

TEST_F(SurveyWindowTest, EnterOnAnIndexNodeOpensItAsADoubleClickDoes)
{
    addQuestionnaire(QStringLiteral("Q"), {{1}, {8}, {8}});
    const struct
    {
        const char *name;
        Qt::Key key;
        int depth; // 1 section, 2 subsection, 3 question
        int shown; // the question shown afterwards, 1-based
    } cases[] = {
        {"Return on a section", Qt::Key_Return, 1, 1},
        {"Enter on a subsection", Qt::Key_Enter, 2, 1},
        {"Return on a question", Qt::Key_Return, 3, 3},
        {"Enter on a question", Qt::Key_Enter, 3, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a new survey so the visited flag and position start fresh.
        TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 3));
        clickTab(w->ResponseTabCtrl->tabBar(), 0);
        w->IndexTree->expandAll();
        // Depth 1 is the first section, depth 2 its first subsection, depth 3 the third question's
        // node.
        QTreeWidgetItem *node = c.depth == 1 ? w->RootNode->child(0)
            : c.depth == 2                   ? w->RootNode->child(0)->child(0)
                                             : w->QuestionNodes()[2];
        w->IndexTree->setFocus();
        w->IndexTree->setCurrentItem(node);
        QTest::keyClick(w->IndexTree, c.key);
        EXPECT_EQ(w->ShownNumber, c.shown);
        EXPECT_EQ(w->CurrentNumber, c.shown);
        // Only a question node opens: the page switches and its answer is marked visited; for the
        // others question 1 stays and the Index page remains.
        const bool opened = c.depth == 3;
        EXPECT_EQ(w->ResponseTabCtrl->currentWidget(), opened ? w->TheQuestionOneTab : w->Index);
        EXPECT_EQ(w->SurveyAnswers.AnswerAt(2).Visited, opened);
        // Nothing was edited, so the close asks nothing.
        EXPECT_TRUE(closeWindow(w));
    }
}

// The four question moves from the keyboard: by the keys their tips name,
// wherever the focus is in the window, and by Tab and Space on their buttons.
TEST_F(SurveyWindowTest, QuestionMovesAreReachableFromTheKeyboard)
{
    addQuestionnaire(QStringLiteral("Q"), {{1}, {1}, {1}, {1}});
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 4));
    auto *answer = control<QPlainTextEdit>(w, "AnswerOne0");
    ASSERT_TRUE(answer);
    QApplication::setActiveWindow(area.get()); // keys go to the active window only
    const struct
    {
        QAction *move;
        int shown;
    } cases[] = {{w->LastBtn, 4}, {w->PrevBtn, 3}, {w->FirstBtn, 1}, {w->NextBtn, 2}, {w->NextBtn, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.move->objectName().toStdString());
        const QKeySequence key = c.move->shortcut();
        ASSERT_FALSE(key.isEmpty());
        // The button's tooltip names the key in the platform's native text.
        EXPECT_TRUE(w->ControlBar->widgetForAction(c.move)->toolTip().contains(key.toString(QKeySequence::NativeText)));
        answer->setFocus();
        // The key is sent to the answer field, so it must work while focus is inside an edit.
        QTest::keySequence(answer, key);
        EXPECT_EQ(w->ShownNumber, c.shown);
    }
    // Typing in the answer still types: the keys are not taken from it.
    answer->setFocus();
    QTest::keyClicks(answer, QStringLiteral("ok"));
    EXPECT_EQ(answer->toPlainText(), QStringLiteral("ok"));

    // From the Index page, Tab comes to each enabled button; Space presses it.
    clickTab(w->ResponseTabCtrl->tabBar(), 0);
    w->IndexTree->setFocus();
    QList<QWidget *> reached;
    // Tabs until focus comes back to a widget already reached, a full cycle, or 20 presses.
    for (int i = 0; i < 20 && !reached.contains(QApplication::focusWidget()); ++i) {
        reached << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QAction *a : {w->FirstBtn, w->PrevBtn, w->NextBtn, w->LastBtn})
        EXPECT_TRUE(reached.contains(w->ControlBar->widgetForAction(a))) << a->objectName().toStdString();
    QWidget *first = w->ControlBar->widgetForAction(w->FirstBtn);
    // Question 3 is shown from the last key case, so landing on 1 shows that Space pressed First.
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_EQ(w->ShownNumber, 1);
}

// Two survey windows in one frame: the keys move the active one only.
TEST_F(SurveyWindowTest, QuestionMoveKeysActOnTheWindowHoldingTheFocus)
{
    addQuestionnaire(QStringLiteral("Q"), {{1}, {1}, {1}});
    TResponseForm *one = open(addSurvey(QStringLiteral("One"), QStringLiteral("Q"), 3));
    // Opened last, the second window is the active one.
    TResponseForm *two = open(addSurvey(QStringLiteral("Two"), QStringLiteral("Q"), 3));
    auto *answer = control<QPlainTextEdit>(two, "AnswerOne0");
    ASSERT_TRUE(answer);
    QApplication::setActiveWindow(area.get());
    answer->setFocus();
    // The shortcut sent through the second window's answer moves that window only.
    QTest::keySequence(answer, two->LastBtn->shortcut());
    EXPECT_EQ(two->ShownNumber, 3);
    EXPECT_EQ(one->ShownNumber, 1);
}

TEST_F(SurveyWindowTest, SizeGripResizesTheWindowUnlessMaximised)
{
    addQuestionnaire(QStringLiteral("Q"), {{1}});
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 1));
    QMdiSubWindow *frame = frameOf(w);
    QApplication::processEvents();
    ASSERT_FALSE(w->Gripper->isHidden());
    const QSize before = frame->size();
    const QPoint grip = w->Gripper->rect().center();
    // A drag of 40 by 30 from the grip's centre must grow the frame by exactly that much.
    QTest::mousePress(w->Gripper, Qt::LeftButton, {}, grip);
    QTest::mouseMove(w->Gripper, grip + QPoint(40, 30));
    QTest::mouseRelease(w->Gripper, Qt::LeftButton, {}, grip + QPoint(40, 30));
    EXPECT_EQ(frame->size(), before + QSize(40, 30));
    frame->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(w->Gripper->isHidden());
}

// The binding table built from the names, against the panel table.
TEST_F(SurveyWindowTest, BindingTableFollowsThePanelTable)
{
    addQuestionnaire(QStringLiteral("Q"), {{1}});
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 1));
    const std::vector<QStringList> expected = {
        {"xQuestionOne x", "RPanel R", "AnswerOne0 A0"},
        {"xQuestionTwo x", "BoolQTwo0 B0", "AnswerTwo0 A0", "BoolQTwo1 B1", "AnswerTwo1 A1", "BoolQTwo2 B2",
         "AnswerTwo2 A2", "BoolQTwo3 B3", "AnswerTwo3 A3", "BoolQTwo4 B4", "AnswerTwo4 A4"},
        {"xQuestionThree x", "Number0 N0", "UpDownThree0 U0", "MultiAnswerThree1 M1", "AnswerThree0 A0"},
        {"xQuestionFour x", "TBuildingsTab T", "NumberFour2 N2", "UpDownFour2 U2", "NumberFour1 N1", "UpDownFour1 U1",
         "AnswerFour0 A0", "AnswerFour1 A1"},
        {"xQuestionFive x", "TabControl1 T", "MultiAnswerFive4 M4", "NumberFive1 N1", "UpDown1 U1", "AnswerFive2 A2",
         "AnswerFive3 A3"},
        {"xQuestionSix x", "BoolQSix0 B0", "BoolQSix1 B1", "BoolQSix2 B2", "BoolQSix3 B3", "BoolQSix4 B4",
         "BoolQSix5 B5", "BoolQSix6 B6", "BoolQSix7 B7", "BoolQSix8 B8", "BoolQSix9 B9", "AnswerSix0 A0"},
        {"xQuestionSeven x", "NumberSeven0 N0", "UpDownSeven0 U0", "AnswerSeven0 A0", "NumberSeven1 N1",
         "UpDownSeven1 U1", "AnswerSeven1 A1", "NumberSeven2 N2", "UpDownSeven2 U2", "AnswerSeven2 A2",
         "NumberSeven3 N3", "UpDownSeven3 U3", "AnswerSeven3 A3"},
        {"xQuestionEight x", "AnswerEight0 A0", "AnswerEight1 A1", "AnswerEight2 A2", "AnswerEight3 A3",
         "AnswerEight4 A4"},
        {"xQuestionNine x", "TMultiQuestion T", "EditAnswerNine1 E1", "EditAnswerNine2 E2", "AnswerNine3 A3",
         "AnswerNine0 A0"},
    };
    const char *panels[] = {"PocketPanelOne", "PocketPanelTwo",   "PocketPanelThree", "PocketPanelFour", "PocketPanelFive",
                            "PocketPanelSix", "PocketPanelSeven", "PocketPanelEight", "PocketPanelNine"};
    for (int p = 0; p < 9; ++p) {
        EXPECT_EQ(w->PanelByIndex(p)->objectName(), QLatin1String(panels[p]));
        QStringList built;
        for (const AnswerBinding::Entry &e : w->Bindings(p)) {
            // Static, RadioPanel and Tabs entries print no slot; the others print their slot
            // number.
            const bool slotted = e.Kind != AnswerBinding::Rule::Static && e.Kind != AnswerBinding::Rule::RadioPanel
                && e.Kind != AnswerBinding::Rule::Tabs;
            // Each entry prints as objectName, a space, the rule's value as a character and, for
            // slotted kinds, the slot, e.g. BoolQTwo3 B3; the lists compare in order, so the
            // binding order is checked too.
            built << e.Control->objectName() + QLatin1Char(' ') + QChar(char(e.Kind))
                    + (slotted ? QString::number(e.Slot) : QString());
        }
        EXPECT_EQ(built, expected[size_t(p)]) << panels[p];
    }
    // The controls inside the radio panels and the tab frames are not bound.
    for (const char *unbound : {"NumberFour0", "LRadioButton1"})
        for (int p = 0; p < 9; ++p)
            for (const AnswerBinding::Entry &e : w->Bindings(p))
                EXPECT_NE(e.Control->objectName(), QLatin1String(unbound));
}

TEST_F(SurveyWindowTest, RulesAndNumbersByName)
{
    // The rule prefix is case-sensitive: xQuestion is Static, XQuestion is None, and tNumTabs is
    // None.
    EXPECT_EQ(AnswerBinding::RuleOf(QStringLiteral("xQuestion")), AnswerBinding::Rule::Static);
    EXPECT_EQ(AnswerBinding::RuleOf(QStringLiteral("XQuestion")), AnswerBinding::Rule::None);
    EXPECT_EQ(AnswerBinding::RuleOf(QStringLiteral("tNumTabs")), AnswerBinding::Rule::None);
    // The slot is the trailing number, or -1 when the name has none.
    EXPECT_EQ(AnswerBinding::SlotOf(QStringLiteral("BoolQSix9")), 9);
    EXPECT_EQ(AnswerBinding::SlotOf(QStringLiteral("RPanel")), -1);
    const struct
    {
        const char *text;
        qint32 value;
    } numbers[] = {
        {"43560", 43560}, {"  -5", -5}, {"+7 wells", 7}, {"", 0}, {"abc", 0}, {"-", 0},
        {"2147483647", 2147483647}, {"99999999999", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"-99999999999", -2147483647 - 1}, {"1,500", 1},
    };
    for (const auto &n : numbers)
        EXPECT_EQ(AnswerBinding::LeadingInteger(QLatin1String(n.text)), n.value) << n.text;
}

// Every bound control reports a change, also when its text is set from
// code, and nothing is reported while the panel is filled.
TEST_F(SurveyWindowTest, EveryBoundControlReportsItsChanges)
{
    addQuestionnaire(QStringLiteral("Q"), {{1}});
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 1));
    // The count after the first panel is shown, to be compared with the count after the loop.
    const int afterShow = w->ReportedChanges();
    for (int p = 0; p < 9; ++p) {
        for (const AnswerBinding::Entry &e : w->Bindings(p)) {
            const int before = w->ReportedChanges();
            bool changeable = true;
            // Text is set from code, not typed, so the report must come from the control's own
            // change signal; controls of other kinds, such as labels and frames, are skipped.
            if (auto *m = qobject_cast<QPlainTextEdit *>(e.Control))
                m->setPlainText(QStringLiteral("changed"));
            else if (auto *l = qobject_cast<QLineEdit *>(e.Control))
                l->setText(QStringLiteral("12"));
            else if (auto *c = qobject_cast<QComboBox *>(e.Control))
                c->setEditText(QStringLiteral("changed"));
            else if (auto *b = qobject_cast<QCheckBox *>(e.Control))
                b->setChecked(!b->isChecked());
            else if (auto *u = qobject_cast<UpDown *>(e.Control))
                u->StepUp();
            else
                changeable = false;
            if (changeable) {
                EXPECT_GT(w->ReportedChanges(), before) << e.Control->objectName().toStdString();
            }
        }
    }
    const int before = w->ReportedChanges();
    // The radio buttons sit in a radio panel; clicking the first one near its left edge must also
    // report a change.
    QTest::mouseClick(w->LRadioButtons[0], Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_GT(w->ReportedChanges(), before);
    // The loop raised the count above what the window had after showing.
    EXPECT_GT(before, afterShow);

    // Filling is set by hand to stand for a panel being filled; a change made meanwhile must not
    // be counted, and the flag is cleared afterwards.
    w->Filling = true;
    const int filling = w->ReportedChanges();
    w->findChild<QPlainTextEdit *>(QStringLiteral("AnswerSix0"))->setPlainText(QStringLiteral("quiet"));
    EXPECT_EQ(w->ReportedChanges(), filling);
    w->Filling = false;
}

// The fixed texts of each panel: labels, count buttons, designed tabs and items.
TEST_F(SurveyWindowTest, PanelTexts)
{
    addQuestionnaire(QStringLiteral("Q"), {{1}});
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 1));
    const std::vector<QStringList> expected = {
        {"Subject Property", "Adjoining Property", "Surrounding Property", "Additional Information?"},
        {"Describe any checked boxes"},
        {"square ft.", "acres", "Additional Information?"},
        {"Buildings", "1", "Building No.: (hidden)", "Age:", "years old", "No. of Stories:", "Building Usage:",
         "General Building Construction:"},
        {"Tanks", "1", "Contents", "Approx. Age (years)", "Approx. Size", "Location:", "Gasoline", "Heating Oil"},
        {"Residential", "Light Industrial", "Strip Mall", "Office", "Heavy Industrial", "Commercial", "Warehouse",
         "Manufacturing", "Retail", "Shopping Center", "General Site Description:"},
        {"# of Wells", "Additional Information", "Potable", "Irrigation", "Industrial", "Abandoned"},
        {"Property:", "Adjoining property north:", "Adjoing property south:", "Adjoing property east:",
         "Adjoing property west:"},
        {"Transformers", "1", "Serial Number", "PCB Sticker", "Location", "Additional Information"},
    };
    for (int p = 0; p < 9; ++p) {
        QWidget *panel = w->PanelByIndex(p);
        QStringList texts;
        for (QWidget *c : panel->findChildren<QWidget *>()) {
            // Controls named with x, the question labels, are left out because their text comes
            // from the questionnaire.
            if (c->objectName().startsWith(QLatin1Char('x')))
                continue;
            // The hidden mark is added only for hidden controls not placed directly on the panel.
            const QString hidden = c->isHidden() && c->parentWidget() != panel ? QStringLiteral(" (hidden)") : QString();
            if (auto *l = qobject_cast<QLabel *>(c))
                texts << l->text() + hidden;
            else if (auto *b = qobject_cast<QPushButton *>(c))
                texts << b->text();
            else if (auto *t = qobject_cast<QTabBar *>(c))
                for (int i = 0; i < t->count(); ++i)
                    texts << t->tabText(i);
            else if (auto *cb = qobject_cast<QComboBox *>(c))
                for (int i = 0; i < cb->count(); ++i)
                    texts << cb->itemText(i);
            else if (auto *check = qobject_cast<QCheckBox *>(c); check && p == 5)
                texts << check->text();
        }
        // Children are listed in findChildren order, so the expected lists follow that order;
        // panel 4's contents box lists the settings from SetUp.
        EXPECT_EQ(texts, expected[size_t(p)]) << panel->objectName().toStdString();
    }
}

// The window writes what is typed into the survey document as it changes,
// so the preview and the unsaved-changes mark read the document alone; and
// it shows what the document tells it.
TEST_F(SurveyWindowTest, TheWindowWritesIntoTheDocumentAndFollowsIt)
{
    addQuestionnaire(QStringLiteral("Q"), {{8}, {8}, {8}});
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 3));
    // Counts answerChanged signals from the window's document.
    QSignalSpy changed(&w->SurveyAnswers, &ResponseClass::answerChanged);
    EXPECT_FALSE(w->IsModified());
    EXPECT_FALSE(w->isWindowModified());
    type(w->AnswerOne0, QStringLiteral("typed"));
    // Typing reaches the document at once, before the question is left, and marks both the
    // document and the window modified.
    EXPECT_EQ(w->SurveyAnswers.AnswerAt(0).Strings[0], QStringLiteral("typed"));
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(w->IsModified());
    EXPECT_TRUE(w->isWindowModified());
    // Only leaving the question marks it seen.
    EXPECT_FALSE(w->SurveyAnswers.AnswerAt(0).Visited);
    next(w);
    EXPECT_TRUE(w->SurveyAnswers.AnswerAt(0).Visited);

    // A mark set in the document reaches the index tree.
    EXPECT_EQ(TResponseForm::NodeImage(w->QuestionNodes()[2]), TResponseForm::NodeQuestionImage);
    // A mark set in the document changes the node image both ways without any action by the
    // window.
    w->SurveyAnswers.SetVisited(2, true);
    EXPECT_EQ(TResponseForm::NodeImage(w->QuestionNodes()[2]), TResponseForm::NodeVisitedImage);
    w->SurveyAnswers.SetVisited(2, false);
    EXPECT_EQ(TResponseForm::NodeImage(w->QuestionNodes()[2]), TResponseForm::NodeQuestionImage);

    // Saving clears the one mark the window shows and asks about.
    ASSERT_TRUE(w->SaveResponse());
    EXPECT_FALSE(w->IsModified());
    EXPECT_FALSE(w->isWindowModified());
    // Nothing is left unsaved, so the close asks nothing.
    EXPECT_TRUE(closeWindow(w));
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}

// Every panel shows its question text whole, however long, its captions
// unclipped, and takes the window's width.
TEST_F(SurveyWindowTest, LongQuestionTextsShowWholeAndPanelsTakeTheWidth)
{
    // One question of each of these nine types; the same long text, forty sentences, is used for
    // all of them.
    const int types[] = {1, 3, 5, 16, 6, 15, 9, 21, 11};
    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("Is there any evidence of staining near drum number %1? ").arg(i);
    std::vector<TestQuestion> questions;
    std::vector<SAnswer> answers;
    for (int type : types) {
        questions.push_back(TestQuestion(type, 0, longText));
        SAnswer a;
        // Types 6, 16 and 11 are stored with one instance entry; the others have none.
        if (type == 6 || type == 16 || type == 11)
            a.Instances.resize(1);
        answers.push_back(a);
    }
    addQuestionnaire(QStringLiteral("Q"), questions);
    TResponseForm *w = open(addSurveyWith(QStringLiteral("S"), QStringLiteral("Q"), answers));
    w->ResponseTabCtrl->setCurrentWidget(w->TheQuestionOneTab);
    auto *scroll = w->TheQuestionOneTab->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // The walk runs twice, at the normal size and then maximized; each pass restarts with
    // NavigateQuestion(3) and reaches the later questions with Next.
    for (bool maximized : {false, true}) {
        if (maximized)
            w->parentWidget()->showMaximized();
        QCoreApplication::processEvents();
        w->NavigateQuestion(3);
        for (size_t q = 0; q < std::size(types); ++q) {
            if (q > 0)
                next(w);
            QCoreApplication::processEvents();
            QWidget *panel = w->CurrentPanel;
            SCOPED_TRACE(panel->objectName().toStdString() + (maximized ? " maximized" : ""));
            // The panel takes the scroll area's viewport width.
            EXPECT_EQ(panel->width(), scroll->viewport()->width());
            QLabel *question = nullptr;
            for (QLabel *l : panel->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
                if (l->objectName().startsWith(QLatin1String("xQuestion")))
                    question = l;
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->text(), longText);
            // The question label is tall enough for its wrapped text at its own width.
            EXPECT_GE(question->height(), question->heightForWidth(question->width()));
            // The page scrolls to what does not fit: the whole panel can be reached.
            EXPECT_EQ(scroll->verticalScrollBar()->maximum() + scroll->viewport()->height(),
                      std::max(scroll->widget()->height(), scroll->viewport()->height()));
            EXPECT_GE(scroll->widget()->height(), panel->height());
            // Other visible labels must not be clipped: wrapped ones need their full height,
            // others at least their preferred width.
            for (QLabel *l : panel->findChildren<QLabel *>()) {
                if (!l->isVisibleTo(panel) || l == question)
                    continue;
                if (l->wordWrap())
                    EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->objectName().toStdString();
                else
                    EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString();
            }
        }
        if (maximized) {
            // Maximized, the panel grows with the frame past 600 wide.
            EXPECT_GT(w->CurrentPanel->width(), 600);
        }
    }
}
