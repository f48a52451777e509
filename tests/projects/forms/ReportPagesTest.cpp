/*
 * Checks, for each question type, that the report pages a TResponseForm lists match
 * AnswerCodes::WrittenResponses for the same answer once stored. Each case builds its own
 * questionnaire and a survey with one stored answer through SurveyWindowFixture, opens it,
 * switches to the answer panel and clicks the named buttons. The first ReportPageCount entries of
 * ReportPages are then compared with the expected response numbers. StoreCurrentAnswer moves the
 * panel's state into SurveyAnswers so the same list can be derived from the stored answer and
 * compared again.
 */
#include "projects/AnswerCodes.h"
#include "projects/forms/SurveyWindowFixture.h"

namespace {
// Only the integer and boolean slots are set; entries not given stay zero or false.
SAnswer Answer(std::array<qint32, 5> ints = {}, std::array<bool, 10> bools = {})
{
    SAnswer a;
    a.Ints = ints;
    a.Bools = bools;
    return a;
}
} // namespace

class ReportPagesTest : public SurveyWindowFixture
{
};

// The preview's pages come from the one answer-code table: for the answer as
// the user leaves the panel they are the responses, in order, whose report
// texts the report writes for the answer that panel stores.
TEST_F(ReportPagesTest, PagesAreTheResponsesTheReportWrites)
{
    struct Case
    {
        int type;
        SAnswer stored;
        QStringList clicks;
        std::vector<qint32> pages;
    };
    // The clicks change the outcome: type 1 stored with Bools[0] true lists page 0, but after
    // LRadioButton2 it lists page 1, and type 14 with Ints[0] of -1 lists no page at all.
    const std::vector<Case> cases = {
        {1, Answer({}, {true}), {}, {0}},
        {1, Answer({}, {true}), {QStringLiteral("LRadioButton2")}, {1}},
        {19, Answer(), {}, {1}},
        {2, Answer({}, {true, false, true}), {}, {0, 3, 4}},
        {2, Answer({}, {false, true, false}), {QStringLiteral("LRadioButton5")}, {1, 2, 4}},
        {4, Answer({}, {true}), {QStringLiteral("LRadioButton3")}, {2}},
        {7, Answer(), {QStringLiteral("LRadioButton2")}, {1}},
        {14, Answer({0}), {}, {1}},
        {14, Answer({1}), {}, {0}},
        {14, Answer({2}), {}, {2}},
        {14, Answer({3}), {}, {3}},
        {14, Answer({-1}), {}, {}},
        {20, Answer({0, 2}), {}, {1, 5}},
        {20, Answer({1, 0}), {QStringLiteral("LRadioButton3"), QStringLiteral("LRadioButton4")}, {2, 3}},
        {3, Answer(), {QStringLiteral("BoolQTwo4"), QStringLiteral("BoolQTwo0")}, {0, 4}},
        {12, Answer(), {}, {}},
        {13, Answer({}, {false, true, true}), {}, {1, 2}},
        {5, Answer(), {}, {0}},
        {6, Answer(), {}, {0}},
        {8, Answer(), {}, {0}},
        {9, Answer(), {}, {0}},
        {11, Answer(), {}, {0}},
        {15, Answer(), {}, {0}},
        {16, Answer(), {}, {0}},
        {17, Answer(), {}, {0}},
        {21, Answer(), {}, {0}},
    };
    const QStringList choices = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                 QStringLiteral("E")};
    int n = 0;
    for (const Case &c : cases) {
        // A new questionnaire name per case, Q0, Q1 and so on, so no case sees another's question.
        const QString name = QStringLiteral("Q%1").arg(n++);
        SCOPED_TRACE(name.toStdString() + " type " + std::to_string(c.type));
        // One question of the case's type, given the five choices A to E.
        addQuestionnaire(name, {{c.type, 0, {}, choices}});
        TResponseForm *w = open(addSurveyWith(QStringLiteral("S"), name, {c.stored}));
        // Tab 1 is the answer panel, where the buttons are.
        clickTab(w->ResponseTabCtrl->tabBar(), 1);
        for (const QString &b : c.clicks) {
            auto *button = w->findChild<QAbstractButton *>(b);
            ASSERT_TRUE(button);
            // Clicked at x 7 on the button's mid-height, on its indicator at the left rather than
            // its centre.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2));
        }
        // Entries past ReportPageCount are not pages and are left out of the comparison.
        const std::vector<qint32> pages(w->ReportPages.begin(), w->ReportPages.begin() + w->ReportPageCount);
        EXPECT_EQ(pages, c.pages);
        // The same table on the answer once stored gives the same pages.
        w->StoreCurrentAnswer();
        EXPECT_EQ(AnswerCodes::WrittenResponses(w->SurveyAnswers.QuestionAt(0).Type, w->SurveyAnswers.AnswerAt(0)),
                  c.pages);
        // Saved and the window closed before the next case opens another survey named S.
        w->SurveyAnswers.SaveResponsesToFile(w->SurveyID);
        closeWindow(w);
    }
}
