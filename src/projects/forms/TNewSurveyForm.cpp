/*
 * Shows a small modal dialog that asks for the name of a new survey, with OK, Cancel and Help
 * buttons below the name field. OK closes the dialog as accepted only when the name holds more
 * than whitespace; otherwise it reports an error and puts focus back in the field. Cancel rejects,
 * and Help opens the new-survey help topic. The caller reads Name after the dialog is accepted.
 */
#include "TNewSurveyForm.h"

#include "platform/HelpSystem.h"
#include "platform/PromptService.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/DialogButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TNewSurveyForm::TNewSurveyForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewSurveyForm"));
    setWindowTitle(QStringLiteral("New Survey"));

    auto *label = new QLabel(QStringLiteral("Name:"), this);
    Name = new QLineEdit(this);
    Name->setObjectName(QStringLiteral("Name"));
    Name->setToolTip(QStringLiteral("Enter name to use for new Phase I ESA survey"));
    label->setBuddy(Name);
    QHBoxLayout *buttons = DialogButtons::Create(this, OkBtn, CancelBtn, HelpBtn);
    OkBtn->setToolTip(QStringLiteral("Press to create new survey"));
    CancelBtn->setToolTip(QStringLiteral("Press to not create a new survey"));
    HelpBtn->setToolTip(QStringLiteral("Press for more information on creating a new survey"));

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(Name, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    // The stretch takes the spare height when the dialog is resized, so the name row stays at the
    // top and the buttons stay at the bottom.
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(442, 134);

    CommandBoundary::Connect(OkBtn, &QPushButton::clicked, this, &TNewSurveyForm::OkBtnClick);
    CommandBoundary::Connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    CommandBoundary::Connect(HelpBtn, &QPushButton::clicked, this, [] { HelpSystem::ShowTopic(HelpSystem::NewSurvey); });
}

void TNewSurveyForm::OkBtnClick()
{
    // A name of only spaces counts as empty: "  " trims to "" and is refused, and the dialog stays
    // open.
    if (Name->text().trimmed().isEmpty()) {
        MessageBox(this, QStringLiteral("Survey name cannot be empty"), QStringLiteral("Error"), PromptService::Ok,
                   PromptService::Error);
        Name->setFocus();
        return;
    }
    accept();
}
