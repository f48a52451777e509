/*
 * Tests the report preview of TResponseForm and the commands around it. Each test builds a
 * questionnaire and its report texts in the fixture's question database, opens a survey in a
 * response window, acts on the answer panel as a user would, then reads the preview back as plain
 * text through shown. The tests cover which pages the preview lists and how Previous and Next move
 * through them, the values merge fields take and how a typed value sits in its sentence, the
 * property-use list, wrapping, the Picture, File and Macro insert commands, Check Answers, Help,
 * and how the preview catches up when its window is activated.
 */
#include "SurveyWindowFixture.h"
#include "documents/forms/RichTextEdit.h"
#include "platform/AppLog.h"
#include "platform/HelpSystem.h"
#include "projects/BlankDatabases.h"
#include "projects/forms/TAnswerListForm.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

namespace {
// The answer's strings, integers, booleans and sub-answers are set from the arguments, and
// InstanceCount is taken from the sub-answers so the two always agree.
SAnswer Answer(std::array<QString, 5> strings = {}, std::array<qint32, 5> ints = {}, std::array<bool, 10> bools = {},
               std::vector<SAnswer> instances = {})
{
    SAnswer a;
    a.Strings = strings;
    a.Ints = ints;
    a.Bools = bools;
    a.Instances = std::move(instances);
    a.InstanceCount = qint32(a.Instances.size());
    return a;
}

// A report text as the editor stores it: a mark naming the response, and a
// merge field when a name is given.
QString ReportRtf(const QString &mark, const QString &field = {})
{
    // The mark, such as R2:, is the only text before the field, so the preview tells which
    // response's report text it shows.
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0\\fs22 ") + mark;
    // The field is an RTF MERGEFIELD whose shown result is #; the FieldValues cases expect the
    // preview to put the answer's value in its place.
    if (!field.isEmpty())
        rtf += QStringLiteral("{\\field{\\*\\fldinst{MERGEFIELD \"") + field + QStringLiteral("\" }}#}");
    return rtf + QStringLiteral("\\par}");
}

// Five choice texts, A to E, for the question types that need them.
const QStringList Choices = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                             QStringLiteral("E")};
} // namespace

class ReportPreviewTest : public SurveyWindowFixture
{
protected:
    // Report texts "R0:" to "R5:" of question q, each with the field.
    void addReports(const QString &name, int q, const QString &field = {})
    {
        // Six rows, answer numbers 0 to 5, one for each response a page can select; all of them
        // share the ID '1'.
        for (int a = 0; a < 6; ++a)
            questionDB.Execute(QStringLiteral("INSERT INTO Reports (ID, Name, QuestionNum, AnswerNum, ReportText) "
                                              "VALUES ('1', ?, ?, ?, ?)"),
                               {name, q, a, ReportRtf(QStringLiteral("R%1:").arg(a), field)});
    }

    // What the preview shows, fields by their text, without the last line end.
    static QString shown(TResponseForm *w)
    {
        // SavePlainText returns bytes, read here as Latin-1.
        QString text = QString::fromLatin1(w->ReportRichText->SavePlainText());
        // Both \r and \n are chopped from the end, so a trailing line end goes in either order
        // while line ends inside stay; an empty preview gives an empty string.
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        return text;
    }

    static QString withoutTrailingBlanks(QString text)
    {
        // Only blanks at the end go; a blank before other text is kept.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text;
    }

    // The preview's lines without their surrounding blanks, empty ones left out.
    static QStringList lines(TResponseForm *w)
    {
        QStringList out;
        // Split at \r\n, the line end the plain text uses, as the expectations elsewhere in this
        // file show.
        for (const QString &line : shown(w).split(QStringLiteral("\r\n"))) {
            if (!line.trimmed().isEmpty())
                out << line.trimmed();
        }
        return out;
    }

    static std::vector<qint32> pages(TResponseForm *w)
    {
        // Only the first ReportPageCount entries are pages; what lies beyond is not compared.
        return std::vector<qint32>(w->ReportPages.begin(), w->ReportPages.begin() + w->ReportPageCount);
    }

    // Tab 1 of the response tabs is the answer panel.
    static void showPanel(TResponseForm *w) { clickTab(w->ResponseTabCtrl->tabBar(), 1); }

    // Clicks a check box or radio button on its box, as a user does.
    static void clickButton(TResponseForm *w, const QString &name)
    {
        auto *b = w->findChild<QAbstractButton *>(name);
        ASSERT_TRUE(b) << name.toStdString();
        // x 7 at mid-height lands on the indicator, so a button whose text is short still gets the
        // click on its box.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(7, b->height() / 2));
    }

    // Goes through the ControlBar toolbar as a user click on Previous or Next would.
    static void pageButton(TResponseForm *w, QAction *action) { click(w->ControlBar, action); }
};

