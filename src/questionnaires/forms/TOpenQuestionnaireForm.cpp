/*
 * Lets the user pick one stored questionnaire from a grid showing name, standard, question count
 * and template for each entry. The dialog keeps a reference to the questionnaire list, so the list
 * must outlive it. FormActivate refills the grid from that list before each showing, and OK, a
 * double-click or Enter accept only when ChosenEntry finds a valid row. Sorting stays off, so grid
 * row i is list entry i, which is the index ChosenEntry returns to the caller.
 */
#include "TOpenQuestionnaireForm.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/ProgramPictures.h"
#include "platform/forms/EnterPicksRow.h"

#include "platform/HelpSystem.h"
#include "platform/PromptService.h"
#include "questionnaires/QuestionnaireList.h"

#include <QStyle>
#include <QHeaderView>
#include <QSizeGrip>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

TOpenQuestionnaireForm::TOpenQuestionnaireForm(const QuestionnaireList &list, QWidget *parent)
    : QDialog(parent), m_list(list)
{
    setObjectName(QStringLiteral("OpenQuestionnaireForm"));
    setWindowTitle(QStringLiteral("Open Questionnaire"));
    setSizeGripEnabled(true);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    OkBtn = bar->addAction(ProgramPictures::Get(QStyle::SP_DialogOpenButton), QStringLiteral("Open"));
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    HelpBtn = bar->addAction(ProgramPictures::Get(QStyle::SP_DialogHelpButton), QStringLiteral("Help"));
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setToolTip(QStringLiteral("Help Contents"));

    List = new QTableWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setColumnCount(4);
    List->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Standard"), QStringLiteral("# Questions"),
                                     QStringLiteral("Report Template")});
    // No caption is cut: a column is at least as wide as its header needs.
    const int widths[] = {150, 120, 70, 259};
    // Each column takes the larger of its default width and its header's size hint plus 8; e.g. a
    // hint of 80 for "# Questions" gives 88 rather than 70.
    for (int c = 0; c < 4; ++c)
        List->setColumnWidth(c, qMax(widths[c], List->horizontalHeader()->sectionSizeHint(c) + 8));
    // The name column's width after that step becomes the floor FormActivate never narrows it
    // below.
    m_nameColumnWidth = List->columnWidth(NameColumn);
    List->horizontalHeader()->setStretchLastSection(true);
    // One line a row, however long a standard or path: the tip shows it whole.
    List->setWordWrap(false);
    List->setTextElideMode(Qt::ElideMiddle);
    List->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows one font line plus 8 pixels high hold the single unwrapped line of each cell.
    List->verticalHeader()->setDefaultSectionSize(List->fontMetrics().height() + 8);
    List->verticalHeader()->hide();
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    List->setSortingEnabled(false); // rows must stay in list order
    QPalette palette = List->palette();
    // The grid's background takes the tooltip background colour of its palette.
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    List->setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(List, 1);
    resize(640, 360);

    CommandBoundary::Connect(OkBtn, &QAction::triggered, this, &TOpenQuestionnaireForm::OkBtnClick);
    CommandBoundary::Connect(HelpBtn, &QAction::triggered, this, &TOpenQuestionnaireForm::HelpBtnClick);
    CommandBoundary::Connect(List, &QTableWidget::cellDoubleClicked, this, &TOpenQuestionnaireForm::ListDblClick);
    // Enter in the grid goes through ListDblClick, so it obeys the same valid-row rule as a
    // double-click.
    EnterPicksRow::Install(List, this, [this] { ListDblClick(); });
}

void TOpenQuestionnaireForm::FormActivate()
{
    // The grid's row 0 is the header row of the old grid: entry i is row i + 1.
    const int count = m_list.QuestionnaireCount();
    // clearContents drops the old items but keeps the row count, which setRowCount then sets to
    // the list's size.
    List->clearContents();
    if (count > 0) {
        List->setRowCount(count);
        for (int i = 0; i < count; ++i) {
            const SQList &entry = m_list.QuestionnaireEntries[size_t(i)];
            const QString cells[] = {entry.Name, entry.Standard, QString::number(entry.NumberOfQuestions),
                                     entry.ReportTemplate};
            for (int c = 0; c < 4; ++c) {
                auto *item = new QTableWidgetItem(cells[c]);
                item->setToolTip(cells[c]);
                List->setItem(i, c, item);
            }
        }
        // Names are shown whole up to MaxNameWidth, so two names that differ
        // only at the end do not look alike.
        List->resizeColumnToContents(NameColumn);
        // The content width plus 8 is held between the floor and MaxNameWidth: with a floor of
        // 150, content 100 gives 150 and content 400 gives 360.
        List->setColumnWidth(NameColumn, qBound(m_nameColumnWidth, List->columnWidth(NameColumn) + 8, MaxNameWidth));
        List->setEnabled(true);
        OkBtn->setEnabled(true);
        // The first entry starts selected, so OK works at once.
        List->selectRow(0);
    } else {
        List->setRowCount(0);
        MessageBox(this, QStringLiteral("There are no questionnaires currently stored."), QStringLiteral("Warning"),
                   PromptService::Ok, PromptService::Error);
        // With no entries the grid and OK are disabled, which also makes ChosenEntry return -1.
        List->setEnabled(false);
        OkBtn->setEnabled(false);
    }
}

void TOpenQuestionnaireForm::OkBtnClick()
{
    if (ChosenEntry() >= 0)
        accept();
}

void TOpenQuestionnaireForm::ListDblClick()
{
    if (ChosenEntry() >= 0)
        accept();
}

void TOpenQuestionnaireForm::HelpBtnClick()
{
    ShowOutcome(this, HelpSystem::OpenTopic(HelpSystem::OpenQuestionnaire));
}

int TOpenQuestionnaireForm::ChosenEntry() const
{
    const int row = List->currentRow();
    // Gives -1 when the grid is disabled, no row is current, or the row lies at or past the list's
    // count; otherwise the row is the entry index.
    return List->isEnabled() && row >= 0 && row < m_list.QuestionnaireCount() ? row : -1;
}
