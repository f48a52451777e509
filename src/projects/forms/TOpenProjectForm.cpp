/*
 * Lists the project list's entries in a grid of name and directory and lets the user pick one.
 * Pick fills the grid through FormActivate, runs the dialog, and returns the chosen row as an
 * index into ProjectEntries, or -1. Open, Delete and Export modes share this one dialog, and
 * SetMode changes only the title and the button caption. In Open mode a Change Dir button sits
 * over the current directory cell and rewrites that entry's directory through the list, using the
 * chooser the caller supplied. Rows map to entries by position, so the grid must keep list order.
 */
#include "TOpenProjectForm.h"

#include "platform/HelpSystem.h"
#include "platform/PromptService.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/ProgramPictures.h"
#include "platform/forms/DialogRunner.h"
#include "platform/forms/EnterPicksRow.h"
#include "projects/ProjectList.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TOpenProjectForm::TOpenProjectForm(ProjectList &list, SelectDirectory selectDirectory, QWidget *parent)
    : QDialog(parent), m_list(list), m_selectDirectory(std::move(selectDirectory))
{
    setObjectName(QStringLiteral("OpenProjectForm"));
    setSizeGripEnabled(true);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    OpenBtn = bar->addAction(ProgramPictures::Get(QStyle::SP_DialogOpenButton), QStringLiteral("Open"));
    OpenBtn->setObjectName(QStringLiteral("OpenBtn"));
    OpenBtn->setToolTip(QStringLiteral("Open selected project"));
    HelpBtn = bar->addAction(ProgramPictures::Get(QStyle::SP_DialogHelpButton), QStringLiteral("Help"));
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setToolTip(QStringLiteral("Help Contents"));

    ProjectGrid = new QTableWidget(this);
    ProjectGrid->setObjectName(QStringLiteral("ProjectGrid"));
    ProjectGrid->setColumnCount(2);
    ProjectGrid->setHorizontalHeaderLabels({QStringLiteral("Project"), QStringLiteral("Directory")});
    ProjectGrid->setColumnWidth(ProjectColumn, 200);
    ProjectGrid->setColumnWidth(DirectoryColumn, 316);
    ProjectGrid->horizontalHeader()->setStretchLastSection(true);
    ProjectGrid->verticalHeader()->hide();
    ProjectGrid->verticalHeader()->setDefaultSectionSize(18);
    ProjectGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ProjectGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    ProjectGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ProjectGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows stay in list order: a row is mapped to its entry by position.
    ProjectGrid->setSortingEnabled(false);
    ProjectGrid->setAlternatingRowColors(true);
    // Swaps the colours so that the alternate rows take the normal base colour and the other rows
    // take the tooltip background.
    QPalette palette = ProjectGrid->palette();
    palette.setColor(QPalette::AlternateBase, palette.color(QPalette::Base));
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    ProjectGrid->setPalette(palette);

    // The button is a child of the viewport, so the rectangle from visualRect places it directly.
    // It stays hidden until a directory cell becomes current in Open mode.
    ChangeBtn = new QToolButton(ProjectGrid->viewport());
    ChangeBtn->setObjectName(QStringLiteral("ChangeBtn"));
    ChangeBtn->setText(QStringLiteral("Change Dir"));
    ChangeBtn->setFixedWidth(97);
    ChangeBtn->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(ProjectGrid, 1);
    resize(529, 391);

    CommandBoundary::Connect(OpenBtn, &QAction::triggered, this, &TOpenProjectForm::OpenBtnClick);
    CommandBoundary::Connect(HelpBtn, &QAction::triggered, this, [] { HelpSystem::ShowTopic(HelpSystem::OpenProject); });
    CommandBoundary::Connect(ProjectGrid, &QTableWidget::cellDoubleClicked, this, &TOpenProjectForm::ProjectGridDblClick);
    CommandBoundary::Connect(ProjectGrid, &QTableWidget::currentCellChanged, this,
                             [this](int row, int column, int, int) { ProjectGridSelectCell(row, column); });
    CommandBoundary::Connect(ChangeBtn, &QToolButton::clicked, this, &TOpenProjectForm::ChangeBtnClick);
    // Enter in the grid goes through ProjectGridDblClick, which is the same path as the Open
    // button.
    EnterPicksRow::Install(ProjectGrid, this, [this] { ProjectGridDblClick(); });
    // Sets the starting title and caption. A caller may switch the mode before Pick.
    SetMode(Mode::Open);
}

