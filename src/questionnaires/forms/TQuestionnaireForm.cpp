/*
 * A modal editor for one question of a QuestionnaireDocument at a time. The constructor builds the
 * Question and Report pages, the navigation tool bar and the buttons, then shows the first
 * question. GoToQuestion is the hub: it writes the shown page back into question `from`, loads
 * question `to`, and rebuilds the type picture, the insert menu and the response list through
 * QuestionTypeChange. Report texts are stored per response under ResponseIndex, so storeShownText
 * must run before ResponseIndex or the response list changes. While m_filling is set, the signal
 * handlers ignore changes the code makes itself.
 */
#include "TQuestionnaireForm.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/ProgramPictures.h"

#include "QuestionTypePicture.h"
#include "platform/HelpSystem.h"
#include "documents/MergeField.h"
#include "platform/PromptService.h"
#include "documents/RtfText.h"
#include "documents/forms/RichTextEdit.h"
#include "documents/forms/RichTextToolBar.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/ReportTemplateHeadings.h"

#include <QStyle>
#include <QAbstractItemView>
#include <QApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Each insert-menu action carries this base plus the merge field's index, and the handler
// subtracts it again. For example, field index 7 travels as command 1007.
constexpr int InsertCommandBase = 1000;
} // namespace

// The first question is shown only when the document has questions. With none, the number label
// stays "0", so CurrentIndex is -1 and every handler that checks the range does nothing.
TQuestionnaireForm::TQuestionnaireForm(QWidget *owner, int firstQuestion, QuestionnaireDocument *document)
    : QDialog(owner), m_document(document)
{
    setObjectName(QStringLiteral("QuestionEditor"));
    setModal(true);
    resize(496, 461);

    // The 1-based number shown here is the editor's only record of the current question:
    // CurrentIndex reads it back. The label also carries a "loadedLength" property, which the
    // length limit on the question text uses.
    QuestionNumber = new QLabel(QStringLiteral("0"), this);
    QuestionNumber->setObjectName(QStringLiteral("QuestionNumber"));
    // Kept equal to the question count by GoToQuestion and InsertBtnClick, although it is never
    // shown.
    NumQuestions = new QLabel(QStringLiteral("0"), this);
    NumQuestions->setObjectName(QStringLiteral("NumQuestions"));
    NumQuestions->hide();
    Name = new QLineEdit(this);
    Name->setObjectName(QStringLiteral("Name"));
    Name->setReadOnly(true);
    Name->setFrame(false);
    Standard = new QLineEdit(this);
    Standard->setObjectName(QStringLiteral("Standard"));
    Standard->setReadOnly(true);
    Standard->setFrame(false);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    QuestionTab = new QWidget;
    QuestionTab->setObjectName(QStringLiteral("QuestionTab"));
    ResponseTabOne = new QWidget;
    ResponseTabOne->setObjectName(QStringLiteral("ResponseTabOne"));
    PageControl1->addTab(QuestionTab, QStringLiteral("Question"));
    PageControl1->addTab(ResponseTabOne, QStringLiteral("Report"));

    // Page "Question".
    Question = new QPlainTextEdit(QuestionTab);
    Question->setObjectName(QStringLiteral("Question"));
    QFont questionFont = Question->font();
    questionFont.setPointSize(10);
    Question->setFont(questionFont);
    // A question is one paragraph of text: Tab moves on to its type.
    Question->setTabChangesFocus(true);
    QuestionType = new QComboBox(QuestionTab);
    QuestionType->setObjectName(QStringLiteral("QuestionType"));
    QuestionType->setToolTip(QStringLiteral("Question type"));
    QuestionType->setMaxVisibleItems(16);
    // Combo positions follow QuestionTypeCodeAt. A position becomes a type code through that
    // function, and a code becomes a position through QuestionTypePosition.
    for (int p = 0; p < QuestionTypeComboCount; ++p)
        QuestionType->addItem(ProgramPictures::Get(QStyle::SP_FileIcon), QuestionTypeName(QuestionTypeCodeAt(p)));
    // When checked, shownType adds SectionReplacementFlag to the chosen type code.
    SectionReplace = new QCheckBox(QStringLiteral("Section Replacement"), QuestionTab);
    SectionReplace->setObjectName(QStringLiteral("SectionReplace"));
    ReportSection = new QComboBox(QuestionTab);
    ReportSection->setObjectName(QStringLiteral("ReportSection"));
    // A typed keyword is never added to the list. It stays only as the current text, and the items
    // come from SetKeywords.
    ReportSection->setEditable(true);
    ReportSection->setInsertPolicy(QComboBox::NoInsert);
    ReportSection->setMaxVisibleItems(20);
    ReportSection->setToolTip(QStringLiteral("Select section in report"));
    // Five rows of choice texts. Column 0 holds fixed row numbers and column 1 the editable texts.
    // The table stays hidden until QuestionTypeChange finds a type whose name mentions 3, 4 or 5
    // responses.
    MultipleAnswers = new QTableWidget(5, 2, QuestionTab);
    MultipleAnswers->setObjectName(QStringLiteral("MultipleAnswers"));
    MultipleAnswers->horizontalHeader()->hide();
    MultipleAnswers->verticalHeader()->hide();
    MultipleAnswers->setColumnWidth(0, 30);
    MultipleAnswers->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < 5; ++r) {
        MultipleAnswers->setRowHeight(r, 18);
        auto *number = new QTableWidgetItem(QString::number(r + 1));
        // Only enabled, so a row number can be neither selected nor edited.
        number->setFlags(Qt::ItemIsEnabled);
        MultipleAnswers->setItem(r, 0, number);
        MultipleAnswers->setItem(r, 1, new QTableWidgetItem);
    }
    MultipleAnswers->hide();
    auto *questionLayout = new QGridLayout(QuestionTab);
    questionLayout->addWidget(new QLabel(QStringLiteral("Question:"), QuestionTab), 0, 0, 1, 2);
    questionLayout->addWidget(Question, 1, 0, 1, 2);
    questionLayout->addWidget(new QLabel(QStringLiteral("Type:"), QuestionTab), 2, 0);
    questionLayout->addWidget(QuestionType, 2, 1);
    questionLayout->addWidget(new QLabel(QStringLiteral("Report section:"), QuestionTab), 3, 0);
    questionLayout->addWidget(ReportSection, 3, 1);
    questionLayout->addWidget(SectionReplace, 4, 1);
    questionLayout->addWidget(MultipleAnswers, 5, 0, 1, 2);
    questionLayout->setRowStretch(1, 1);
    // Tab follows the fields down the page.
    QWidget::setTabOrder(Question, QuestionType);
    QWidget::setTabOrder(QuestionType, ReportSection);
    QWidget::setTabOrder(ReportSection, SectionReplace);
    QWidget::setTabOrder(SectionReplace, MultipleAnswers);

    // Page "Report".
    ResponseCombo = new QComboBox(ResponseTabOne);
    ResponseCombo->setObjectName(QStringLiteral("ResponseCombo"));
    ResponseCombo->setToolTip(QStringLiteral("Select the response to enter text for"));
    // Rebuilt for each question by BuildInsertMenu from the fields its type offers.
    InsertMenu = new QMenu(this);
    InsertMenu->setObjectName(QStringLiteral("InsertMenu"));
    InsertMenuBtn = new QToolButton(ResponseTabOne);
    InsertMenuBtn->setObjectName(QStringLiteral("InsertMenuBtn"));
    InsertMenuBtn->setText(QStringLiteral("Insert"));
    InsertMenuBtn->setToolTip(QStringLiteral("Inserts an answer into the current report."));
    InsertMenuBtn->setMenu(InsertMenu);
    InsertMenuBtn->setPopupMode(QToolButton::InstantPopup);
    InsertMenuBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Room for the caption and the menu arrow beside it.
    InsertMenuBtn->setMinimumWidth(InsertMenuBtn->fontMetrics().horizontalAdvance(InsertMenuBtn->text())
                                   + 2 * style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, InsertMenuBtn) + 16);
    ResponseText = new RichTextEdit(ResponseTabOne);
    ResponseText->setObjectName(QStringLiteral("ResponseText"));
    // Tab is typed into the report text instead of moving focus, unlike the question memo.
    ResponseText->setTabChangesFocus(false);
    ResponseToolBar = new RichTextToolBar(ResponseTabOne);
    ResponseToolBar->SetEditor(ResponseText);
    auto *responseRow = new QHBoxLayout;
    responseRow->addWidget(new QLabel(QStringLiteral(" Choose a Response:"), ResponseTabOne));
    responseRow->addWidget(ResponseCombo, 1);
    responseRow->addWidget(InsertMenuBtn);
    auto *reportLayout = new QVBoxLayout(ResponseTabOne);
    reportLayout->addLayout(responseRow);
    reportLayout->addWidget(ResponseToolBar);
    reportLayout->addWidget(ResponseText, 1);

    // The floating preview of the question types.
    Preview = new QDialog(this, Qt::Tool);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setWindowTitle(QStringLiteral("Preview"));
    Preview->setFixedSize(QuestionTypePicture::Width, QuestionTypePicture::Height);
    Image1 = new QLabel(Preview);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, QuestionTypePicture::Width, QuestionTypePicture::Height);

    // Navigation tool bar and buttons.
    auto *bottom = new QToolBar(this);
    // Each tool-bar action gets its icon, hint and object name, and its triggered signal is routed
    // to a handler through CommandBoundary::Connect.
    auto tool = [&](const char *name, QStyle::StandardPixmap icon, const char *hint, void (TQuestionnaireForm::*handler)()) {
        QAction *a = bottom->addAction(ProgramPictures::Get(icon), QString::fromLatin1(hint));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromLatin1(hint));
        CommandBoundary::Connect(a, &QAction::triggered, this, handler);
        return a;
    };
    FirstToolBtn = tool("FirstToolBtn", QStyle::SP_MediaSkipBackward, "Goto first question", &TQuestionnaireForm::StartBtnClick);
    PrevToolBtn = tool("PrevToolBtn", QStyle::SP_MediaSeekBackward, "Goto previous question", &TQuestionnaireForm::PrevBtnClick);
    NextToolBtn = tool("NextToolBtn", QStyle::SP_MediaSeekForward, "Goto next question", &TQuestionnaireForm::NextBtnClick);
    EndToolBtn = tool("EndToolBtn", QStyle::SP_MediaSkipForward, "Goto last question", &TQuestionnaireForm::EndBtnClick);
    bottom->addSeparator();
    InsertToolBtn = tool("InsertToolBtn", QStyle::SP_FileDialogNewFolder, "Insert a question", &TQuestionnaireForm::InsertBtnClick);
    DeleteToolBtn = tool("DeleteToolBtn", QStyle::SP_TrashIcon, "Delete this question", &TQuestionnaireForm::DeleteBtnClick);
    PreviewButton = tool("PreviewButton", QStyle::SP_FileDialogContentsView, "Preview question type",
                         &TQuestionnaireForm::PreviewButtonClick);
    // Each button owns an action: a click triggers the action, and the action runs the handler.
    // Because the fields keep the actions, triggering OkBtn in code runs the same path as a click.
    // An empty hint leaves the button with no tool tip.
    auto button = [&](const char *name, const char *caption, const char *hint, void (TQuestionnaireForm::*handler)()) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        auto *a = new QAction(b);
        a->setObjectName(QString::fromLatin1(name));
        b->setObjectName(QString::fromLatin1(name));
        if (*hint)
            b->setToolTip(QString::fromLatin1(hint));
        CommandBoundary::Connect(a, &QAction::triggered, this, handler);
        CommandBoundary::Connect(b, &QPushButton::clicked, a, &QAction::trigger);
        return std::make_pair(b, a);
    };
    auto ok = button("OkBtn", "Ok", "Save changes and exit ", &TQuestionnaireForm::OkBtnClick);
    auto cancel = button("CancelBtn", "Cancel", "Do not save changes and exit", &TQuestionnaireForm::CancelBtnClick);
    auto help = button("HelpBtn", "Help", "", &TQuestionnaireForm::HelpBtnClick);
    OkBtn = ok.second;
    CancelBtn = cancel.second;
    HelpBtn = help.second;
    // Enter never presses OK as a default button, so saving and closing needs an explicit click.
    ok.first->setDefault(false);
    ok.first->setAutoDefault(false);

    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Questionnaire:"), this), 0, 0);
    head->addWidget(Name, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Question:"), this), 0, 2);
    head->addWidget(QuestionNumber, 0, 3);
    head->addWidget(NumQuestions, 0, 4);
    head->addWidget(new QLabel(QStringLiteral("Standard:"), this), 1, 0);
    head->addWidget(Standard, 1, 1, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bottom, 1);
    buttons->addWidget(ok.first);
    buttons->addWidget(cancel.first);
    buttons->addWidget(help.first);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // activated fires only when the user picks an item. The setCurrentIndex in GoToQuestion
    // therefore never reaches QuestionTypeChosen.
    CommandBoundary::Connect(QuestionType, &QComboBox::activated, this, &TQuestionnaireForm::QuestionTypeChosen);
    // While the list is open, the preview follows the highlighted item. eventFilter restores the
    // current type's picture when the list closes.
    CommandBoundary::Connect(QuestionType, &QComboBox::highlighted, this, [this](int position) {
        if (m_dropDownOpen)
            showPicture(position);
    });
    // The popup view's Show and Hide events tell eventFilter when the drop-down opens and closes.
    QuestionType->view()->installEventFilter(this);
    CommandBoundary::Connect(ResponseCombo, &QComboBox::activated, this, &TQuestionnaireForm::ResponseComboChange);
    // Editing a choice text renames the "*" entries of the response list. Fills made by
    // GoToQuestion are skipped.
    CommandBoundary::Connect(MultipleAnswers, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item->column() == 1)
            MultipleAnswersSetEditText();
    });
    // Any keyword edit, typing included, marks the document modified. Changes made by GoToQuestion
    // and SetKeywords are not counted.
    CommandBoundary::Connect(ReportSection, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            ReportSectionChange();
    });
    CommandBoundary::Connect(Question, &QPlainTextEdit::textChanged, this, [this] {
        if (m_filling)
            return;
        // Typing and pasting stop at the limit; a longer stored text stays whole.
        const QString text = Question->toPlainText();
        // The limit is the larger of MaxQuestionLength and the length the question had when it was
        // loaded. A stored 250-character question may stay at 250 but cannot grow. Before any
        // question is shown, the property is absent, reads as 0, and the limit is 200.
        const int limit = qMax(MaxQuestionLength, QuestionNumber->property("loadedLength").toInt());
        if (text.size() > limit) {
            // The guard stops the truncating setPlainText from re-entering this handler. The caret
            // then goes to the end of the cut text.
            m_filling = true;
            Question->setPlainText(text.left(limit));
            QTextCursor cursor = Question->textCursor();
            cursor.movePosition(QTextCursor::End);
            Question->setTextCursor(cursor);
            m_filling = false;
        }
    });

    Name->setText(m_document->Name());
    Standard->setText(m_document->Standard());
    setWindowTitle(m_document->Name());
    // A new name or standard (Save As, the properties) shows at once.
    connect(m_document, &QuestionnaireDocument::headerChanged, this, [this] {
        Name->setText(m_document->Name());
        Standard->setText(m_document->Standard());
        setWindowTitle(m_document->Name());
        // A long name or standard shows from its start.
        Name->setCursorPosition(0);
        Standard->setCursorPosition(0);
    });
    Name->setCursorPosition(0);
    Standard->setCursorPosition(0);
    // Response 0 is the first entry of the response list. It is set even when there is no question
    // to show.
    ResponseIndex = 0;
    if (m_document->QuestionCount() > 0)
        GoToQuestion(-1, firstQuestion);
}

