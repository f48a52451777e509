/*
 * Runs one survey's response window inside the main window's frame: a header with the
 * questionnaire details, an Index tree, a question tab, a Report preview tab and the question
 * moves. LoadSurvey reads the answers into SurveyAnswers while reporting progress, fills the
 * header and report texts, and builds the tree of sections, subsections and questions; the
 * commands become usable only once all of that has succeeded. Before a question change, a preview,
 * a save or a close, the values on the shown panel are written into SurveyAnswers through
 * storeShownControls, and the tree icons follow the document's visited signal. The flags Loaded,
 * m_loadFailed, m_saving and Filling decide which of these steps run, and a close is refused until
 * a load has finished.
 */
#include "TResponseForm.h"

#include "platform/forms/ToolbarImageList.h"

#include "TTextEntry.h"
#include "settings/ProgramSettings.h"
#include "platform/Database.h"
#include "platform/PromptService.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/ProgramPictures.h"
#include "platform/forms/DialogRunner.h"
#include "platform/forms/EnterPicksRow.h"
#include "projects/SurveyLoadProgress.h"
#include "questionnaires/QuestionnaireDatabase.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSizeGrip>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

const QString TResponseForm::SaveChangesCaption = QStringLiteral("Save Changes");

namespace {
// Widgets with this property set to this value are the header rows; ShrinkButtonClick flips their
// visibility. The value only has to match between boldLabel/headerEdit and that check.
const char *const HeaderTag = "tag";
constexpr int HeaderTagValue = 6;

// The window's progress bar and status text during a load or a save. It
// lets no events through: a load and a save are each one pass, so no click
// can reach a half-loaded or half-saved window.
class WindowProgress : public SurveyLoadProgress
{
public:
    // The status label may be null, as it is during a save, which shows only the bar.
    WindowProgress(QProgressBar *bar, QLabel *status) : m_bar(bar), m_status(status) {}
    // A negative maximum is clamped to 0, so the range is never inverted; with 0 the range is
    // 0..0.
    void SetProgressMaximum(int maximum) override { m_bar->setRange(0, std::max(maximum, 0)); }
    void SetProgressPosition(int position) override { m_bar->setValue(position); }
    // A step past the end holds at the maximum: with a maximum of 10 and a value of 10 the bar
    // stays at 10.
    void StepProgress() override { m_bar->setValue(std::min(m_bar->value() + 1, m_bar->maximum())); }
    void SetStatusText(const QString &text) override
    {
        if (m_status)
            m_status->setText(text);
    }

private:
    QProgressBar *m_bar;
    QLabel *m_status;
};

QAction *toolAction(QToolBar *bar, const char *name, const QString &caption, const QString &hint)
{
    // The hint is used both as the tooltip and as the status tip.
    QAction *a = bar->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

QLabel *boldLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setProperty(HeaderTag, HeaderTagValue);
    return label;
}

QLineEdit *headerEdit(QWidget *parent, const char *name, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    // The edits are read-only and frameless, so they look like labels, but their text can still be
    // selected.
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setProperty(HeaderTag, HeaderTagValue);
    edit->setAutoFillBackground(false);
    return edit;
}

// Returns the part after the last backslash, e.g. "dir\sub\S1" gives "S1". A name without a
// backslash comes back whole.
QString afterLastBackslash(const QString &name)
{
    const qsizetype at = name.lastIndexOf(QLatin1Char('\\'));
    return at < 0 ? name : name.mid(at + 1);
}
} // namespace

// The steps run in a fixed order: the layout, then the panels, then AnswerBinding::Build on each
// of the nine PocketPanels, then the change and document connections.
TResponseForm::TResponseForm(const SurveyWindowContext &context, QWidget *parent)
    : SurveyChild(parent), SurveyAnswers(*context.DataDB, *context.QuestionDB, context.Log), m_context(context)
{
    setObjectName(QStringLiteral("ResponseForm"));
    setCaption(QStringLiteral("Empty Form"));
    buildLayout();
    buildPanels();
    for (int p = 0; p < 9; ++p)
        m_bindings[size_t(p)] = AnswerBinding::Build(*PocketPanels[size_t(p)]);
    connectChanges();
    connectDocument();
    // A click on the tool bar passes the focus through the frame and back;
    // the one-line answer fields would lose their selection on the way.
    for (QLineEdit *edit : GeneralParentPanel->findChildren<QLineEdit *>()) {
        const QString name = edit->objectName();
        // Only single-line answer edits get the filter: a name must contain "Answer" and must not
        // contain "Multi".
        if (name.contains(QLatin1String("Answer")) && !name.contains(QLatin1String("Multi")))
            edit->installEventFilter(this);
    }
    resize(460, 545);

    // FormCreate: the storage tank contents of the settings, in list order.
    if (m_context.Settings)
        MultiAnswerFive4->addItems(m_context.Settings->StorageTankContents);
}

TResponseForm::~TResponseForm() = default;

// m_caption keeps the text as given; AskToClose quotes it in its question.
void TResponseForm::setCaption(const QString &caption)
{
    m_caption = caption;
    // "[*]" is the title's modified mark; doubled it shows as written.
    QString shown = caption;
    // E.g. "A [*] B" is set as "A [*][*] B" and so shows literally as "A [*] B".
    shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(shown);
}

