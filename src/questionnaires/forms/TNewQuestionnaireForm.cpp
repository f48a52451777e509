/*
 * Collects a name, a standard and a report template path for a questionnaire. When the
 * questionnaire list is given, a name already stored is refused; when the settings are given, they
 * supply the folder the template picker starts in; either pointer may be null, and its use is then
 * skipped. A caller runs FormActivate before each showing to clear the fields, each edit of Name
 * checks only uniqueness, and OK runs the full check and accepts only when it passes, setting
 * CloseAllowed to match.
 */
#include "TNewQuestionnaireForm.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/ProgramPictures.h"

#include "documents/DocumentKind.h"
#include "platform/HelpSystem.h"
#include "platform/forms/DialogButtons.h"
#include "settings/ProgramSettings.h"
#include "platform/PromptService.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/QuestionnaireName.h"

#include <QStyle>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TNewQuestionnaireForm::TNewQuestionnaireForm(const QuestionnaireList *list, const ProgramSettings *settings,
                                             QWidget *parent)
    : QDialog(parent), m_list(list), m_settings(settings)
{
    setObjectName(QStringLiteral("NewQuestionnaireForm"));
    setWindowTitle(QStringLiteral("New Questionnaire"));
    Name = new QLineEdit(this);
    Name->setObjectName(QStringLiteral("Name"));
    Standard = new QLineEdit(this);
    Standard->setObjectName(QStringLiteral("Standard"));
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    ToolbarButton971 = new QToolButton(panel);
    ToolbarButton971->setObjectName(QStringLiteral("ToolbarButton971"));
    ToolbarButton971->setIcon(ProgramPictures::Get(QStyle::SP_DialogOpenButton));
    Template = new QLineEdit(panel);
    Template->setObjectName(QStringLiteral("Template"));
    Template->setFrame(false);
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(ToolbarButton971);
    panelLayout->addWidget(Template, 1);
    // DialogButtons::Create fills OkBtn, CancelBtn and HelpBtn, which the connections below rely
    // on, and returns the row holding them.
    QHBoxLayout *buttons = DialogButtons::Create(this, OkBtn, CancelBtn, HelpBtn);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Name:"), this), 0, 0);
    grid->addWidget(Name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Standard:"), this), 1, 0);
    grid->addWidget(Standard, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Please select a report template"), this), 2, 0, 1, 2);
    grid->addWidget(panel, 3, 0, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());

    CommandBoundary::Connect(OkBtn, &QPushButton::clicked, this, &TNewQuestionnaireForm::OkClick);
    CommandBoundary::Connect(CancelBtn, &QPushButton::clicked, this, &TNewQuestionnaireForm::CancelClick);
    CommandBoundary::Connect(HelpBtn, &QPushButton::clicked, this, &TNewQuestionnaireForm::HelpBtnClick);
    CommandBoundary::Connect(ToolbarButton971, &QToolButton::clicked, this, &TNewQuestionnaireForm::ToolbarButton971Click);
    // textEdited fires only for the user's typing, so FormActivate's clear() does not raise the
    // duplicate-name box.
    CommandBoundary::Connect(Name, &QLineEdit::textEdited, this, &TNewQuestionnaireForm::NameChange);
}

void TNewQuestionnaireForm::FormActivate()
{
    Name->clear();
    Standard->clear();
    // OK may have been left disabled by a taken name during the last showing; it starts enabled
    // again with the fields empty.
    OkBtn->setEnabled(true);
    CloseAllowed = false;
    // Each time the dialog opens the user types the name first.
    Name->setFocus(Qt::OtherFocusReason);
}

void TNewQuestionnaireForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus lands on Name on every showing, also when the dialog is shown without FormActivate
    // having run first.
    Name->setFocus(Qt::OtherFocusReason);
}

bool TNewQuestionnaireForm::CheckEntries(bool showMessages)
{
    // Each failed rule goes through this helper, which shows its message only when asked and
    // returns false, so the first failing rule ends the check.
    auto refuse = [&](const QString &text, const QString &caption) {
        if (showMessages)
            MessageBox(this, text, caption, PromptService::Ok, PromptService::Error);
        return false;
    };
    const QString name = Name->text();
    if (name.isEmpty())
        return refuse(QStringLiteral("Please enter a survey questionnaire name"), QStringLiteral("Error"));
    if (Standard->text().isEmpty())
        return refuse(QStringLiteral("Please enter a Standard"), QStringLiteral("Error"));
    // An empty name stops at the first rule and never reaches this lookup; with no list the
    // uniqueness rule is skipped.
    if (m_list && m_list->Find(name) >= 0)
        return refuse(QStringLiteral("Please enter a unique name for the questionnaire."),
                      QStringLiteral("Error - Name Already Used"));
    if (!QuestionnaireName::IsValid(name))
        return refuse(QStringLiteral("A questionnaire name cannot be \".\" or \"..\", nor hold \\, / or control characters."),
                      QStringLiteral("Error"));
    return true;
}

void TNewQuestionnaireForm::OkClick()
{
    // CloseAllowed stays false while the entries are refused, so it reads true only after OK
    // passed the checks or after Cancel.
    CloseAllowed = false;
    if (!CheckEntries(true))
        return;
    CloseAllowed = true;
    accept();
}

void TNewQuestionnaireForm::CancelClick()
{
    CloseAllowed = true;
    reject();
}

void TNewQuestionnaireForm::NameChange()
{
    // Runs on each keystroke: while the typed name matches a stored one, the box appears again for
    // each edit and OK stays disabled; typing a name not stored re-enables it.
    const bool taken = m_list && m_list->Find(Name->text()) >= 0;
    if (taken)
        MessageBox(this, QStringLiteral("Please enter a unique name for the questionnaire."),
                   QStringLiteral("Error - Name Already Used"), PromptService::Ok, PromptService::Error);
    OkBtn->setEnabled(!taken);
}

bool TNewQuestionnaireForm::CheckDocumentType(const QString &path, QWidget *owner)
{
    // Only the five listed kinds pass; any other result of DocumentKind::Detect shows the warning
    // naming the path and returns false.
    switch (DocumentKind::Detect(path)) {
    case DocumentKind::WordBinary:
    case DocumentKind::Docx:
    case DocumentKind::Odt:
    case DocumentKind::FlatOdt:
    case DocumentKind::Rtf:
        return true;
    default:
        MessageBox(owner, QStringLiteral("The document '") + path + QStringLiteral("' is not a Word 97/2000/XP Document"),
                   QStringLiteral("Check Document Type"), PromptService::Ok, PromptService::Exclamation);
        return false;
    }
}

void TNewQuestionnaireForm::ToolbarButton971Click()
{
    PromptService::FileDialog dialog;
    dialog.caption = QStringLiteral("Select Document Template");
    // Every kind of template the program reads is offered first.
    dialog.filter = QStringLiteral("Word Processor Document|*.doc;*.docx;*.odt;*.fodt;*.rtf|Word 97/2000/Xp Document|*.doc");
    dialog.defaultSuffix = QStringLiteral("doc");
    dialog.directory = m_settings ? m_settings->ReportDirectory : QString();
    dialog.mustExist = true;
    const QString chosen = PromptService::Current().OpenFileName(this, dialog);
    // An empty result means the user cancelled; the Template field keeps its old text.
    if (chosen.isEmpty())
        return;
    // The warning does not stop the choice: the user may know better.
    CheckDocumentType(chosen, this);
    Template->setText(chosen);
}

void TNewQuestionnaireForm::HelpBtnClick()
{
    ShowOutcome(this, HelpSystem::OpenTopic(HelpSystem::NewQuestionnaire));
}