TQuestionnaireForm::~TQuestionnaireForm() = default;

int TQuestionnaireForm::questionCount() const
{
    return m_document->QuestionCount();
}

// The label's "0" before any question is shown gives -1, which every range check rejects.
int TQuestionnaireForm::CurrentIndex() const
{
    return QuestionNumber->text().toInt() - 1;
}

qint32 TQuestionnaireForm::shownType() const
{
    // This is the type the page currently shows. Callers use it only when the type is known and a
    // combo position is selected.
    return QuestionTypeCodeAt(QuestionType->currentIndex()) | (SectionReplace->isChecked() ? SectionReplacementFlag : 0);
}

// An empty stored text clears the editor. Anything else goes through RtfText::ToAnsi into the
// editor. The modified flag is cleared afterwards, so storeShownText writes the text back only
// after the user changes it.
void TQuestionnaireForm::loadReportText(int q, int response)
{
    const QString text = m_document->ReportText(q, response);
    if (text.isEmpty())
        ResponseText->Clear();
    else
        ResponseText->LoadFromBuffer(RtfText::ToAnsi(text));
    ResponseText->document()->setModified(false);
    // Typing and inserted fields continue the text until the user places the caret.
    ResponseText->moveCursor(QTextCursor::End);
}

void TQuestionnaireForm::storeShownText(int q, bool evenEmpty)
{
    // Only an edited text is stored: an unchanged one keeps its stored form
    // exactly, and a type the editor does not know keeps its texts.
    if (q < 0 || q >= questionCount() || m_unknownType || ResponseCombo->count() == 0 || ResponseIndex < 0
        || !ResponseText->document()->isModified())
        return;
    // The text is written as the editor's buffer, converted by RtfText::FromAnsi, into response
    // ResponseIndex of question q.
    const QByteArray bytes = ResponseText->SaveToBuffer();
    // A buffer of at most one byte counts as empty and is stored only when evenEmpty is set.
    if (!evenEmpty && bytes.size() <= 1)
        return;
    m_document->SetReportText(q, ResponseIndex, RtfText::FromAnsi(bytes));
    ResponseText->document()->setModified(false);
}

