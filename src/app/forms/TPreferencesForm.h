#pragma once

#include "settings/ProgramSettings.h"

#include <QDialog>

class DirectoryEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTabWidget;
class RegIniFile;

// The preferences dialog: folders, report section style, upgrade settings,
// storage tank contents and web resources. OK checks the whole change first
// and then writes it to the settings store in one step; the owner applies
// Result() once the dialog is accepted.
class TPreferencesForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPreferencesForm(QWidget *parent = nullptr);

    // The store OK writes to (not owned; none: nothing is written).
    void SetStore(RegIniFile *store) { m_store = store; }
    // Fills every control from the settings in use.
    void FormActivate(const ProgramSettings &settings);
    // The settings as confirmed by the last OK.
    const ProgramSettings &Result() const { return m_result; }
    // The settings the controls hold now, on top of those the dialog was filled from.
    ProgramSettings ControlSettings() const;

    // General page
    DirectoryEdit *MainDir;
    DirectoryEdit *QuestionDir;
    DirectoryEdit *ReportDir;
    DirectoryEdit *ProjectDir;
    QLineEdit *SectionHeader;
    DirectoryEdit *PocketPCDir;
    QListWidget *Contents;
    QLineEdit *ContentsEdit;
    QPushButton *AddTankBtn;
    QPushButton *RemoveTankBtn;
    QCheckBox *AutoUpgrades;
    QComboBox *UpgradeInterval;
    // Resources page
    QTableWidget *ResourceGrid;
    QPushButton *InsertRowBtn;
    QPushButton *DeleteRowBtn;
    // Buttons
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    QTabWidget *Pages;

public Q_SLOTS:
    void Button2Click(); // AddTankBtn
    void Button1Click(); // RemoveTankBtn
    void OkBtnClick();
    void HelpBtnClick();
    void InsertResourceRow();
    void DeleteResourceRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildResourcesPage();

    RegIniFile *m_store = nullptr;
    ProgramSettings m_original;
    ProgramSettings m_result;
};
