/*
 * A modal dialog for editing a ProgramSettings on two tabs: directories, storage tank contents and
 * auto-upgrades on General, and named web resources on Resources. The caller sets the store, calls
 * FormActivate with the current settings, runs exec and reads Result, in that order. FormActivate
 * keeps the settings given as the original and copies them into the controls. On OK,
 * ControlSettings reads the controls back over that original, SettingsCheck compares the two, and
 * the result is written to the store and synced before the dialog accepts. An event filter gives
 * the Enter key its own meaning in the resource grid and the tank text box.
 */
#include "TPreferencesForm.h"
#include "platform/forms/CommandBoundary.h"

#include "platform/forms/DialogButtons.h"
#include "platform/forms/DirectoryEdit.h"
#include "app/AppServices.h"
#include "app/SettingsCheck.h"
#include "platform/PromptService.h"
#include "platform/HelpSystem.h"
#include "platform/RegIniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Rows added by insertRow have no items until a cell is typed into, so a missing item reads as an
// empty string.
QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}
} // namespace

TPreferencesForm::TPreferencesForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PreferencesForm"));
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(600, 480);

    Pages = new QTabWidget(this);
    Pages->addTab(buildGeneralPage(), QStringLiteral("General"));
    Pages->addTab(buildResourcesPage(), QStringLiteral("Resources"));

    QHBoxLayout *buttons = DialogButtons::Create(this, OkBtn, CancelBtn, HelpBtn);
    CommandBoundary::Connect(OkBtn, &QPushButton::clicked, this, &TPreferencesForm::OkBtnClick);
    CommandBoundary::Connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    CommandBoundary::Connect(HelpBtn, &QPushButton::clicked, this, &TPreferencesForm::HelpBtnClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    layout->addLayout(buttons);
}

