// The answer panels of the survey window: their controls, the binding of
// the controls to an answer by name, and the repeated groups.
#include "TResponseForm.h"

#include "TTextEntry.h"
#include "UpDown.h"
#include "platform/PromptService.h"
#include "platform/forms/DialogRunner.h"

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
#include <QVBoxLayout>

namespace {
constexpr int PanelWidth = 280;
constexpr int PanelHeight = 305;

// What a text control showed when it was filled and the value it was
// filled from. A control the user did not touch stores that value back
// as it was, so line ends and other details the control would normalise
// never make the survey look changed.
const char *const StoredProperty = "storedText";
const char *const ShownProperty = "shownText";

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

QLabel *label(QWidget *parent, const QString &name, const QString &text, int x, int y, int w = 120, int h = 17)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(x, y, w, h);
    return l;
}

QLabel *questionText(QWidget *panel, const char *name)
{
    QLabel *l = label(panel, QLatin1String(name), QString(), 4, 2, PanelWidth - 8, 40);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QPlainTextEdit *memo(QWidget *parent, const QString &name, int x, int y, int w, int h, bool oneLine = false)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setGeometry(x, y, w, h);
    if (oneLine) {
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    return m;
}

QLineEdit *edit(QWidget *parent, const QString &name, int x, int y, int w, const QString &text = QString())
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setGeometry(x, y, w, 21);
    return e;
}

UpDown *upDown(QWidget *parent, const QString &name, QLineEdit *buddy, int maximum = 100)
{
    auto *u = new UpDown(parent);
    u->setObjectName(name);
    u->SetRange(0, maximum);
    u->SetBuddy(buddy);
    const QRect r = buddy->geometry();
    u->setGeometry(r.right() + 1, r.top(), 17, r.height());
    return u;
}

QComboBox *combo(QWidget *parent, const QString &name, int x, int y, int w)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setGeometry(x, y, w, 22);
    return c;
}

QCheckBox *check(QWidget *parent, const QString &name, int x, int y, int w, const QString &text = QString())
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setGeometry(x, y, w, 20);
    return c;
}

QTabBar *groupTabs(QWidget *parent, const QString &name, int y)
{
    auto *t = new QTabBar(parent);
    t->setObjectName(name);
    t->setExpanding(false);
    t->addTab(QStringLiteral("1"));
    t->setGeometry(4, y, PanelWidth - 8, 24);
    return t;
}

QPushButton *countButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(4, 44, 90, 24);
    return b;
}

QFrame *tabBody(QWidget *parent, const char *name, int y)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setGeometry(4, y, PanelWidth - 8, PanelHeight - y - 2);
    return f;
}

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
    static constexpr std::array<int, 22> panels = {0, 0, 0, 1, 0, 2, 4, 0, 0, 6, 0, 8, 1, 1, 0, 5, 3, 2, 0, 0, 0, 7};
    const int code = type & 0xFF;
    return code >= 1 && code <= 21 ? panels[size_t(code)] : 0;
}

QWidget *TResponseForm::PanelByIndex(int index) const
{
    return index >= 0 && index < 9 ? PocketPanels[size_t(index)] : nullptr;
}