void TOpenProjectForm::SetMode(Mode mode)
{
    m_mode = mode;
    switch (mode) {
    case Mode::Open:
        setWindowTitle(QStringLiteral("Open Project"));
        OpenBtn->setText(QStringLiteral("Open"));
        break;
    case Mode::Delete:
        setWindowTitle(QStringLiteral("Delete Project"));
        OpenBtn->setText(QStringLiteral("Delete"));
        break;
    case Mode::Export:
        setWindowTitle(QStringLiteral("Select Project to Export"));
        // Export keeps the "Open" caption, and only the title differs. The Change Dir button
        // appears in Open mode only.
        OpenBtn->setText(QStringLiteral("Open"));
        break;
    }
}

bool TOpenProjectForm::FormActivate()
{
    // A button left from an earlier showing would sit over a stale cell, so it is hidden before
    // the grid is refilled.
    ChangeBtn->hide();
    ProjectGrid->clearContents();
    const int count = m_list.ProjectCount();
    // With an empty list, the disabled grid makes ChosenEntry return -1. Returning false makes
    // Pick return -1 without showing the dialog.
    if (count == 0) {
        ProjectGrid->setRowCount(0);
        ProjectGrid->setEnabled(false);
        OpenBtn->setEnabled(false);
        MessageBox(this, QStringLiteral("There are no projects to open."), QStringLiteral("No Projects"),
                   PromptService::Ok, PromptService::Error);
        return false;
    }
    ProjectGrid->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const SPList &entry = m_list.ProjectEntries[size_t(i)];
        ProjectGrid->setItem(i, ProjectColumn, new QTableWidgetItem(entry.ProjectName));
        ProjectGrid->setItem(i, DirectoryColumn, new QTableWidgetItem(entry.Directory));
    }
    ProjectGrid->setEnabled(true);
    OpenBtn->setEnabled(true);
    // Row 0 becomes current in the name column. ProjectGridSelectCell therefore keeps the Change
    // Dir button hidden.
    ProjectGrid->setCurrentCell(0, ProjectColumn);
    return true;
}

int TOpenProjectForm::Pick()
{
    if (!FormActivate())
        return -1; // closed as cancelled
    ProjectGrid->setFocus();
    // Any result other than Accepted, such as Cancel or closing the window, counts as no pick.
    if (DialogRunner::Exec(*this) != QDialog::Accepted)
        return -1;
    return ChosenEntry();
}

int TOpenProjectForm::ChosenEntry() const
{
    const int row = ProjectGrid->currentRow();
    // The grid must be enabled and the current row must lie inside the list's count. With no
    // current cell, currentRow is -1 and the result is -1.
    return ProjectGrid->isEnabled() && row >= 0 && row < m_list.ProjectCount() ? row : -1;
}

void TOpenProjectForm::OpenBtnClick()
{
    // Without a valid row the click does nothing and the dialog stays open.
    if (ChosenEntry() >= 0)
        accept();
}

void TOpenProjectForm::ProjectGridDblClick()
{
    OpenBtnClick();
}

void TOpenProjectForm::ProjectGridSelectCell(int row, int column)
{
    // The button shows only in Open mode, on a directory cell of a real row.
    if (m_mode != Mode::Open || column != DirectoryColumn || row < 0) {
        ChangeBtn->hide();
        return;
    }
    const QRect cell = ProjectGrid->visualRect(ProjectGrid->model()->index(row, column));
    ChangeBtn->setFixedHeight(cell.height());
    // The button is right-aligned in the cell. With column widths 200 and 316, the directory cell
    // spans x=200 to right()=515, so a button 97 wide moves to x=515-97+1=419 and covers 419 to
    // 515.
    ChangeBtn->move(cell.right() - ChangeBtn->width() + 1, cell.top());
    ChangeBtn->show();
    ChangeBtn->raise();
}

void TOpenProjectForm::ChangeBtnClick()
{
    const int entry = ChosenEntry();
    // Nothing happens without a valid row or when no directory chooser was supplied.
    if (entry < 0 || !m_selectDirectory)
        return;
    const std::optional<QString> folder = m_selectDirectory(m_list.ProjectEntries[size_t(entry)].Directory);
    // No value or an empty folder leaves the entry's directory unchanged.
    if (!folder || folder->isEmpty())
        return;
    // The list is updated first, then the cell text, so the grid keeps showing what the list
    // holds. The row index equals the entry index.
    m_list.SetDirectory(entry, *folder);
    ProjectGrid->item(entry, DirectoryColumn)->setText(*folder);
}