QWidget *TPreferencesForm::buildGeneralPage()
{
    auto *page = new QWidget;
    auto *directories = new QFormLayout;
    // Each directory edit gets an object name and a labelled row in the form layout, and is
    // returned so it can be stored in its member.
    auto addDirectory = [&](const char *name, const char *label) {
        auto *edit = new DirectoryEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        directories->addRow(QString::fromLatin1(label), edit);
        return edit;
    };
    MainDir = addDirectory("MainDir", "Main Database Directory:");
    QuestionDir = addDirectory("QuestionDir", "Questionnaire Directory:");
    ReportDir = addDirectory("ReportDir", "Report Template Directory:");
    ProjectDir = addDirectory("ProjectDir", "Default Project Directory:");
    PocketPCDir = addDirectory("PocketPCDir", "Pocket PC Directory:");
    SectionHeader = new QLineEdit(page);
    SectionHeader->setObjectName(QStringLiteral("SectionHeader"));
    directories->addRow(QStringLiteral("Style Name:"), SectionHeader);

    auto *tanks = new QGroupBox(QStringLiteral("Storage Tank Contents"), page);
    Contents = new QListWidget(tanks);
    Contents->setObjectName(QStringLiteral("Contents"));
    ContentsEdit = new QLineEdit(tanks);
    ContentsEdit->setObjectName(QStringLiteral("ContentsEdit"));
    AddTankBtn = new QPushButton(QStringLiteral("Add"), tanks);
    AddTankBtn->setObjectName(QStringLiteral("AddTankBtn"));
    RemoveTankBtn = new QPushButton(QStringLiteral("Remove"), tanks);
    RemoveTankBtn->setObjectName(QStringLiteral("RemoveTankBtn"));
    // Add is wired to Button2Click and Remove to Button1Click.
    CommandBoundary::Connect(AddTankBtn, &QPushButton::clicked, this, &TPreferencesForm::Button2Click);
    // Enter in the box adds what was typed; it never reaches the OK button.
    ContentsEdit->installEventFilter(this);
    CommandBoundary::Connect(RemoveTankBtn, &QPushButton::clicked, this, &TPreferencesForm::Button1Click);
    auto *tankButtons = new QVBoxLayout;
    tankButtons->addWidget(ContentsEdit);
    tankButtons->addWidget(AddTankBtn);
    tankButtons->addWidget(RemoveTankBtn);
    tankButtons->addStretch();
    auto *tankLayout = new QHBoxLayout(tanks);
    tankLayout->addWidget(Contents);
    tankLayout->addLayout(tankButtons);

    auto *upgrades = new QGroupBox(QStringLiteral("Auto Upgrades"), page);
    AutoUpgrades = new QCheckBox(QStringLiteral("Auto Upgrades On"), upgrades);
    AutoUpgrades->setObjectName(QStringLiteral("AutoUpgrades"));
    UpgradeInterval = new QComboBox(upgrades);
    UpgradeInterval->setObjectName(QStringLiteral("UpgradeInterval"));
    // The combo's indexes are converted to days and back by IntervalDays and IntervalItem.
    UpgradeInterval->addItems(ProgramSettings::IntervalItems());
    auto *upgradeLayout = new QFormLayout(upgrades);
    upgradeLayout->addRow(AutoUpgrades);
    upgradeLayout->addRow(QStringLiteral("Interval:"), UpgradeInterval);

    auto *lower = new QHBoxLayout;
    lower->addWidget(tanks, 3);
    lower->addWidget(upgrades, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(directories);
    layout->addLayout(lower);
    return page;
}

QWidget *TPreferencesForm::buildResourcesPage()
{
    auto *page = new QWidget;
    // Starts with no rows; FormActivate fills it from the settings.
    ResourceGrid = new QTableWidget(0, 2, page);
    ResourceGrid->setObjectName(QStringLiteral("ResourceGrid"));
    ResourceGrid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Web Site")});
    ResourceGrid->setColumnWidth(0, 200);
    ResourceGrid->setColumnWidth(1, 370);
    ResourceGrid->verticalHeader()->hide();
    ResourceGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter on this object handles the Enter key; see eventFilter.
    ResourceGrid->installEventFilter(this);

    InsertRowBtn = new QPushButton(QStringLiteral("Insert Row"), page);
    InsertRowBtn->setObjectName(QStringLiteral("InsertRowBtn"));
    DeleteRowBtn = new QPushButton(QStringLiteral("Delete Row"), page);
    DeleteRowBtn->setObjectName(QStringLiteral("DeleteRowBtn"));
    CommandBoundary::Connect(InsertRowBtn, &QPushButton::clicked, this, &TPreferencesForm::InsertResourceRow);
    CommandBoundary::Connect(DeleteRowBtn, &QPushButton::clicked, this, &TPreferencesForm::DeleteResourceRow);
    auto *rowButtons = new QHBoxLayout;
    rowButtons->addWidget(InsertRowBtn);
    rowButtons->addWidget(DeleteRowBtn);
    rowButtons->addStretch();

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(ResourceGrid);
    layout->addLayout(rowButtons);
    return page;
}

// m_result is set as well, so a cancelled dialog's Result is the settings it was given. The grid
// shows only as many rows as both lists have. With 3 names and 2 addresses, 2 rows appear. The
// General tab is shown again on each use.
void TPreferencesForm::FormActivate(const ProgramSettings &settings)
{
    m_original = settings;
    m_result = settings;
    MainDir->setText(settings.MainDatabaseDirectory);
    QuestionDir->setText(settings.QuestionDirectory);
    ReportDir->setText(settings.ReportDirectory);
    ProjectDir->setText(settings.ProjectDirectory);
    PocketPCDir->setText(settings.PocketPCDirectory);
    SectionHeader->setText(settings.SectionHeaderName);
    AutoUpgrades->setChecked(settings.UpgradesOn);
    UpgradeInterval->setCurrentIndex(ProgramSettings::IntervalItem(settings.UpgradeIntervalDays));

    Contents->clear();
    Contents->addItems(settings.StorageTankContents);
    ContentsEdit->clear();

    const int resources = int(std::min(settings.ResourceNames.size(), settings.ResourceURLs.size()));
    ResourceGrid->clearContents();
    ResourceGrid->setRowCount(resources);
    for (int i = 0; i < resources; ++i) {
        ResourceGrid->setItem(i, 0, new QTableWidgetItem(settings.ResourceNames.at(i)));
        ResourceGrid->setItem(i, 1, new QTableWidgetItem(settings.ResourceURLs.at(i)));
    }
    Pages->setCurrentIndex(0);
}

// Starting from m_original keeps every setting that has no control here. Only the fields below and
// the two lists are replaced.
ProgramSettings TPreferencesForm::ControlSettings() const
{
    ProgramSettings settings = m_original;
    settings.MainDatabaseDirectory = MainDir->text();
    settings.QuestionDirectory = QuestionDir->text();
    settings.ReportDirectory = ReportDir->text();
    settings.ProjectDirectory = ProjectDir->text();
    settings.PocketPCDirectory = PocketPCDir->text();
    settings.SectionHeaderName = SectionHeader->text();
    settings.UpgradesOn = AutoUpgrades->isChecked();
    settings.UpgradeIntervalDays = ProgramSettings::IntervalDays(UpgradeInterval->currentIndex());

    // A row without a name is dropped, its address with it.
    settings.ResourceNames.clear();
    settings.ResourceURLs.clear();
    for (int row = 0; row < ResourceGrid->rowCount(); ++row) {
        const QString name = cellText(ResourceGrid, row, 0);
        // A name that is only spaces counts as empty. Kept names and their addresses are stored
        // untrimmed, and an address may be empty.
        if (name.trimmed().isEmpty())
            continue;
        settings.ResourceNames.append(name);
        settings.ResourceURLs.append(cellText(ResourceGrid, row, 1));
    }

    settings.StorageTankContents.clear();
    for (int i = 0; i < Contents->count(); ++i)
        settings.StorageTankContents.append(Contents->item(i)->text());
    return settings;
}

// Empty text and exact case-sensitive duplicates are ignored, and the text stays in the box.
// "Diesel" and "diesel" may both be added.
void TPreferencesForm::Button2Click()
{
    const QString text = ContentsEdit->text();
    if (text.isEmpty() || !Contents->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        return;
    Contents->addItem(text);
    ContentsEdit->clear();
}

void TPreferencesForm::Button1Click()
{
    // With no current row, takeItem(-1) returns null, and deleting null does nothing.
    delete Contents->takeItem(Contents->currentRow());
}

// The dialog stays open when the check fails or the store cannot sync. On a failed sync the
// original values are written back into the store. m_result changes only when the dialog is
// accepted.
void TPreferencesForm::OkBtnClick()
{
    const ProgramSettings proposed = ControlSettings();
    const QString problem = SettingsCheck::Check(m_original, proposed);
    if (!problem.isEmpty()) {
        MessageBox(this, problem, QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
        return;
    }
    if (m_store) {
        proposed.Write(*m_store);
        if (!m_store->Sync()) {
            // Put the store back as it was, so nothing of the change remains.
            m_original.Write(*m_store);
            MessageBox(this,
                       QStringLiteral("The preferences could not be saved to '%1': %2.")
                           .arg(m_store->FileName(), m_store->SyncError()),
                       QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
            return;
        }
    }
    m_result = proposed;
    accept();
}

void TPreferencesForm::HelpBtnClick()
{
    ShowOutcome(this, AppServices::Current().OpenHelpTopic(HelpSystem::Preferences));
}

void TPreferencesForm::InsertResourceRow()
{
    // The new row goes above the current one, or at the end when there is no current row. With row
    // 2 current, the old row 2 becomes row 3 and the cursor moves to the new, empty row 2.
    const int row = ResourceGrid->currentRow() < 0 ? ResourceGrid->rowCount() : ResourceGrid->currentRow();
    ResourceGrid->insertRow(row);
    ResourceGrid->setCurrentCell(row, 0);
}

void TPreferencesForm::DeleteResourceRow()
{
    if (ResourceGrid->currentRow() >= 0)
        ResourceGrid->removeRow(ResourceGrid->currentRow());
}

bool TPreferencesForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves to the next cell, and past the last cell adds a row.
    if (watched == ResourceGrid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // While a cell is edited its editor has already taken the key;
            // it must not go on to the dialog's OK button.
            const QWidget *focus = QApplication::focusWidget();
            if (focus && focus != ResourceGrid && ResourceGrid->isAncestorOf(focus))
                return true;
            // With no current cell, row and column both start at 0. From row 1, column 1 of two
            // columns, the column becomes 2, so it wraps to column 0 of row 2. If only two rows
            // exist, row 2 is inserted first.
            int row = std::max(ResourceGrid->currentRow(), 0);
            int column = ResourceGrid->currentColumn() + 1;
            if (column >= ResourceGrid->columnCount()) {
                column = 0;
                ++row;
            }
            if (row >= ResourceGrid->rowCount())
                ResourceGrid->insertRow(ResourceGrid->rowCount());
            ResourceGrid->setCurrentCell(row, column);
            return true;
        }
    }
    if (watched == ContentsEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Called from the filter rather than a connected signal, so it goes through
            // CommandBoundary::Run itself.
            CommandBoundary::Run([this] { Button2Click(); }, this);
            return true;
        }
    }
    // All other events and watched objects keep the default handling.
    return QDialog::eventFilter(watched, event);
}