void TQuestionnaireForm::GoToQuestion(int from, int to)
{
    // With from == -1 the page is not stored. An invalid `to` then returns silently, which is why
    // the constructor, Delete and OK with no questions pass -1.
    const int count = questionCount();
    if (to < 0 || to >= count) {
        if (from != -1)
            MessageBox(this, QStringLiteral("Invalid question number"), QStringLiteral("Caption"), PromptService::Ok,
                       PromptService::Error);
        return;
    }
    // A page whose question memo is empty is not stored at all. Its type, keyword, choice texts
    // and report text all stay as they were.
    if (from >= 0 && from < count && !Question->toPlainText().isEmpty()) {
        // The stored question is copied, the page's fields are written into the copy, and
        // SetQuestion stores it back.
        tagRQuestion q = m_document->Questions()[size_t(from)];
        // The memo turns CR LF into LF: a text the user left alone keeps its
        // stored line breaks byte for byte.
        const QString shown = Question->toPlainText();
        const QString text = shown == m_shownQuestion ? q.Question : shown;
        const qint32 type = m_unknownType ? q.Type : shownType();
        // Only the choice rows the type uses are stored. Rows beyond k keep the question's earlier
        // texts.
        const int k = MultipleChoiceCount(type);
        q.Question = text;
        q.Type = type;
        // A keyword the template lacks is kept; an emptied box means none.
        const QString keyword = ReportSection->currentText();
        // "0" stands for no section. An empty box leaves an already empty or "0" section
        // untouched, so a question the user did not edit keeps its stored form.
        if (!keyword.isEmpty())
            q.ReportSection = keyword;
        else if (!q.ReportSection.isEmpty() && q.ReportSection != QLatin1String("0"))
            q.ReportSection = QStringLiteral("0");
        for (int r = 0; r < k; ++r)
            q.MultipleAnswer[size_t(r)] = MultipleAnswers->item(r, 1)->text();
        m_document->SetQuestion(from, q);
        storeShownText(from, true);
    }
    // Repaints are held off while the next question's report text loads.
    ResponseText->setUpdatesEnabled(false);
    loadReportText(to, 0);
    ResponseText->setUpdatesEnabled(true);
    ResponseIndex = 0;

    const tagRQuestion &q = m_document->Questions()[size_t(to)];
    // The guard covers every programmatic change below, so the handlers of the memo, the keyword
    // box and the choice table ignore them.
    m_filling = true;
    // This is recorded before the text is set, so later edits may keep a stored question longer
    // than MaxQuestionLength.
    QuestionNumber->setProperty("loadedLength", int(q.Question.size()));
    Question->setPlainText(q.Question);
    // The text is read back after setPlainText, so a later comparison sees the memo's own line
    // breaks.
    m_shownQuestion = Question->toPlainText();
    m_unknownType = !IsValidQuestionType(q.Type);
    // An unknown type selects nothing, disables section replacement and makes the report text
    // read-only. Its stored Type and texts stay as they are until the user picks a type.
    QuestionType->setCurrentIndex(m_unknownType ? -1 : QuestionTypePosition(QuestionTypeCode(q.Type)));
    SectionReplace->setChecked((q.Type & SectionReplacementFlag) != 0);
    SectionReplace->setEnabled(!m_unknownType);
    ResponseText->setReadOnly(m_unknownType);
    // The stored "0" for no section shows as an empty box.
    ReportSection->setCurrentText(q.ReportSection == QLatin1String("0") ? QString() : q.ReportSection);
    const int k = m_unknownType ? 0 : MultipleChoiceCount(q.Type);
    // All five rows are reset, so rows beyond k never show another question's choices.
    for (int r = 0; r < 5; ++r)
        MultipleAnswers->item(r, 1)->setText(r < k ? q.MultipleAnswer[size_t(r)] : QString());
    QuestionNumber->setText(QString::number(to + 1));
    NumQuestions->setText(QString::number(count));
    // With a single question, all four navigation actions are disabled.
    NextToolBtn->setEnabled(to != count - 1);
    EndToolBtn->setEnabled(to != count - 1);
    FirstToolBtn->setEnabled(to != 0);
    PrevToolBtn->setEnabled(to != 0);
    m_filling = false;
    // This runs after the guard is cleared, with false, so bringing a stored type to the shown
    // form leaves the document's modified state alone.
    QuestionTypeChange(false);
}

