/*
 * Tests the search window over a questionnaire document. The fixture loads a sample header, opens
 * the form under an owner widget with an open-question callback that records indexes and a caption
 * source that names nodes only for questions 0 and 1, then drives the check boxes and Find button
 * and reads the result tree. Rows hold caption, number and found text. Double-clicking a row
 * passes the row's current question index to the callback, and that index follows deletions and
 * insertions made in the document after the search.
 */
#include "questionnaires/FindFixture.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/forms/TFindForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

class TFindFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document.Load(SampleHeader(), {});
        owner = std::make_unique<QWidget>();
        owner->resize(800, 600);
        // Questions 0 and 1 have nodes; question 2 lost its node with its section.
        form = TFindForm::Open(
            owner.get(), &document, [this](int index) { opened.push_back(index); },
            [this](int index) -> std::optional<QString> {
                // Only indexes 0 and 1 that still exist in the document get a caption, so index 1
                // gives "node 1" while index 2, or any index once the document has shrunk, gives
                // nullopt.
                if (index < 0 || index > 1 || index >= document.QuestionCount())
                    return std::nullopt;
                return QStringLiteral("node ") + QString::number(index);
            });
    }

    // Precondition: r must be below topLevelItemCount, since the item is read without a check.
    QStringList row(int r) const
    {
        const QTreeWidgetItem *item = form->Result->topLevelItem(r);
        return {item->text(0), item->text(1), item->text(2)};
    }
    // The handler reads the tree's current item rather than a click position, so selecting the row
    // first is what picks the target.
    void doubleClick(int r)
    {
        form->Result->setCurrentItem(form->Result->topLevelItem(r));
        form->ResultDblClick();
    }
    // All three search-in boxes are set on every call so no earlier search leaks in; Case
    // sensitive and Whole words keep whatever the test set.
    void search(const QString &text, bool question, bool section, bool reportText)
    {
        form->Search->setText(text);
        form->Question->setChecked(question);
        form->ReportSection->setChecked(section);
        form->ReportText->setChecked(reportText);
        form->Find->click();
    }

    QuestionnaireDocument document;
    // Bound after document because members initialise in declaration order; tests take expected
    // texts from it.
    const tagTEMPLATEHEADER &header = document.Header();
    std::unique_ptr<QWidget> owner;
    TFindForm *form = nullptr;
    std::vector<int> opened;
};

TEST_F(TFindFormTest, LayoutCaptionsAndWindowKind)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Search"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->windowType(), Qt::Tool);
    EXPECT_EQ(form->parent(), owner.get());
    EXPECT_EQ(form->GroupBox1->title(), QStringLiteral("Search In"));
    EXPECT_EQ(form->GroupBox2->title(), QStringLiteral("Options"));
    const std::pair<QCheckBox *, const char *> boxes[] = {
        {form->ReportSection, "Report section"}, {form->ReportText, "Report Text"}, {form->Question, "Question"},
        {form->CaseSensitive, "Case sensitive"}, {form->WholeWords, "Whole words only"}};
    for (const auto &[box, caption] : boxes) {
        EXPECT_EQ(box->text(), QLatin1String(caption));
        EXPECT_FALSE(box->isChecked()) << caption;
    }
    EXPECT_EQ(form->Find->text(), QStringLiteral("Find"));
    EXPECT_EQ(form->CloseBtn->text(), QStringLiteral("Close"));
    const QTreeWidgetItem *head = form->Result->headerItem();
    EXPECT_EQ(head->text(0), QStringLiteral("Question"));
    EXPECT_EQ(head->text(1), QStringLiteral("Number"));
    EXPECT_EQ(head->text(2), QStringLiteral("Text Found"));
    EXPECT_EQ(form->Result->columnWidth(0), 200);
    // The found text is at least its 250 and takes the rest of the window.
    EXPECT_GE(form->Result->columnWidth(2), 250);
    EXPECT_TRUE(form->Result->header()->stretchLastSection());

    // Close only hides the form; the guard then shows it is deleted with its parent owner.
    form->CloseBtn->click();
    EXPECT_FALSE(form->isVisible());
    QPointer<TFindForm> guard(form);
    owner.reset();
    EXPECT_TRUE(guard.isNull()); // destroyed with its questionnaire window
}

