#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class UpDown;

// The small dialog that asks for a number (the entries of a repeated group).
class TTextEntry : public QDialog
{
    Q_OBJECT

public:
    explicit TTextEntry(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Number;
    UpDown *UpDown1;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
};