// The pages each type selects from the panel, as the user leaves it: the
// report texts the report writes.
TEST_F(ReportPreviewTest, PagesFollowThePanel)
{
    struct Case
    {
        const char *name;
        int type;
        SAnswer stored;
        QStringList clicks;
        std::vector<qint32> pages;
    };
    // Clicks override the stored answer: type 14 stored as -1 lists nothing until LRadioButton3 is
    // clicked, and then lists page 2.
    const std::vector<Case> cases = {
        {"yes", 1, Answer({}, {}, {true}), {}, {0}},
        {"no clicked", 1, Answer({}, {}, {true}), {QStringLiteral("LRadioButton2")}, {1}},
        {"suspected", 4, Answer(), {QStringLiteral("LRadioButton3")}, {2}},
        {"unknown/na: n/a", 14, Answer({}, {3}), {}, {3}},
        {"unknown/na: no choice", 14, Answer({}, {-1}), {}, {}},
        {"unknown/na: choice made", 14, Answer({}, {-1}), {QStringLiteral("LRadioButton3")}, {2}},
        {"one text", 8, Answer(), {}, {0}},
        {"three groups", 2, Answer({}, {}, {true, true, true}),
         {QStringLiteral("LRadioButton2"), QStringLiteral("LRadioButton6")}, {1, 2, 5}},
        {"three groups stored", 2, Answer({}, {}, {false, true, false}), {}, {1, 2, 5}},
        {"two groups", 20, Answer({}, {2, 1}), {}, {2, 3}},
        {"two groups clicked", 20, Answer({}, {2, 1}), {QStringLiteral("LRadioButton1"), QStringLiteral("LRadioButton6")},
         {0, 5}},
        {"boxes 1 and 3", 3, Answer(), {QStringLiteral("BoolQTwo1"), QStringLiteral("BoolQTwo3")}, {1, 3}},
        {"no box", 12, Answer({}, {}, {true}), {QStringLiteral("BoolQTwo0")}, {}},
        {"storage tanks", 6, Answer(), {}, {0}},
        {"property use", 15, Answer(), {QStringLiteral("BoolQSix2")}, {0}},
        {"a type the report writes nothing for", 10, Answer(), {}, {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Q%1").arg(n++);
        addQuestionnaire(name, {{c.type, 0, {}, Choices}});
        // Report texts R0: to R5: without a field, so the preview text is exactly the mark of the
        // page shown.
        addReports(name, 0);
        TResponseForm *w = open(addSurveyWith(QStringLiteral("S"), name, {c.stored}));
        showPanel(w);
        for (const QString &b : c.clicks)
            clickButton(w, b);
        EXPECT_EQ(pages(w), c.pages);
        // The preview is hidden and NothingLabel shown exactly when no page is selected.
        EXPECT_EQ(w->ReportRichText->isHidden(), c.pages.empty());
        EXPECT_EQ(w->NothingLabel->isHidden(), !c.pages.empty());
        // The first listed page shows first; with no pages the preview text is empty.
        EXPECT_EQ(shown(w), c.pages.empty() ? QString() : QStringLiteral("R%1:").arg(c.pages.front()));
        // Previous is off on the first page; Next is on only when a second page exists.
        EXPECT_FALSE(w->Previous->isEnabled());
        EXPECT_EQ(w->Next->isEnabled(), c.pages.size() > 1);
        closeWindow(w);
    }
}

TEST_F(ReportPreviewTest, PageButtonsStepAndTheLastPageFollowsTheBoxes)
{
    // Question 0 is type 3 with the choices; question 1, of type 1, is there for the move to
    // another question at the end.
    addQuestionnaire(QStringLiteral("Q"), {{3, 0, {}, Choices}, {1}});
    // Every report text ends in the Description field, so the text after the mark tells which memo
    // fed it.
    addReports(QStringLiteral("Q"), 0, QStringLiteral("Description"));
    TResponseForm *w = open(addSurveyWith(
        QStringLiteral("S"), QStringLiteral("Q"),
        {Answer({QStringLiteral("a0"), QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("a4")},
                {}, {false, true, true, true}),
         Answer()}));
    // Boxes 1, 2 and 3 are stored as checked, so the pages are responses 1, 2 and 3 and the first
    // shows R1: with memo a1.
    EXPECT_EQ(pages(w), (std::vector<qint32>{1, 2, 3}));
    EXPECT_EQ(shown(w), QStringLiteral("R1:a1 "));
    pageButton(w, w->Next);
    // ReportPage is a 1-based position in the page list; after one Next it is 2.
    EXPECT_EQ(w->ReportPage, 2);
    EXPECT_EQ(shown(w), QStringLiteral("R2:a2 "));
    EXPECT_TRUE(w->Previous->isEnabled());
    pageButton(w, w->Next);
    EXPECT_EQ(shown(w), QStringLiteral("R3:a3 "));
    // On the last page Next is off.
    EXPECT_FALSE(w->Next->isEnabled());
    // What is typed shows at once.
    showPanel(w);
    // AnswerTwo3 is the memo of box 3; the typed text replaces a3 in the preview without a page
    // change.
    type(control<QPlainTextEdit>(w, "AnswerTwo3"), QStringLiteral("stained"));
    EXPECT_EQ(shown(w), QStringLiteral("R3:stained "));

    // Two of three boxes go: the last page left is shown.
    showPanel(w);
    // With boxes 2 and 3 unchecked only response 1 is left, and the page, 3 before, is brought
    // back to 1.
    clickButton(w, QStringLiteral("BoolQTwo2"));
    clickButton(w, QStringLiteral("BoolQTwo3"));
    EXPECT_EQ(pages(w), (std::vector<qint32>{1}));
    EXPECT_EQ(w->ReportPage, 1);
    EXPECT_EQ(shown(w), QStringLiteral("R1:a1 "));
    EXPECT_FALSE(w->Previous->isEnabled());
    EXPECT_FALSE(w->Next->isEnabled());

    // None left: nothing to display.
    clickButton(w, QStringLiteral("BoolQTwo1"));
    // With no box checked the page count is 0.
    EXPECT_EQ(w->ReportPageCount, 0);
    EXPECT_TRUE(w->ReportRichText->isHidden());
    EXPECT_FALSE(w->NothingLabel->isHidden());
    EXPECT_FALSE(w->Previous->isEnabled());
    EXPECT_FALSE(w->Next->isEnabled());

    // Boxes 1 and 3: the second page's description is the fourth memo's.
    clickButton(w, QStringLiteral("BoolQTwo3"));
    // Checked in the order 3 then 1, the list is still 1 and 3, so position 2 is response 3, which
    // shows the stained text typed before its box was unchecked.
    clickButton(w, QStringLiteral("BoolQTwo1"));
    pageButton(w, w->Next);
    EXPECT_EQ(shown(w), QStringLiteral("R3:stained "));
    pageButton(w, w->Previous);
    EXPECT_EQ(shown(w), QStringLiteral("R1:a1 "));

    // Another question starts on its first page.
    pageButton(w, w->Next);
    next(w);
    EXPECT_EQ(w->ReportPage, 1);
    previous(w);
    EXPECT_EQ(w->ReportPage, 1);
    EXPECT_EQ(shown(w), QStringLiteral("R1:a1 "));
}

TEST_F(ReportPreviewTest, PageOutsideTheListShowsNothing)
{
    addQuestionnaire(QStringLiteral("Q"), {{1}});
    addReports(QStringLiteral("Q"), 0);
    TResponseForm *w = open(addSurveyWith(QStringLiteral("S"), QStringLiteral("Q"), {Answer({}, {}, {true})}));
    EXPECT_EQ(shown(w), QStringLiteral("R0:"));
    // Positions 0 and -1 are below the 1-based range: the preview is emptied and hidden and both
    // buttons are off.
    for (qint32 page : {0, -1}) {
        w->ReportPage = page;
        w->UpdateReportPreview();
        EXPECT_TRUE(w->ReportRichText->isHidden());
        EXPECT_EQ(shown(w), QString());
        EXPECT_FALSE(w->Previous->isEnabled());
        EXPECT_FALSE(w->Next->isEnabled());
    }
    // A page past the end is the last one.
    w->ReportPage = 4;
    w->UpdateReportPreview();
    EXPECT_EQ(w->ReportPage, 1);
    EXPECT_EQ(shown(w), QStringLiteral("R0:"));
}

// The value of a merge field: what the report writes for the answer as the
// user left the panel.
TEST_F(ReportPreviewTest, FieldValues)
{
    // For type 6 the Location case reads Strings[3], Contents Strings[4] and Age Ints[1] of this
    // instance.
    const SAnswer tank = Answer({QString(), QString(), QStringLiteral("500"), QStringLiteral("north wall"), QStringLiteral("Gasoline")},
                                {0, 12});
    // For type 11 the Serial Number case reads Strings[1] and Location Strings[3] of the instance
    // whose tab is selected.
    const SAnswer pcb1 = Answer({QStringLiteral("info 1"), QStringLiteral("SN-1"), QStringLiteral("yes"),
                                 QStringLiteral("pole 1")});
    const SAnswer pcb2 = Answer({QStringLiteral("info 2"), QStringLiteral("SN-2"), QStringLiteral("no"),
                                 QStringLiteral("pad 2")});
    struct Case
    {
        const char *name;
        int type;
        SAnswer stored;
        const char *field;
        std::function<void(TResponseForm *)> user;
        QString value;
    };
    // Makes a user action that types the text into the window's control with that object name.
    const auto typeInto = [](const char *control, const QString &text) {
        return [=](TResponseForm *w) { type(w->findChild<QWidget *>(QLatin1String(control)), text); };
    };
    // Field names are matched as written: description finds no value where Description would, the
    // separator - and an unknown name give nothing, and Usage, from another type's table, still
    // gives Strings[0].
    const std::vector<Case> cases = {
        {"description", 1, Answer({}, {}, {true}), "Description", typeInto("AnswerOne0", QStringLiteral("oily")),
         QStringLiteral("oily ")},
        {"explanation", 20, Answer({QStringLiteral("x")}), "Explanation/Description", {}, QStringLiteral("x ")},
        {"case counts", 1, Answer({QStringLiteral("x")}, {}, {true}), "description", {}, QString()},
        {"size", 17, Answer(), "Size", typeInto("Number0", QStringLiteral("150")), QStringLiteral("150 ")},
        {"number", 5, Answer({}, {42}), "Number", {}, QStringLiteral("42 ")},
        {"measure", 17, Answer({QString(), QStringLiteral("acres")}), "Measure", {}, QStringLiteral("acres ")},
        {"tank contents", 6, Answer({}, {}, {}, {tank}), "Contents", {}, QStringLiteral("Gasoline ")},
        {"tank age", 6, Answer({}, {}, {}, {tank}), "Age", {}, QStringLiteral("12 ")},
        {"tank location", 6, Answer({}, {}, {}, {tank}), "Location", {}, QStringLiteral("north wall ")},
        {"a name the report does not know", 6, Answer({}, {}, {}, {tank}), "Tank Location", {}, QString()},
        {"pcb location of the selected tab", 11, Answer({}, {}, {}, {pcb1, pcb2}), "Location",
         [](TResponseForm *w) { clickTab(control<QTabBar>(w, "TMultiQuestion"), 1); }, QStringLiteral("pad 2 ")},
        {"pcb serial", 11, Answer({}, {}, {}, {pcb1, pcb2}), "Serial Number", {}, QStringLiteral("SN-1 ")},
        {"pcb label typed", 11, Answer({}, {}, {}, {pcb1}), "PCB Label", typeInto("EditAnswerNine2", QStringLiteral("ok")),
         QStringLiteral("ok ")},
        {"wells", 9, Answer({}, {0, 0, 3}), "Industrial", {}, QStringLiteral("3 ")},
        {"unknown/na list: no use checked", 14, Answer({}, {1}), "Property Use List", {}, QString()},
        {"property use information", 15, Answer({QStringLiteral("flat")}), "Additional Information", {},
         QStringLiteral("flat ")},
        {"building number", 16, Answer({}, {}, {}, {Answer({}, {7, 2, 40})}), "Building Number", {},
         QStringLiteral("7 ")},
        {"a group without entries has no values", 16, Answer({QStringLiteral("x")}, {7}), "Building Number", {},
         QString()},
        {"building stories", 16, Answer({}, {}, {}, {Answer({}, {7, 2, 40})}), "Number of Stories", {},
         QStringLiteral("2 ")},
        {"adjoining west", 21, Answer({QString(), QString(), QString(), QString(), QStringLiteral("park")}), "West", {}, QStringLiteral("park ")},
        {"the separator field", 1, Answer({QStringLiteral("x")}, {}, {true}), "-", {}, QString()},
        {"a field of another type's table", 1, Answer({QStringLiteral("x")}, {}, {true}), "Usage", {},
         QStringLiteral("x ")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Q%1").arg(n++);
        addQuestionnaire(name, {{c.type, 0, {}, Choices}});
        // Every report text of the question carries the case's field.
        addReports(name, 0, QLatin1String(c.field));
        TResponseForm *w = open(addSurveyWith(QStringLiteral("S"), name, {c.stored}));
        showPanel(w);
        // The user's action, when a case has one, runs on the shown panel before the preview is
        // read.
        if (c.user)
            c.user(w);
        // The value is read on the first page, whichever response that page is.
        ASSERT_GE(w->ReportPageCount, 1);
        // A blank the report puts after a value is not this test's concern.
        EXPECT_EQ(withoutTrailingBlanks(shown(w)), withoutTrailingBlanks(QStringLiteral("R%1:").arg(w->ReportPages[0]) + c.value));
        closeWindow(w);
    }
}

// A value the user types shows in its sentence with one blank before the
// text after it, however the report text goes on after the field.
TEST_F(ReportPreviewTest, OneBlankBetweenAValueAndTheTextAfterIt)
{
    // A Size merge field whose shown result is #, placed after "Built " in the report text.
    const QString field = QStringLiteral("{\\field{\\*\\fldinst{MERGEFIELD \"Size\" }}#}");
    // Each continuation follows the field differently: a new run starting with a blank, a blank
    // straight after the field, and a format word before the text; all three must read as one
    // blank between 17 and years.
    const struct Case
    {
        const char *what;
        QString after;
        QString shown;
    } cases[] = {
        {"the editor's next run, opening with its blank", QStringLiteral("\\plain\\f0\\fs22  years old."),
         QStringLiteral("Built 17 years old.")},
        {"text right after the field", QStringLiteral(" years old."), QStringLiteral("Built 17 years old.")},
        {"a format word joined to the text", QStringLiteral("\\i years\\i0  old."), QStringLiteral("Built 17 years old.")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("Q%1").arg(n++);
        // A single type 17 question, whose Number0 control feeds the Size field, as the size case
        // of FieldValues also shows.
        addQuestionnaire(name, {{17}});
        // Only answer 0 gets a report text here.
        questionDB.Execute(QStringLiteral("INSERT INTO Reports (ID, Name, QuestionNum, AnswerNum, ReportText) "
                                          "VALUES ('1', ?, 0, 0, ?)"),
                           {name, QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0\\fs22 Built ")
                                      + field + c.after + QStringLiteral("\\par}")});
        // One empty stored answer, so the 17 typed below is the field's only value.
        TResponseForm *w = open(addSurveyWith(QStringLiteral("S"), name, {Answer()}));
        showPanel(w);
        type(w->findChild<QWidget *>(QStringLiteral("Number0")), QStringLiteral("17"));
        EXPECT_EQ(shown(w), c.shown);
        closeWindow(w);
    }
}

// The property-use list of the boxes the user checks, as the report numbers
// it: one use a line.
TEST_F(ReportPreviewTest, PropertyUseList)
{
    // The ten use names in box order, BoolQSix0 to BoolQSix9.
    const QStringList uses = {QStringLiteral("Residential"), QStringLiteral("Light Industrial"),
                              QStringLiteral("Strip Mall"),  QStringLiteral("Office"),
                              QStringLiteral("Heavy Industrial"), QStringLiteral("Commercial"),
                              QStringLiteral("Warehouse"),   QStringLiteral("Manufacturing"),
                              QStringLiteral("Retail"),      QStringLiteral("Shopping Center")};
    struct Case
    {
        const char *name;
        std::vector<int> boxes;
    };
    const std::vector<Case> cases = {
        {"office and retail", {3, 8}},
        {"one box", {3}},
        {"none", {}},
        {"ten", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Q%1").arg(n++);
        addQuestionnaire(name, {{15}});
        addReports(name, 0, QStringLiteral("Property Use List"));
        // A survey with one answer and no box checked, so only the clicked boxes are set.
        TResponseForm *w = open(addSurvey(QStringLiteral("S"), name, 1));
        showPanel(w);
        for (int b : c.boxes)
            clickButton(w, QStringLiteral("BoolQSix%1").arg(b));
        QStringList expected;
        int k = 0;
        // Each checked box gives a numbered, tab-separated line in box order: boxes 3 and 8 give
        // 1.\tOffice and 2.\tRetail.
        for (int b : c.boxes)
            expected << QStringLiteral("%1.\t").arg(++k) + uses[b];
        // With no box the list is empty and the mark stands alone on its line.
        if (expected.isEmpty())
            expected << QString();
        // The mark heads the first line, since the field follows it directly in the report text.
        expected[0].prepend(QStringLiteral("R0:"));
        EXPECT_EQ(lines(w), expected);
        closeWindow(w);
    }
}

// A field's value is text in the preview: it keeps its line breaks and wraps
// at the window's width, so the preview never scrolls sideways.
TEST_F(ReportPreviewTest, FieldValuesAreLaidOutAsText)
{
    addQuestionnaire(QStringLiteral("Q"), {{1}});
    addReports(QStringLiteral("Q"), 0, QStringLiteral("Description"));
    TResponseForm *w = open(addSurveyWith(QStringLiteral("S"), QStringLiteral("Q"), {Answer({}, {}, {true})}));
    // A fixed frame size, so the long value below must wrap within it.
    frameOf(w)->resize(520, 560);
    showPanel(w);
    auto *memo = control<QPlainTextEdit>(w, "AnswerOne0");
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("first line"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("second line"));
    // The Return typed in the memo stays a line break in the value, written as \r\n in the plain
    // text, and the blank after the value stays too.
    EXPECT_EQ(shown(w), QStringLiteral("R0:first line\r\nsecond line "));
    EXPECT_EQ(w->ReportRichText->document()->blockCount(), 3); // two lines and the text's own end

    QString words;
    for (int i = 0; i < 80; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    // Eighty words with blanks between them, all on one line of the memo.
    type(memo, words.trimmed());
    // The layout is read only after switching to tab 2 and processing events, so queued resizes
    // and repaints have run first.
    clickTab(w->ResponseTabCtrl->tabBar(), 2);
    QApplication::processEvents();
    QTextDocument *doc = w->ReportRichText->document();
    doc->documentLayout(); // laid out at the viewport's width
    const QTextBlock first = doc->firstBlock();
    ASSERT_TRUE(first.layout());
    // More than three lines in the first block means the value wrapped, and a horizontal scroll
    // bar maximum of 0 means no line is wider than the viewport.
    EXPECT_GT(first.layout()->lineCount(), 3);
    EXPECT_EQ(w->ReportRichText->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(shown(w).startsWith(QStringLiteral("R0:word0 word1 ")));

    // A marker's path has no blank to break at: it wraps all the same.
    showPanel(w);
    // A 300-letter path inside the marker, with no blank to break at.
    type(memo, QStringLiteral("<<Picture: /") + QString(300, QLatin1Char('p')) + QStringLiteral(".jpg>>"));
    clickTab(w->ResponseTabCtrl->tabBar(), 2);
    QApplication::processEvents();
    EXPECT_EQ(w->ReportRichText->horizontalScrollBar()->maximum(), 0);
}

class InsertCommandTest : public ReportPreviewTest
{
protected:
    // A survey of every panel with an answer field, its report texts showing
    // the field that follows AnswerOne0.
    TResponseForm *openAll()
    {
        // Four questions of types 1, 6, 11 and 3, the last with choices; each stored answer puts
        // abcdef in the field a case edits: AnswerOne0, AnswerFive3, EditAnswerNine1 and
        // AnswerTwo3.
        addQuestionnaire(QStringLiteral("Q"), {{1}, {6}, {11}, {3, 0, {}, Choices}});
        addReports(QStringLiteral("Q"), 0, QStringLiteral("Additional Information"));
        const SAnswer tank = Answer({QString(), QString(), QStringLiteral("500"), QStringLiteral("abcdef")});
        const SAnswer pcb = Answer({QString(), QStringLiteral("abcdef")});
        TResponseForm *w = open(addSurveyWith(
            QStringLiteral("S"), QStringLiteral("Q"),
            {Answer({QStringLiteral("abcdef")}, {}, {true}), Answer({}, {}, {}, {tank}), Answer({}, {}, {}, {pcb}),
             Answer({QString(), QString(), QString(), QStringLiteral("abcdef")})}));
        // The window is made the active subwindow and the area the active window before any focus
        // is set or read.
        area->setActiveSubWindow(frameOf(w));
        QApplication::setActiveWindow(area.get());
        return w;
    }
    // Puts the focus in the control with "bcd" selected.
    static void focusAndSelect(QWidget *c)
    {
        c->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(c)) {
            // Positions 1 to 4 select bcd of abcdef, the same selection for a line edit and for a
            // memo.
            edit->setSelection(1, 3);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(c)) {
            QTextCursor cursor = memo->textCursor();
            cursor.setPosition(1);
            cursor.setPosition(4, QTextCursor::KeepAnchor);
            memo->setTextCursor(cursor);
        }
    }
    static QString text(QWidget *c)
    {
        if (auto *edit = qobject_cast<QLineEdit *>(c))
            return edit->text();
        if (auto *memo = qobject_cast<QPlainTextEdit *>(c))
            return memo->toPlainText();
        // Controls that are neither a line edit nor a memo give empty text and a caret of -1, so a
        // case on a button compares unchanged text.
        return {};
    }
    static int caret(QWidget *c)
    {
        if (auto *edit = qobject_cast<QLineEdit *>(c))
            return edit->cursorPosition();
        if (auto *memo = qobject_cast<QPlainTextEdit *>(c))
            return memo->textCursor().position();
        return -1;
    }
};

// Where the focus is decides whether Picture and File write their marker.
TEST_F(InsertCommandTest, TargetsByFocus)
{
    TResponseForm *w = openAll();
    struct Case
    {
        const char *place;
        int question; // 1-based, as the index shows it
        bool target;
    };
    const std::vector<Case> cases = {
        {"IndexTree", 1, false},       {"LRadioButton1", 1, false},  {"AnswerOne0", 1, true},
        {"MultiAnswerFive4", 2, false}, {"NumberFive1", 2, false},    {"AnswerFive3", 2, true},
        {"EditAnswerNine1", 3, true},  {"BoolQTwo0", 4, false},      {"AnswerTwo3", 4, true},
    };
    const QString picture = QStringLiteral("C:/Photos/Tank 1.jpg");
    const QString file = QStringLiteral("/home/jobs/Site plan.doc");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.place);
        // CurrentNumber counts from 1, like the cases' question numbers.
        while (w->CurrentNumber < c.question)
            next(w);
        showPanel(w);
        // IndexTree sits on tab 0, so that case leaves the answer panel.
        if (QLatin1String(c.place) == QLatin1String("IndexTree"))
            clickTab(w->ResponseTabCtrl->tabBar(), 0);
        QWidget *place = w->findChild<QWidget *>(QLatin1String(c.place));
        ASSERT_TRUE(place);
        const QString before = text(place);
        focusAndSelect(place);
        // The focus may be on a child of the named control rather than the control itself.
        ASSERT_TRUE(w->focusWidget() == place || place->isAncestorOf(w->focusWidget()));
        prompts.service.clear();
        // The prompt service is cleared and then given the path to return from the next file
        // dialog.
        prompts.service.AnswerFile(picture);
        click(w->Toolbar971, w->InsertPicture);
        // With the focus outside an answer field, nothing changes and no dialog is shown.
        if (!c.target) {
            EXPECT_EQ(text(place), before);
            EXPECT_TRUE(prompts.service.shown().isEmpty());
            continue;
        }
        const QString marker = QStringLiteral("<<Picture: ") + picture + QStringLiteral(">>");
        // bcd is replaced by the marker and the caret ends right after it, at 1 plus the marker's
        // length.
        EXPECT_EQ(text(place), QStringLiteral("a") + marker + QStringLiteral("ef"));
        EXPECT_EQ(caret(place), 1 + marker.size());
        ASSERT_EQ(prompts.service.shown().size(), 1);
        const auto &dialog = prompts.service.shown()[0].dialog;
        EXPECT_EQ(dialog.caption, QStringLiteral("Select Picture to Insert"));
        EXPECT_EQ(dialog.directory, settings.ProjectDirectory);
        EXPECT_TRUE(dialog.filter.contains(QStringLiteral("*.jpg")));
        EXPECT_TRUE(dialog.filter.contains(QStringLiteral("*.png")));
        EXPECT_TRUE(dialog.picturePreview);

        // The file marker from the pop-up menu, at the caret, nothing removed.
        prompts.service.clear();
        prompts.service.AnswerFile(file);
        // The pop-up File command inserts at the caret, which is after the picture marker, so ef
        // stays at the end.
        w->InsertFile1->trigger();
        const QString fileMarker = QStringLiteral("<<File: ") + file + QStringLiteral(">>");
        EXPECT_EQ(text(place), QStringLiteral("a") + marker + fileMarker + QStringLiteral("ef"));
        EXPECT_EQ(caret(place), 1 + marker.size() + fileMarker.size());
        ASSERT_EQ(prompts.service.shown().size(), 1);
        const auto &fileDialog = prompts.service.shown()[0].dialog;
        EXPECT_EQ(fileDialog.caption, QStringLiteral("Select File to Insert"));
        EXPECT_EQ(fileDialog.defaultSuffix, QStringLiteral("doc"));
        EXPECT_TRUE(fileDialog.filter.isEmpty());
        EXPECT_FALSE(fileDialog.picturePreview);

        // A cancelled dialog changes nothing.
        const QString now = text(place);
        click(w->Toolbar971, w->InsertFile);
        EXPECT_EQ(text(place), now);
    }
}

// An inserted marker shows in the preview and is stored with the answer.
TEST_F(InsertCommandTest, InsertionReachesThePreviewAndTheAnswer)
{
    // The dialog's directory is expected to come from this setting, as the check below shows.
    settings.ProjectDirectory = QStringLiteral("/home/jobs");
    TResponseForm *w = openAll();
    showPanel(w);
    auto *memo = control<QPlainTextEdit>(w, "AnswerOne0");
    focusAndSelect(memo);
    prompts.service.AnswerFile(QStringLiteral("/home/jobs/a b.png"));
    w->InsertPicture1->trigger();
    EXPECT_EQ(prompts.service.shown()[0].dialog.directory, QStringLiteral("/home/jobs"));
    // The Additional Information field of this type 1 question shows the memo with the marker,
    // followed by one blank.
    EXPECT_EQ(shown(w), QStringLiteral("R0:a<<Picture: /home/jobs/a b.png>>ef "));
    // Moving to the next question stores the memo into the answer.
    next(w);
    EXPECT_EQ(w->SurveyAnswers.AnswerAt(0).Strings[0], QStringLiteral("a<<Picture: /home/jobs/a b.png>>ef"));
    EXPECT_TRUE(w->IsModified());
}

// Macro, Picture and File go to the answer field that last had the focus,
// even once the focus has moved on; with none showing they are off.
TEST_F(InsertCommandTest, CommandsFollowTheLastAnswerField)
{
    TResponseForm *w = openAll();
    showPanel(w);
    // The toolbar commands and the pop-up menu's ones, named with a 1, must switch on and off
    // together.
    const std::vector<QAction *> commands = {w->InsertMacro, w->InsertPicture, w->InsertFile,
                                             w->InsertMacro1, w->InsertPicture1, w->InsertFile1};
    const auto enabled = [&](bool on) {
        for (QAction *a : commands)
            EXPECT_EQ(a->isEnabled(), on) << a->objectName().toStdString();
    };
    // No answer field has had the focus yet.
    enabled(false);
    prompts.service.AnswerFile(QStringLiteral("/p/one.jpg"));
    // While the commands are off, a click on Picture opens no dialog.
    click(w->Toolbar971, w->InsertPicture);
    EXPECT_TRUE(prompts.service.shown().isEmpty());

    // A click into the memo, "bcd" selected, then a click on a radio button.
    auto *memo = control<QPlainTextEdit>(w, "AnswerOne0");
    // A mouse click into the memo's viewport gives it the focus, which makes it the last answer
    // field.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    EXPECT_EQ(w->focusWidget(), memo);
    enabled(true);
    focusAndSelect(memo);
    // Clicking a radio button takes the focus away but leaves the memo as the target.
    clickButton(w, QStringLiteral("LRadioButton1"));
    ASSERT_NE(w->focusWidget(), memo);
    enabled(true);
    click(w->Toolbar971, w->InsertPicture);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a<<Picture: /p/one.jpg>>ef"));
    // After the insertion the focus is back in the memo.
    EXPECT_EQ(w->focusWidget(), memo);

    // The Index page hides the field; the Answer page shows it again.
    clickTab(w->ResponseTabCtrl->tabBar(), 0);
    enabled(false);
    showPanel(w);
    enabled(true);

    // Another panel: the memo is not on it, and nothing there had the focus.
    next(w);
    showPanel(w);
    enabled(false);
    // NumberFive1 getting the focus does not turn the commands on, matching the non-target case in
    // TargetsByFocus.
    control<QWidget>(w, "NumberFive1")->setFocus();
    enabled(false);
    auto *location = control<QPlainTextEdit>(w, "AnswerFive3");
    QTest::mouseClick(location->viewport(), Qt::LeftButton);
    enabled(true);
    // MultiAnswerFive4 taking the focus afterwards keeps AnswerFive3 as the target, so the File
    // marker lands there.
    control<QWidget>(w, "MultiAnswerFive4")->setFocus();
    enabled(true);
    prompts.service.clear();
    prompts.service.AnswerFile(QStringLiteral("/p/site.doc"));
    w->InsertFile1->trigger();
    EXPECT_TRUE(location->toPlainText().contains(QStringLiteral("<<File: /p/site.doc>>")));
}

class MacroPickerTest : public InsertCommandTest
{
protected:
    void SetUp() override
    {
        InsertCommandTest::SetUp();
        // The main database is opened with the main schema only when the base setup left it
        // closed.
        if (!mainDB.IsOpen()) {
            mainDB.SetSchemaSteps(BlankDatabases::SchemaSteps(BlankDatabases::MainDatabase));
            mainDB.Open();
        }
        // One section, Site, with two macro texts; the second has a \r\n line end.
        mainDB.Execute(QStringLiteral("INSERT INTO MacroSections (MacroSection) VALUES ('Site')"));
        for (const char *t : {"first", "second\r\nline"})
            mainDB.Execute(QStringLiteral("INSERT INTO MacroText (ID, MacroSection, Number, MacroText) "
                                          "VALUES ('0', 'Site', '0', ?)"),
                           {QString::fromLatin1(t)});
        editor = std::make_unique<TMacroEditor>(mainDB);
        // The fixture's macroEditor points at the editor this class owns in editor.
        macroEditor = editor.get();
    }
    void TearDown() override
    {
        InsertCommandTest::TearDown();
        // The editor is destroyed only after the base teardown has run.
        editor.reset();
    }

    // Clicks Macro with the user's actions in the picker; counts showings.
    void pick(TResponseForm *w, const std::function<void(TMacroEditor &)> &user)
    {
        // The hook stands in for the modal run: it records the mode and bars as shown, runs the
        // user's actions and returns Rejected in every case, so any insertion follows from what
        // the picker did, not from the return value.
        DialogRunner::ScopedHook hook([&](QDialog &dialog) {
            ++showings;
            modeShown = editor->CurrentMode();
            // True if either bar is visible, so false means both are hidden.
            barsShown = editor->MacroBar->isVisible() || editor->MacroSectionBar->isVisible();
            EXPECT_EQ(&dialog, editor.get());
            user(*editor);
            return int(QDialog::Rejected);
        });
        click(w->Toolbar971, w->InsertMacro);
    }
    static void clickItem(QListWidget *list, QListWidgetItem *item)
    {
        ASSERT_TRUE(item);
        // Clicked at the centre of the item's rectangle in the list's viewport.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    static void openSite(TMacroEditor &e)
    {
        const auto items = e.MacroSection->findItems(QStringLiteral("Site"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        clickItem(e.MacroSection, items[0]);
    }

    std::unique_ptr<TMacroEditor> editor;
    int showings = 0;
    TMacroEditor::Mode modeShown = TMacroEditor::Mode::Editor;
    bool barsShown = true;
};

TEST_F(MacroPickerTest, PickCancelAndNothingPicked)
{
    TResponseForm *w = openAll();
    showPanel(w);
    auto *memo = control<QPlainTextEdit>(w, "AnswerOne0");
    focusAndSelect(memo);
    pick(w, [](TMacroEditor &e) {
        openSite(e);
        clickItem(e.Macro, e.Macro->item(1));
        e.OkBtn->click();
    });
    EXPECT_EQ(showings, 1);
    EXPECT_EQ(modeShown, TMacroEditor::Mode::Picker);
    EXPECT_FALSE(barsShown);
    // The second macro replaced bcd, its \r\n shown as \n in the memo; the caret is 12, 1 plus the
    // 11 characters of second\nline.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("asecond\nlineef"));
    EXPECT_EQ(caret(memo), 12);

    // Cancel after choosing: nothing.
    pick(w, [](TMacroEditor &e) {
        openSite(e);
        clickItem(e.Macro, e.Macro->item(0));
        e.CancelBtn->click();
    });
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("asecond\nlineef"));

    // OK with no macro selected: nothing, not the earlier pick.
    pick(w, [](TMacroEditor &e) { e.OkBtn->click(); });
    EXPECT_EQ(showings, 3);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("asecond\nlineef"));

    // No answer field showing: Macro is off and the editor is not shown.
    clickTab(w->ResponseTabCtrl->tabBar(), 0);
    EXPECT_FALSE(w->InsertMacro->isEnabled());
    // The hook would count a showing, so a count still at 3 shows the editor did not open.
    pick(w, [](TMacroEditor &e) { e.OkBtn->click(); });
    EXPECT_EQ(showings, 3);
    showPanel(w);

    // Stored with the answer's own line ends.
    next(w);
    // In the stored answer the memo's \n is \r\n again.
    EXPECT_EQ(w->SurveyAnswers.AnswerAt(0).Strings[0], QStringLiteral("asecond\r\nlineef"));

    // Edit Macros afterwards is the editor.
    DialogRunner::ScopedHook hook([&](QDialog &) {
        modeShown = editor->CurrentMode();
        // Here both bars must be visible, where the picker had both hidden.
        barsShown = editor->MacroBar->isVisible() && editor->MacroSectionBar->isVisible();
        return int(QDialog::Rejected);
    });
    editor->ShowModal(TMacroEditor::Mode::Editor);
    EXPECT_EQ(modeShown, TMacroEditor::Mode::Editor);
    EXPECT_TRUE(barsShown);
}

class CheckAnswersTest : public ReportPreviewTest
{
protected:
    // Clicks Check and reads the list it shows.
    QStringList check(TResponseForm *w, QString *label = nullptr)
    {
        QStringList listed;
        // The hook checks the list form's look, copies its rows and label, and closes it with OK.
        DialogRunner::ScopedHook hook([&](QDialog &dialog) {
            auto *form = qobject_cast<TAnswerListForm *>(&dialog);
            EXPECT_TRUE(form);
            if (!form)
                return int(QDialog::Rejected);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Unanswered Questions"));
            EXPECT_EQ(form->size(), QSize(501, 508));
            EXPECT_TRUE(form->Label->font().bold());
            EXPECT_EQ(form->Label->alignment(), Qt::AlignCenter);
            // The list's background is the tooltip background colour.
            EXPECT_EQ(form->QuestionList->palette().color(QPalette::Base),
                      form->QuestionList->palette().color(QPalette::ToolTipBase));
            for (int i = 0; i < form->QuestionList->count(); ++i)
                listed << form->QuestionList->item(i)->text();
            if (label)
                *label = form->Label->text();
            QTest::mouseClick(form->OkButton, Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        click(w->Toolbar971, w->CheckAnswersBtn);
        // Made for the check and gone after it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w->findChildren<TAnswerListForm *>().isEmpty());
        return listed;
    }
};

TEST_F(CheckAnswersTest, ListsTheQuestionsNotVisitedInQuestionnaireOrder)
{
    // Question 1 sits in a section without subsections: it has no node.
    // The tree shows question 3 before question 0.
    addQuestionnaire(QStringLiteral("Q"),
                     {{1, 0x10000u, QStringLiteral("first")},
                      {1, 1, QStringLiteral("nodeless")},
                      {1, 0, QStringLiteral("third")},
                      {1, 0, QStringLiteral("fourth")}},
                     {{QStringLiteral("Site"), {QStringLiteral("A"), QStringLiteral("B")}}, {QStringLiteral("Empty"), {}}});
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 4));
    // Three nodes for four questions, since the nodeless question has none.
    ASSERT_EQ(w->QuestionNodes().size(), 3u);
    QString label;
    EXPECT_EQ(check(w, &label), (QStringList{QStringLiteral("first"), QStringLiteral("nodeless"), QStringLiteral("third"),
                                             QStringLiteral("fourth")}));
    EXPECT_EQ(label, QStringLiteral("The following questions have not been answered."));

    // The first node is "third"; after Check, Next stores into it.
    ASSERT_EQ(w->ShownNumber, 3);
    type(control<QPlainTextEdit>(w, "AnswerOne0"), QStringLiteral("typed"));
    // A Check in between must not change where Next stores: the typed text lands in answer 2, that
    // of third, and answer 3 stays empty.
    check(w);
    next(w);
    EXPECT_EQ(w->SurveyAnswers.AnswerAt(2).Strings[0], QStringLiteral("typed"));
    EXPECT_TRUE(w->SurveyAnswers.AnswerAt(3).Strings[0].isEmpty());
    // Only third is visited now, so it leaves the list and the others keep their order.
    EXPECT_EQ(check(w), (QStringList{QStringLiteral("first"), QStringLiteral("nodeless"), QStringLiteral("fourth")}));
}

TEST_F(CheckAnswersTest, AllAnswered)
{
    SAnswer visited;
    // Visited alone marks a question answered for Check, with all its values empty.
    visited.Visited = true;
    addQuestionnaire(QStringLiteral("Q"), {{1}, {8}});
    TResponseForm *w = open(addSurveyWith(QStringLiteral("S"), QStringLiteral("Q"), {visited, visited}));
    QString label;
    EXPECT_TRUE(check(w, &label).isEmpty());
    EXPECT_EQ(label, QStringLiteral("All of the questions have been answered."));
}

TEST_F(ReportPreviewTest, HelpShowsTheWindowsTopic)
{
    addQuestionnaire(QStringLiteral("Q"), {{1}});
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 1));
    QList<QUrl> opened;
    // The opener is replaced by one that records the URL and reports success; the earlier one is
    // put back after the click.
    const HelpSystem::Opener previous = HelpSystem::InstallOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    const QString folder = QDir::currentPath();
    // The current directory is the test's temp dir during the click, and the log is then read from
    // that dir.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    click(w->Toolbar971, w->HelpBtn);
    QDir::setCurrent(folder);
    HelpSystem::InstallOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    QFile log(dir.file(QString::fromLatin1(AppLog::FileName)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log's last line must end with the help context the window asked for.
    EXPECT_TRUE(log.readAll().trimmed().endsWith("] Help context 600"));
}

TEST_F(ReportPreviewTest, ActivatingTheWindowBringsThePreviewUpToDate)
{
    addQuestionnaire(QStringLiteral("Q"), {{1}});
    addReports(QStringLiteral("Q"), 0);
    TResponseForm *first = open(addSurveyWith(QStringLiteral("A"), QStringLiteral("Q"), {Answer({}, {}, {true})}));
    TResponseForm *second = open(addSurveyWith(QStringLiteral("B"), QStringLiteral("Q"), {Answer()}));
    EXPECT_EQ(shown(first), QStringLiteral("R0:"));
    // The second survey's empty answer selects response 1, the first's checked one response 0, so
    // each preview has its own mark.
    EXPECT_EQ(shown(second), QStringLiteral("R1:"));
    // A preview left behind catches up when its window becomes the active one.
    first->ReportRichText->Clear();
    area->setActiveSubWindow(frameOf(first));
    EXPECT_EQ(shown(first), QStringLiteral("R0:"));
}
