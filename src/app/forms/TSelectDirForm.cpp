/*
 * Builds a folder picker over a QFileSystemModel that lists only drives and folders. The drive
 * combo sets which drive the tree shows as its root, and each move of the tree's current item
 * writes that folder's native path into the CurrentDir label. The label holds the dialog's answer:
 * SetCurrentDir fills it, CurrentDirectory reads it back, and Select accepts the dialog.
 */
#include "TSelectDirForm.h"
#include "platform/forms/CommandBoundary.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TSelectDirForm::TSelectDirForm(QWidget *parent)
    : QDialog(parent),
      m_model(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("SelectDirForm"));
    setWindowTitle(QStringLiteral("Select Directory"));
    resize(360, 420);

    // Only folders and drives are listed, without "." and "..", so the tree never offers entries
    // that lead back up.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QString());

    auto *toolbar = new QToolBar(this);
    SelectBtn = new QToolButton(toolbar);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    SelectBtn->setText(QStringLiteral("Select"));
    SelectBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->addWidget(SelectBtn);
    CommandBoundary::Connect(SelectBtn, &QToolButton::clicked, this, &QDialog::accept);

    DriveComboBox = new QComboBox(this);
    DriveComboBox->setObjectName(QStringLiteral("DriveComboBox"));
    for (const QFileInfo &drive : QDir::drives())
        DriveComboBox->addItem(drive.absoluteFilePath());

    DirectoryListBox = new QTreeView(this);
    DirectoryListBox->setObjectName(QStringLiteral("DirectoryListBox"));
    DirectoryListBox->setModel(m_model);
    DirectoryListBox->setHeaderHidden(true);
    // The model's columns after the first (size, type, date) are hidden so only folder names show.
    for (int column = 1; column < m_model->columnCount(); ++column)
        DirectoryListBox->hideColumn(column);
    // Connected only after setModel, because setModel gives the tree a new selection model and the
    // signal must come from that one.
    CommandBoundary::Connect(DirectoryListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TSelectDirForm::DirectoryListBoxChange);
    CommandBoundary::Connect(DriveComboBox, &QComboBox::currentIndexChanged, this, &TSelectDirForm::DriveComboBoxChange);
    // The combo already chose its first item before the connection above, so the root is set once
    // by hand; with no drives the index is -1 and nothing happens.
    DriveComboBoxChange(DriveComboBox->currentIndex());

    CurrentDir = new QLabel(this);
    CurrentDir->setObjectName(QStringLiteral("CurrentDir"));

    auto *drive = new QHBoxLayout;
    drive->addWidget(new QLabel(QStringLiteral("Drive:"), this));
    drive->addWidget(DriveComboBox, 1);
    auto *current = new QHBoxLayout;
    current->addWidget(new QLabel(QStringLiteral("Current Directory:"), this));
    current->addWidget(CurrentDir, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addLayout(drive);
    layout->addWidget(DirectoryListBox, 1);
    layout->addLayout(current);
}

void TSelectDirForm::SetCurrentDir(const QString &directory)
{
    {
        // Show the starting folder in the list without rewriting the caller's text.
        const QSignalBlocker blocker(DirectoryListBox->selectionModel());
        // A path the model does not know gives an invalid index; the list then stays as it was,
        // but the label below still takes the text.
        const QModelIndex index = m_model->index(directory);
        if (index.isValid()) {
            DirectoryListBox->setCurrentIndex(index);
            DirectoryListBox->scrollTo(index);
        }
    }
    // Written outside the blocker's scope and as given, not converted to native separators.
    CurrentDir->setText(directory);
}

QString TSelectDirForm::CurrentDirectory() const
{
    return CurrentDir->text();
}

void TSelectDirForm::SelectDirectory(const QString &directory)
{
    // Unlike SetCurrentDir nothing is blocked, so DirectoryListBoxChange runs and the label takes
    // the native form, e.g. "C:/Temp" shows as "C:\Temp" on Windows.
    const QModelIndex index = m_model->index(directory);
    if (index.isValid())
        DirectoryListBox->setCurrentIndex(index);
}

void TSelectDirForm::DriveComboBoxChange(int index)
{
    if (index < 0)
        return;
    // The item text is the drive's absolute path, e.g. "C:/"; its index becomes the tree root, so
    // only that drive's folders show.
    DirectoryListBox->setRootIndex(m_model->index(DriveComboBox->itemText(index)));
}

void TSelectDirForm::DirectoryListBoxChange()
{
    const QModelIndex index = DirectoryListBox->currentIndex();
    // With no current item the label keeps its last text.
    if (index.isValid())
        CurrentDir->setText(QDir::toNativeSeparators(m_model->filePath(index)));
}
