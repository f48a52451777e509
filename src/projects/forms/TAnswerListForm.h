#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

// The list of the survey's questions not yet answered, shown by the survey
// window's Check command. A new one is made for every check.
class TAnswerListForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAnswerListForm(QWidget *parent = nullptr);

    QFrame *TopPanel;
    QLabel *Label;
    QListWidget *QuestionList;
    QFrame *BottomPanel;
    QPushButton *OkButton;
};