void TResponseForm::runCommand(const std::function<void()> &command)
{
    // Every command handler of the window goes through here, which ties CommandBoundary::Run to
    // this window.
    CommandBoundary::Run(command, this);
}

// Lays out, from top to bottom: the tool bar, the header Panel1, the progress panel, the tabs, and
// the bottom bar that holds the question moves, the progress bar and the size grip.
void TResponseForm::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Toolbar971 = new QToolBar(this);
    Toolbar971->setObjectName(QStringLiteral("Toolbar971"));
    Toolbar971->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // "&&" shows as a single ampersand in the action's text.
    SaveBtn = toolAction(Toolbar971, "SaveBtn", QStringLiteral("Save && Close"), QStringLiteral("Save changes and close the form"));
    SaveBtn->setEnabled(false);
    Toolbar971->addSeparator();
    InsertMacro = toolAction(Toolbar971, "InsertMacro", QStringLiteral("Macro"), QStringLiteral("Insert a Text Macro"));
    InsertPicture = toolAction(Toolbar971, "InsertPicture", QStringLiteral("Picture"), QStringLiteral("Insert a Picture"));
    InsertFile = toolAction(Toolbar971, "InsertFile", QStringLiteral("File"), QStringLiteral("Insert a File"));
    CheckAnswersBtn = toolAction(Toolbar971, "CheckAnswersBtn", QStringLiteral("Check"),
                                 QStringLiteral("Check all questions have been answered"));
    HelpBtn = toolAction(Toolbar971, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Display Help"));
    // On once a survey is loaded, with Save & Close.
    for (QAction *a : {InsertMacro, InsertPicture, InsertFile, CheckAnswersBtn, HelpBtn})
        a->setEnabled(false);
    // Save & Close calls CloseBtnClick directly, because that method already wraps its work in
    // runCommand.
    connect(SaveBtn, &QAction::triggered, this, [this] { CloseBtnClick(); });
    connect(InsertMacro, &QAction::triggered, this, [this] { runCommand([this] { InsertMacroClick(); }); });
    connect(InsertPicture, &QAction::triggered, this, [this] { runCommand([this] { InsertPictureClick(); }); });
    connect(InsertFile, &QAction::triggered, this, [this] { runCommand([this] { InsertFileClick(); }); });
    connect(CheckAnswersBtn, &QAction::triggered, this, [this] { runCommand([this] { CheckAnswersBtnClick(); }); });
    connect(HelpBtn, &QAction::triggered, this, [this] { runCommand([this] { HelpBtnClick(); }); });
    layout->addWidget(Toolbar971);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The header starts at 67 pixels; after ShrinkButtonClick expands it again it is 70.
    Panel1->setFixedHeight(67);
    Panel1->setAutoFillBackground(true);
    {
        QPalette pal = Panel1->palette();
        // The header's background takes the tooltip base colour.
        pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
        Panel1->setPalette(pal);
    }
    // Lets eventFilter call Panel1Resize on every resize of the header.
    Panel1->installEventFilter(this);
    ShrinkButton = new QToolButton(Panel1);
    ShrinkButton->setObjectName(QStringLiteral("ShrinkButton"));
    ShrinkButton->setText(QStringLiteral("+"));
    ShrinkButton->setCheckable(true);
    ShrinkButton->setChecked(true);
    ShrinkButton->setGeometry(2, 2, 21, 21);
    connect(ShrinkButton, &QToolButton::clicked, this, [this] { runCommand([this] { ShrinkButtonClick(); }); });
    Label1 = boldLabel(Panel1, "Label1", QStringLiteral("Questionnaire:"));
    Label9 = boldLabel(Panel1, "Label9", QStringLiteral("Standard:"));
    NumberLabel = boldLabel(Panel1, "NumberLabel", QStringLiteral("Number of Questions:"));
    Label1->setGeometry(30, 4, 150, 17);
    Label9->setGeometry(30, 24, 150, 17);
    NumberLabel->setGeometry(30, 44, 150, 17);
    Name = headerEdit(Panel1, "Name", QStringLiteral("Loading, please wait..."));
    Standard = headerEdit(Panel1, "Standard", QString());
    NumResponses = headerEdit(Panel1, "NumResponses", QString());
    Name->setGeometry(185, 4, 200, 17);
    Standard->setGeometry(185, 24, 200, 17);
    NumResponses->setGeometry(185, 44, 200, 17);
    // HiddenName sits over the first row and carries the header tag, so a shrink swaps it in for
    // the three label rows and the three value rows.
    HiddenName = headerEdit(Panel1, "HiddenName", QStringLiteral("Loading, please wait..."));
    HiddenName->setGeometry(30, 4, 340, 17);
    HiddenName->hide();
    layout->addWidget(Panel1);

    ProgressPanel = new QFrame(this);
    ProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
    ProgressPanel->setFixedHeight(37);
    // Label2 is the status text that WindowProgress writes while LoadSurvey runs.
    Label2 = new QLabel(QStringLiteral("Reading questionnaire..."), ProgressPanel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(10, 10, 400, 17);
    layout->addWidget(ProgressPanel);

    ResponseTabCtrl = new QTabWidget(this);
    ResponseTabCtrl->setObjectName(QStringLiteral("ResponseTabCtrl"));
    // The tab pages are created without a parent; addTab gives them the tab widget as parent.
    Index = new QWidget;
    Index->setObjectName(QStringLiteral("Index"));
    IndexTree = new QTreeWidget(Index);
    IndexTree->setObjectName(QStringLiteral("IndexTree"));
    IndexTree->setHeaderHidden(true);
    IndexTree->setColumnCount(1);
    IndexTree->setExpandsOnDoubleClick(false);
    auto *indexLayout = new QVBoxLayout(Index);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    indexLayout->addWidget(IndexTree);
    connect(IndexTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *node, int) { runCommand([this, node] { IndexTreeDblClick(node); }); });
    // Enter on the tree acts like a double-click on the current item; with no current item it does
    // nothing.
    EnterPicksRow::Install(IndexTree, this, [this] {
        if (QTreeWidgetItem *node = IndexTree->currentItem())
            IndexTreeDblClick(node);
    });
    TheQuestionOneTab = new QWidget;
    TheQuestionOneTab->setObjectName(QStringLiteral("TheQuestionOneTab"));
    ResponseTab = new QWidget;
    ResponseTab->setObjectName(QStringLiteral("ResponseTab"));
    buildReportPage();
    ResponseTabCtrl->addTab(Index, Image(NodeRootImage), QStringLiteral("Index"));
    ResponseTabCtrl->addTab(TheQuestionOneTab, Image(NodeQuestionImage), QStringLiteral("Question n"));
    ResponseTabCtrl->addTab(ResponseTab, Image(15), QStringLiteral("Report"));
    // The tabs stay hidden until LoadSurvey has succeeded.
    ResponseTabCtrl->hide();
    connect(ResponseTabCtrl, &QTabWidget::currentChanged, this, [this](int index) {
        // Switching to the Report tab refreshes it only after a successful load; before that, or
        // after a failed load, nothing runs.
        if (index == ResponseTabCtrl->indexOf(ResponseTab) && Loaded && !m_loadFailed)
            runCommand([this] {
                storeShownControls();
                refreshPreview();
            });
    });
    layout->addWidget(ResponseTabCtrl, 1);
    layout->addStretch(0);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(26);
    auto *bottom = new QHBoxLayout(Panel2);
    bottom->setContentsMargins(0, 0, 0, 0);
    ControlBar = new QToolBar(Panel2);
    ControlBar->setObjectName(QStringLiteral("ControlBar"));
    ControlBar->setIconSize(QSize(16, 16));
    // Every navigation action starts disabled; the "image" property holds the picture number given
    // to it.
    auto navAction = [this](const char *name, QStyle::StandardPixmap icon, int image, const QString &text) {
        QAction *a = ControlBar->addAction(ProgramPictures::Get(icon), text);
        a->setObjectName(QLatin1String(name));
        a->setProperty("image", image);
        a->setEnabled(false);
        return a;
    };
    // The question moves have keys of their own, active while the focus is
    // anywhere in this window (several survey windows share one frame), and
    // their buttons are on the Tab chain.
    auto questionMove = [this, navAction](const char *name, QStyle::StandardPixmap icon, int image, const QString &text,
                                          const QKeySequence &key) {
        QAction *a = navAction(name, icon, image, text);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        // Added to the window as well, so that with WidgetWithChildrenShortcut the key works from
        // any child of this window.
        addAction(a);
        // The button can be reached with Tab but does not take the focus on a click.
        ControlBar->widgetForAction(a)->setFocusPolicy(Qt::TabFocus);
        return a;
    };
    FirstBtn = questionMove("FirstBtn", QStyle::SP_MediaSkipBackward, 0, QStringLiteral("First"),
                            QKeySequence(Qt::ALT | Qt::Key_Home));
    PrevBtn = questionMove("PrevBtn", QStyle::SP_MediaSeekBackward, 1, QStringLiteral("Previous"),
                           QKeySequence(Qt::ALT | Qt::Key_Left));
    NextBtn = questionMove("NextBtn", QStyle::SP_MediaSeekForward, 2, QStringLiteral("Next"),
                           QKeySequence(Qt::ALT | Qt::Key_Right));
    LastBtn = questionMove("LastBtn", QStyle::SP_MediaSkipForward, 3, QStringLiteral("Last"),
                           QKeySequence(Qt::ALT | Qt::Key_End));
    ControlBar->addSeparator();
    // The page moves, unlike the question moves, have no keys.
    Previous = navAction("Previous", QStyle::SP_ArrowLeft, 6, QStringLiteral("Previous Page"));
    Next = navAction("Next", QStyle::SP_ArrowRight, 7, QStringLiteral("Next Page"));
    connect(FirstBtn, &QAction::triggered, this, [this] { runCommand([this] { BeginBtnClick(); }); });
    connect(PrevBtn, &QAction::triggered, this, [this] { runCommand([this] { PrevBtn1Click(); }); });
    connect(NextBtn, &QAction::triggered, this, [this] { runCommand([this] { NextBtn1Click(); }); });
    connect(LastBtn, &QAction::triggered, this, [this] { runCommand([this] { EndBtnClick(); }); });
    // The preview reads the document: the panel is stored before a page is shown.
    connect(Previous, &QAction::triggered, this, [this] {
        runCommand([this] {
            storeShownControls();
            Previous1Click();
        });
    });
    connect(Next, &QAction::triggered, this, [this] {
        runCommand([this] {
            storeShownControls();
            Next1Click();
        });
    });
    bottom->addWidget(ControlBar, 1);
    auto *panel3 = new QFrame(Panel2);
    panel3->setObjectName(QStringLiteral("Panel3"));
    auto *panel3Layout = new QHBoxLayout(panel3);
    panel3Layout->setContentsMargins(0, 0, 0, 0);
    ProgressTemp = new QProgressBar(panel3);
    ProgressTemp->setObjectName(QStringLiteral("ProgressTemp"));
    ProgressTemp->setRange(0, 100);
    ProgressTemp->setFixedWidth(120);
    // FormResize shows the grip only while the frame is not maximized.
    Gripper = new QSizeGrip(panel3);
    Gripper->setObjectName(QStringLiteral("Gripper"));
    panel3Layout->addWidget(ProgressTemp);
    panel3Layout->addWidget(Gripper, 0, Qt::AlignBottom | Qt::AlignRight);
    bottom->addWidget(panel3);
    layout->addWidget(Panel2);

    // The context menu repeats the tool bar's Save and Insert commands; its items stay disabled
    // until LoadSurvey succeeds.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    SaveandClose1 = PopupMenu1->addAction(QStringLiteral("Save and Close"));
    SaveandClose1->setObjectName(QStringLiteral("SaveandClose1"));
    PopupMenu1->addSeparator();
    InsertMacro1 = PopupMenu1->addAction(QStringLiteral("Insert Macro"));
    InsertMacro1->setObjectName(QStringLiteral("InsertMacro1"));
    InsertPicture1 = PopupMenu1->addAction(QStringLiteral("Insert Picture"));
    InsertPicture1->setObjectName(QStringLiteral("InsertPicture1"));
    InsertFile1 = PopupMenu1->addAction(QStringLiteral("Insert File"));
    InsertFile1->setObjectName(QStringLiteral("InsertFile1"));
    for (QAction *a : {InsertMacro1, InsertPicture1, InsertFile1})
        a->setEnabled(false);
    SaveandClose1->setEnabled(false);
    connect(SaveandClose1, &QAction::triggered, this, [this] { CloseBtnClick(); });
    connect(InsertMacro1, &QAction::triggered, this, [this] { runCommand([this] { InsertMacroClick(); }); });
    connect(InsertPicture1, &QAction::triggered, this, [this] { runCommand([this] { InsertPictureClick(); }); });
    connect(InsertFile1, &QAction::triggered, this, [this] { runCommand([this] { InsertFileClick(); }); });
}