void TResponseForm::buildPanels()
{
    GeneralParentPanel = new QWidget(TheQuestionOneTab);
    GeneralParentPanel->setObjectName(QStringLiteral("GeneralParentPanel"));
    GeneralParentPanel->setFixedSize(PanelWidth, PanelHeight);
    auto *layout = new QVBoxLayout(TheQuestionOneTab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(GeneralParentPanel, 0, Qt::AlignLeft | Qt::AlignTop);
    PocketPanels = {buildPanelOne(GeneralParentPanel),   buildPanelTwo(GeneralParentPanel),
                    buildPanelThree(GeneralParentPanel), buildPanelFour(GeneralParentPanel),
                    buildPanelFive(GeneralParentPanel),  buildPanelSix(GeneralParentPanel),
                    buildPanelSeven(GeneralParentPanel), buildPanelEight(GeneralParentPanel),
                    buildPanelNine(GeneralParentPanel)};
    for (QWidget *panel : PocketPanels) {
        panel->setGeometry(0, 0, PanelWidth, PanelHeight);
        panel->hide();
    }
}

QWidget *TResponseForm::buildPanelOne(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("PocketPanelOne"));
    questionText(panel, "xQuestionOne");
    PSubjectProperty = label(panel, QStringLiteral("PSubjectProperty"), QStringLiteral("Subject Property"), 8, 44, 86, 32);
    PAdjoiningProperty =
        label(panel, QStringLiteral("PAdjoiningProperty"), QStringLiteral("Adjoining Property"), 100, 44, 86, 32);
    PSurroundingProperty =
        label(panel, QStringLiteral("PSurroundingProperty"), QStringLiteral("Surrounding Property"), 192, 44, 86, 32);
    for (QLabel *l : {PSubjectProperty, PAdjoiningProperty, PSurroundingProperty})
        l->setWordWrap(true);
    RPanel = new QFrame(panel);
    RPanel->setObjectName(QStringLiteral("RPanel"));
    RPanel->setGeometry(8, 78, 264, 105);
    PanelMC2 = new QFrame(panel);
    PanelMC2->setObjectName(QStringLiteral("PanelMC2"));
    PanelMC2->setGeometry(100, 78, 80, 105);
    PanelMC3 = new QFrame(panel);
    PanelMC3->setObjectName(QStringLiteral("PanelMC3"));
    PanelMC3->setGeometry(192, 78, 80, 105);
    const std::array<std::pair<QFrame *, const char *>, 6> buttons = {{{RPanel, "Yes"},
                                                                        {RPanel, "No"},
                                                                        {PanelMC2, "Unknown"},
                                                                        {PanelMC2, "Yes"},
                                                                        {PanelMC3, "No"},
                                                                        {PanelMC3, "Unknown"}}};
    for (size_t i = 0; i < buttons.size(); ++i) {
        auto *b = new QRadioButton(QLatin1String(buttons[i].second), buttons[i].first);
        b->setObjectName(QStringLiteral("LRadioButton%1").arg(i + 1));
        b->resize(90, 20);
        LRadioButtons[i] = b;
    }
    StaticAdditional = label(panel, QStringLiteral("StaticAdditional"), QStringLiteral("Additional Information?"), 4,
                             PanelHeight - 75 - 18, 270);
    AnswerOne0 = memo(panel, QStringLiteral("AnswerOne0"), 0, PanelHeight - 75, PanelWidth, 75);
    return panel;
}

QWidget *TResponseForm::buildPanelTwo(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("PocketPanelTwo"));
    questionText(panel, "xQuestionTwo");
    std::array<QWidget *, 5> checks{}, answers{};
    for (int i = 0; i < 5; ++i) {
        const int y = 44 + i * 46;
        checks[size_t(i)] = check(panel, QStringLiteral("BoolQTwo%1").arg(i), 4, y, 270);
        answers[size_t(i)] = memo(panel, QStringLiteral("AnswerTwo%1").arg(i), 22, y + 20, 250, 24, true);
    }
    label(panel, QStringLiteral("lblDescribe"), QStringLiteral("Describe any checked boxes"), 4, 276, 270);
    BoolQTwo3 = checks[3];
    BoolQTwo4 = checks[4];
    AnswerTwo3 = answers[3];
    AnswerTwo4 = answers[4];
    return panel;
}