void TQuestionnaireForm::StartBtnClick()
{
    GoToQuestion(CurrentIndex(), 0);
}

void TQuestionnaireForm::PrevBtnClick()
{
    // From the first question this asks for -1. Because from is not -1, GoToQuestion shows
    // "Invalid question number" and stays put.
    GoToQuestion(CurrentIndex(), CurrentIndex() - 1);
}

void TQuestionnaireForm::NextBtnClick()
{
    GoToQuestion(CurrentIndex(), CurrentIndex() + 1);
}

void TQuestionnaireForm::EndBtnClick()
{
    GoToQuestion(CurrentIndex(), questionCount() - 1);
}

// The new question goes right after the current one. The current index is unchanged, so
// GoToQuestion(cur, cur + 1) stores the shown page into the right question and then shows the new
// one.
void TQuestionnaireForm::InsertBtnClick()
{
    const int cur = CurrentIndex();
    if (cur < 0 || cur >= questionCount())
        return;
    // The new question goes to the first subsection there is.
    tagRQuestion inserted = tagRQuestion::NewQuestion();
    inserted.QuestionSection = 0;
    m_document->InsertQuestion(cur + 1, inserted);
    NumQuestions->setText(QString::number(questionCount()));
    GoToQuestion(cur, cur + 1);
    // The caption gets the stored text in full, unlike OK, which sends at most 280 characters.
    Q_EMIT questionTextConfirmed(cur, m_document->Questions()[size_t(cur)].Question);
}