void TResponseForm::contextMenuEvent(QContextMenuEvent *event)
{
    // Opens at the click position for any right-click that a child does not handle itself.
    PopupMenu1->popup(event->globalPos());
}

bool TResponseForm::event(QEvent *event)
{
    // Placed in the main window's frame: the frame starts at 10, 10 with the
    // window's size.
    if (event->type() == QEvent::ParentChange) {
        // The frame's Close item follows Loaded, so a window that is still loading cannot be
        // closed through its new frame.
        setCloseItemEnabled(Loaded);
        // The link to the old frame is dropped first, so a reparent never leaves two activation
        // handlers behind.
        disconnect(m_activation);
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            m_activation = connect(frame, &QMdiSubWindow::windowStateChanged, this,
                                   [this](Qt::WindowStates before, Qt::WindowStates now) {
                                       // Only the change to active runs FormActivate; further
                                       // state changes while the frame is already active do not.
                                       if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                                           runCommand([this] { FormActivate(); });
                                   });
    }
    return SurveyChild::event(event);
}

void TResponseForm::showEvent(QShowEvent *event)
{
    SurveyChild::showEvent(event);
    // m_placed limits this to the first show, so later shows keep the size and position the user
    // gave the frame.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()); frame && !m_placed) {
        m_placed = true;
        frame->setGeometry(10, 10, 460, 545);
    }
    FormResize();
}

