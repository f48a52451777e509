#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The New Survey dialog: the name of the survey to add to the open project.
class TNewSurveyForm : public QDialog
{
    Q_OBJECT

public:
    explicit TNewSurveyForm(QWidget *parent = nullptr);

    QLineEdit *Name;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

    void OkBtnClick();
};