QWidget *TResponseForm::buildPanelThree(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("PocketPanelThree"));
    questionText(panel, "xQuestionThree");
    Number0 = edit(panel, QStringLiteral("Number0"), 105, 50, 65, QStringLiteral("0"));
    auto *updown = upDown(panel, QStringLiteral("UpDownThree0"), Number0, 32767);
    UpDownThree0 = updown;
    MultiAnswerThree1 = combo(panel, QStringLiteral("MultiAnswerThree1"), 120, 50, 100);
    MultiAnswerThree1->addItems({QStringLiteral("square ft."), QStringLiteral("acres")});
    label(panel, QStringLiteral("lblAdditionalThree"), QStringLiteral("Additional Information?"), 4, 90, 270);
    memo(panel, QStringLiteral("AnswerThree0"), 0, 110, PanelWidth, PanelHeight - 110);
    return panel;
}

QWidget *TResponseForm::buildPanelFour(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("PocketPanelFour"));
    questionText(panel, "xQuestionFour");
    countButton(panel, "tNumBuildings", QStringLiteral("Buildings"));
    groupTabs(panel, QStringLiteral("TBuildingsTab"), 72);
    QFrame *body = tabBody(panel, "fraBuildings", 96);
    label(body, QStringLiteral("lblAge"), QStringLiteral("Age:"), 6, 8, 50);
    label(body, QStringLiteral("lblYearsOld"), QStringLiteral("years old"), 140, 8, 60);
    label(body, QStringLiteral("lblStories"), QStringLiteral("No. of Stories:"), 6, 34, 90);
    label(body, QStringLiteral("lblUsage"), QStringLiteral("Building Usage:"), 6, 60, 200);
    label(body, QStringLiteral("lblConstruction"), QStringLiteral("General Building Construction:"), 6, 130, 200);
    label(body, QStringLiteral("lblBuildingNo"), QStringLiteral("Building No.:"), 150, 34, 80)->hide();
    edit(body, QStringLiteral("NumberFour0"), 230, 34, 30, QStringLiteral("0"))->hide();
    QLineEdit *age = edit(panel, QStringLiteral("NumberFour2"), 70, 102, 50);
    upDown(panel, QStringLiteral("UpDownFour2"), age);
    QLineEdit *stories = edit(panel, QStringLiteral("NumberFour1"), 100, 128, 40);
    upDown(panel, QStringLiteral("UpDownFour1"), stories);
    memo(panel, QStringLiteral("AnswerFour0"), 10, 174, 258, 50);
    memo(panel, QStringLiteral("AnswerFour1"), 10, 244, 258, 55);
    return panel;
}

QWidget *TResponseForm::buildPanelFive(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("PocketPanelFive"));
    questionText(panel, "xQuestionFive");
    countButton(panel, "tNumStorageTanks", QStringLiteral("Tanks"));
    groupTabs(panel, QStringLiteral("TabControl1"), 72);
    QFrame *body = tabBody(panel, "fraTanks", 96);
    label(body, QStringLiteral("lblContents"), QStringLiteral("Contents"), 6, 8, 120);
    label(body, QStringLiteral("lblTankAge"), QStringLiteral("Approx. Age (years)"), 6, 56, 120);
    label(body, QStringLiteral("lblTankSize"), QStringLiteral("Approx. Size"), 6, 104, 120);
    label(body, QStringLiteral("lblTankLocation"), QStringLiteral("Location:"), 6, 150, 120);
    MultiAnswerFive4 = combo(panel, QStringLiteral("MultiAnswerFive4"), 10, 124, 250);
    QLineEdit *age = edit(panel, QStringLiteral("NumberFive1"), 10, 172, 50);
    upDown(panel, QStringLiteral("UpDown1"), age);
    memo(panel, QStringLiteral("AnswerFive2"), 10, 218, 258, 26);
    memo(panel, QStringLiteral("AnswerFive3"), 10, 264, 258, 36);
    return panel;
}