// Finds the frame's Close item either by the standard Close shortcut or by its text with '&'
// removed, e.g. "&Close". With no frame or no system menu it does nothing.
void TResponseForm::setCloseItemEnabled(bool enabled)
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!frame || !frame->systemMenu())
        return;
    for (QAction *a : frame->systemMenu()->actions()) {
        if (a->shortcuts().contains(QKeySequence(QKeySequence::Close)) || a->text().remove(QLatin1Char('&')) == QLatin1String("Close"))
            a->setEnabled(enabled);
    }
}

bool TResponseForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1 && event->type() == QEvent::Resize)
        Panel1Resize();
    if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
        if (event->type() == QEvent::FocusOut) {
            // Only when an enclosing widget takes the focus, as the frame
            // does for a click on a part of the window that takes none.
            QWidget *to = QApplication::focusWidget();
            const bool toFrame = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason && to
                && to->isAncestorOf(edit);
            // The start and length are recorded every time; m_keptEdit alone decides whether they
            // are used later.
            m_keptEdit = toFrame && edit->hasSelectedText() ? edit : nullptr;
            m_keptStart = edit->selectionStart();
            m_keptLength = edit->selectedText().size();
        } else if (event->type() == QEvent::FocusIn) {
            // The selection is restored only when the same edit gets the focus back with
            // OtherFocusReason.
            if (m_keptEdit == edit && static_cast<QFocusEvent *>(event)->reason() == Qt::OtherFocusReason) {
                // The direction is kept. E.g. with start 3 and length 4: a caret at 7 gives
                // setSelection(3, 4); a caret at 3 gives setSelection(7, -4), which leaves the
                // caret at 3.
                const bool caretAtEnd = edit->cursorPosition() == m_keptStart + m_keptLength;
                edit->setSelection(caretAtEnd ? m_keptStart : m_keptStart + m_keptLength,
                                   caretAtEnd ? m_keptLength : -m_keptLength);
            }
            // Cleared on every focus-in, so a recorded selection is never applied twice.
            m_keptEdit = nullptr;
        }
    }
    return SurveyChild::eventFilter(watched, event);
}

