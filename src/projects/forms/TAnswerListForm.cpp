/*
 * Builds the unanswered-questions dialog in code: a bold centred label in a top frame, a list
 * taking all the remaining height, and a centred OK button that accepts. The widgets are public
 * members, so the caller fills Label and QuestionList before showing it.
 */
#include "TAnswerListForm.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TAnswerListForm::TAnswerListForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AnswerListForm"));
    setWindowTitle(QStringLiteral("Unanswered Questions"));
    resize(501, 508);
    auto *layout = new QVBoxLayout(this);

    TopPanel = new QFrame(this);
    TopPanel->setObjectName(QStringLiteral("Panel1"));
    auto *top = new QVBoxLayout(TopPanel);
    Label = new QLabel(TopPanel);
    Label->setObjectName(QStringLiteral("Label"));
    Label->setAlignment(Qt::AlignCenter);
    // Plain text, so a title containing markup characters is shown exactly as typed.
    Label->setTextFormat(Qt::PlainText);
    QFont font = Label->font();
    font.setBold(true);
    font.setPixelSize(13);
    Label->setFont(font);
    top->addWidget(Label);
    layout->addWidget(TopPanel);

    QuestionList = new QListWidget(this);
    QuestionList->setObjectName(QStringLiteral("QuestionList"));
    QPalette pal = QuestionList->palette();
    // The list takes the palette's tooltip colours, so it follows the platform theme instead of
    // fixed colours.
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::Text, pal.color(QPalette::ToolTipText));
    QuestionList->setPalette(pal);
    layout->addWidget(QuestionList, 1);

    BottomPanel = new QFrame(this);
    BottomPanel->setObjectName(QStringLiteral("Panel2"));
    auto *bottom = new QHBoxLayout(BottomPanel);
    OkButton = new QPushButton(QStringLiteral("OK"), BottomPanel);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    bottom->addStretch(1);
    bottom->addWidget(OkButton);
    bottom->addStretch(1);
    layout->addWidget(BottomPanel);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}
