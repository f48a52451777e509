#pragma once

#include "exchange/MergeOwner.h"

#include <QDialog>
#include <QString>
#include <memory>

class Database;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class LoadProgress;
class MergeJob;
class TSectionForm;

// Writes the blank form of a stored questionnaire: a document with every
// question and, under it, check boxes and lines to fill in by hand.
class TBlankQuestionnaireForm : public QDialog, public MergeOwner
{
    Q_OBJECT

public:
    TBlankQuestionnaireForm(Database &questionDB, const QString &projectDirectory, QWidget *parent = nullptr);
    ~TBlankQuestionnaireForm() override;

    // The questionnaire window's blank-form command: the form for the
    // window's questionnaire, shown modally.
    static void Open(TSectionForm &window);

    // The output path: the project directory, the name and ".doc".
    void FormActivate();
    // Writes the form to the path (a bare name goes into the project
    // directory), after asking before an existing file is replaced.
    void CreateBtnClick();
    // Chooses the path with a save dialog in the project directory.
    void SaveAsBtnClick();
    // The output has ended: the form closes.
    void ThreadDone() override;

    // What the job reports: messages and questions; no status text (the
    // form has no status bar) and no entries of its own.
    void ShowMessage(const Outcome &message) override;
    bool AskYesNo(const QString &text, const QString &caption, Outcome::Icon icon) override;
    void ShowMergeStatus(const QString &) override {}
    LoadProgress *MergeProgress() override { return m_progress.get(); }
    bool QuestionOnlyChecked() const override { return false; }
    const std::vector<RInfo> &MergeEntries() const override;

    MergeJob *ActiveJob = nullptr;
    QString QuestionnaireName;
    int EntryIndex = 0;
    QString ReportTemplate;

    QLabel *Questionnaire;
    QLineEdit *OutputDocument;
    QToolButton *SaveAsBtn;
    QPushButton *CreateBtn;
    QPushButton *CancelBtn;
    QProgressBar *ProgressBar;

    static const QString ReplaceQuestionCaption;
    static QString ReplaceQuestionText(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    Database &m_questionDB;
    QString m_projectDirectory;
    std::unique_ptr<LoadProgress> m_progress;
};