void TQuestionnaireForm::DeleteBtnClick()
{
    const int cur = CurrentIndex();
    const int count = questionCount();
    if (cur < 0 || cur >= count)
        return;
    // Any question may go but the only one left.
    if (count <= 1) {
        MessageBox(this, QStringLiteral("You cannot delete the last remaining question."),
                   QStringLiteral("Unable to delete"), PromptService::Ok, PromptService::Error);
        return;
    }
    m_document->RemoveQuestion(cur);
    ResponseText->document()->setModified(false); // the shown text went with its question
    // With from == -1, the shown page is discarded rather than stored into whatever question now
    // has its index. Deleting question 0 shows the new question 0, and deleting question 2 shows
    // question 1.
    GoToQuestion(-1, cur > 0 ? cur - 1 : 0);
}

// The order matters. The text is stored under the old ResponseIndex first, then QuestionTypeChange
// writes the new type and refills the responses, and finally the new type's first response text is
// loaded.
void TQuestionnaireForm::QuestionTypeChosen(int position)
{
    const int cur = CurrentIndex();
    if (position < 0 || cur < 0 || cur >= questionCount())
        return;
    // The text shown belongs to its own response: stored there before the
    // responses change, then the new type's first response is shown.
    storeShownText(cur, true);
    m_unknownType = false;
    SectionReplace->setEnabled(true);
    ResponseText->setReadOnly(false);
    QuestionTypeChange(true);
    loadReportText(cur, 0);
}

