#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

// The questionnaire properties dialog: name, standard and report template.
class TQuestionGeneralForm : public QDialog
{
    Q_OBJECT

public:
    explicit TQuestionGeneralForm(QWidget *parent = nullptr);

    void ReportBtnClick();
    void BitBtn3Click(); // HelpBtn

    // Why a name cannot be taken (empty when it can); checked on OK.
    std::function<QString(const QString &name)> NameCheck;

    QLineEdit *NameEdit;
    QLineEdit *StandardEdit;
    QLineEdit *ReportEdit;
    QToolButton *ReportBtn;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

public Q_SLOTS:
    void accept() override;
};
