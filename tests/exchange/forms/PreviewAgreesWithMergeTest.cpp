/*
 * Checks, across many question types, that the report pages the survey window's preview lists
 * match the response numbers AnswerCodes builds from the stored answer. Each case creates a
 * questionnaire with one question of that type and opens a survey holding the given answer. It
 * then switches to the second tab, clicks any listed buttons and reads the preview's ReportPages.
 * Next it stores the answer and compares against MergedResponses. Each survey is saved and its
 * window closed before the next case.
 */
#include "exchange/AnswerCodes.h"
#include "projects/forms/SurveyWindowFixture.h"

namespace {
// Ints and Bools not given stay zero and false.
SAnswer Answer(std::array<qint32, 5> ints = {}, std::array<bool, 10> bools = {})
{
    SAnswer a;
    a.Ints = ints;
    a.Bools = bools;
    return a;
}

// The response numbers of the answer's first group, in the order the
// report writes them, without the no-choice code.
std::vector<qint32> MergedResponses(const SurveyResponse &response)
{
    // codes[0] is the count of group entries that follow it. The walk runs from that index down to
    // 1, so for example codes {2, 5, 7} yields {7, 5}. Indexes past the list end are skipped.
    const AnswerCodeList codes = AnswerCodes::BuildAnswerCodes(response);
    std::vector<qint32> out;
    // An empty list or a non-positive count gives no responses.
    if (codes.empty() || codes[0] <= 0)
        return out;
    for (qint32 k = codes[0]; k >= 1; --k) {
        if (size_t(k) < codes.size() && codes[size_t(k)] != AnswerCodes::NoChoice)
            out.push_back(codes[size_t(k)]);
    }
    return out;
}
} // namespace

class PreviewAgreesWithMergeTest : public SurveyWindowFixture
{
};

// What the preview shows for the panel is what the report writes for the
// answer the panel stores.
TEST_F(PreviewAgreesWithMergeTest, PagesAreTheMergedResponses)
{
    struct Case
    {
        int type;
        SAnswer stored;
        QStringList clicks;
    };
    const std::vector<Case> cases = {
        {1, Answer({}, {true}), {}},
        {1, Answer({}, {true}), {QStringLiteral("LRadioButton2")}},
        {19, Answer(), {}},
        {2, Answer({}, {true, false, true}), {}},
        {2, Answer({}, {false, true, false}), {QStringLiteral("LRadioButton5")}},
        {4, Answer({}, {true}), {QStringLiteral("LRadioButton3")}},
        {7, Answer(), {QStringLiteral("LRadioButton2")}},
        {14, Answer({0}), {}},
        {14, Answer({1}), {}},
        {14, Answer({2}), {}},
        {14, Answer({3}), {}},
        {14, Answer({-1}), {}},
        {20, Answer({0, 2}), {}},
        {20, Answer({1, 0}), {QStringLiteral("LRadioButton3"), QStringLiteral("LRadioButton4")}},
        {3, Answer(), {QStringLiteral("BoolQTwo4"), QStringLiteral("BoolQTwo0")}},
        {12, Answer(), {}},
        {13, Answer({}, {false, true, true}), {}},
        {5, Answer(), {}},
        {6, Answer(), {}},
        {8, Answer(), {}},
        {9, Answer(), {}},
        {11, Answer(), {}},
        {15, Answer(), {}},
        {16, Answer(), {}},
        {17, Answer(), {}},
        {21, Answer(), {}},
    };
    const QStringList choices = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                 QStringLiteral("E")};
    int n = 0;
    for (const Case &c : cases) {
        const QString name = QStringLiteral("Q%1").arg(n++);
        SCOPED_TRACE(name.toStdString() + " type " + std::to_string(c.type));
        addQuestionnaire(name, {{c.type, 0, {}, choices}});
        TResponseForm *w = open(addSurveyWith(QStringLiteral("S"), name, {c.stored}));
        clickTab(w->ResponseTabCtrl->tabBar(), 1);
        for (const QString &b : c.clicks) {
            auto *button = w->findChild<QAbstractButton *>(b);
            ASSERT_TRUE(button);
            // Clicks near the left edge of the button at half its height.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2));
        }
        // The pages are copied before StoreCurrentAnswer, so they are what the preview showed for
        // the panel's state.
        const std::vector<qint32> pages(w->ReportPages.begin(), w->ReportPages.begin() + w->ReportPageCount);
        w->StoreCurrentAnswer();
        SurveyResponse response;
        // The response points into the window's own answer and question after storing, so the
        // merge sees what the panel stored.
        response.Answer = &w->SurveyAnswers.AnswerAt(0);
        response.Question = &w->SurveyAnswers.QuestionAt(0);
        EXPECT_EQ(pages, MergedResponses(response));
        w->SurveyAnswers.SaveResponsesToFile(w->SurveyID);
        closeWindow(w);
    }
}
