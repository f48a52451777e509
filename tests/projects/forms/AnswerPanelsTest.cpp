/*
 * Tests the survey response form's answer panels, driven through the fixture's form helpers. For
 * each question type the tests check which panel and radio buttons show a stored SAnswer and what
 * StoreCurrentAnswer writes back. They also cover the panels' captions and layouts, number fields
 * with their up-down arrows, memo line breaks and Tab keys, and repeated groups with one tab per
 * entry and a count dialog. The fixture builds questionnaires and surveys in a database and opens
 * a form on one survey. next and previous move between questions, saving goes through the
 * toolbar's save button, and storedAnswers reads back what was written.
 */
#include "SurveyWindowFixture.h"

#include <QLabel>

namespace {
// Builds an SAnswer from up to five strings, five integers, ten flags and nested entries.
// InstanceCount is taken from the entries, so the two cannot disagree.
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

// Text with a CR LF line break, used to check that line breaks survive showing and storing.
const QString Lines = QStringLiteral("first line\r\nsecond line");

// Object names of the checked radio buttons, in LRadioButtons order; an empty list means none is
// checked.
QStringList CheckedRadios(TResponseForm *w)
{
    QStringList out;
    for (QRadioButton *b : w->LRadioButtons)
        if (b->isChecked())
            out << b->objectName();
    return out;
}
} // namespace

// Adds nothing to the fixture; it only names this group of tests.
class AnswerPanelsTest : public SurveyWindowFixture
{
};