void TResponseForm::resizeEvent(QResizeEvent *event)
{
    SurveyChild::resizeEvent(event);
    FormResize();
}

// Flips every tagged header widget. The labels and the three value edits swap with HiddenName, so
// Label9's visibility afterwards tells whether the header is now collapsed.
void TResponseForm::ShrinkButtonClick()
{
    for (QObject *child : Panel1->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w->property(HeaderTag).toInt() == HeaderTagValue)
            w->setVisible(w->isHidden());
    }
    if (Label9->isHidden()) {
        // Collapsed: the button's height plus 4, i.e. 25 for the 21-pixel button. HiddenName takes
        // over the questionnaire name shown in Name.
        Panel1->setFixedHeight(ShrinkButton->height() + 4);
        HiddenName->setText(Name->text());
    } else {
        Panel1->setFixedHeight(70);
    }
    FormResize();
    Panel1->update();
}

void TResponseForm::Panel1Resize()
{
    // The value edits start at x 185 and leave 200 pixels: a header 460 wide gives edits 260 wide,
    // and a narrower header gives 0. HiddenName is not resized.
    const int width = std::max(Panel1->width() - 200, 0);
    for (QLineEdit *edit : {Name, Standard, NumResponses})
        edit->resize(width, edit->height());
}

void TResponseForm::FormResize()
{
    // Outside a frame the form itself is checked for being maximized.
    const QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    Gripper->setVisible(!frame->isMaximized());
}

// Runs in two stages: the file read and then the filling of the window. If either fails,
// closeAfterFailedLoad runs and the result is false. Only when both succeed are the commands
// enabled and the first question shown.
bool TResponseForm::LoadSurvey()
{
    // The hour-glass over the progress while the load runs.
    struct BusyCursor
    {
        explicit BusyCursor(QWidget *w) : widget(w) { widget->setCursor(Qt::WaitCursor); }
        ~BusyCursor() { widget->unsetCursor(); }
        QWidget *widget;
    } busy(ProgressPanel);
    // The frame's Close item stays disabled until the load ends either way.
    setCloseItemEnabled(false);
    ProgressPanel->show();
    ProgressTemp->show();
    WindowProgress progress(ProgressTemp, Label2);
    Outcome result;
    // thrown is true when Run reports that the read did not complete; in that case result is not
    // used.
    bool thrown = !CommandBoundary::Run([&] { result = SurveyAnswers.GetResponsesFromFile(SurveyID, &progress); }, this);
    if (thrown || !result) {
        // A message appears only for a read that completed with a failing outcome that carries
        // one; the icon is the error icon or none.
        if (!thrown && result.HasMessage())
            MessageBox(this, result.Text(), result.Caption(), PromptService::Ok,
                       result.MessageIcon() == Outcome::ErrorIcon ? PromptService::Error : PromptService::NoIcon);
        closeAfterFailedLoad();
        return false;
    }
    bool ok = CommandBoundary::Run(
        [&] {
            // ReportPage is 0 while the window is filled and becomes 1 only after this stage
            // succeeds.
            ReportPage = 0;
            // E.g. questionnaire "Q" and SurveyName "dir\S1" give the caption "Q - [S1]".
            setCaption(SurveyAnswers.Questionnaire() + QStringLiteral(" - [") + afterLastBackslash(SurveyName)
                       + QStringLiteral("]"));
            NumResponses->setText(QString::number(SurveyAnswers.QuestionCount()));
            Standard->setText(SurveyAnswers.Standard());
            Name->setText(SurveyAnswers.Questionnaire());
            QuestionnaireName = SurveyAnswers.Questionnaire();
            ReportTexts.LoadReportTexts(*m_context.QuestionDB, QuestionnaireName, SurveyAnswers.QuestionNums(), &progress);
            BuildIndexTree();
        },
        this);
    if (!ok) {
        closeAfterFailedLoad();
        return false;
    }
    ReportPage = 1;
    ResponseTabCtrl->show();
    SaveBtn->setEnabled(true);
    SaveandClose1->setEnabled(true);
    for (QAction *a : {InsertMacro, InsertPicture, InsertFile, CheckAnswersBtn, HelpBtn, InsertMacro1, InsertPicture1,
                       InsertFile1})
        a->setEnabled(true);
    ProgressPanel->hide();
    ProgressTemp->hide();
    // Loaded is set only after the enabling, so a close is accepted only once the window is fully
    // usable.
    Loaded = true;
    setCloseItemEnabled(true);
    // With -1, NavigateQuestion skips StoreCurrentAnswer and, since -1 differs from 1, shows the
    // first question.
    CurrentNumber = -1;
    runCommand([this] {
        NavigateQuestion(3);
        UpdateReportPreview();
        TestButton1Click();
    });
    return true;
}

