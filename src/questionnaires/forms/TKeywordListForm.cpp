/*
 * Shows the report sections (keywords) of a report template that no question uses. The static
 * check reads the template's keywords for a style and lets ReportTemplateHeadings pick the ones
 * the header's questions leave unused. It then reports a read failure, says that all sections are
 * used, or fills a form built on the stack with the list and runs it once.
 */
#include "TKeywordListForm.h"
#include "platform/forms/CommandBoundary.h"

#include "platform/forms/DialogRunner.h"
#include "platform/PromptService.h"
#include "questionnaires/QuestionnaireModel.h"
#include "questionnaires/ReportTemplateHeadings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TKeywordListForm::TKeywordListForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KeywordListForm"));
    setWindowTitle(QStringLiteral("Unused Report Sections (Keywords)"));
    resize(489, 441);

    Label1 = new QLabel(
        QStringLiteral("The report sections (keywords) below have not been used by the questionnaire."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    KeywordList = new QListWidget(this);
    KeywordList->setObjectName(QStringLiteral("KeywordList"));
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CommandBoundary::Connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    CommandBoundary::Connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(KeywordList, 1);
    layout->addLayout(buttons);
}

QStringList TKeywordListForm::CheckKeywordBtnClick(QWidget *owner, const tagTEMPLATEHEADER &header,
                                                   const QString &styleName)
{
    QStringList keywords;
    const Outcome read = ReportTemplateHeadings::ReadReportKeywords(header.ReportTemplate, styleName, &keywords, true);
    // A failed read is shown and yields an empty list, the same value as the all-used case below,
    // so only the message the user saw tells the two apart.
    if (!read) {
        ShowOutcome(nullptr, read);
        return {};
    }
    const QStringList unused = ReportTemplateHeadings::Unused(keywords, header.Questions);
    if (unused.isEmpty()) {
        MessageBox(nullptr, ReportTemplateHeadings::AllUsedMessage, ReportTemplateHeadings::AllUsedCaption);
        return unused;
    }
    // The form lives only for this call; Exec's result is not looked at, so OK and Cancel return
    // the same list.
    TKeywordListForm form(owner);
    form.KeywordList->addItems(unused);
    DialogRunner::Exec(form);
    return unused;
}