QWidget *TResponseForm::buildPanelSix(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("PocketPanelSix"));
    questionText(panel, "xQuestionSix");
    static const char *const captions[10] = {"Residential", "Light Industrial", "Strip Mall",    "Office", "Heavy Industrial",
                                             "Commercial",  "Warehouse",        "Manufacturing", "Retail", "Shopping Center"};
    for (int i = 0; i < 10; ++i)
        check(panel, QStringLiteral("BoolQSix%1").arg(i), i < 5 ? 4 : 142, 44 + (i % 5) * 24, 134,
              QLatin1String(captions[i]));
    label(panel, QStringLiteral("lblSiteDescription"), QStringLiteral("General Site Description:"), 4, 168, 270);
    memo(panel, QStringLiteral("AnswerSix0"), 0, 188, PanelWidth, PanelHeight - 188);
    return panel;
}

QWidget *TResponseForm::buildPanelSeven(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("PocketPanelSeven"));
    questionText(panel, "xQuestionSeven");
    label(panel, QStringLiteral("lblWells"), QStringLiteral("# of Wells"), 76, 44, 70);
    label(panel, QStringLiteral("lblWellsInfo"), QStringLiteral("Additional Information"), 146, 44, 130);
    static const char *const rows[4] = {"Potable", "Irrigation", "Industrial", "Abandoned"};
    for (int k = 0; k < 4; ++k) {
        const int y = 64 + k * 60;
        label(panel, QStringLiteral("lblWellRow%1").arg(k), QLatin1String(rows[k]), 4, y, 70);
        QLineEdit *count = edit(panel, QStringLiteral("NumberSeven%1").arg(k), 76, y, 45);
        upDown(panel, QStringLiteral("UpDownSeven%1").arg(k), count);
        memo(panel, QStringLiteral("AnswerSeven%1").arg(k), 146, y, 130, 54);
    }
    return panel;
}

QWidget *TResponseForm::buildPanelEight(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("PocketPanelEight"));
    questionText(panel, "xQuestionEight");
    static const char *const captions[5] = {"Property:", "Adjoining property north:", "Adjoing property south:",
                                            "Adjoing property east:", "Adjoing property west:"};
    for (int k = 0; k < 5; ++k) {
        const int y = 44 + k * 52;
        label(panel, QStringLiteral("lblProperty%1").arg(k), QLatin1String(captions[k]), 4, y, 270);
        memo(panel, QStringLiteral("AnswerEight%1").arg(k), 0, y + 17, PanelWidth, 34);
    }
    return panel;
}

QWidget *TResponseForm::buildPanelNine(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("PocketPanelNine"));
    questionText(panel, "xQuestionNine");
    countButton(panel, "tNumTabs", QStringLiteral("Transformers"));
    groupTabs(panel, QStringLiteral("TMultiQuestion"), 72);
    QFrame *body = tabBody(panel, "fraTransformers", 96);
    label(body, QStringLiteral("lblSerial"), QStringLiteral("Serial Number"), 6, 8, 120);
    label(body, QStringLiteral("lblPcb"), QStringLiteral("PCB Sticker"), 6, 56, 120);
    label(body, QStringLiteral("lblLocation"), QStringLiteral("Location"), 6, 104, 120);
    label(body, QStringLiteral("lblTransformerInfo"), QStringLiteral("Additional Information"), 6, 150, 160);
    edit(panel, QStringLiteral("EditAnswerNine1"), 10, 124, 250);
    edit(panel, QStringLiteral("EditAnswerNine2"), 10, 172, 250);
    memo(panel, QStringLiteral("AnswerNine3"), 10, 218, 258, 26);
    memo(panel, QStringLiteral("AnswerNine0"), 10, 264, 258, 36);
    return panel;
}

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
                    if (t == GroupTabs)
                        runCommand([this, index] { groupTabChanged(index); });
                });
        }
    }
    for (QRadioButton *b : LRadioButtons)
        connect(b, &QRadioButton::toggled, this, report);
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
        b->setAutoExclusive(true);
    }
}