// The shown type is written to the document when it differs from the stored one. Unless the user
// chose it, the modified state from before the write is restored. The choice table's visible rows
// come from the type name, at 20 pixels each, so "4 Responses" gives 80 pixels. The insert menu
// and the response list are rebuilt last.
void TQuestionnaireForm::QuestionTypeChange(bool chosenByUser)
{
    // The preview returns to the state it had before the type drop-down opened.
    Preview->setVisible(PreviewWasVisible);
    const int cur = CurrentIndex();
    const int position = QuestionType->currentIndex();
    if (!m_unknownType && position >= 0 && cur >= 0 && cur < questionCount()) {
        const qint32 type = shownType();
        tagRQuestion q = m_document->Questions()[size_t(cur)];
        if (q.Type != type) {
            // Only a type the user picked counts as an edit.
            const bool wasModified = m_document->IsModified();
            q.Type = type;
            m_document->SetQuestion(cur, q);
            if (!chosenByUser && !wasModified)
                m_document->SetModified(false);
        }
    }
    showPicture(position);
    const QString name = position >= 0 ? QuestionType->itemText(position) : QString();
    int rows = 0;
    if (name.contains(QLatin1String("3 Responses")))
        rows = 3;
    else if (name.contains(QLatin1String("4 Responses")))
        rows = 4;
    else if (name.contains(QLatin1String("5 Responses")))
        rows = 5;
    if (rows > 0) {
        for (int r = 0; r < 5; ++r)
            MultipleAnswers->setRowHidden(r, r >= rows);
        MultipleAnswers->setFixedHeight(rows * 20);
        MultipleAnswers->show();
    } else {
        MultipleAnswers->hide();
    }
    BuildInsertMenu(cur);
    FillResponseCombo(cur, false);
}

void TQuestionnaireForm::showPicture(int position)
{
    Image1->setPixmap(QuestionTypePicture::Draw(position));
}

