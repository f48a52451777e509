#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QToolButton;
class QTreeView;

// The directory picker: a drive (file system root) list above a folder
// list; the label CurrentDir always shows the folder selected in the list,
// and Select closes the dialog with the OK result. The caller puts a
// starting folder in CurrentDir with SetCurrentDir and reads the choice back
// with CurrentDirectory.
class TSelectDirForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSelectDirForm(QWidget *parent = nullptr);

    void SetCurrentDir(const QString &directory);
    QString CurrentDirectory() const;
    // Selects a folder in the list, as a click on it would.
    void SelectDirectory(const QString &directory);

    QComboBox *DriveComboBox;
    QTreeView *DirectoryListBox;
    QLabel *CurrentDir;
    QToolButton *SelectBtn;

private Q_SLOTS:
    void DriveComboBoxChange(int index);
    void DirectoryListBoxChange();

private:
    QFileSystemModel *m_model;
};