void TResponseForm::fillRadios(const SAnswer &a, int type)
{
    clearRadios();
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
        b->setParent(parent);
        b->show();
    }
    b->move(left, top);
}

void TResponseForm::LayoutChoicePanel(int type)
{
    auto moveX = [](QWidget *w, int left) { w->move(left, w->y()); };
    auto setWidth = [](QWidget *w, int width) { w->resize(width, w->height()); };
    auto additional = [this](const QString &text) {
        StaticAdditional->setText(text);
        StaticAdditional->show();
        AnswerOne0->setGeometry(0, PanelHeight - 75, PanelWidth, 75);
    };
    auto hideChoices = [this] {
        for (QWidget *w : std::initializer_list<QWidget *>{RPanel, PanelMC2, PanelMC3, PSubjectProperty,
                                                            PAdjoiningProperty, PSurroundingProperty})
            w->hide();
    };
    // The layouts whose choices sit in the one full-width panel; the fifth
    // and sixth buttons are parked out of the way.
    auto oneRowOfChoices = [&] {
        LRadioButtons[4]->move(0, 0);
        LRadioButtons[5]->move(0, 0);
        hideChoices();
        moveX(RPanel, 8);
        setWidth(RPanel, 264);
        RPanel->show();
    };
    const QString more = QStringLiteral("Additional Information?");
    switch (type) {
    case 1:
    case 19:
        placeRadio(1, RPanel, 50, 50);
        placeRadio(2, RPanel, 145, 50);
        placeRadio(3, PanelMC2, 0, 0);
        placeRadio(4, PanelMC2, 0, 0);
        oneRowOfChoices();
        additional(type == 19 ? QStringLiteral("If yes, describe.") : more);
        break;
    case 2:
        placeRadio(1, RPanel, 2, 30);
        placeRadio(2, RPanel, 2, 65);
        placeRadio(3, PanelMC2, 2, 30);
        placeRadio(4, PanelMC2, 2, 65);
        placeRadio(5, PanelMC3, 2, 30);
        placeRadio(6, PanelMC3, 2, 65);
        LRadioButtons[2]->setText(QStringLiteral("Yes"));
        LRadioButtons[3]->setText(QStringLiteral("No"));
        LRadioButtons[4]->setText(QStringLiteral("Yes"));
        LRadioButtons[5]->setText(QStringLiteral("No"));
        setWidth(RPanel, 80);
        moveX(RPanel, 8);
        moveX(PanelMC2, 100);
        moveX(PanelMC3, 192);
        moveX(PSubjectProperty, 8);
        moveX(PAdjoiningProperty, 100);
        moveX(PSurroundingProperty, 192);
        for (QWidget *w : std::initializer_list<QWidget *>{RPanel, PanelMC2, PanelMC3, PSubjectProperty,
                                                            PAdjoiningProperty, PSurroundingProperty})
            w->show();
        additional(more);
        break;
    case 4:
    case 7:
    case 14:
        if (type == 14) {
            placeRadio(1, RPanel, 50, 25);
            placeRadio(2, RPanel, 145, 25);
            placeRadio(3, RPanel, 50, 75);
            placeRadio(4, RPanel, 145, 75);
            LRadioButtons[2]->setText(QStringLiteral("Unknown"));
            LRadioButtons[3]->setText(QStringLiteral("N/A"));
        } else {
            placeRadio(1, RPanel, 10, 50);
            placeRadio(2, RPanel, 90, 50);
            placeRadio(3, RPanel, 170, 50);
            placeRadio(4, PanelMC2, 0, 0);
            LRadioButtons[2]->setText(QStringLiteral("Suspected"));
        }
        oneRowOfChoices();
        additional(type == 7 ? QStringLiteral("If yes, explain or describe.") : more);
        break;
    case 20:
        placeRadio(1, RPanel, 2, 20);
        placeRadio(2, RPanel, 2, 50);
        placeRadio(3, RPanel, 2, 80);
        placeRadio(4, PanelMC2, 2, 20);
        placeRadio(5, PanelMC2, 2, 50);
        placeRadio(6, PanelMC2, 2, 80);
        LRadioButtons[2]->setText(QStringLiteral("Unknown"));
        LRadioButtons[3]->setText(QStringLiteral("Yes"));
        LRadioButtons[4]->setText(QStringLiteral("No"));
        LRadioButtons[5]->setText(QStringLiteral("Unknown"));
        moveX(RPanel, 40);
        setWidth(RPanel, 80);
        moveX(PanelMC2, 160);
        moveX(PSubjectProperty, 40);
        moveX(PAdjoiningProperty, 160);
        hideChoices();
        for (QWidget *w : std::initializer_list<QWidget *>{RPanel, PanelMC2, PSubjectProperty, PAdjoiningProperty})
            w->show();
        additional(more);
        break;
    case 3:
    case 12:
    case 13:
        BoolQTwo3->setVisible(type != 12);
        AnswerTwo3->setVisible(type != 12);
        BoolQTwo4->setVisible(type == 3);
        AnswerTwo4->setVisible(type == 3);
        break;
    case 5:
    case 17:
        Number0->move(type == 5 ? 105 : 25, Number0->y());
        UpDownThree0->move(type == 5 ? 170 : 90, UpDownThree0->y());
        MultiAnswerThree1->setVisible(type == 17);
        break;
    default:
        if (PanelOfType(type) == 0) {
            // Description, and the codes without a type of their own: the
            // memo alone, as no radio button would be stored.
            hideChoices();
            StaticAdditional->hide();
            AnswerOne0->setGeometry(0, PanelHeight - 235, PanelWidth, 235);
        }
        break;
    }
    CurrentType = type;
}