// The names come from a comma-separated list for the type, and each "*" becomes the next choice
// text. For example, "Yes,No,*,*" gives Yes, No and the texts of choices 1 and 2. A sixth "*"
// would be empty. With keep, the selection and ResponseIndex survive when still in range;
// otherwise both go to 0.
void TQuestionnaireForm::FillResponseCombo(int q, bool keep)
{
    const int previous = ResponseCombo->currentIndex();
    QStringList names;
    if (q >= 0 && q < questionCount())
        names = GetResponseNames(QuestionTypeCode(m_document->Questions()[size_t(q)].Type) - 1)
                    .split(QLatin1Char(','), Qt::SkipEmptyParts);
    m_filling = true;
    ResponseCombo->clear();
    int star = 0;
    for (const QString &name : std::as_const(names)) {
        if (name == QLatin1String("*"))
            ResponseCombo->addItem(star < 5 ? MultipleAnswers->item(star++, 1)->text() : QString());
        else
            ResponseCombo->addItem(name);
    }
    if (keep && previous >= 0 && previous < ResponseCombo->count()) {
        ResponseCombo->setCurrentIndex(previous);
        ResponseIndex = previous;
    } else {
        ResponseCombo->setCurrentIndex(ResponseCombo->count() > 0 ? 0 : -1);
        ResponseIndex = 0;
    }
    m_filling = false;
}

void TQuestionnaireForm::MultipleAnswersSetEditText()
{
    // The list is kept on its selected response, so ResponseIndex still names the response whose
    // text is shown.
    FillResponseCombo(CurrentIndex(), true);
}

void TQuestionnaireForm::ResponseComboChange(int item)
{
    const int cur = CurrentIndex();
    if (cur < 0 || cur >= questionCount() || item < 0)
        return;
    // An emptied text is stored too: switching responses never loses an edit.
    storeShownText(cur, true);
    ResponseIndex = item;
    loadReportText(cur, item);
}

// Type code 0 gets a single disabled "Empty" entry, and an unknown code gets no entries. Otherwise
// row[0] gives the count of the field entries after it, bounded by the row's size as well. Each
// entry becomes a name and then an index; "-" adds a separator, and an entry that fails either
// lookup is skipped.
void TQuestionnaireForm::BuildInsertMenu(int q)
{
    InsertMenu->clear();
    if (q < 0 || q >= questionCount())
        return;
    const int code = QuestionTypeCode(m_document->Questions()[size_t(q)].Type);
    if (code == 0) {
        QAction *empty = InsertMenu->addAction(QStringLiteral("Empty"));
        empty->setEnabled(false);
        empty->setData(0);
        return;
    }
    if (!IsQuestionTypeCode(code))
        return;
    const auto &row = QuestionTypeFields[size_t(code - 1)];
    for (int f = 1; f <= row[0] && f < int(row.size()); ++f) {
        QString name;
        if (!LookupMergeField(row[size_t(f)], name))
            continue;
        if (name == QLatin1String("-")) {
            InsertMenu->addSeparator();
            continue;
        }
        int index = 0;
        if (!LookupMergeField(name, index))
            continue;
        QAction *item = InsertMenu->addAction(name);
        const int command = InsertCommandBase + index;
        item->setData(command);
        // A set SendCommand receives the command. Without it, the field is inserted here directly.
        CommandBoundary::Connect(item, &QAction::triggered, this, [this, command] {
            if (SendCommand)
                SendCommand(command);
            else
                InsertField(command - InsertCommandBase);
        });
    }
}

TQuestionnaireForm *TQuestionnaireForm::OpenEditor()
{
    // The first visible editor among the top-level widgets is returned. With several visible, the
    // order of that list decides which one.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *editor = qobject_cast<TQuestionnaireForm *>(window); editor && editor->isVisible())
            return editor;
    }
    return nullptr;
}

void TQuestionnaireForm::InsertField(int index)
{
    QString name;
    // An unknown index, a separator, or a read-only report text (an unknown type) inserts nothing.
    if (!LookupMergeField(index, name) || name == QLatin1String("-") || ResponseText->isReadOnly())
        return;
    ResponseText->InputField(name, MergeField::DisplayText(name));
    // The next keystrokes go on in the report text, after the field.
    ResponseText->setFocus(Qt::OtherFocusReason);
}

void TQuestionnaireForm::PreviewButtonClick()
{
    // The preview is placed only when it is about to appear, so toggling it off and on puts it
    // beside the editor again.
    if (!Preview->isVisible())
        placePreview();
    Preview->setVisible(!Preview->isVisible());
}

