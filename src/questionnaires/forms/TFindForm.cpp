/*
 * A tool window that searches the questionnaire's questions and lists each hit with its question
 * index stored in the row. It follows the document's insert, remove and swap signals and renumbers
 * those stored indexes, so a double click still opens the question the row was found in. Captions
 * come from the NodeCaption callback when one is given, otherwise from the question text with line
 * breaks flattened. Button, Enter and double-click handlers run through CommandBoundary.
 */
#include "TFindForm.h"
#include "platform/forms/CommandBoundary.h"

#include "questionnaires/FindInQuestions.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/QuestionnaireModel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The column order matches the header labels set below.
enum Column { QuestionColumn, NumberColumn, TextColumn };
// The question index a result row refers to; -1 once its question is gone.
constexpr int IndexRole = Qt::UserRole;
// Whether a question node carried the index when the row was listed.
constexpr int HasNodeRole = Qt::UserRole + 1;

QCheckBox *MakeCheckBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// A tool window that stays on top and is owned by owner, so it goes when the owner goes. With a
// null document no signals are connected and Find lists nothing.
TFindForm::TFindForm(QWidget *owner, QuestionnaireDocument *document, QuestionOpener openQuestion, NodeCaption nodeCaption)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_document(document),
      m_openQuestion(std::move(openQuestion)),
      m_nodeCaption(std::move(nodeCaption))
{
    setObjectName(QStringLiteral("FindForm"));
    setWindowTitle(QStringLiteral("Search"));
    resize(512, 344);

    Search = new QLineEdit(this);
    Search->setObjectName(QStringLiteral("Search"));
    auto *searchLabel = new QLabel(QStringLiteral("Text to find: "), this);
    searchLabel->setBuddy(Search);

    GroupBox1 = new QGroupBox(QStringLiteral("Search In"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ReportSection = MakeCheckBox(GroupBox1, "ReportSection", QStringLiteral("Report section"));
    ReportText = MakeCheckBox(GroupBox1, "ReportText", QStringLiteral("Report Text"));
    Question = MakeCheckBox(GroupBox1, "Question", QStringLiteral("Question"));
    auto *searchIn = new QHBoxLayout(GroupBox1);
    searchIn->addWidget(ReportSection);
    searchIn->addWidget(ReportText);
    searchIn->addWidget(Question);

    GroupBox2 = new QGroupBox(QStringLiteral("Options"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    CaseSensitive = MakeCheckBox(GroupBox2, "CaseSensitive", QStringLiteral("Case sensitive"));
    WholeWords = MakeCheckBox(GroupBox2, "WholeWords", QStringLiteral("Whole words only"));
    auto *options = new QHBoxLayout(GroupBox2);
    options->addWidget(CaseSensitive);
    options->addWidget(WholeWords);

    Result = new QTreeWidget(this);
    Result->setObjectName(QStringLiteral("Result"));
    Result->setRootIsDecorated(false);
    Result->setUniformRowHeights(true);
    Result->setSelectionMode(QAbstractItemView::SingleSelection);
    Result->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Result->setHeaderLabels({QStringLiteral("Question"), QStringLiteral("Number"), QStringLiteral("Text Found")});
    Result->headerItem()->setTextAlignment(NumberColumn, Qt::AlignRight | Qt::AlignVCenter);
    // The found text takes the room the window has; a cut cell shows its tip.
    Result->header()->setStretchLastSection(true);
    Result->setTextElideMode(Qt::ElideRight);
    Result->setColumnWidth(QuestionColumn, 200);
    Result->setColumnWidth(TextColumn, 250);

    Find = new QPushButton(QStringLiteral("Find"), this);
    Find->setObjectName(QStringLiteral("Find"));
    Find->setDefault(true);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(Search, 1);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(GroupBox1, 3);
    boxes->addWidget(GroupBox2, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Find);
    buttons->addWidget(CloseBtn);
    buttons->addStretch();
    auto *top = new QVBoxLayout;
    top->addLayout(searchRow);
    top->addLayout(boxes);
    auto *upper = new QHBoxLayout;
    upper->addLayout(top, 1);
    upper->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(upper);
    layout->addWidget(Result, 1);

    // Enter in the search field runs the same search as the Find button.
    CommandBoundary::Connect(Find, &QPushButton::clicked, this, &TFindForm::FindClick);
    CommandBoundary::Connect(Search, &QLineEdit::returnPressed, this, &TFindForm::FindClick);
    CommandBoundary::Connect(CloseBtn, &QPushButton::clicked, this, &TFindForm::CloseBtnClick);
    CommandBoundary::Connect(Result, &QTreeWidget::itemDoubleClicked, this, &TFindForm::ResultDblClick);
    if (document) {
        connect(document, &QuestionnaireDocument::questionInserted, this, &TFindForm::questionInserted);
        connect(document, &QuestionnaireDocument::questionRemoved, this, &TFindForm::questionRemoved);
        connect(document, &QuestionnaireDocument::questionsSwapped, this, &TFindForm::questionsSwapped);
    }

    // Centred on the main window, which holds the questionnaire window.
    if (QWidget *main = owner ? owner->window() : nullptr) {
        const QRect frame = main->frameGeometry();
        // With no owner the window keeps its default position.
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
}

// The form is not deleted on close; closing or CloseBtn only hides it, so it lives until its owner
// is destroyed.
TFindForm *TFindForm::Open(QWidget *owner, QuestionnaireDocument *document, QuestionOpener openQuestion,
                           NodeCaption nodeCaption)
{
    auto *form = new TFindForm(owner, document, std::move(openQuestion), std::move(nodeCaption));
    form->show();
    return form;
}

std::optional<QString> TFindForm::captionOf(const tagTEMPLATEHEADER &header, int questionIndex) const
{
    // When the callback is set it alone decides, including for indexes outside the question list.
    if (m_nodeCaption)
        return m_nodeCaption(questionIndex);
    if (questionIndex < 0 || size_t(questionIndex) >= header.Questions.size())
        return std::nullopt;
    QString caption = header.Questions[size_t(questionIndex)].Question;
    // Line breaks become spaces, e.g. "Age\r\nYears" becomes "Age  Years" with two spaces.
    caption.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return caption;
}

void TFindForm::FindClick()
{
    // Results are cleared first, so a window with no document shows an empty list.
    Result->clear();
    const tagTEMPLATEHEADER *header = m_document ? &m_document->Header() : nullptr;
    if (!header)
        return;
    // The five check boxes are combined into one option mask for the search.
    const unsigned mask = FindInQuestions::Mask(Question->isChecked(), ReportSection->isChecked(),
                                                ReportText->isChecked(), CaseSensitive->isChecked(),
                                                WholeWords->isChecked());
    const std::vector<FindHit> hits = FindInQuestions::Find(*header, Search->text(), mask);
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(hits.size()));
    for (const FindHit &hit : hits) {
        const std::optional<QString> caption = captionOf(*header, hit.QuestionIndex);
        auto *item = new QTreeWidgetItem;
        // A hit without a caption gets an empty Question cell and HasNodeRole false, so
        // double-clicking it does nothing.
        item->setText(QuestionColumn, caption.value_or(QString()));
        item->setText(NumberColumn, QString::number(hit.QuestionIndex));
        item->setTextAlignment(NumberColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(TextColumn, hit.Text);
        // The Question and Text cells may be cut off, so their tooltips carry the full text.
        for (int column : {QuestionColumn, TextColumn})
            item->setToolTip(column, item->text(column));
        item->setData(QuestionColumn, IndexRole, hit.QuestionIndex);
        item->setData(QuestionColumn, HasNodeRole, caption.has_value());
        items.append(item);
    }
    // All rows are added in one call once every hit has been built.
    Result->addTopLevelItems(items);
}

void TFindForm::ResultDblClick()
{
    QTreeWidgetItem *item = Result->currentItem();
    // A removed question's row holds -1, which fails the range check below.
    if (!item || !item->data(QuestionColumn, HasNodeRole).toBool() || !m_openQuestion)
        return;
    const int index = item->data(QuestionColumn, IndexRole).toInt();
    const tagTEMPLATEHEADER *header = m_document ? &m_document->Header() : nullptr;
    // The questionnaire may have changed since the search: open only a
    // question that is still there and still has its node.
    if (!header || index < 0 || size_t(index) >= header->Questions.size() || !captionOf(*header, index))
        return;
    // The search window stays on top of everything: it steps aside while
    // the modal question editor is up, so it never covers the editor, and
    // comes back with the results when the editor closes.
    QPointer<TFindForm> self(this);
    // Visibility is remembered, and the QPointer detects whether this form was destroyed while the
    // editor was open.
    const bool shown = isVisible();
    hide();
    m_openQuestion(index);
    if (self && shown)
        show();
}

void TFindForm::CloseBtnClick()
{
    // Only hides: the results stay for the next time the form is shown.
    hide();
}

// Keeps the shown number and the stored index the same.
void TFindForm::setRowIndex(QTreeWidgetItem *item, int questionIndex)
{
    item->setData(QuestionColumn, IndexRole, questionIndex);
    item->setText(NumberColumn, QString::number(questionIndex));
}

// For example, an insert at 2 turns rows for 2 and 5 into 3 and 6 while row 1 stays. Rows at -1
// stay as long as the insert index is not negative.
void TFindForm::questionInserted(int questionIndex)
{
    for (int row = 0; row < Result->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = Result->topLevelItem(row);
        const int index = item->data(QuestionColumn, IndexRole).toInt();
        if (index >= questionIndex)
            setRowIndex(item, index + 1);
    }
}

// Removing 2 sets row 2 to -1, though its Number cell keeps showing 2, and row 5 becomes 4.
void TFindForm::questionRemoved(int questionIndex)
{
    for (int row = 0; row < Result->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = Result->topLevelItem(row);
        const int index = item->data(QuestionColumn, IndexRole).toInt();
        if (index == questionIndex)
            item->setData(QuestionColumn, IndexRole, -1);
        else if (index > questionIndex)
            setRowIndex(item, index - 1);
    }
}

// Swapping 1 and 4 exchanges the two rows' indexes; other rows are untouched.
void TFindForm::questionsSwapped(int a, int b)
{
    if (a == b)
        return;
    for (int row = 0; row < Result->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = Result->topLevelItem(row);
        const int index = item->data(QuestionColumn, IndexRole).toInt();
        if (index == a)
            setRowIndex(item, b);
        else if (index == b)
            setRowIndex(item, a);
    }
}

// -1 for a row that does not exist or whose question was removed.
int TFindForm::ResultQuestionIndex(int row) const
{
    const QTreeWidgetItem *item = Result->topLevelItem(row);
    return item ? item->data(QuestionColumn, IndexRole).toInt() : -1;
}
