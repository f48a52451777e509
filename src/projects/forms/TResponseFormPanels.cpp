// The answer panels of the survey window: their controls, the binding of
// the controls to an answer by name, and the repeated groups.
#include "TResponseForm.h"

#include "TTextEntry.h"
#include "UpDown.h"
#include "platform/PromptService.h"
#include "platform/forms/DialogRunner.h"
#include "questionnaires/QuestionTypes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The choice buttons and the number row keep the positions the form design
// gives them (the types move them about, LayoutChoicePanel); everything
// else is laid out and takes the window's width.
constexpr int ChoiceAreaWidth = 280;
// The band is exactly as tall as its held controls: RPanel sits 34 below its top and is 105 high,
// and 34 + 105 = 139.
constexpr int ChoiceAreaHeight = 139;
// The number row's controls are held 4 below the band's top and are 21 or 22 high, so they fit
// inside 30.
constexpr int NumberRowHeight = 30;
// Memo heights on PocketPanelOne: 75 while the choice buttons show above it, 235 when a type shows
// the memo alone (see LayoutChoicePanel).
constexpr int AdditionalMemoHeight = 75;
constexpr int DescriptionMemoHeight = 235;

// What a text control showed when it was filled and the value it was
// filled from. A control the user did not touch stores that value back
// as it was, so line ends and other details the control would normalise
// never make the survey look changed.
const char *const StoredProperty = "storedText";
const char *const ShownProperty = "shownText";

// The visible text of the three text kinds, read the same way when filling and when storing; an
// editable combo gives its edit text through currentText. Any other widget gives an empty string.
QString shownText(const QWidget *control)
{
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        return memo->toPlainText();
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    return QString();
}

// A memo is filled with CRLF pairs turned into LF, e.g. stored "a\r\nb" shows as "a\nb". Whatever
// the control then reports is recorded as the shown text, so any further normalisation by the
// control still counts as untouched.
void fillText(QWidget *control, const QString &stored)
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        QString shown = stored;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        memo->setPlainText(shown);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(stored);
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        combo->setEditText(stored);
    }
    control->setProperty(StoredProperty, stored);
    control->setProperty(ShownProperty, shownText(control));
}

// Untouched controls return the exact stored string. A changed memo gets its LF line ends turned
// back into CRLF, e.g. typed "x\ny" is stored as "x\r\ny". A control never filled has no shown
// property and falls through to its current text.
QString storedText(const QWidget *control)
{
    const QString now = shownText(control);
    const QVariant shown = control->property(ShownProperty);
    if (shown.isValid() && shown.toString() == now)
        return control->property(StoredProperty).toString();
    if (qobject_cast<const QPlainTextEdit *>(control)) {
        QString text = now;
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return text;
    }
    return now;
}