TEST_F(TFindFormTest, ListsHitsWithNodeCaptionsAndOpensTheirQuestions)
{
    search(QStringLiteral("tank"), true, true, false);
    // With Question and Report section checked, the two question hits are listed before the
    // section hit, and the section row carries the caption and number of question 0.
    ASSERT_EQ(form->Result->topLevelItemCount(), 3);
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("node 0"), QStringLiteral("0"), header.Questions[0].Question}));
    EXPECT_EQ(row(1), (QStringList{QStringLiteral("node 1"), QStringLiteral("1"), header.Questions[1].Question}));
    EXPECT_EQ(row(2), (QStringList{QStringLiteral("node 0"), QStringLiteral("0"), QStringLiteral("Storage Tanks")}));

    doubleClick(1);
    doubleClick(2);
    // Rows 1 and 2 open questions 1 and 0, in double-click order.
    EXPECT_EQ(opened, (std::vector<int>{1, 0}));

    // Case sensitive and whole words reach the search.
    form->CaseSensitive->setChecked(true);
    // Case-sensitive "Tanks" keeps one question hit, and whole words leaves no question containing
    // "tank" on its own.
    search(QStringLiteral("Tanks"), true, false, false);
    EXPECT_EQ(form->Result->topLevelItemCount(), 1);
    form->CaseSensitive->setChecked(false);
    form->WholeWords->setChecked(true);
    search(QStringLiteral("tank"), true, false, false);
    EXPECT_EQ(form->Result->topLevelItemCount(), 0);
}

TEST_F(TFindFormTest, NoSearchInBoxEmptiesTheList)
{
    search(QStringLiteral("tank"), true, false, false);
    ASSERT_EQ(form->Result->topLevelItemCount(), 2);
    // Unchecking every search-in box clears the old rows instead of keeping them.
    search(QStringLiteral("tank"), false, false, false);
    EXPECT_EQ(form->Result->topLevelItemCount(), 0);
}

TEST_F(TFindFormTest, HitsWithoutNodeOrQuestionOpenNothing)
{
    // The orphan report text (entry 3) has no question; question 2 has no node.
    search(QStringLiteral("orphan"), false, false, true);
    ASSERT_EQ(form->Result->topLevelItemCount(), 1);
    // The expected text is the searchable form of the entry's first text, not the raw entry.
    const QString orphan = FindInQuestions::SearchableReportText(header.ReportTexts.Entries()[3].Texts[0]);
    // No owning question means an empty caption, and the number column shows the entry index 3.
    EXPECT_EQ(row(0), (QStringList{QString(), QStringLiteral("3"), orphan}));
    doubleClick(0);
    // "describe" hits only question 2, whose caption source gives nullopt, so its caption stays
    // empty and double-clicking opens nothing.
    search(QStringLiteral("describe"), true, false, false);
    ASSERT_EQ(form->Result->topLevelItemCount(), 1);
    EXPECT_EQ(row(0)[0], QString());
    doubleClick(0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(TFindFormTest, DeletedAndInsertedQuestionsAfterTheSearch)
{
    search(QStringLiteral("tank"), true, false, false); // rows for questions 0 and 1
    ASSERT_EQ(form->Result->topLevelItemCount(), 2);

    // The question editor deletes question 0 from the document the search window follows.
    document.RemoveQuestion(0);
    // The deleted question's row maps to -1 and the later row shifts down by one, its number
    // column updating to match.
    EXPECT_EQ(form->ResultQuestionIndex(0), -1);
    EXPECT_EQ(form->ResultQuestionIndex(1), 0);
    EXPECT_EQ(row(1)[1], QStringLiteral("0"));
    doubleClick(0);
    EXPECT_TRUE(opened.empty());
    doubleClick(1); // "Tankers" is question 0 now
    EXPECT_EQ(opened, (std::vector<int>{0}));

    // A question inserted before it moves it up again.
    document.InsertQuestion(0, tagRQuestion::NewQuestion());
    // Inserting at 0 moves the surviving row's question back to index 1.
    EXPECT_EQ(form->ResultQuestionIndex(1), 1);
    doubleClick(1);
    EXPECT_EQ(opened, (std::vector<int>{0, 1}));

    // Questions gone without notice of each: nothing is opened, nothing is read past the end.
    document.Load(tagTEMPLATEHEADER(), {});
    opened.clear();
    doubleClick(0);
    doubleClick(1);
    EXPECT_TRUE(opened.empty());
}

TEST(TFindForm, WithoutCaptionSourceQuestionTextsAreCaptions)
{
    tagTEMPLATEHEADER header = SampleHeader();
    header.Questions[1].Question = QStringLiteral("Tank\r\nline");
    QuestionnaireDocument document;
    document.Load(header, {});
    QWidget owner;
    std::vector<int> opened;
    // Built directly, with no caption source and not opened through Open.
    TFindForm form(&owner, &document, [&](int index) { opened.push_back(index); });
    form.Search->setText(QStringLiteral("tank"));
    form.Question->setChecked(true);
    // Calls the Find handler directly instead of clicking the button.
    form.FindClick();
    ASSERT_EQ(form.Result->topLevelItemCount(), 2);
    // With no caption source the question text is the caption, its carriage return and line feed
    // each shown as a space: "Tank\r\nline" becomes "Tank  line".
    EXPECT_EQ(form.Result->topLevelItem(1)->text(0), QStringLiteral("Tank  line"));
    form.Result->setCurrentItem(form.Result->topLevelItem(1));
    form.ResultDblClick();
    EXPECT_EQ(opened, (std::vector<int>{1}));
}
