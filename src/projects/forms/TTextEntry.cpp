/*
 * Builds a fixed-size modal dialog that asks for a number: a line edit that starts at "1", paired
 * with an UpDown stepper held to 0–100, and Ok and Cancel buttons that close the dialog through
 * accept and reject. The widgets are public members, so a caller reads the result from Number's
 * text.
 */
#include "TTextEntry.h"

#include "UpDown.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TTextEntry::TTextEntry(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Label1(new QLabel(QStringLiteral("Please enter a number:"), this)), Number(new QLineEdit(QStringLiteral("1"), this)),
      UpDown1(new UpDown(this)), OkBtn(new QPushButton(QStringLiteral("Ok"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("TextEntry"));
    setWindowTitle(QStringLiteral("Enter a Number"));
    setModal(true);
    // The children below are placed at absolute positions, so the dialog's size is fixed to match
    // them.
    setFixedSize(210, 105);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 10, 190, 16);
    Number->setObjectName(QStringLiteral("Number"));
    Number->setGeometry(10, 30, 100, 22);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setGeometry(110, 30, 17, 22);
    // SetPosition clamps against the range in force when it is called, so the range is set first;
    // SetBuddy then makes the arrows and the edit's Up and Down keys step Number's text.
    UpDown1->SetRange(0, 100);
    UpDown1->SetPosition(1);
    UpDown1->SetBuddy(Number);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(20, 68, 80, 26);
    // As the default button, Ok is pressed by Enter.
    OkBtn->setDefault(true);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(110, 68, 80, 26);
    // QDialog takes Escape as reject, which is Cancel here.
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}