// An empty place in a panel's layout for controls that keep design
// positions: they sit at their offset below its top, wherever the layout
// puts it. The controls stay direct children of the panel, as the binding
// by name requires.
class Band : public QWidget
{
public:
    // The band only reserves space; it lets mouse events through, so clicks in its area are not
    // caught by an empty widget. Its minimum width covers the rightmost held label, which ends at
    // 192 + 86 = 278.
    Band(QWidget *panel, const char *name, int height) : QWidget(panel)
    {
        setObjectName(QLatin1String(name));
        setFixedHeight(height);
        setMinimumWidth(ChoiceAreaWidth);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Places the control at its design position relative to the band.
    void Hold(QWidget *control, int left, int top, int width, int height)
    {
        // The offset below the band's top is remembered so moveEvent can restore it after the
        // layout moves the band.
        m_held.push_back({control, top});
        // Held controls are children of the panel, not of the band, so the band's own y is added
        // to reach panel coordinates. raise() keeps them above the band.
        control->setGeometry(left, y() + top, width, height);
        control->raise();
    }

protected:
    // The band moves when the question text above it changes height. Only the y of each held
    // control follows; the x is kept as it is, because LayoutChoicePanel moves controls sideways
    // per type.
    void moveEvent(QMoveEvent *event) override
    {
        QWidget::moveEvent(event);
        for (const auto &[control, top] : m_held)
            control->move(control->x(), y() + top);
    }

private:
    std::vector<std::pair<QWidget *, int>> m_held;
};

QLabel *label(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    // Plain text, so markup characters in question or caption text are shown as written.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The question's text: wrapped, as tall as it needs.
QLabel *questionText(QWidget *panel, const char *name)
{
    QLabel *l = label(panel, QLatin1String(name), QString());
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return l;
}

// A one-line memo has a fixed height with no scroll bars and no wrapping. Any other memo grows
// with the layout from a minimum height.
QPlainTextEdit *memo(QWidget *parent, const QString &name, int height, bool oneLine = false)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    // Tab and Shift+Tab move between the fields; a typed tab would reach
    // the survey and the report.
    m->setTabChangesFocus(true);
    if (oneLine) {
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        m->setFixedHeight(height);
    } else {
        m->setMinimumHeight(height);
        m->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    return m;
}

QLineEdit *edit(QWidget *parent, const QString &name, int width = -1, const QString &text = QString())
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    // A width of -1 or less leaves the edit's width to the layout.
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

// The up-down counts from 0 to maximum (100 unless given) and is linked to its buddy edit. Its
// fixed width of 17 matches the width held for UpDownThree0.
UpDown *upDown(QWidget *parent, const QString &name, QLineEdit *buddy, int maximum = 100)
{
    auto *u = new UpDown(parent);
    u->setObjectName(name);
    u->SetRange(0, maximum);
    u->SetBuddy(buddy);
    u->setFixedWidth(17);
    return u;
}

// A number edit and its up-down side by side.
QHBoxLayout *numberWithUpDown(QWidget *panel, const QString &editName, const QString &upDownName, int width)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(1);
    QLineEdit *number = edit(panel, editName, width);
    row->addWidget(number);
    row->addWidget(upDown(panel, upDownName, number));
    // The stretch after the pair keeps edit and up-down at their natural size on the left. A
    // caption inserted at index 2 lands between the pair and this stretch.
    row->addStretch(1);
    return row;
}

QComboBox *combo(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    // Editable with NoInsert: typed text is kept as the answer but never added to the item list.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QCheckBox *check(QWidget *parent, const QString &name, const QString &text = QString())
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

QTabBar *groupTabs(QWidget *parent, const QString &name)
{
    auto *t = new QTabBar(parent);
    t->setObjectName(name);
    t->setExpanding(false);
    // The bar starts with one tab, "1". ShowQuestion clears it and adds one tab per entry of the
    // answer shown.
    t->addTab(QStringLiteral("1"));
    return t;
}

QVBoxLayout *panelLayout(QWidget *panel)
{
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    return layout;
}

// A panel of the question page: the question's text on top, the rest of
// its layout left to the caller.
std::pair<QFrame *, QVBoxLayout *> newPanel(QWidget *parent, const char *name, const char *question)
{
    // The question text is the first item of every panel's column; the callers append their
    // controls below it.
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    QVBoxLayout *layout = panelLayout(panel);
    layout->addWidget(questionText(panel, question));
    return {panel, layout};
}

// Captions over their controls in a repeated group's body, two rows a pair
// from `row` on, across the body's inner columns. The captions are made
// first, then the controls (by the caller, between the two calls) in the
// order Tab visits them.
void addCaptions(QWidget *panel, QGridLayout *body, int row,
                 std::initializer_list<std::pair<const char *, const char *>> captions)
{
    // Each caption goes on the given row and the row then advances by 2, so captions and their
    // controls alternate. From row 1 with four captions: captions on rows 1, 3, 5, 7 and controls
    // on 2, 4, 6, 8. Column 1 spans three columns, leaving columns 0 and 4 as padding.
    for (const auto &[name, caption] : captions) {
        body->addWidget(label(panel, QLatin1String(name), QLatin1String(caption)), row, 1, 1, 3);
        row += 2;
    }
}

// A control under its caption: a widget or a row of them.
struct Captioned {
    // The non-explicit constructors let one initializer list mix widgets and row layouts.
    Captioned(QWidget *w) : widget(w) {}
    Captioned(QLayout *l) : layout(l) {}
    QWidget *widget = nullptr;
    QLayout *layout = nullptr;
};

void addCaptionedControls(QGridLayout *body, int row, std::initializer_list<Captioned> controls)
{
    for (const Captioned &c : controls) {
        // Called with the same start row as addCaptions, each control lands one row below its
        // caption.
        if (c.widget)
            body->addWidget(c.widget, row + 1, 1, 1, 3);
        else
            body->addLayout(c.layout, row + 1, 1, 1, 3);
        row += 2;
    }
}

// The count button, the tabs and the framed body of a repeated group; the
// body's grid is returned for the entry's controls, which stay direct
// children of the panel (bound by name) and lie over the frame.
QGridLayout *groupBody(QWidget *panel, QVBoxLayout *layout, const char *button, const char *caption, const char *tabs,
                       const char *frameName, int rows)
{
    // The count button is a direct child of the panel. connectChanges finds it as such and
    // connects it to tNumTabsClick, and setGroupChildrenShown keeps it visible by name.
    auto *b = new QPushButton(QLatin1String(caption), panel);
    b->setObjectName(QLatin1String(button));
    layout->addWidget(b, 0, Qt::AlignLeft);
    layout->addWidget(groupTabs(panel, QLatin1String(tabs)));
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    auto *frame = new QFrame(panel);
    frame->setObjectName(QLatin1String(frameName));
    frame->setFrameShape(QFrame::StyledPanel);
    // Column 0 and the last column, and the first and last rows, are the
    // frame's padding.
    grid->addWidget(frame, 0, 0, rows + 2, 5);
    grid->setColumnMinimumWidth(0, 6);
    grid->setColumnMinimumWidth(4, 6);
    grid->setRowMinimumHeight(0, 4);
    grid->setRowMinimumHeight(rows + 1, 4);
    grid->setColumnStretch(3, 1);
    // Stretch factor 1: the group body takes the panel's spare height.
    layout->addLayout(grid, 1);
    return grid;
}

// Doubling each ampersand turns "A & B" into "A && B", which the check box shows as "A & B".
QString checkCaption(const QString &text)
{
    // A check box reads "&" as a mnemonic; the caption shows it as written.
    QString shown = text;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return shown;
}
} // namespace

int TResponseForm::PanelOfType(int type)
{
    // Indexed by type code; a code outside 1 to 21 gives panel 0. For example, code 9 gives 6
    // (PocketPanelSeven), code 11 gives 8 (PocketPanelNine) and code 16 gives 3 (PocketPanelFour).
    static constexpr std::array<int, 22> panels = {0, 0, 0, 1, 0, 2, 4, 0, 0, 6, 0, 8, 1, 1, 0, 5, 3, 2, 0, 0, 0, 7};
    const int code = QuestionTypeCode(type);
    return code >= 1 && code <= 21 ? panels[size_t(code)] : 0;
}

QWidget *TResponseForm::PanelByIndex(int index) const
{
    return index >= 0 && index < 9 ? PocketPanels[size_t(index)] : nullptr;
}

void TResponseForm::buildPanels()
{
    // The page scrolls when a long question text or a small window leaves
    // too little room; the panels take its whole width.
    auto *scroll = new QScrollArea(TheQuestionOneTab);
    scroll->setObjectName(QStringLiteral("QuestionScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Made without a parent; QScrollArea::setWidget below takes ownership of it.
    GeneralParentPanel = new QWidget;
    GeneralParentPanel->setObjectName(QStringLiteral("GeneralParentPanel"));
    auto *panels = new QVBoxLayout(GeneralParentPanel);
    panels->setContentsMargins(0, 0, 0, 0);
    // The order fixes each panel's index, and that index is what PanelOfType returns, what
    // m_bindings is indexed by and what PanelByIndex gives back.
    PocketPanels = {buildPanelOne(GeneralParentPanel),   buildPanelTwo(GeneralParentPanel),
                    buildPanelThree(GeneralParentPanel), buildPanelFour(GeneralParentPanel),
                    buildPanelFive(GeneralParentPanel),  buildPanelSix(GeneralParentPanel),
                    buildPanelSeven(GeneralParentPanel), buildPanelEight(GeneralParentPanel),
                    buildPanelNine(GeneralParentPanel)};
    for (QWidget *panel : PocketPanels) {
        panels->addWidget(panel);
        // All panels start hidden; ShowQuestion shows exactly the one of the question's type.
        panel->hide();
    }
    scroll->setWidget(GeneralParentPanel);
    auto *layout = new QVBoxLayout(TheQuestionOneTab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(scroll);
}

QWidget *TResponseForm::buildPanelOne(QWidget *parent)
{
    const auto [panel, layout] = newPanel(parent, "PocketPanelOne", "xQuestionOne");
    auto *band = new Band(panel, "choiceArea", ChoiceAreaHeight);
    // Kept so that LayoutChoicePanel can hide the whole button area for types that show the memo
    // alone.
    m_choiceArea = band;
    layout->addWidget(band, 0, Qt::AlignLeft);
    PSubjectProperty = label(panel, QStringLiteral("PSubjectProperty"), QStringLiteral("Subject Property"));
    PAdjoiningProperty = label(panel, QStringLiteral("PAdjoiningProperty"), QStringLiteral("Adjoining Property"));
    PSurroundingProperty = label(panel, QStringLiteral("PSurroundingProperty"), QStringLiteral("Surrounding Property"));
    // The three captions head three columns at 8, 100 and 192, each 86 wide, over the three frames
    // held below them.
    band->Hold(PSubjectProperty, 8, 0, 86, 32);
    band->Hold(PAdjoiningProperty, 100, 0, 86, 32);
    band->Hold(PSurroundingProperty, 192, 0, 86, 32);
    for (QLabel *l : {PSubjectProperty, PAdjoiningProperty, PSurroundingProperty})
        l->setWordWrap(true);
    RPanel = new QFrame(panel);
    RPanel->setObjectName(QStringLiteral("RPanel"));
    PanelMC2 = new QFrame(panel);
    PanelMC2->setObjectName(QStringLiteral("PanelMC2"));
    PanelMC3 = new QFrame(panel);
    PanelMC3->setObjectName(QStringLiteral("PanelMC3"));
    // RPanel first spans all three columns (8 to 272). PanelMC2 and PanelMC3 lie over its right
    // part. LayoutChoicePanel decides per type which of them show and narrows RPanel to 80 where
    // all three are used.
    band->Hold(RPanel, 8, 34, 264, 105);
    band->Hold(PanelMC2, 100, 34, 80, 105);
    band->Hold(PanelMC3, 192, 34, 80, 105);
    const std::array<std::pair<QFrame *, const char *>, 6> buttons = {{{RPanel, "Yes"},
                                                                        {RPanel, "No"},
                                                                        {PanelMC2, "Unknown"},
                                                                        {PanelMC2, "Yes"},
                                                                        {PanelMC3, "No"},
                                                                        {PanelMC3, "Unknown"}}};
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Auto-exclusive radio buttons exclude only siblings of the same parent, so the frame a
        // button sits in decides its row. Type 2 puts buttons 1–2, 3–4 and 5–6 in three frames and
        // gets three independent yes/no choices.
        auto *b = new QRadioButton(QLatin1String(buttons[i].second), buttons[i].first);
        b->setObjectName(QStringLiteral("LRadioButton%1").arg(i + 1));
        b->resize(90, 20);
        LRadioButtons[i] = b;
    }
    // The stretch pushes the caption and the memo after it to the bottom of the panel.
    layout->addStretch(1);
    StaticAdditional = label(panel, QStringLiteral("StaticAdditional"), QStringLiteral("Additional Information?"));
    layout->addWidget(StaticAdditional);
    AnswerOne0 = memo(panel, QStringLiteral("AnswerOne0"), AdditionalMemoHeight);
    // A fixed height rather than a minimum, so the memo does not grow into the space the stretch
    // takes. LayoutChoicePanel switches it between 75 and 235.
    AnswerOne0->setFixedHeight(AdditionalMemoHeight);
    // Aligned to the bottom of the panel.
    layout->addWidget(AnswerOne0);
    layout->setContentsMargins(4, 2, 4, 0);
    return panel;
}

QWidget *TResponseForm::buildPanelTwo(QWidget *parent)
{
    const auto [panel, layout] = newPanel(parent, "PocketPanelTwo", "xQuestionTwo");
    std::array<QWidget *, 5> checks{}, answers{};
    for (int i = 0; i < 5; ++i) {
        // Five check-and-memo pairs. Only the fourth and fifth are kept as members, since
        // LayoutChoicePanel shows or hides them by the type's choice count.
        checks[size_t(i)] = check(panel, QStringLiteral("BoolQTwo%1").arg(i));
        answers[size_t(i)] = memo(panel, QStringLiteral("AnswerTwo%1").arg(i), 24, true);
        layout->addWidget(checks[size_t(i)]);
        auto *row = new QHBoxLayout;
        // The memo is indented 18 so that it sits under its check box's caption.
        row->addSpacing(18);
        row->addWidget(answers[size_t(i)]);
        layout->addLayout(row);
    }
    layout->addWidget(label(panel, QStringLiteral("lblDescribe"), QStringLiteral("Describe any checked boxes")));
    layout->addStretch(1);
    BoolQTwo3 = checks[3];
    BoolQTwo4 = checks[4];
    AnswerTwo3 = answers[3];
    AnswerTwo4 = answers[4];
    return panel;
}

QWidget *TResponseForm::buildPanelThree(QWidget *parent)
{
    const auto [panel, layout] = newPanel(parent, "PocketPanelThree", "xQuestionThree");
    auto *band = new Band(panel, "numberRow", NumberRowHeight);
    layout->addWidget(band, 0, Qt::AlignLeft);
    // Number0 and MultiAnswerThree1 are held overlapping (105 to 170 and 120 to 220).
    // LayoutChoicePanel moves the number left and shows the combo only for type 17.
    Number0 = edit(panel, QStringLiteral("Number0"), -1, QStringLiteral("0"));
    // The count goes up to 32767.
    auto *updown = upDown(panel, QStringLiteral("UpDownThree0"), Number0, 32767);
    UpDownThree0 = updown;
    MultiAnswerThree1 = combo(panel, QStringLiteral("MultiAnswerThree1"));
    MultiAnswerThree1->addItems({QStringLiteral("square ft."), QStringLiteral("acres")});
    band->Hold(Number0, 105, 4, 65, 21);
    band->Hold(UpDownThree0, 170, 4, 17, 21);
    band->Hold(MultiAnswerThree1, 120, 4, 100, 22);
    layout->addWidget(label(panel, QStringLiteral("lblAdditionalThree"), QStringLiteral("Additional Information?")));
    layout->addWidget(memo(panel, QStringLiteral("AnswerThree0"), 100), 1);
    return panel;
}

QWidget *TResponseForm::buildPanelFour(QWidget *parent)
{
    const auto [panel, layout] = newPanel(parent, "PocketPanelFour", "xQuestionFour");
    QGridLayout *body = groupBody(panel, layout, "tNumBuildings", "Buildings", "TBuildingsTab", "fraBuildings", 6);
    // Shown by no type: kept inside the frame, out of the binding.
    auto *frame = panel->findChild<QFrame *>(QStringLiteral("fraBuildings"), Qt::FindDirectChildrenOnly);
    label(frame, QStringLiteral("lblBuildingNo"), QStringLiteral("Building No.:"))->hide();
    edit(frame, QStringLiteral("NumberFour0"), 30, QStringLiteral("0"))->hide();
    body->addWidget(label(panel, QStringLiteral("lblAge"), QStringLiteral("Age:")), 1, 1);
    auto *age = numberWithUpDown(panel, QStringLiteral("NumberFour2"), QStringLiteral("UpDownFour2"), 50);
    // Index 2 places "years old" after the edit and its up-down and before the row's stretch.
    age->insertWidget(2, label(panel, QStringLiteral("lblYearsOld"), QStringLiteral("years old")));
    body->addLayout(age, 1, 2, 1, 2);
    body->addWidget(label(panel, QStringLiteral("lblStories"), QStringLiteral("No. of Stories:")), 2, 1);
    body->addLayout(numberWithUpDown(panel, QStringLiteral("NumberFour1"), QStringLiteral("UpDownFour1"), 40), 2, 2, 1, 2);
    // Rows 1 and 2 hold age and stories, so the captions start at row 3: captions on 3 and 5,
    // memos on 4 and 6, which fills the 6 body rows.
    addCaptions(panel, body, 3,
                {{"lblUsage", "Building Usage:"}, {"lblConstruction", "General Building Construction:"}});
    addCaptionedControls(body, 3,
                         {memo(panel, QStringLiteral("AnswerFour0"), 50), memo(panel, QStringLiteral("AnswerFour1"), 55)});
    return panel;
}

QWidget *TResponseForm::buildPanelFive(QWidget *parent)
{
    const auto [panel, layout] = newPanel(parent, "PocketPanelFive", "xQuestionFive");
    QGridLayout *body = groupBody(panel, layout, "tNumStorageTanks", "Tanks", "TabControl1", "fraTanks", 8);
    addCaptions(panel, body, 1,
                {{"lblContents", "Contents"}, {"lblTankAge", "Approx. Age (years)"}, {"lblTankSize", "Approx. Size"},
                 {"lblTankLocation", "Location:"}});
    // Kept as a member; it is the first control of the tank body, under "Contents".
    MultiAnswerFive4 = combo(panel, QStringLiteral("MultiAnswerFive4"));
    addCaptionedControls(body, 1,
                         {MultiAnswerFive4,
                          numberWithUpDown(panel, QStringLiteral("NumberFive1"), QStringLiteral("UpDown1"), 50),
                          memo(panel, QStringLiteral("AnswerFive2"), 26), memo(panel, QStringLiteral("AnswerFive3"), 36)});
    return panel;
}

QWidget *TResponseForm::buildPanelSix(QWidget *parent)
{
    const auto [panel, layout] = newPanel(parent, "PocketPanelSix", "xQuestionSix");
    static const char *const captions[10] = {"Residential", "Light Industrial", "Strip Mall",    "Office", "Heavy Industrial",
                                             "Commercial",  "Warehouse",        "Manufacturing", "Retail", "Shopping Center"};
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    for (int i = 0; i < 10; ++i)
        grid->addWidget(check(panel, QStringLiteral("BoolQSix%1").arg(i), QLatin1String(captions[i])), i % 5, i / 5);
    layout->addLayout(grid);
    layout->addWidget(label(panel, QStringLiteral("lblSiteDescription"), QStringLiteral("General Site Description:")));
    layout->addWidget(memo(panel, QStringLiteral("AnswerSix0"), 100), 1);
    return panel;
}

QWidget *TResponseForm::buildPanelSeven(QWidget *parent)
{
    const auto [panel, layout] = newPanel(parent, "PocketPanelSeven", "xQuestionSeven");
    auto *grid = new QGridLayout;
    // Column 2 stretches, so the memos take the width the captions and counts leave.
    grid->setColumnStretch(2, 1);
    // The column captions are sized to their text, so they show whole.
    grid->addWidget(label(panel, QStringLiteral("lblWells"), QStringLiteral("# of Wells")), 0, 1);
    grid->addWidget(label(panel, QStringLiteral("lblWellsInfo"), QStringLiteral("Additional Information")), 0, 2);
    static const char *const rows[4] = {"Potable", "Irrigation", "Industrial", "Abandoned"};
    for (int k = 0; k < 4; ++k) {
        grid->addWidget(label(panel, QStringLiteral("lblWellRow%1").arg(k), QLatin1String(rows[k])), k + 1, 0,
                        Qt::AlignTop);
        QHBoxLayout *count =
            numberWithUpDown(panel, QStringLiteral("NumberSeven%1").arg(k), QStringLiteral("UpDownSeven%1").arg(k), 45);
        grid->addLayout(count, k + 1, 1, Qt::AlignTop);
        grid->addWidget(memo(panel, QStringLiteral("AnswerSeven%1").arg(k), 54), k + 1, 2);
    }
    layout->addLayout(grid, 1);
    return panel;
}

QWidget *TResponseForm::buildPanelEight(QWidget *parent)
{
    const auto [panel, layout] = newPanel(parent, "PocketPanelEight", "xQuestionEight");
    static const char *const captions[5] = {"Property:", "Adjoining property north:", "Adjoing property south:",
                                            "Adjoing property east:", "Adjoing property west:"};
    for (int k = 0; k < 5; ++k) {
        layout->addWidget(label(panel, QStringLiteral("lblProperty%1").arg(k), QLatin1String(captions[k])));
        // Each memo has stretch 1, so the five share the panel's spare height equally.
        layout->addWidget(memo(panel, QStringLiteral("AnswerEight%1").arg(k), 34), 1);
    }
    return panel;
}

QWidget *TResponseForm::buildPanelNine(QWidget *parent)
{
    const auto [panel, layout] = newPanel(parent, "PocketPanelNine", "xQuestionNine");
    QGridLayout *body = groupBody(panel, layout, "tNumTabs", "Transformers", "TMultiQuestion", "fraTransformers", 8);
    addCaptions(panel, body, 1,
                {{"lblSerial", "Serial Number"}, {"lblPcb", "PCB Sticker"}, {"lblLocation", "Location"},
                 {"lblTransformerInfo", "Additional Information"}});
    addCaptionedControls(body, 1,
                         {edit(panel, QStringLiteral("EditAnswerNine1")), edit(panel, QStringLiteral("EditAnswerNine2")),
                          memo(panel, QStringLiteral("AnswerNine3"), 26), memo(panel, QStringLiteral("AnswerNine0"), 36)});
    return panel;
}

// Connects the controls that are in m_bindings when it runs; controls bound later would report no
// change. Text, check and tab changes are routed to OnButtonClicked.
void TResponseForm::connectChanges()
{
    auto report = [this] { OnButtonClicked(); };
    for (const auto &panel : m_bindings) {
        for (const AnswerBinding::Entry &entry : panel) {
            QWidget *c = entry.Control;
            if (auto *m = qobject_cast<QPlainTextEdit *>(c))
                connect(m, &QPlainTextEdit::textChanged, this, report);
            else if (auto *e = qobject_cast<QLineEdit *>(c))
                connect(e, &QLineEdit::textChanged, this, report);
            else if (auto *cb = qobject_cast<QComboBox *>(c))
                connect(cb, &QComboBox::editTextChanged, this, report);
            else if (auto *b = qobject_cast<QCheckBox *>(c))
                connect(b, &QCheckBox::toggled, this, report);
            else if (auto *t = qobject_cast<QTabBar *>(c))
                connect(t, &QTabBar::currentChanged, this, [this, t](int index) {
                    // Tab bars of panels not shown are connected too; only the bar
                    // AnswerToControls last set as GroupTabs acts on a change.
                    if (t == GroupTabs)
                        runCommand([this, index] { groupTabChanged(index); });
                });
        }
    }
    // The radio buttons are connected here whatever the bindings hold.
    for (QRadioButton *b : LRadioButtons)
        connect(b, &QRadioButton::toggled, this, report);
    // Indices 3, 4 and 8 are the three group panels (buildings, tanks, transformers). Their
    // direct-child push buttons are the count buttons made by groupBody.
    for (QWidget *panel : {PocketPanels[3], PocketPanels[4], PocketPanels[8]}) {
        for (auto *button : panel->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
            connect(button, &QPushButton::clicked, this, [this] { runCommand([this] { tNumTabsClick(); }); });
    }
}

void TResponseForm::clearRadios()
{
    // A checked auto-exclusive button refuses to be unchecked.
    for (QRadioButton *b : LRadioButtons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        // Auto-exclusivity is restored, so the user's clicks still leave one button of a frame
        // checked.
        b->setAutoExclusive(true);
    }
}

void TResponseForm::fillRadios(const SAnswer &a, int type)
{
    // Cleared first, so no button of the answer shown before stays checked when the new type sets
    // fewer buttons.
    clearRadios();
    // Buttons are numbered 1 to 6 here, as in their object names.
    auto set = [this](int button) { LRadioButtons[size_t(button) - 1]->setChecked(true); };
    switch (type) {
    case 1:
    case 19:
        set(a.Bools[0] ? 1 : 2);
        break;
    case 2:
        set(a.Bools[0] ? 1 : 2);
        set(a.Bools[1] ? 3 : 4);
        set(a.Bools[2] ? 5 : 6);
        break;
    case 4:
    case 7:
        set(a.Bools[0] ? 1 : a.Bools[1] ? 3 : 2);
        break;
    case 14:
        // Ints[0] 1, 0, 2, 3 select buttons 1 to 4; any other value leaves all four unchecked.
        switch (a.Ints[0]) {
        case 1: set(1); break;
        case 0: set(2); break;
        case 2: set(3); break;
        case 3: set(4); break;
        default: break; // no choice made
        }
        break;
    case 20:
        set(a.Ints[0] == 1 ? 1 : a.Ints[0] == 2 ? 3 : 2);
        set(a.Ints[1] == 1 ? 4 : a.Ints[1] == 2 ? 6 : 5);
        break;
    default:
        break;
    }
}

void TResponseForm::storeRadios(SAnswer &a) const
{
    // Reads CurrentType, which LayoutChoicePanel sets, so the panel must have been laid out for
    // the question shown before this runs.
    auto on = [this](int button) { return LRadioButtons[size_t(button) - 1]->isChecked(); };
    // The value of the first checked button of a row, or the old value.
    auto firstOf = [&](std::initializer_list<std::pair<int, qint32>> row, qint32 old) {
        for (const auto &[button, value] : row) {
            if (on(button))
                return value;
        }
        return old;
    };
    switch (CurrentType) {
    case 1:
    case 19:
        a.Bools[0] = on(1);
        break;
    case 2:
        a.Bools[0] = on(1);
        a.Bools[1] = on(3);
        a.Bools[2] = on(5);
        break;
    case 4:
    case 7:
        // Round trip for types 4 and 7: Yes stores {true, true}, No {false, false}, Suspected
        // {false, true}. fillRadios reads Bools[0] first, so Yes shows again as button 1.
        a.Bools[0] = on(1);
        a.Bools[1] = !on(2);
        break;
    case 14:
        a.Ints[0] = firstOf({{1, 1}, {2, 0}, {3, 2}, {4, 3}}, a.Ints[0]);
        break;
    case 20:
        a.Ints[0] = firstOf({{1, 1}, {2, 0}, {3, 2}}, a.Ints[0]);
        a.Ints[1] = firstOf({{4, 1}, {5, 0}, {6, 2}}, a.Ints[1]);
        break;
    default:
        break;
    }
}

void TResponseForm::placeRadio(int button, QWidget *parent, int left, int top)
{
    QRadioButton *b = LRadioButtons[size_t(button) - 1];
    if (b->parentWidget() != parent) {
        // setParent hides a widget, so the button is shown again after moving to its new frame.
        // Left and top are relative to that frame.
        b->setParent(parent);
        b->show();
    }
    b->move(left, top);
}

namespace {
// How the choice panel shows one type: where each radio button goes, which
// of the small panels and their labels show, and the memo's caption.
struct RadioPlace
{
    int frame; // 0 RPanel, 1 PanelMC2, 2 PanelMC3; -1 stays where it is (parked)
    int left;
    int top;
    const char *caption; // null keeps the caption
};
// One row of ChoiceLayouts per type whose radio buttons PocketPanelOne arranges.
struct ChoiceLayout
{
    int type;
    std::array<RadioPlace, 6> buttons;
    // Left edges of RPanel, PanelMC2, PanelMC3, PSubjectProperty,
    // PAdjoiningProperty, PSurroundingProperty (-1 keeps it) and RPanel's width.
    std::array<int, 6> left;
    int width;
    // For example, 0b011011 sets bits 0, 1, 3 and 4: RPanel, PanelMC2 and the subject and
    // adjoining captions show, while PanelMC3 and the surrounding caption are hidden.
    unsigned shown; // bit i: the i-th of those six shows
    const char *additional;
};

const char *const More = "Additional Information?";
// A parked button only moves to 0, 0 in the frame it is in. Parked is used only by rows that show
// RPanel alone, and no row ever puts buttons 5 or 6 into RPanel, so a parked button always lies in
// a hidden frame.
constexpr RadioPlace Parked{-1, 0, 0, nullptr};
// Only RPanel moves, back to the left edge; the other frames and captions stay where they are (and
// are hidden by these rows).
constexpr std::array<int, 6> OneRowLeft{8, -1, -1, -1, -1, -1};

// Buttons 1 and 2 never get a caption from a row, so they always read "Yes" and "No". Type 2 uses
// three 80-wide frames of two buttons each; type 20 uses two frames of three buttons each, at 40
// and 160.
constexpr std::array<ChoiceLayout, 7> ChoiceLayouts{{
    {1, {{{0, 50, 50, nullptr}, {0, 145, 50, nullptr}, {1, 0, 0, nullptr}, {1, 0, 0, nullptr}, Parked, Parked}},
     OneRowLeft, 264, 0b000001, More},
    {19, {{{0, 50, 50, nullptr}, {0, 145, 50, nullptr}, {1, 0, 0, nullptr}, {1, 0, 0, nullptr}, Parked, Parked}},
     OneRowLeft, 264, 0b000001, "If yes, describe."},
    {2, {{{0, 2, 30, nullptr}, {0, 2, 65, nullptr}, {1, 2, 30, "Yes"}, {1, 2, 65, "No"}, {2, 2, 30, "Yes"}, {2, 2, 65, "No"}}},
     {8, 100, 192, 8, 100, 192}, 80, 0b111111, More},
    {4, {{{0, 10, 50, nullptr}, {0, 90, 50, nullptr}, {0, 170, 50, "Suspected"}, {1, 0, 0, nullptr}, Parked, Parked}},
     OneRowLeft, 264, 0b000001, More},
    {7, {{{0, 10, 50, nullptr}, {0, 90, 50, nullptr}, {0, 170, 50, "Suspected"}, {1, 0, 0, nullptr}, Parked, Parked}},
     OneRowLeft, 264, 0b000001, "If yes, explain or describe."},
    {14, {{{0, 50, 25, nullptr}, {0, 145, 25, nullptr}, {0, 50, 75, "Unknown"}, {0, 145, 75, "N/A"}, Parked, Parked}},
     OneRowLeft, 264, 0b000001, More},
    {20, {{{0, 2, 20, nullptr}, {0, 2, 50, nullptr}, {0, 2, 80, "Unknown"}, {1, 2, 20, "Yes"}, {1, 2, 50, "No"},
           {1, 2, 80, "Unknown"}}},
     {40, 160, -1, 40, 160, -1}, 80, 0b011011, More},
}};
} // namespace

// Three paths: a type listed in ChoiceLayouts, a multiple-choice code, and the rest (the number
// types 5 and 17, or the memo alone when the type has panel 0). Each path ends in
// settleChoicePanel, which sets CurrentType.
void TResponseForm::LayoutChoicePanel(int type)
{
    const std::array<QWidget *, 6> parts{RPanel, PanelMC2, PanelMC3, PSubjectProperty, PAdjoiningProperty,
                                         PSurroundingProperty};
    const std::array<QFrame *, 3> frames{RPanel, PanelMC2, PanelMC3};
    const auto layout = std::find_if(ChoiceLayouts.begin(), ChoiceLayouts.end(),
                                     [type](const ChoiceLayout &l) { return l.type == type; });
    if (layout != ChoiceLayouts.end()) {
        for (size_t i = 0; i < layout->buttons.size(); ++i) {
            const RadioPlace &place = layout->buttons[i];
            if (place.frame >= 0)
                placeRadio(int(i) + 1, frames[size_t(place.frame)], place.left, place.top);
            else
                LRadioButtons[i]->move(place.left, place.top);
            if (place.caption)
                LRadioButtons[i]->setText(QLatin1String(place.caption));
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            // A left of -1 keeps a part's x. y is never changed here, as the band's moveEvent owns
            // it.
            if (layout->left[i] >= 0)
                parts[i]->move(layout->left[i], parts[i]->y());
            // Bit i of shown decides part i.
            parts[i]->setVisible(layout->shown & (1u << i));
        }
        // 264 lets RPanel span the whole band; 80 leaves room for the frames beside it.
        RPanel->resize(layout->width, RPanel->height());
        StaticAdditional->setText(QLatin1String(layout->additional));
        StaticAdditional->show();
        m_choiceArea->show();
        // Restores the memo's height after a description type has set it to 235.
        AnswerOne0->setFixedHeight(AdditionalMemoHeight);
        settleChoicePanel(type);
        return;
    }
    if (IsMultipleChoiceCode(type)) {
        // The fourth and fifth choice show as far as the type has them.
        const int choices = MultipleChoiceCount(type);
        BoolQTwo3->setVisible(choices > 3);
        AnswerTwo3->setVisible(choices > 3);
        BoolQTwo4->setVisible(choices > 4);
        AnswerTwo4->setVisible(choices > 4);
        settleChoicePanel(type);
        return;
    }
    switch (type) {
    case 5:
    case 17:
        // Type 5 keeps the design position, with the number at 105 and the combo hidden. Type 17
        // moves the number to 25 and its up-down to 90, so the unit combo held at 120 shows beside
        // them.
        Number0->move(type == 5 ? 105 : 25, Number0->y());
        UpDownThree0->move(type == 5 ? 170 : 90, UpDownThree0->y());
        MultiAnswerThree1->setVisible(type == 17);
        break;
    default:
        // Codes listed in ChoiceLayouts all map to panel 0 but returned above; what reaches here
        // with panel 0 has no buttons to store. Types on other panels only pass on to
        // settleChoicePanel.
        if (PanelOfType(type) == 0) {
            // Description, and the codes without a type of their own: the
            // memo alone, as no radio button would be stored.
            for (QWidget *w : parts)
                w->hide();
            m_choiceArea->hide();
            StaticAdditional->hide();
            AnswerOne0->setFixedHeight(DescriptionMemoHeight);
        }
        break;
    }
    settleChoicePanel(type);
}

void TResponseForm::settleChoicePanel(int type)
{
    // The memo's place follows from its new height at once, not only when
    // the event loop next runs.
    if (QLayout *layout = PocketPanels[0]->layout())
        layout->activate();
    // fillRadios (through AnswerToControls) and storeRadios read this value, so it must be set
    // before the panel is filled.
    CurrentType = type;
}

void TResponseForm::setGroupChildrenShown(bool shown)
{
    if (!CurrentPanel)
        return;
    // Only the panel's direct children are touched. Widgets kept by name stay visible: the three
    // count buttons, and the question text, whose names start with 'x'. The entry controls, the
    // tab bar and the frame follow `shown`.
    for (QObject *child : CurrentPanel->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w)
            continue;
        const QString name = w->objectName();
        const bool kept = name == QLatin1String("tNumStorageTanks") || name == QLatin1String("tNumBuildings")
            || name == QLatin1String("tNumTabs") || name.startsWith(QLatin1Char('x'));
        w->setVisible(shown || kept);
    }
}

// Order matters: LayoutChoicePanel sets CurrentType before AnswerToControls reads it for the radio
// buttons. AnswerToControls in turn sets GroupTabs, which decides whether the tab rebuild below
// runs.
void TResponseForm::ShowQuestion(const SurveyResponse &response)
{
    if (!response.Answer || !response.Question)
        return;
    ShownNumber = response.QuestionNumber;
    QuestionNumber->setText(QString::number(CurrentNumber));
    ReportSection->setText(response.Question->ReportSection);
    updateNavigation();
    const int type = QuestionTypeCode(response.Question->Type);
    const int p = PanelOfType(type);
    // Exactly one panel is visible; PanelOfType never returns an index outside 0 to 8.
    for (int i = 0; i < 9; ++i)
        PocketPanels[size_t(i)]->setVisible(i == p);
    LayoutChoicePanel(type);
    ResponseTabCtrl->setTabText(1, QStringLiteral("Question ") + QString::number(CurrentNumber));
    AnswerToControls(p, response);
    // Reset so that the next tab change does not store the controls into an entry of the question
    // shown before.
    m_lastTab = -1;
    if (GroupTabs) {
        // Signals are blocked so that rebuilding the tabs does not run groupTabChanged.
        const QSignalBlocker block(GroupTabs);
        while (GroupTabs->count() > 0)
            GroupTabs->removeTab(0);
        for (size_t k = 0; k < response.Answer->Instances.size(); ++k)
            GroupTabs->addTab(QString::number(k + 1));
        if (!response.Answer->Instances.empty()) {
            selectTab(0);
            // A copy pointing at entry 0. Filling from it overwrites the controls just filled from
            // the question's own answer, so the panel shows the first entry.
            SurveyResponse first = response;
            first.Answer = &response.Answer->Instances.front();
            AnswerToControls(p, first);
            setGroupChildrenShown(true);
        } else {
            setGroupChildrenShown(false);
        }
    }
    // The report preview follows the question just shown.
    OnButtonClicked();
}

void TResponseForm::selectTab(int index)
{
    // The change is silent, and m_lastTab records the entry now shown as the one the next tab
    // change stores into.
    const QSignalBlocker block(GroupTabs);
    GroupTabs->setCurrentIndex(index);
    m_lastTab = index;
}

// Refills the shown panel from the document's current answer. An index outside the entries (such
// as -1) fills from the question's own answer instead of an entry.
void TResponseForm::fillFromGroup(int instance)
{
    SurveyResponse response;
    SurveyAnswers.CurrentResponse(response);
    if (!response.Answer)
        return;
    // std::find gives 9 when CurrentPanel is not one of the panels; the check below then returns
    // without filling.
    const int p = int(std::find(PocketPanels.begin(), PocketPanels.end(), CurrentPanel) - PocketPanels.begin());
    if (p >= int(PocketPanels.size()))
        return;
    if (instance >= 0 && size_t(instance) < response.Answer->Instances.size())
        response.Answer = &response.Answer->Instances[size_t(instance)];
    AnswerToControls(p, response);
}

void TResponseForm::AnswerToControls(int panel, const SurveyResponse &response)
{
    if (!response.Answer || !response.Question || !PanelByIndex(panel))
        return;
    // Set while the controls are filled, so their change signals are not counted as the user's
    // edits and groupTabChanged ignores tab changes.
    Filling = true;
    CurrentPanel = PanelByIndex(panel);
    // Cleared on every fill, so GroupTabs stays null for a panel that has no tab binding.
    GroupTabs = nullptr;
    const SAnswer &a = *response.Answer;
    const SQuestion &q = *response.Question;
    for (const AnswerBinding::Entry &entry : m_bindings[size_t(panel)]) {
        const size_t d = size_t(entry.Slot);
        switch (entry.Kind) {
        case AnswerBinding::Rule::Memo:
        case AnswerBinding::Rule::Edit:
        case AnswerBinding::Rule::Combo:
            fillText(entry.Control, a.Strings[d]);
            break;
        case AnswerBinding::Rule::Check:
            if (auto *b = qobject_cast<QCheckBox *>(entry.Control)) {
                b->setChecked(a.Bools[d]);
                // The property-use boxes keep their own captions.
                if (panel != 5)
                    b->setText(checkCaption(d < q.MultipleAnswer.size() ? q.MultipleAnswer[d] : QString()));
            }
            break;
        case AnswerBinding::Rule::Number:
            if (auto *e = qobject_cast<QLineEdit *>(entry.Control))
                e->setText(QString::number(a.Ints[d]));
            break;
        case AnswerBinding::Rule::RadioPanel:
            // Uses CurrentType, which LayoutChoicePanel must already have set.
            fillRadios(a, CurrentType);
            break;
        case AnswerBinding::Rule::Tabs:
            GroupTabs = qobject_cast<QTabBar *>(entry.Control);
            break;
        case AnswerBinding::Rule::UpDown:
            if (auto *u = qobject_cast<UpDown *>(entry.Control))
                u->SetPosition(a.Ints[d]);
            break;
        case AnswerBinding::Rule::Static:
            if (auto *l = qobject_cast<QLabel *>(entry.Control))
                l->setText(q.Question);
            break;
        case AnswerBinding::Rule::RadioGroup:
        case AnswerBinding::Rule::None:
            break;
        }
    }
    Filling = false;
}

void TResponseForm::ControlsToAnswer(SAnswer &answer) const
{
    if (!CurrentPanel)
        return;
    const int p = int(std::find(PocketPanels.begin(), PocketPanels.end(), CurrentPanel) - PocketPanels.begin());
    if (p >= int(PocketPanels.size()))
        return;
    // Only text, check, number and radio bindings are written. Other kinds leave the answer's
    // values as they were, which is why callers pass a copy of the stored answer rather than a
    // blank one.
    for (const AnswerBinding::Entry &entry : m_bindings[size_t(p)]) {
        const size_t d = size_t(entry.Slot);
        switch (entry.Kind) {
        case AnswerBinding::Rule::Memo:
        case AnswerBinding::Rule::Edit:
        case AnswerBinding::Rule::Combo:
            answer.Strings[d] = storedText(entry.Control);
            break;
        case AnswerBinding::Rule::Check:
            if (auto *b = qobject_cast<QCheckBox *>(entry.Control))
                answer.Bools[d] = b->isChecked();
            break;
        case AnswerBinding::Rule::Number:
            if (auto *e = qobject_cast<QLineEdit *>(entry.Control))
                answer.Ints[d] = AnswerBinding::LeadingInteger(e->text());
            break;
        case AnswerBinding::Rule::RadioPanel:
            storeRadios(answer);
            break;
        default:
            break;
        }
    }
}

void TResponseForm::groupTabChanged(int index)
{
    // Tab changes made while the panel is being filled, or when no group is shown, are ignored.
    if (Filling || !GroupTabs)
        return;
    const int question = SurveyAnswers.CurrentIndex();
    if (question < 0 || question >= SurveyAnswers.AnswerCount())
        return;
    const std::vector<SAnswer> &instances = SurveyAnswers.AnswerAt(question).Instances;
    // Into the entry left, which the tab bar no longer names.
    if (m_lastTab >= 0 && size_t(m_lastTab) < instances.size()) {
        // A copy of the entry left, so the values no control shows keep their stored state when
        // the controls are read over it.
        SAnswer left = instances[size_t(m_lastTab)];
        ControlsToAnswer(left);
        SurveyAnswers.StoreValues(question, m_lastTab, left);
        SurveyAnswers.SetVisited(question, true);
    }
    // Set before the new entry is filled. For example, moving from tab 1 to tab 3 stores entry 0,
    // fills entry 2 and leaves m_lastTab at 2.
    m_lastTab = index;
    if (index >= 0 && size_t(index) < SurveyAnswers.AnswerAt(question).Instances.size())
        fillFromGroup(index);
    OnButtonClicked();
}

void TResponseForm::tNumTabsClick()
{
    if (!Loaded || !GroupTabs)
        return;
    const int question = SurveyAnswers.CurrentIndex();
    if (question < 0 || question >= SurveyAnswers.AnswerCount())
        return;
    const int old = int(SurveyAnswers.AnswerAt(question).Instances.size());
    TTextEntry *dialog = TextEntry();
    dialog->Number->setText(QString::number(old));
    dialog->UpDown1->SetPosition(old);
    dialog->Number->selectAll();
    dialog->Number->setFocus();
    if (DialogRunner::Exec(*dialog) != QDialog::Accepted)
        return;
    // Negative counts clamp to 0. A count above MaxGroupEntries is refused with a message, and the
    // entries stay as they were.
    int n = AnswerBinding::LeadingInteger(dialog->Number->text());
    if (n < 0)
        n = 0;
    if (n > MaxGroupEntries) {
        MessageBox(this, QStringLiteral("Please enter a number from 0 to %1.").arg(MaxGroupEntries),
                   QStringLiteral("Enter a Number"), PromptService::Ok, PromptService::Exclamation);
        return;
    }
    if (n == old)
        return;
    // Until now the controls show the question's own answer. They are stored into it before any
    // entry exists, because from here on the panel shows entries and groupTabChanged stores only
    // into entries.
    if (old == 0) {
        // The panel shows the question's own answer until the first entry.
        SAnswer own = SurveyAnswers.AnswerAt(question);
        ControlsToAnswer(own);
        SurveyAnswers.StoreValues(question, -1, own);
    }
    SurveyAnswers.SetInstances(question, n);
    QTabBar *tabs = GroupTabs;
    // New tabs are added silently. The entry being edited stays selected, except when the group
    // was empty: then entry 0 is selected and shown.
    if (n > old) {
        {
            const QSignalBlocker block(tabs);
            for (int k = old; k < n; ++k)
                tabs->addTab(QString::number(k + 1));
        }
        if (old == 0) {
            selectTab(0);
            fillFromGroup(0);
        }
        tabs->show();
        setGroupChildrenShown(true);
    } else if (n == 0) {
        {
            const QSignalBlocker block(tabs);
            while (tabs->count() > 0)
                tabs->removeTab(0);
        }
        m_lastTab = -1;
        // No entry is left to receive what was shown.
        fillFromGroup(-1);
        setGroupChildrenShown(false);
        tabs->hide();
    } else {
        // If the selected entry is among those dropped, the last kept entry is selected and shown.
        // The dropped entry's controls are not stored, as selectTab changes the tab without
        // signals.
        if (tabs->currentIndex() >= n) {
            selectTab(n - 1);
            fillFromGroup(n - 1);
        }
        {
            const QSignalBlocker block(tabs);
            while (tabs->count() > n)
                tabs->removeTab(n);
        }
        // After the removal the current tab is the entry shown, and the next tab change stores
        // into it.
        m_lastTab = tabs->currentIndex();
        tabs->show();
        setGroupChildrenShown(true);
    }
    OnButtonClicked();
}
