/*
 * Edits a questionnaire's name, standard and report template path in a dialog with OK, Cancel and
 * Help. OK goes through the accept override, which runs the optional NameCheck callback on the
 * name and keeps the dialog open with an error box when the callback returns problem text. The
 * template button opens a file picker that starts in the folder of the current path.
 */
#include "TQuestionGeneralForm.h"
#include "platform/forms/CommandBoundary.h"

#include "platform/HelpSystem.h"
#include "platform/PromptService.h"
#include "platform/forms/DialogButtons.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TQuestionGeneralForm::TQuestionGeneralForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QuestionGeneralForm"));
    setWindowTitle(QStringLiteral("General Question Information"));
    // CustomizeWindowHint with only WindowTitleHint gives a title bar without the usual close and
    // system buttons, so the dialog is left through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    StandardEdit = new QLineEdit(this);
    StandardEdit->setObjectName(QStringLiteral("StandardEdit"));
    ReportEdit = new QLineEdit(this);
    ReportEdit->setObjectName(QStringLiteral("ReportEdit"));
    ReportBtn = new QToolButton(this);
    ReportBtn->setObjectName(QStringLiteral("ReportBtn"));
    ReportBtn->setText(QStringLiteral("..."));
    QHBoxLayout *buttons = DialogButtons::Create(this, OkBtn, CancelBtn, HelpBtn);

    auto *report = new QHBoxLayout;
    report->addWidget(ReportEdit, 1);
    report->addWidget(ReportBtn);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), NameEdit);
    form->addRow(QStringLiteral("Standard:"), StandardEdit);
    form->addRow(QStringLiteral("Report Template:"), report);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(460, sizeHint().height());

    CommandBoundary::Connect(OkBtn, &QPushButton::clicked, this, &TQuestionGeneralForm::accept);
    CommandBoundary::Connect(CancelBtn, &QPushButton::clicked, this, &TQuestionGeneralForm::reject);
    CommandBoundary::Connect(HelpBtn, &QPushButton::clicked, this, &TQuestionGeneralForm::BitBtn3Click);
    CommandBoundary::Connect(ReportBtn, &QToolButton::clicked, this, &TQuestionGeneralForm::ReportBtnClick);
}

void TQuestionGeneralForm::accept()
{
    // Without a NameCheck every name is taken; an empty return means the name is fine, and any
    // other text is shown and keeps the dialog open.
    if (NameCheck) {
        const QString problem = NameCheck(NameEdit->text());
        if (!problem.isEmpty()) {
            MessageBox(this, problem, QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
            return;
        }
    }
    QDialog::accept();
}

void TQuestionGeneralForm::ReportBtnClick()
{
    PromptService::FileDialog dialog;
    dialog.caption = QStringLiteral("Select Report Template");
    const QFileInfo current(ReportEdit->text());
    // A path naming a folder is used as it is, and any other path gives its parent; e.g.
    // "Reports/a.doc" starts the picker in "Reports".
    dialog.directory = current.isDir() ? current.filePath() : current.path();
    dialog.defaultSuffix = QStringLiteral("doc");
    dialog.filter = QStringLiteral("Report Template|*.doc;*.docx;*.odt;*.fodt;*.rtf|All Files|*");
    const QString chosen = PromptService::Current().OpenFileName(this, dialog);
    // A cancelled picker returns an empty string and leaves the current path alone.
    if (!chosen.isEmpty())
        ReportEdit->setText(chosen);
}

void TQuestionGeneralForm::BitBtn3Click()
{
    ShowOutcome(this, HelpSystem::OpenTopic(HelpSystem::QuestionEditor));
}