void TResponseForm::setGroupChildrenShown(bool shown)
{
    if (!CurrentPanel)
        return;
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

void TResponseForm::ShowQuestion(_RESPONSE &response)
{
    if (!response.Answer || !response.Question)
        return;
    ShownNumber = response.QuestionNumber;
    QuestionNumber->setText(QString::number(CurrentNumber));
    ReportSection->setText(response.Question->ReportSection);
    updateNavigation();
    const int type = response.Question->Type & 0xFF;
    const int p = PanelOfType(type);
    for (int i = 0; i < 9; ++i)
        PocketPanels[size_t(i)]->setVisible(i == p);
    LayoutChoicePanel(type);
    ResponseTabCtrl->setTabText(1, QStringLiteral("Question ") + QString::number(CurrentNumber));
    AnswerToControls(p, response);
    m_lastTab = -1;
    if (GroupTabs) {
        const QSignalBlocker block(GroupTabs);
        while (GroupTabs->count() > 0)
            GroupTabs->removeTab(0);
        for (size_t k = 0; k < response.Answer->Instances.size(); ++k)
            GroupTabs->addTab(QString::number(k + 1));
        if (!response.Answer->Instances.empty()) {
            selectTab(0);
            _RESPONSE first = response;
            first.Answer = &response.Answer->Instances.front();
            AnswerToControls(p, first);
            setGroupChildrenShown(true);
        } else {
            setGroupChildrenShown(false);
        }
    }
    OnButtonClicked();
}

void TResponseForm::selectTab(int index)
{
    const QSignalBlocker block(GroupTabs);
    GroupTabs->setCurrentIndex(index);
    m_lastTab = index;
}

void TResponseForm::fillFromGroup(int instance)
{
    _RESPONSE response;
    SurveyAnswers.CurrentResponse(response);
    if (!response.Answer)
        return;
    const int p = int(std::find(PocketPanels.begin(), PocketPanels.end(), CurrentPanel) - PocketPanels.begin());
    if (p >= int(PocketPanels.size()))
        return;
    if (instance >= 0 && size_t(instance) < response.Answer->Instances.size())
        response.Answer = &response.Answer->Instances[size_t(instance)];
    AnswerToControls(p, response);
}

void TResponseForm::AnswerToControls(int panel, const _RESPONSE &response)
{
    if (!response.Answer || !response.Question || !PanelByIndex(panel))
        return;
    Filling = true;
    CurrentPanel = PanelByIndex(panel);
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

void TResponseForm::ControlsToAnswer(SAnswer *answer)
{
    if (!answer || !CurrentPanel)
        return;
    answer->Visited = true;
    setNodeImage(CurrentNode, NodeVisitedImage);
    const int p = int(std::find(PocketPanels.begin(), PocketPanels.end(), CurrentPanel) - PocketPanels.begin());
    if (p >= int(PocketPanels.size()))
        return;
    for (const AnswerBinding::Entry &entry : m_bindings[size_t(p)]) {
        const size_t d = size_t(entry.Slot);
        switch (entry.Kind) {
        case AnswerBinding::Rule::Memo:
        case AnswerBinding::Rule::Edit:
        case AnswerBinding::Rule::Combo:
            answer->Strings[d] = storedText(entry.Control);
            break;
        case AnswerBinding::Rule::Check:
            if (auto *b = qobject_cast<QCheckBox *>(entry.Control))
                answer->Bools[d] = b->isChecked();
            break;
        case AnswerBinding::Rule::Number:
            if (auto *e = qobject_cast<QLineEdit *>(entry.Control))
                answer->Ints[d] = AnswerBinding::LeadingInteger(e->text());
            break;
        case AnswerBinding::Rule::RadioPanel:
            storeRadios(*answer);
            break;
        default:
            break;
        }
    }
}

void TResponseForm::groupTabChanged(int index)
{
    if (Filling || !GroupTabs)
        return;
    _RESPONSE response;
    SurveyAnswers.CurrentResponse(response);
    if (!response.Answer)
        return;
    std::vector<SAnswer> &instances = response.Answer->Instances;
    // Into the entry left, which the tab bar no longer names.
    if (m_lastTab >= 0 && size_t(m_lastTab) < instances.size()) {
        SAnswer &left = instances[size_t(m_lastTab)];
        const SAnswer before = left;
        ControlsToAnswer(&left);
        response.Answer->Visited = true;
        if (ResponseClass::AnswersDiffer(before, left))
            Modified = true;
    }
    m_lastTab = index;
    if (index >= 0 && size_t(index) < instances.size())
        fillFromGroup(index);
    OnButtonClicked();
}

void TResponseForm::tNumTabsClick()
{
    if (!Loaded || !GroupTabs)
        return;
    _RESPONSE response;
    SurveyAnswers.CurrentResponse(response);
    if (!response.Answer)
        return;
    SAnswer &answer = *response.Answer;
    const int old = int(answer.Instances.size());
    TTextEntry *dialog = TextEntry();
    dialog->Number->setText(QString::number(old));
    dialog->UpDown1->SetPosition(old);
    dialog->Number->selectAll();
    dialog->Number->setFocus();
    if (DialogRunner::Exec(*dialog) != QDialog::Accepted)
        return;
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
    if (old == 0) {
        // The panel shows the question's own answer until the first entry.
        const SAnswer before = answer;
        ControlsToAnswer(&answer);
        if (ResponseClass::AnswersDiffer(before, answer))
            Modified = true;
    }
    answer.Instances.resize(size_t(n));
    answer.InstanceCount = n;
    Modified = true;
    QTabBar *tabs = GroupTabs;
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
        if (tabs->currentIndex() >= n) {
            selectTab(n - 1);
            fillFromGroup(n - 1);
        }
        {
            const QSignalBlocker block(tabs);
            while (tabs->count() > n)
                tabs->removeTab(n);
        }
        m_lastTab = tabs->currentIndex();
        tabs->show();
        setGroupChildrenShown(true);
    }
    OnButtonClicked();
}