// Each type shows a stored answer on its panel and stores it back: the
// same values, or the type's encoding of what the panel can show.
TEST_F(AnswerPanelsTest, EachTypeStoresWhatItShows)
{
    // Five captions given to every case's question, so the choice panels have text for each box.
    const QStringList choices = {QStringLiteral("Drums & pails"), QStringLiteral("Stains"), QStringLiteral("Odours"),
                                 QStringLiteral("Fourth"), QStringLiteral("Fifth")};
    // out differs from in only where a panel cannot show the stored value. Examples: type 7 with
    // flags {true, false} stores {true, true}, and type 20 with {5, -1} stores {0, 0}, checking
    // buttons 2 and 5. Types 10, 18 and the unknown code 42 show no radio and store the answer
    // unchanged.
    const struct
    {
        const char *name;
        int type;
        const char *panel;
        SAnswer in;
        SAnswer out; // what is stored back
        QStringList radios; // checked after filling
    } cases[] = {
        {"yes/no yes", 1, "PocketPanelOne", Answer({Lines}, {}, {true}), Answer({Lines}, {}, {true}), {"LRadioButton1"}},
        {"yes/no no", 19, "PocketPanelOne", Answer({QStringLiteral("x")}), Answer({QStringLiteral("x")}), {"LRadioButton2"}},
        {"three properties", 2, "PocketPanelOne", Answer({QStringLiteral("a")}, {}, {true, false, true}),
         Answer({QStringLiteral("a")}, {}, {true, false, true}), {"LRadioButton1", "LRadioButton4", "LRadioButton5"}},
        {"suspected: yes", 4, "PocketPanelOne", Answer({}, {}, {true, true}), Answer({}, {}, {true, true}), {"LRadioButton1"}},
        {"suspected: suspected", 7, "PocketPanelOne", Answer({}, {}, {false, true}), Answer({}, {}, {false, true}),
         {"LRadioButton3"}},
        {"suspected: no", 4, "PocketPanelOne", Answer(), Answer(), {"LRadioButton2"}},
        {"suspected: yes stored alone", 7, "PocketPanelOne", Answer({}, {}, {true, false}), Answer({}, {}, {true, true}),
         {"LRadioButton1"}},
        {"unknown/na 1", 14, "PocketPanelOne", Answer({}, {1}), Answer({}, {1}), {"LRadioButton1"}},
        {"unknown/na 0", 14, "PocketPanelOne", Answer({}, {0}), Answer({}, {0}), {"LRadioButton2"}},
        {"unknown/na 2", 14, "PocketPanelOne", Answer({}, {2}), Answer({}, {2}), {"LRadioButton3"}},
        {"unknown/na 3", 14, "PocketPanelOne", Answer({}, {3}), Answer({}, {3}), {"LRadioButton4"}},
        {"unknown/na none", 14, "PocketPanelOne", Answer({}, {7}), Answer({}, {7}), {}},
        {"subject/adjoining", 20, "PocketPanelOne", Answer({}, {2, 1}), Answer({}, {2, 1}), {"LRadioButton3", "LRadioButton4"}},
        {"subject/adjoining out of range", 20, "PocketPanelOne", Answer({}, {5, -1}), Answer({}, {0, 0}),
         {"LRadioButton2", "LRadioButton5"}},
        {"description", 8, "PocketPanelOne", Answer({Lines}), Answer({Lines}), {}},
        {"no type 10", 10, "PocketPanelOne", Answer({QStringLiteral("m")}, {4}, {true}),
         Answer({QStringLiteral("m")}, {4}, {true}), {}},
        {"no type 18", 18, "PocketPanelOne", Answer({QStringLiteral("m")}, {}, {true}),
         Answer({QStringLiteral("m")}, {}, {true}), {}},
        {"unknown code", 42, "PocketPanelOne", Answer({QStringLiteral("m")}, {}, {true}),
         Answer({QStringLiteral("m")}, {}, {true}), {}},
        {"five choices", 3, "PocketPanelTwo",
         Answer({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")},
                {}, {true, false, true, false, true}),
         Answer({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")},
                {}, {true, false, true, false, true}),
         {}},
        {"three choices keep the hidden slots", 12, "PocketPanelTwo",
         Answer({QString(), QString(), QString(), QStringLiteral("hidden 3"), QStringLiteral("hidden 4")}, {}, {false, false, false, true, true}),
         Answer({QString(), QString(), QString(), QStringLiteral("hidden 3"), QStringLiteral("hidden 4")}, {}, {false, false, false, true, true}),
         {}},
        {"four choices", 13, "PocketPanelTwo", Answer({QString(), QString(), QString(), QStringLiteral("d"), QStringLiteral("e")}, {}, {false, true, false, true, true}),
         Answer({QString(), QString(), QString(), QStringLiteral("d"), QStringLiteral("e")}, {}, {false, true, false, true, true}), {}},
        {"spin keeps the hidden unit box", 5, "PocketPanelThree", Answer({Lines, QStringLiteral("acres")}, {43560}),
         Answer({Lines, QStringLiteral("acres")}, {43560}), {}},
        {"size of property", 17, "PocketPanelThree", Answer({QString(), QStringLiteral("square ft.")}, {5000}),
         Answer({QString(), QStringLiteral("square ft.")}, {5000}), {}},
        {"storage tanks", 6, "PocketPanelFive",
         Answer({}, {}, {},
                {Answer({QString(), QString(), QStringLiteral("550 gal"), QStringLiteral("rear"), QStringLiteral("Gasoline")}, {0, 12}),
                 Answer({QString(), QString(), QStringLiteral("1000 gal"), Lines, QStringLiteral("Waste oil")}, {0, 40})}),
         Answer({}, {}, {},
                {Answer({QString(), QString(), QStringLiteral("550 gal"), QStringLiteral("rear"), QStringLiteral("Gasoline")}, {0, 12}),
                 Answer({QString(), QString(), QStringLiteral("1000 gal"), Lines, QStringLiteral("Waste oil")}, {0, 40})}),
         {}},
        {"wells", 9, "PocketPanelSeven",
         Answer({QStringLiteral("p"), QStringLiteral("i"), Lines, QStringLiteral("a")}, {150, -5, 0, 2147483647}),
         Answer({QStringLiteral("p"), QStringLiteral("i"), Lines, QStringLiteral("a")}, {150, -5, 0, 2147483647}), {}},
        {"pcbs", 11, "PocketPanelNine",
         Answer({}, {}, {},
                {Answer({QStringLiteral("info"), QStringLiteral("SN-1"), QStringLiteral("yes"), QStringLiteral("pole")})}),
         Answer({}, {}, {},
                {Answer({QStringLiteral("info"), QStringLiteral("SN-1"), QStringLiteral("yes"), QStringLiteral("pole")})}),
         {}},
        {"property use", 15, "PocketPanelSix",
         Answer({Lines}, {}, {true, false, false, true, false, false, true, false, false, true}),
         Answer({Lines}, {}, {true, false, false, true, false, false, true, false, false, true}), {}},
        {"buildings", 16, "PocketPanelFour",
         Answer({}, {}, {}, {Answer({QStringLiteral("office"), QStringLiteral("brick")}, {0, 3, 45})}),
         Answer({}, {}, {}, {Answer({QStringLiteral("office"), QStringLiteral("brick")}, {0, 3, 45})}), {}},
        {"adjoining use", 21, "PocketPanelEight",
         Answer({QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("s"), Lines, QStringLiteral("w")}),
         Answer({QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("s"), Lines, QStringLiteral("w")}), {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own questionnaire, Q0, Q1 and so on, holding one question of the
        // case's type.
        const QString name = QStringLiteral("Q%1").arg(n++);
        addQuestionnaire(name, {{c.type, 0, QStringLiteral("Is it %1?").arg(QLatin1String(c.name)), choices}});
        const qint32 id = addSurveyWith(QStringLiteral("S"), name, {c.in});
        TResponseForm *w = open(id);
        ASSERT_EQ(w->CurrentNumber, 1);
        // Exactly one of the nine panels is visible, the case's own.
        for (int p = 0; p < 9; ++p)
            EXPECT_EQ(!w->PanelByIndex(p)->isHidden(), w->PanelByIndex(p)->objectName() == QLatin1String(c.panel));
        EXPECT_EQ(CheckedRadios(w), c.radios);
        QWidget *panel = w->CurrentPanel;
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->objectName(), QLatin1String(c.panel));

        // StoreCurrentAnswer writes the panel back into the form's answers, at index 0 for the
        // only question.
        w->StoreCurrentAnswer();
        const SAnswer &stored = w->SurveyAnswers.AnswerAt(0);
        EXPECT_TRUE(SameValues(stored, c.out)) << Describe(stored) << "\n  expected " << Describe(c.out);
        // The form counts as modified only when storing changed the values. For example, type 7
        // loaded with {true, false} becomes {true, true} and is modified; type 14 with code 7 is
        // kept and is not.
        EXPECT_EQ(w->IsModified(), !SameValues(c.in, c.out));
        // Storing marks the answer visited even when its values did not change.
        EXPECT_TRUE(stored.Visited);

        // Saved and read again: the same.
        click(w->Toolbar971, w->SaveBtn);
        const std::vector<SAnswer> again = storedAnswers(id);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_TRUE(SameValues(again[0], c.out)) << Describe(again[0]);
        EXPECT_TRUE(again[0].Visited);
    }
}

TEST_F(AnswerPanelsTest, CaptionsOfTheChoicePanels)
{
    // Seven questions of types 3, 15, 7, 20, 17, 5 and 12 are stepped through in order by next
    // below.
    addQuestionnaire(QStringLiteral("Q"),
                     {{3, 0, QStringLiteral("Which stains?"),
                       {QStringLiteral("Oil & grease"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                        QStringLiteral("E")}},
                      {15, 0, QStringLiteral("Use?"), {QStringLiteral("not shown")}},
                      {7, 0, QStringLiteral("Suspected?"), {}},
                      {20, 0, QStringLiteral("Subject?"), {}},
                      {17, 0, QStringLiteral("Size?"), {}},
                      {5, 0, QStringLiteral("Spin?"), {}},
                      {12, 0, QStringLiteral("Three?"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}});
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 7));
    auto *first = control<QCheckBox>(w, "BoolQTwo0");
    // The ampersand is doubled so that Qt shows it literally instead of taking it as a shortcut
    // marker.
    EXPECT_EQ(first->text(), QStringLiteral("Oil && grease")); // shown as "Oil & grease"
    EXPECT_EQ(control<QLabel>(w, "xQuestionTwo")->text(), QStringLiteral("Which stains?"));

    next(w);
    // Type 15 shows ten fixed captions; the question's own choice "not shown" is not used.
    const char *uses[] = {"Residential", "Light Industrial", "Strip Mall",    "Office", "Heavy Industrial",
                          "Commercial",  "Warehouse",        "Manufacturing", "Retail", "Shopping Center"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(control<QCheckBox>(w, QStringLiteral("BoolQSix%1").arg(i).toLatin1().constData())->text(),
                  QLatin1String(uses[i]));

    next(w);
    EXPECT_EQ(w->StaticAdditional->text(), QStringLiteral("If yes, explain or describe."));
    EXPECT_EQ(w->LRadioButtons[2]->text(), QStringLiteral("Suspected"));
    // For type 7 the third button reads "Suspected" and sits on RPanel beside Yes and No.
    EXPECT_EQ(w->LRadioButtons[2]->parentWidget(), w->RPanel);
    EXPECT_EQ(w->CurrentType, 7);

    next(w);
    // For type 20 the fourth button moves onto PanelMC2 as its "Yes", and the subject panel shows
    // while the surrounding panel stays hidden.
    EXPECT_EQ(w->LRadioButtons[3]->text(), QStringLiteral("Yes"));
    EXPECT_EQ(w->LRadioButtons[3]->parentWidget(), w->PanelMC2);
    EXPECT_EQ(w->LRadioButtons[5]->pos(), QPoint(2, 80));
    EXPECT_FALSE(w->PSubjectProperty->isHidden());
    EXPECT_TRUE(w->PSurroundingProperty->isHidden());
    EXPECT_TRUE(w->PanelMC3->isHidden());

    next(w);
    // Type 17 shows a unit box with two units and puts the number at x 25.
    EXPECT_FALSE(w->MultiAnswerThree1->isHidden());
    EXPECT_EQ(w->Number0->x(), 25);
    QStringList units;
    for (int i = 0; i < w->MultiAnswerThree1->count(); ++i)
        units << w->MultiAnswerThree1->itemText(i);
    EXPECT_EQ(units, (QStringList{QStringLiteral("square ft."), QStringLiteral("acres")}));
    next(w);
    // Type 5 hides the unit box and moves the number to x 105.
    EXPECT_TRUE(w->MultiAnswerThree1->isHidden());
    EXPECT_EQ(w->Number0->x(), 105);

    next(w);
    // Type 12 has three choices: the fourth and fifth boxes are hidden and the fourth caption is
    // cleared.
    EXPECT_TRUE(w->BoolQTwo3->isHidden());
    EXPECT_TRUE(w->AnswerTwo4->isHidden());
    EXPECT_EQ(control<QCheckBox>(w, "BoolQTwo3")->text(), QString());
}

TEST_F(AnswerPanelsTest, NoChoiceAfterACheckedYes)
{
    // Types 1, 14 and 10 in a row check that a radio checked for one question is not left checked
    // on the next.
    addQuestionnaire(QStringLiteral("Q"), {{1}, {14}, {10}});
    const qint32 id = addSurveyWith(QStringLiteral("S"), QStringLiteral("Q"),
                                    {Answer({}, {}, {true}), Answer({}, {7}), Answer({}, {}, {true})});
    TResponseForm *w = open(id);
    EXPECT_EQ(CheckedRadios(w), QStringList{QStringLiteral("LRadioButton1")});
    next(w);
    // Code 7 matches no button for type 14, so none is checked, and the code is kept unchanged.
    EXPECT_EQ(CheckedRadios(w), QStringList());
    next(w);
    EXPECT_EQ(CheckedRadios(w), QStringList());
    // Type 10 hides RPanel altogether.
    EXPECT_TRUE(w->RPanel->isHidden());
    EXPECT_EQ(w->SurveyAnswers.AnswerAt(1).Ints[0], 7);
    EXPECT_FALSE(w->IsModified());

    // A user's choice on type 14 is stored by its code.
    previous(w);
    // Index 3 is the fourth button, which for type 14 stores code 3; leaving the question stores
    // it and marks the form modified.
    QTest::mouseClick(w->LRadioButtons[3], Qt::LeftButton);
    previous(w);
    EXPECT_EQ(w->SurveyAnswers.AnswerAt(1).Ints[0], 3);
    EXPECT_TRUE(w->IsModified());
}

TEST_F(AnswerPanelsTest, NumbersKeepTheirValueAndArrowsStepInRange)
{
    addQuestionnaire(QStringLiteral("Q"), {{17}, {9}});
    const qint32 id = addSurveyWith(QStringLiteral("S"), QStringLiteral("Q"),
                                    {Answer({}, {43560}), Answer({}, {150, -5, 5000, 100})});
    TResponseForm *w = open(id);
    // 43560 is shown as stored even though it is above the arrows' maximum of 32767.
    EXPECT_EQ(w->Number0->text(), QStringLiteral("43560"));
    // Past the arrows' range the first step brings it back into the range.
    auto *spin = control<UpDown>(w, "UpDownThree0");
    EXPECT_EQ(spin->Maximum(), 32767);
    next(w);
    EXPECT_EQ(control<QLineEdit>(w, "NumberSeven0")->text(), QStringLiteral("150"));
    EXPECT_EQ(control<QLineEdit>(w, "NumberSeven1")->text(), QStringLiteral("-5"));
    EXPECT_EQ(control<QLineEdit>(w, "NumberSeven2")->text(), QStringLiteral("5000"));
    auto *arrows = control<UpDown>(w, "UpDownSeven3");
    // The fourth number of type 9 starts at 100, the top of its 0 to 100 range, so Up leaves it at
    // 100.
    QTest::mouseClick(arrows->UpButton(), Qt::LeftButton);
    EXPECT_EQ(control<QLineEdit>(w, "NumberSeven3")->text(), QStringLiteral("100")); // the top of 0 to 100
    QTest::mouseClick(arrows->DownButton(), Qt::LeftButton);
    // Down gives 99; then two Down keys and one Up give 99 - 2 + 1 = 98.
    EXPECT_EQ(control<QLineEdit>(w, "NumberSeven3")->text(), QStringLiteral("99"));
    QTest::keyClick(control<QLineEdit>(w, "NumberSeven3"), Qt::Key_Down);
    QTest::keyClick(control<QLineEdit>(w, "NumberSeven3"), Qt::Key_Down);
    QTest::keyClick(control<QLineEdit>(w, "NumberSeven3"), Qt::Key_Up);
    EXPECT_EQ(control<QLineEdit>(w, "NumberSeven3")->text(), QStringLiteral("98"));
    // The text "1,234 wells" is stored as 1, the digits before the comma.
    type(control<QLineEdit>(w, "NumberSeven0"), QStringLiteral("1,234 wells"));
    previous(w);
    // The fifth integer, never shown, stays 0, and the first question's 43560 is not clamped to
    // the arrows' range.
    EXPECT_EQ(w->SurveyAnswers.AnswerAt(1).Ints, (std::array<qint32, 5>{1, -5, 5000, 98, 0}));
    EXPECT_EQ(w->SurveyAnswers.AnswerAt(0).Ints[0], 43560);
}

TEST_F(AnswerPanelsTest, UntouchedLineBreaksLeaveTheSurveyUnchanged)
{
    addQuestionnaire(QStringLiteral("Q"), {{8}, {8}});
    const qint32 id = addSurveyWith(QStringLiteral("S"), QStringLiteral("Q"),
                                    {Answer({QStringLiteral("one\r\ntwo\r\n")}), Answer({QStringLiteral("x")})});
    TResponseForm *w = open(id);
    // The memo shows CR LF as a plain line feed.
    EXPECT_EQ(w->AnswerOne0->toPlainText(), QStringLiteral("one\ntwo\n"));
    next(w);
    previous(w);
    // Showing the memo and leaving it unedited does not count as a change, so closing asks
    // nothing.
    EXPECT_FALSE(w->IsModified());
    EXPECT_TRUE(closeWindow(w)); // nothing asked
    EXPECT_TRUE(prompts.service.shown().isEmpty());

    // An edited memo stores its lines with CR LF.
    w = open(id);
    w->AnswerOne0->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->AnswerOne0, QStringLiteral("three"));
    next(w);
    // Once edited, every line break is stored as CR LF again, including the ones typed earlier.
    EXPECT_EQ(w->SurveyAnswers.AnswerAt(0).Strings[0], QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_TRUE(w->IsModified());
}

// Repeated groups: the count dialog, the tabs and which entry receives
// what the panel shows.
class GroupTest : public AnswerPanelsTest
{
protected:
    // Entry k holds "use k", "brick k" and the integers {0, k, 10k}; for k = 1 the third field
    // shows 10.
    SAnswer building(int k) { return Answer({QStringLiteral("use %1").arg(k), QStringLiteral("brick %1").arg(k)}, {0, k, 10 * k}); }
    // Questionnaire B holds a buildings group followed by a memo question, so next leaves the
    // group and stores its panel.
    TResponseForm *openBuildings(int count)
    {
        addQuestionnaire(QStringLiteral("B"), {{16}, {8}});
        std::vector<SAnswer> entries;
        for (int k = 0; k < count; ++k)
            entries.push_back(building(k));
        id = addSurveyWith(QStringLiteral("S"), QStringLiteral("B"), {Answer({}, {}, {}, entries), Answer()});
        return open(id);
    }
    // Tab captions in order.
    static QStringList tabTexts(QTabBar *t)
    {
        QStringList out;
        for (int i = 0; i < t->count(); ++i)
            out << t->tabText(i);
        return out;
    }
    // Survey ID set by openBuildings or by a test, for reading answers back.
    qint32 id = 0;
};

// Raising the count keeps the selected tab and its unsaved edit.
TEST_F(GroupTest, RaisingTheCountKeepsTheSelectedEntryAndItsEdits)
{
    TResponseForm *w = openBuildings(2);
    QTabBar *tabs = w->GroupTabs;
    ASSERT_TRUE(tabs);
    clickTab(tabs, 1);
    EXPECT_EQ(control<QLineEdit>(w, "NumberFour2")->text(), QStringLiteral("10"));
    type(control<QLineEdit>(w, "NumberFour2"), QStringLiteral("77"));
    QString shown;
    // The dialog opens with the current count, 2, and the count is raised to 4.
    setCount(w, "tNumBuildings", QStringLiteral("4"), &shown);
    EXPECT_EQ(shown, QStringLiteral("2"));
    EXPECT_EQ(tabTexts(tabs), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(control<QLineEdit>(w, "NumberFour2")->text(), QStringLiteral("77"));
    EXPECT_TRUE(w->IsModified());
    next(w);
    const SAnswer &a = w->SurveyAnswers.AnswerAt(0);
    ASSERT_EQ(a.Instances.size(), 4u);
    EXPECT_EQ(a.InstanceCount, 4);
    // The edit lands in entry 1, the old entries keep their values, and the new entries are empty.
    EXPECT_EQ(a.Instances[1].Ints[2], 77);
    EXPECT_TRUE(SameValues(a.Instances[0], building(0)));
    EXPECT_TRUE(SameValues(a.Instances[3], SAnswer()));
}

// Lowering the count while on a dropped tab discards that tab's typing and selects the last kept
// entry.
TEST_F(GroupTest, LoweringTheCountShowsTheLastEntryKept)
{
    TResponseForm *w = openBuildings(4);
    clickTab(w->GroupTabs, 3);
    type(control<QPlainTextEdit>(w, "AnswerFour0"), QStringLiteral("dropped with its entry"));
    setCount(w, "tNumBuildings", QStringLiteral("2"));
    EXPECT_EQ(tabTexts(w->GroupTabs), (QStringList{"1", "2"}));
    // Of four tabs cut to two, index 1 is selected, showing entry 1's "use 1".
    EXPECT_EQ(w->GroupTabs->currentIndex(), 1);
    EXPECT_EQ(control<QPlainTextEdit>(w, "AnswerFour0")->toPlainText(), QStringLiteral("use 1"));
    w->StoreCurrentAnswer();
    const SAnswer &a = w->SurveyAnswers.AnswerAt(0);
    ASSERT_EQ(a.Instances.size(), 2u);
    EXPECT_TRUE(SameValues(a.Instances[1], building(1))) << Describe(a.Instances[1]);
    EXPECT_TRUE(SameValues(a.Instances[0], building(0)));
}

// Without entries the tabs and the entry fields are hidden, but the count control and the question
// label show.
TEST_F(GroupTest, FromNoEntriesTheFirstIsShownEmpty)
{
    addQuestionnaire(QStringLiteral("B"), {{16}});
    // The question's own answer holds values while there is no entry.
    id = addSurveyWith(QStringLiteral("S"), QStringLiteral("B"), {Answer({QStringLiteral("own")}, {0, 2, 3})});
    TResponseForm *w = open(id);
    QTabBar *tabs = w->GroupTabs;
    EXPECT_EQ(tabs->count(), 0);
    EXPECT_TRUE(tabs->isHidden());
    EXPECT_TRUE(control<QLineEdit>(w, "NumberFour2")->isHidden());
    EXPECT_FALSE(control<QWidget>(w, "tNumBuildings")->isHidden());
    EXPECT_FALSE(control<QWidget>(w, "xQuestionFour")->isHidden());

    // Going from none to two shows the first, empty entry; its number field reads "0" rather than
    // the question's own 3.
    setCount(w, "tNumBuildings", QStringLiteral("2"));
    EXPECT_EQ(tabTexts(tabs), (QStringList{"1", "2"}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(tabs->isHidden());
    EXPECT_FALSE(control<QLineEdit>(w, "NumberFour2")->isHidden());
    EXPECT_EQ(control<QLineEdit>(w, "NumberFour2")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QPlainTextEdit>(w, "AnswerFour0")->toPlainText(), QString());
    w->StoreCurrentAnswer();
    const SAnswer &a = w->SurveyAnswers.AnswerAt(0);
    EXPECT_TRUE(SameValues(a.Instances[0], SAnswer()));
    // The question's own string stays in the answer itself, apart from the entries.
    EXPECT_EQ(a.Strings[0], QStringLiteral("own"));

    // Back to none: nothing of an entry is left on the panel.
    type(control<QPlainTextEdit>(w, "AnswerFour0"), QStringLiteral("entry 0"));
    // Going back to none discards the text typed into entry 0 and shows the question's own "own"
    // again.
    setCount(w, "tNumBuildings", QStringLiteral("0"));
    EXPECT_TRUE(tabs->isHidden());
    EXPECT_EQ(control<QPlainTextEdit>(w, "AnswerFour0")->toPlainText(), QStringLiteral("own"));
    w->StoreCurrentAnswer();
    EXPECT_TRUE(w->SurveyAnswers.AnswerAt(0).Instances.empty());
    EXPECT_EQ(w->SurveyAnswers.AnswerAt(0).Strings[0], QStringLiteral("own"));
    EXPECT_EQ(w->SurveyAnswers.AnswerAt(0).InstanceCount, 0);
}

// Each case starts from three entries. A null text cancels the dialog. 128 is refused with one
// prompt and keeps three. 127 is accepted. "many" and "-4" both leave no entries and show no
// prompt.
TEST_F(GroupTest, CountsTheDialogRefusesOrIgnores)
{
    const struct
    {
        const char *name;
        QString text; // null: Cancel
        int count;
        bool refused;
    } cases[] = {
        {"cancel", QString(), 3, false},
        {"the same", QStringLiteral("3"), 3, false},
        {"over the stored limit", QStringLiteral("128"), 3, true},
        {"the limit", QStringLiteral("127"), 127, false},
        {"not a number", QStringLiteral("many"), 0, false},
        {"negative", QStringLiteral("-4"), 0, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        addQuestionnaire(QStringLiteral("T%1").arg(n), {{11}});
        const qint32 survey = addSurveyWith(QStringLiteral("S"), QStringLiteral("T%1").arg(n++),
                                            {Answer({}, {}, {}, {Answer(), Answer(), Answer()})});
        TResponseForm *w = open(survey);
        prompts.service.clear();
        setCount(w, "tNumTabs", c.text);
        EXPECT_EQ(w->SurveyAnswers.AnswerAt(0).Instances.size(), size_t(c.count));
        EXPECT_EQ(w->GroupTabs->count(), c.count);
        // The form is modified exactly when the count changed from 3.
        EXPECT_EQ(w->IsModified(), c.count != 3);
        EXPECT_EQ(prompts.service.shown().size(), c.refused ? 1 : 0);
        // With any entries left, one tab is selected.
        if (c.count > 0) {
            EXPECT_GE(w->GroupTabs->currentIndex(), 0);
        }
        click(w->Toolbar971, w->SaveBtn);
        // The saved survey holds the same number of entries.
        EXPECT_EQ(storedAnswers(survey)[0].Instances.size(), size_t(c.count));
    }
}

// Switching tabs stores the panel into the entry being left, then shows the entry being entered.
TEST_F(GroupTest, SwitchingTabsStoresIntoTheEntryLeft)
{
    TResponseForm *w = openBuildings(2);
    type(control<QLineEdit>(w, "NumberFour1"), QStringLiteral("9"));
    clickTab(w->GroupTabs, 1);
    // The 9 typed on entry 0 is stored there, and entry 1 still holds its own 1.
    EXPECT_EQ(w->SurveyAnswers.AnswerAt(0).Instances[0].Ints[1], 9);
    EXPECT_EQ(w->SurveyAnswers.AnswerAt(0).Instances[1].Ints[1], 1);
    EXPECT_EQ(control<QLineEdit>(w, "NumberFour1")->text(), QStringLiteral("1"));
    EXPECT_TRUE(w->IsModified());
    // Going back shows the stored edit.
    clickTab(w->GroupTabs, 0);
    EXPECT_EQ(control<QLineEdit>(w, "NumberFour1")->text(), QStringLiteral("9"));
}

TEST_F(GroupTest, TabsSetFromCodeStoreNothing)
{
    TResponseForm *w = openBuildings(3);
    // What is typed goes into the entry shown. Showing the question again
    // selects the first tab from code: the panel, still showing the second
    // entry, is stored into no other entry.
    clickTab(w->GroupTabs, 1);
    type(control<QLineEdit>(w, "NumberFour2"), QStringLiteral("55"));
    SurveyResponse r;
    w->SurveyAnswers.CurrentResponse(r);
    // ShowQuestion selects tab 0 from code. The 55 typed on entry 1 ends up in entry 1, entry 0
    // keeps building(0), and the panel then shows entry 0's value.
    w->ShowQuestion(r);
    EXPECT_EQ(w->GroupTabs->currentIndex(), 0);
    const SAnswer &a = w->SurveyAnswers.AnswerAt(0);
    SAnswer typed = building(1);
    typed.Ints[2] = 55;
    EXPECT_TRUE(SameValues(a.Instances[0], building(0)));
    EXPECT_TRUE(SameValues(a.Instances[1], typed));
    EXPECT_TRUE(SameValues(a.Instances[2], building(2)));
    EXPECT_EQ(control<QLineEdit>(w, "NumberFour2")->text(), QString::number(building(0).Ints[2]));
}

// The radio layouts, applied one after another as questions of these
// types follow each other.
TEST_F(AnswerPanelsTest, ChoicePanelLayoutsByType)
{
    // A memo question opens the form; its first tab is then shown so that layouts and geometry
    // take effect.
    addQuestionnaire(QStringLiteral("Q"), {{8}});
    TResponseForm *w = open(addSurvey(QStringLiteral("S"), QStringLiteral("Q"), 1));
    w->ResponseTabCtrl->setCurrentWidget(w->TheQuestionOneTab);
    QCoreApplication::processEvents();
    // Each case lists the button placements as "parent x,y caption" and the small panels that
    // should show. It also gives RPanel's left edge and width, the StaticAdditional caption (empty
    // when hidden) and the memo height.
    const struct
    {
        int type;
        QStringList buttons; // parent, position and caption of buttons 1 to 6
        QStringList shown;   // the small panels and labels shown
        const char *rPanel;  // RPanel's left and width
        const char *additional; // StaticAdditional, empty when hidden
        int memoHeight;
    } cases[] = {
        {1,
         {"RPanel 50,50 Yes", "RPanel 145,50 No", "PanelMC2 0,0 Unknown", "PanelMC2 0,0 Yes", "PanelMC3 0,0 No",
          "PanelMC3 0,0 Unknown"},
         {"RPanel"}, "8 264", "Additional Information?", 75},
        {19,
         {"RPanel 50,50 Yes", "RPanel 145,50 No", "PanelMC2 0,0 Unknown", "PanelMC2 0,0 Yes", "PanelMC3 0,0 No",
          "PanelMC3 0,0 Unknown"},
         {"RPanel"}, "8 264", "If yes, describe.", 75},
        {2,
         {"RPanel 2,30 Yes", "RPanel 2,65 No", "PanelMC2 2,30 Yes", "PanelMC2 2,65 No", "PanelMC3 2,30 Yes",
          "PanelMC3 2,65 No"},
         {"RPanel", "PanelMC2", "PanelMC3", "PSubjectProperty", "PAdjoiningProperty", "PSurroundingProperty"}, "8 80",
         "Additional Information?", 75},
        {4,
         {"RPanel 10,50 Yes", "RPanel 90,50 No", "RPanel 170,50 Suspected", "PanelMC2 0,0 No", "PanelMC3 0,0 Yes",
          "PanelMC3 0,0 No"},
         {"RPanel"}, "8 264", "Additional Information?", 75},
        {7,
         {"RPanel 10,50 Yes", "RPanel 90,50 No", "RPanel 170,50 Suspected", "PanelMC2 0,0 No", "PanelMC3 0,0 Yes",
          "PanelMC3 0,0 No"},
         {"RPanel"}, "8 264", "If yes, explain or describe.", 75},
        {14,
         {"RPanel 50,25 Yes", "RPanel 145,25 No", "RPanel 50,75 Unknown", "RPanel 145,75 N/A", "PanelMC3 0,0 Yes",
          "PanelMC3 0,0 No"},
         {"RPanel"}, "8 264", "Additional Information?", 75},
        {20,
         {"RPanel 2,20 Yes", "RPanel 2,50 No", "RPanel 2,80 Unknown", "PanelMC2 2,20 Yes", "PanelMC2 2,50 No",
          "PanelMC2 2,80 Unknown"},
         {"RPanel", "PanelMC2", "PSubjectProperty", "PAdjoiningProperty"}, "40 80", "Additional Information?", 75},
        {8,
         {"RPanel 2,20 Yes", "RPanel 2,50 No", "RPanel 2,80 Unknown", "PanelMC2 2,20 Yes", "PanelMC2 2,50 No",
          "PanelMC2 2,80 Unknown"},
         {}, "40 80", "", 235},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // Layouts run one after another on the same form, so a placement or visibility left over
        // from the previous type would fail the next case.
        w->LayoutChoicePanel(c.type);
        EXPECT_EQ(w->CurrentType, c.type);
        // Placed as the user sees it, once the layout has run.
        QCoreApplication::processEvents();
        QStringList buttons;
        for (QRadioButton *b : w->LRadioButtons)
            buttons << QStringLiteral("%1 %2,%3 %4").arg(b->parentWidget()->objectName()).arg(b->x()).arg(b->y()).arg(b->text());
        EXPECT_EQ(buttons, c.buttons);
        QStringList shown;
        for (QWidget *x : std::initializer_list<QWidget *>{w->RPanel, w->PanelMC2, w->PanelMC3, w->PSubjectProperty,
                                                            w->PAdjoiningProperty, w->PSurroundingProperty})
            if (!x->isHidden())
                shown << x->objectName();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(QStringLiteral("%1 %2").arg(w->RPanel->x()).arg(w->RPanel->width()), QLatin1String(c.rPanel));
        EXPECT_EQ(w->StaticAdditional->isHidden() ? QString() : w->StaticAdditional->text(), QLatin1String(c.additional));
        EXPECT_EQ(w->AnswerOne0->height(), c.memoHeight);
        // The memo always ends on the panel's last pixel row, since geometry().bottom() is y +
        // height - 1.
        EXPECT_EQ(w->AnswerOne0->geometry().bottom(), w->PanelByIndex(0)->height() - 1);
    }
}

// Tab and Shift+Tab in an answer memo move the focus on and type nothing,
// on every panel.
TEST_F(AnswerPanelsTest, TabInAnAnswerMemoMovesTheFocus)
{
    // One question per panel; the repeated groups hold an entry so that
    // their memos show.
    const int types[] = {1, 3, 5, 16, 6, 15, 9, 21, 11};
    std::vector<TestQuestion> questions;
    std::vector<SAnswer> answers;
    for (int type : types) {
        questions.push_back(TestQuestion(type, 0, QStringLiteral("Type %1?").arg(type)));
        SAnswer a;
        // Types 6, 16 and 11 are repeated groups; one entry makes their memos visible.
        if (type == 6 || type == 16 || type == 11)
            a.Instances.resize(1);
        answers.push_back(a);
    }
    addQuestionnaire(QStringLiteral("Q"), questions);
    TResponseForm *w = open(addSurveyWith(QStringLiteral("S"), QStringLiteral("Q"), answers));
    // The form's window must be active for focus changes to happen.
    QApplication::setActiveWindow(area.get());
    w->ResponseTabCtrl->setCurrentWidget(w->TheQuestionOneTab);
    QStringList tried;
    for (size_t q = 0; q < std::size(types); ++q) {
        if (q > 0)
            next(w);
        for (QPlainTextEdit *memo : w->CurrentPanel->findChildren<QPlainTextEdit *>()) {
            // Memos hidden on the current panel are skipped.
            if (!memo->isVisibleTo(w))
                continue;
            for (const auto &[key, modifiers] :
                 {std::pair<int, Qt::KeyboardModifiers>{Qt::Key_Tab, {}}, {Qt::Key_Backtab, Qt::ShiftModifier}}) {
                memo->setFocus(Qt::MouseFocusReason);
                ASSERT_TRUE(memo->hasFocus()) << memo->objectName().toStdString();
                // Both Tab and Shift+Tab must move the focus away and insert no tab character.
                QTest::keyClick(memo, Qt::Key(key), modifiers);
                EXPECT_FALSE(memo->hasFocus()) << memo->objectName().toStdString() << " " << key;
                EXPECT_FALSE(memo->toPlainText().contains(QLatin1Char('\t'))) << memo->objectName().toStdString();
            }
            tried << memo->objectName();
        }
    }
    QStringList all;
    for (QPlainTextEdit *memo : w->GeneralParentPanel->findChildren<QPlainTextEdit *>())
        all << memo->objectName();
    tried.sort();
    all.sort();
    // Every memo under the general panel was tried on some question.
    EXPECT_EQ(tried, all);
    // Storing confirms that no answer string took a tab character.
    w->StoreCurrentAnswer();
    for (const SAnswer &a : w->SurveyAnswers.Answers())
        for (const QString &text : a.Strings)
            EXPECT_FALSE(text.contains(QLatin1Char('\t')));
}

// The count dialog opens showing 1, with arrows bound to its number field and a maximum of 100. It
// has Ok and Cancel buttons and no window close button.
TEST_F(GroupTest, TheNumberDialog)
{
    TTextEntry dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter a Number"));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Please enter a number:"));
    EXPECT_EQ(dialog.Number->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.UpDown1->Buddy(), dialog.Number);
    EXPECT_EQ(dialog.UpDown1->Position(), 1);
    EXPECT_EQ(dialog.UpDown1->Maximum(), 100);
    EXPECT_EQ(dialog.OkBtn->text(), QStringLiteral("Ok"));
    EXPECT_EQ(dialog.CancelBtn->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
}