void TQuestionnaireForm::placePreview()
{
    // Beside the editor, where it covers neither the type list nor the
    // question: right of it, else left of it, else below it, on the screen
    // the editor is on.
    const QRect editor = frameGeometry();
    // The size is taken as at least the dialog's own size, because a window that has not been
    // shown may report a frame no larger than its contents.
    const QSize size = Preview->frameGeometry().size().expandedTo(Preview->size());
    const QScreen *screen = this->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const int gap = 4;
    const QPoint candidates[] = {QPoint(editor.right() + 1 + gap, editor.top()),
                                 QPoint(editor.left() - gap - size.width(), editor.top()),
                                 QPoint(editor.left(), editor.bottom() + 1 + gap)};
    // The first candidate that lies wholly inside the screen's available area wins. When none
    // fits, or there is no screen, the spot to the right is used. For example, with the editor's
    // right edge at 1500, a gap of 4 and a preview 300 wide, x runs from 1505 to 1804 and fits a
    // 1920-wide screen.
    QPoint at = candidates[0];
    for (const QPoint &candidate : candidates) {
        if (room.isEmpty() || room.contains(QRect(candidate, size))) {
            at = candidate;
            break;
        }
    }
    Preview->move(at);
}

void TQuestionnaireForm::ReportSectionChange()
{
    m_document->SetModified(true);
}

void TQuestionnaireForm::OkBtnClick()
{
    // This stores the shown page and reloads the same question, so everything edited reaches the
    // document before the caption signal and accept.
    const int n = CurrentIndex();
    GoToQuestion(n, n);
    if (n >= 0 && n < questionCount())
        Q_EMIT questionTextConfirmed(n, m_document->Questions()[size_t(n)].Question.left(280));
    accept();
}

void TQuestionnaireForm::CancelBtnClick()
{
    // The shown page is not stored. Pages stored by earlier navigation stay in the document.
    reject();
}

void TQuestionnaireForm::HelpBtnClick()
{
    ShowOutcome(this, HelpSystem::OpenTopic(HelpSystem::QuestionEditor));
}

void TQuestionnaireForm::SetKeywords(const QStringList &keywords)
{
    QStringList sorted;
    // AddKeyword builds the sorted list without duplicates or empty entries.
    for (const QString &k : keywords)
        ReportTemplateHeadings::AddKeyword(&sorted, k);
    // The earlier guard value is restored rather than cleared, so a call made during a fill leaves
    // that fill guarded. The shown text survives the refill even when it is not in the new list.
    const bool filling = m_filling;
    m_filling = true;
    const QString shown = ReportSection->currentText();
    ReportSection->clear();
    ReportSection->addItems(sorted);
    ReportSection->setCurrentText(shown);
    m_filling = filling;
}

QStringList TQuestionnaireForm::Keywords() const
{
    QStringList keywords;
    // Only the list's items are returned. A typed keyword that is not in the list is left out.
    for (int i = 0; i < ReportSection->count(); ++i)
        keywords.append(ReportSection->itemText(i));
    return keywords;
}

void TQuestionnaireForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show starts on the Question page with the caret in the memo.
    PageControl1->setCurrentWidget(QuestionTab);
    Question->setFocus(Qt::OtherFocusReason);
    // Each time centred on the questionnaire window it belongs to, and in
    // front of every window of the program (a search window included).
    if (QWidget *owner = parentWidget(); owner && owner->isVisible()) {
        const QRect area(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        if (const QScreen *screen = owner->screen()) {
            const QRect room = screen->availableGeometry();
            // The frame is clamped into the screen's available area. qMax keeps the left edge at
            // the screen's edge when the frame is wider than the screen. For example, with a
            // 1920-wide area and a 600-wide frame centred at left 1500, the left edge becomes
            // 1319.
            frame.moveLeft(qBound(room.left(), frame.left(), qMax(room.left(), room.right() - frame.width())));
            frame.moveTop(qBound(room.top(), frame.top(), qMax(room.top(), room.bottom() - frame.height())));
        }
        move(frame.topLeft());
    }
    raise();
    activateWindow();
}

void TQuestionnaireForm::closeEvent(QCloseEvent *event)
{
    // The tool window would otherwise stay on screen after the editor closes.
    Preview->hide();
    QDialog::closeEvent(event);
}

bool TQuestionnaireForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QuestionType->view()) {
        // When the drop-down opens, the preview's visibility is remembered. If it was hidden, it
        // is placed and shown for the list's highlights.
        if (event->type() == QEvent::Show && !m_dropDownOpen) {
            m_dropDownOpen = true;
            PreviewWasVisible = Preview->isVisible();
            if (!PreviewWasVisible)
                placePreview();
            Preview->show();
        } else if (event->type() == QEvent::Hide && m_dropDownOpen) {
            m_dropDownOpen = false;
            Preview->setVisible(PreviewWasVisible);
            showPicture(QuestionType->currentIndex());
        }
    }
    // The event is always passed on, so the popup still handles it.
    return QDialog::eventFilter(watched, event);
}