void TResponseForm::closeAfterFailedLoad()
{
    // Both flags are set so that closeEvent accepts the close and AskToClose answers true without
    // asking anything.
    m_loadFailed = true;
    Loaded = true;
    setCloseItemEnabled(true);
    // The creator still holds the window: it goes once control is back in
    // the event loop.
    QWidget *top = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : static_cast<QWidget *>(this);
    top->close();
    top->deleteLater();
}

QIcon TResponseForm::Image(int image)
{
    return ToolbarImageList::Icon(image);
}

int TResponseForm::NodeImage(const QTreeWidgetItem *node)
{
    return node ? node->data(0, ImageRole).toInt() : -1;
}

void TResponseForm::setNodeImage(QTreeWidgetItem *node, int image)
{
    if (!node)
        return;
    // ImageRole keeps the picture number so that NodeImage can read it back; the icon alone would
    // not give it.
    node->setData(0, ImageRole, image);
    node->setIcon(0, Image(image));
}

// Builds four levels: the root, the sections, the subsections, and the questions under their
// subsection. A question that finds no subsection gets no node.
void TResponseForm::BuildIndexTree()
{
    IndexTree->clear();
    CurrentNode = nullptr;
    const QuestionnaireOutline outline = QuestionnaireDatabase::ReadSections(*m_context.QuestionDB, QuestionnaireName);
    RootNode = new QTreeWidgetItem(IndexTree, QStringList{SurveyAnswers.Questionnaire()});
    setNodeImage(RootNode, NodeRootImage);
    std::vector<std::vector<QTreeWidgetItem *>> subsections;
    for (const SSection &section : outline) {
        auto *sectionNode = new QTreeWidgetItem(RootNode, QStringList{section.Name});
        setNodeImage(sectionNode, NodeSectionImage);
        std::vector<QTreeWidgetItem *> subs;
        for (const SSubsection &sub : section.Subsections) {
            auto *subNode = new QTreeWidgetItem(sectionNode, QStringList{sub.Name});
            setNodeImage(subNode, NodeSubsectionImage);
            subs.push_back(subNode);
        }
        subsections.push_back(std::move(subs));
    }
    const int count = SurveyAnswers.QuestionCount();
    for (int q = 0; q < count; ++q) {
        const SQuestion &question = SurveyAnswers.QuestionAt(q);
        // Without any section, no question is placed at all.
        if (subsections.empty())
            break;
        const quint32 placed = quint32(question.QuestionSection);
        // The low 16 bits pick the section and the high 16 bits the subsection, each clamped to
        // the last one. E.g. 0x00020001 with two sections gives section 1; if that section has one
        // subsection, subsection 2 becomes 0.
        const size_t section = std::min<size_t>(placed & 0xFFFF, subsections.size() - 1);
        const auto &subs = subsections[section];
        // A question whose section has no subsections is left out of the tree.
        if (subs.empty())
            continue;
        const size_t subsection = std::min<size_t>(placed >> 16, subs.size() - 1);
        SurveyAnswers.SetPosition(q, q);
        auto *node = new QTreeWidgetItem(subs[subsection], QStringList{question.Question});
        // QuestionRole holds the question's Position; SelectResponse and nodeOfQuestion match
        // nodes by this value.
        node->setData(0, QuestionRole, question.Position);
        const bool visited = SurveyAnswers.AnswerAt(q).Visited;
        setNodeImage(node, visited ? NodeVisitedImage : NodeQuestionImage);
    }
}

// Collects the question nodes, in the order the tree shows them, walking the three levels below
// the root. The list is rebuilt on every call.
std::vector<QTreeWidgetItem *> TResponseForm::QuestionNodes() const
{
    std::vector<QTreeWidgetItem *> nodes;
    if (!RootNode)
        return nodes;
    for (int s = 0; s < RootNode->childCount(); ++s) {
        QTreeWidgetItem *section = RootNode->child(s);
        for (int u = 0; u < section->childCount(); ++u) {
            QTreeWidgetItem *sub = section->child(u);
            for (int q = 0; q < sub->childCount(); ++q)
                nodes.push_back(sub->child(q));
        }
    }
    return nodes;
}

int TResponseForm::ordinalOf(const QTreeWidgetItem *node) const
{
    const auto nodes = QuestionNodes();
    const auto it = std::find(nodes.begin(), nodes.end(), node);
    // The position counts from 1; a node that is not found gives -1.
    return it == nodes.end() ? -1 : int(it - nodes.begin()) + 1;
}

