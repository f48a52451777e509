#pragma once

#include "exchange/MergeOwner.h"
#include "exchange/RInfo.h"
#include "questionnaires/LoadProgress.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppLog;
class Database;
class MergeJob;
class ProgramSettings;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Merge Document": merges the survey selected in the project tree, or
// every survey of the project, into report documents.
class TMergeFormDialog : public QDialog, public MergeOwner, private LoadProgress
{
    Q_OBJECT
public:
    struct Host
    {
        QTreeWidget *ProjectTree = nullptr;
        // The survey a tree node stands for; none for the project's node.
        std::function<std::optional<qint32>(const QTreeWidgetItem *)> SurveyIDOf;
        Database *DataDB = nullptr;
        Database *QuestionDB = nullptr;
        const ProgramSettings *Settings = nullptr;
        const AppLog *Log = nullptr;
    };


    explicit TMergeFormDialog(Host host, QWidget *parent = nullptr);
    ~TMergeFormDialog() override;

    // Makes the dialog over the window, shows it modally and destroys it.
    static void MergeSelection(Host host, QWidget *window);

    QComboBox *Responses;
    QCheckBox *QuestionOnly;
    QLineEdit *OutputDocument;
    QToolButton *SaveAsBtn;
    QLabel *Questionnaire;
    QLabel *Document;
    QProgressBar *ProgressBar;
    QStatusBar *StatusBar;
    QPushButton *Merge;
    QPushButton *MergeAll;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

    std::vector<RInfo> SurveyEntries;
    MergeJob *ActiveJob = nullptr;

    void FormActivate();
    void ResponsesChange();
    void QuestionOnlyClick();
    void SaveAsBtnClick();
    void MergeClick();
    void MergeAllClick();
    void CancelClick();
    void HelpBtnClick();
    bool ReadSurveyInfo(qint32 surveyID, RInfo &entry);

    // The path shortened for display to about `maximum` characters.
    static QString ShortenPath(const QString &path, int maximum);

    // MergeOwner.
    void ShowMergeStatus(const QString &text) override;
    LoadProgress *MergeProgress() override { return this; }
    bool QuestionOnlyChecked() const override;
    const std::vector<RInfo> &MergeEntries() const override { return SurveyEntries; }
    void ShowMessage(const Outcome &message) override;
    bool AskYesNo(const QString &text, const QString &caption, Outcome::Icon icon) override;
    void ThreadDone() override;

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetProgressMaximum(int max) override;
    void SetProgressPosition(int position) override;
    void StepProgress() override;
    void runJob(std::unique_ptr<MergeJob> job);
    void setRunning(bool running);
    // An outside program (LibreOffice converting a template) runs: the bar
    // shows that work goes on, and Cancel ends the program.
    void outsideProgram(bool waiting);
    QString chosenTemplate() const;

    Host m_host;
    bool m_filled = false;
    int m_outsideWaits = 0;
    int m_barMaximum = 0;
    int m_barValue = 0;
};