// mode 1 moves to the next node, 2 to the previous, 3 to the first and 4 to the last. Any other
// mode returns after storing the shown answer.
void TResponseForm::NavigateQuestion(int mode)
{
    const qint32 remembered = CurrentNumber;
    if (CurrentNumber != -1)
        StoreCurrentAnswer();
    const auto nodes = QuestionNodes();
    if (nodes.empty())
        return;
    // at counts from 0: on the third node at is 2, Next picks nodes[3] with CurrentNumber 4, and
    // Previous picks nodes[1] with CurrentNumber 2. A node that is not found makes at negative, so
    // only First and Last then move.
    const int at = CurrentNode ? ordinalOf(CurrentNode) - 1 : -1;
    switch (mode) {
    case 1:
        if (at >= 0 && at + 1 < int(nodes.size())) {
            CurrentNode = nodes[size_t(at) + 1];
            CurrentNumber = at + 2;
        }
        break;
    case 2:
        if (at > 0) {
            CurrentNode = nodes[size_t(at) - 1];
            CurrentNumber = at;
        }
        break;
    case 3:
        CurrentNode = nodes.front();
        CurrentNumber = 1;
        break;
    case 4:
        CurrentNode = nodes.back();
        CurrentNumber = qint32(nodes.size());
        break;
    default:
        return;
    }
    // Nothing is shown again when the number did not change, e.g. Next on the last node or First
    // on the first.
    if (!CurrentNode || CurrentNumber == remembered)
        return;
    SurveyResponse response;
    SurveyAnswers.SelectResponse(CurrentNode->data(0, QuestionRole).toInt(), response);
    ShowQuestion(response);
    IndexTree->scrollToItem(CurrentNode);
    IndexTree->setCurrentItem(CurrentNode);
}

void TResponseForm::IndexTreeDblClick(QTreeWidgetItem *node)
{
    // Only question nodes, three levels below the root, act; a double-click on the root, a section
    // or a subsection is ignored.
    if (!Loaded || !node || !node->parent() || !node->parent()->parent() || !node->parent()->parent()->parent())
        return;
    StoreCurrentAnswer();
    CurrentNode = node;
    CurrentNumber = ordinalOf(node);
    const int index = node->data(0, QuestionRole).toInt();
    SurveyResponse response;
    SurveyAnswers.SelectResponse(index, response);
    // Without an answer, CurrentNode and CurrentNumber already point at the node, but nothing is
    // shown.
    if (!response.Answer)
        return;
    ShowQuestion(response);
    // Marking the question visited makes the visitedChanged handler update the node's icon.
    SurveyAnswers.SetVisited(index, true);
    ResponseTabCtrl->setCurrentWidget(TheQuestionOneTab);
}

void TResponseForm::updateNavigation()
{
    // By the nodes, not the questions: questions without a node are never
    // reached, so Next must not stay on at the last node.
    const qint32 nodes = qint32(QuestionNodes().size());
    // E.g. on node 1 of 5, Previous and First are off while Next and Last are on.
    NextBtn->setEnabled(CurrentNumber != nodes);
    LastBtn->setEnabled(NextBtn->isEnabled());
    PrevBtn->setEnabled(CurrentNumber != 1);
    FirstBtn->setEnabled(PrevBtn->isEnabled());
}

void TResponseForm::storeShownControls()
{
    // While Filling is set the controls are not read back, so values being put on the panel are
    // never stored as answers.
    if (!Loaded || m_loadFailed || !CurrentNode || !CurrentPanel || Filling)
        return;
    const int index = SurveyAnswers.CurrentIndex();
    const SAnswer &answer = SurveyAnswers.AnswerAt(index);
    const std::optional<int> entry = shownEntry(answer);
    if (!entry)
        return;
    // Entry -1 writes into the answer itself; otherwise it writes into a copy of that instance.
    // ControlsToAnswer overwrites the copy, and StoreValues puts it back.
    SAnswer values = *entry < 0 ? answer : answer.Instances[size_t(*entry)];
    ControlsToAnswer(values);
    SurveyAnswers.StoreValues(index, *entry, values);
}

std::optional<int> TResponseForm::shownEntry(const SAnswer &answer) const
{
    // -1 means the answer as a whole: there are no group tabs, or the answer has no instances.
    if (!GroupTabs || answer.Instances.empty())
        return -1;
    const int entry = GroupTabs->currentIndex();
    // A tab index with no instance, e.g. tab 3 of three instances, gives nullopt, and nothing is
    // stored.
    if (entry < 0 || size_t(entry) >= answer.Instances.size())
        return std::nullopt;
    return entry;
}

void TResponseForm::StoreCurrentAnswer()
{
    if (!Loaded || m_loadFailed || !CurrentNode || !CurrentPanel)
        return;
    const int index = SurveyAnswers.CurrentIndex();
    if (index < 0 || index >= SurveyAnswers.AnswerCount())
        return;
    storeShownControls();
    // Storing also counts as a visit and sets ReportPage back to 1.
    SurveyAnswers.SetVisited(index, true);
    ReportPage = 1;
}

void TResponseForm::connectDocument()
{
    // The tree shows what the document holds: a question seen gets its mark
    // however it was set.
    connect(&SurveyAnswers, &ResponseClass::visitedChanged, this, [this](int index) {
        setNodeImage(nodeOfQuestion(index),
                     SurveyAnswers.AnswerAt(index).Visited ? NodeVisitedImage : NodeQuestionImage);
    });
    connect(&SurveyAnswers, &ResponseClass::modifiedChanged, this, [this](bool modified) { setWindowModified(modified); });
    // The pointers are cleared once the document closes, so later stores or navigation find no
    // current question.
    connect(&SurveyAnswers, &ResponseClass::closed, this, [this] {
        CurrentNode = nullptr;
        CurrentPanel = nullptr;
    });
}

QTreeWidgetItem *TResponseForm::nodeOfQuestion(int index) const
{
    // The current node is tried first; after that every question node is scanned. nullptr makes
    // setNodeImage do nothing.
    if (CurrentNode && CurrentNode->data(0, QuestionRole).toInt() == index)
        return CurrentNode;
    for (QTreeWidgetItem *node : QuestionNodes()) {
        if (node->data(0, QuestionRole).toInt() == index)
            return node;
    }
    return nullptr;
}

bool TResponseForm::SaveResponse()
{
    // m_saving blocks a nested save and makes closeEvent refuse a close while the save runs.
    if (!Loaded || m_loadFailed || m_saving)
        return false;
    m_saving = true;
    bool saved = false;
    CommandBoundary::Run(
        [&] {
            // The shown panel is stored first, so a save includes edits that have not been stored
            // yet.
            StoreCurrentAnswer();
            ProgressTemp->show();
            WindowProgress progress(ProgressTemp, nullptr);
            const Outcome result = SurveyAnswers.SaveResponsesToFile(SurveyID, &progress);
            if (!result) {
                if (result.HasMessage())
                    MessageBox(this, result.Text(), result.Caption(), PromptService::Ok,
                               result.MessageIcon() == Outcome::ErrorIcon ? PromptService::Error : PromptService::NoIcon);
                return;
            }
            // Only a committed save clears the document's mark.
            saved = true;
        },
        this);
    m_saving = false;
    return saved;
}

void TResponseForm::Save()
{
    // The result is not used; a failure has already shown its message, if it had one.
    SaveResponse();
}

void TResponseForm::CloseBtnClick()
{
    runCommand([this] {
        // A failed or refused save leaves the window open.
        if (!SaveResponse())
            return;
        // Saved: the close that follows has nothing left to ask.
        QWidget *top = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : static_cast<QWidget *>(this);
        top->close();
    });
}

bool TResponseForm::AskToClose()
{
    // False while loading, so a close cannot interrupt a load; true after a failed load, with
    // nothing to ask.
    if (!Loaded)
        return false;
    if (m_loadFailed)
        return true;
    bool allow = false;
    CommandBoundary::Run(
        [&] {
            // What is on the panel counts: it is stored before asking.
            StoreCurrentAnswer();
            if (!SurveyAnswers.IsModified()) {
                allow = true;
                return;
            }
            const PromptService::Result answer = MessageBox(
                this,
                QStringLiteral("Changes have been made to response '") + m_caption
                    + QStringLiteral("'.\nWould you like to save these changes?"),
                SaveChangesCaption, PromptService::YesNoCancel, PromptService::Question);
            // Yes closes only when the save succeeds, No closes without saving, and Cancel keeps
            // the window open. If the run does not complete, allow stays false.
            if (answer == PromptService::IdYes)
                allow = SaveResponse();
            else
                allow = answer == PromptService::IdNo;
        },
        this);
    return allow;
}

void TResponseForm::closeEvent(QCloseEvent *event)
{
    // A close is ignored while the window is still loading or while a save runs.
    if (!Loaded || m_saving) {
        event->ignore();
        return;
    }
    SurveyChild::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Runs only for an accepted close: the document closes, the report texts are cleared and the
    // pointers are reset.
    SurveyAnswers.Close();
    ReportTexts.ClearReportTexts();
    CurrentNode = nullptr;
    CurrentPanel = nullptr;
}

void TResponseForm::OnButtonClicked()
{
    // Changes made while the panel is being filled are not counted.
    if (Filling)
        return;
    ++m_reportedChanges;
    // The preview reads the document: what the controls hold goes there first.
    storeShownControls();
    refreshPreview();
    // Emitted after the store and the preview, so a listener sees the document already updated.
    Q_EMIT controlsChanged();
}

void TResponseForm::refreshPreview()
{
    UpdateReportPreview();
    TestButton1Click();
}

void TResponseForm::FormActivate()
{
    // Called when the frame becomes active; after a failed load or before a load it does nothing.
    if (!Loaded || m_loadFailed)
        return;
    storeShownControls();
    refreshPreview();
}

TTextEntry *TResponseForm::TextEntry()
{
    // Created on first use with this window as its parent, and reused afterwards.
    if (!m_textEntry)
        m_textEntry = new TTextEntry(this);
    return m_textEntry;
}
