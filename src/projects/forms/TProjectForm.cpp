/*
 * Builds the New Project dialog: a name field, a DirectoryEdit for the folder, and OK, Cancel and
 * Help buttons. Prepare fills both fields before the dialog is shown. A key filter on the name
 * field drops any key whose text holds a forbidden character and shows ForbiddenText. OK runs
 * CheckEntries, whose checks run in a fixed order; the first one that fails shows its message,
 * puts the focus on the field at fault and keeps the dialog open. The duplicate check runs only
 * once SetIsListed has supplied a callback.
 */
#include "TProjectForm.h"

#include "platform/HelpSystem.h"
#include "platform/PromptService.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/DialogButtons.h"
#include "platform/forms/DirectoryEdit.h"
#include "projects/ProjectDatabaseTransfer.h"
#include "projects/UserProject.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each character of a key's text is looked up in this set by SavedNameKeyPress; these are the same
// characters ForbiddenText lists.
const QString forbiddenCharacters = QStringLiteral("\"#*/:<>?\\|");
}

const QString TProjectForm::ForbiddenText =
    QStringLiteral("A filename cannot contain: \n\\ ? # : * / \" < > |");
const QString TProjectForm::OddNameText =
    QStringLiteral("A project name cannot be \".\" or \"..\", nor begin or end with a blank.");

TProjectForm::TProjectForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProjectForm"));
    setWindowTitle(QStringLiteral("New Project"));

    auto *nameLabel = new QLabel(QStringLiteral("Project Name:"), this);
    ProjectName = new QLineEdit(this);
    ProjectName->setObjectName(QStringLiteral("ProjectName"));
    ProjectName->setToolTip(QStringLiteral("Enter the name of the project"));
    nameLabel->setBuddy(ProjectName);
    auto *folderLabel = new QLabel(QStringLiteral("Directory:"), this);
    ProjectLocation = new DirectoryEdit(this);
    ProjectLocation->setObjectName(QStringLiteral("ProjectLocation"));
    folderLabel->setBuddy(ProjectLocation->lineEdit());

    // OkBtn, CancelBtn and HelpBtn are assigned by this call and connected further down, so those
    // connections have to come after it.
    QHBoxLayout *buttons = DialogButtons::Create(this, OkBtn, CancelBtn, HelpBtn);

    auto *grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(ProjectName, 0, 1);
    grid->addWidget(folderLabel, 1, 0);
    grid->addWidget(ProjectLocation, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(414, 122);

    // eventFilter now sees the name field's key presses before the field does, so a dropped key
    // never reaches the text.
    ProjectName->installEventFilter(this);
    CommandBoundary::Connect(OkBtn, &QPushButton::clicked, this, &TProjectForm::OkClick);
    CommandBoundary::Connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    CommandBoundary::Connect(HelpBtn, &QPushButton::clicked, this, [] { HelpSystem::ShowTopic(HelpSystem::NewProject); });
}

void TProjectForm::Prepare(const QString &name, const QString &directory)
{
    ProjectName->setText(name);
    ProjectLocation->setText(directory);
    ProjectName->setFocus();
}

bool TProjectForm::CheckEntries()
{
    const QString name = ProjectName->text();
    // Trimmed, so a name of blanks only, such as "   ", is refused here as blank rather than by
    // the later name checks.
    if (name.trimmed().isEmpty()) {
        MessageBox(this, QStringLiteral("Project Name can not be blank."), QStringLiteral("Project Name"),
                   PromptService::Ok, PromptService::Error);
        ProjectName->setFocus();
        return false;
    }
    if (ProjectLocation->text().trimmed().isEmpty()) {
        MessageBox(this, QStringLiteral("Project Directory can not be blank."), QStringLiteral("Project Directory"),
                   PromptService::Ok, PromptService::Error);
        ProjectLocation->setFocus();
        return false;
    }
    // A pasted or proposed name never went through the key filter.
    if (!ProjectDatabaseTransfer::IsValidProjectName(name)) {
        MessageBox(this, ForbiddenText, QStringLiteral("Name"), PromptService::Ok, PromptService::Error);
        ProjectName->setFocus();
        return false;
    }
    // Whatever IsNewProjectName rejects is explained with OddNameText.
    if (!UserProject::IsNewProjectName(name)) {
        MessageBox(this, OddNameText, QStringLiteral("Name"), PromptService::Ok, PromptService::Error);
        ProjectName->setFocus();
        return false;
    }
    // Without SetIsListed the callback is empty, so this check is skipped. The untrimmed name is
    // what gets passed.
    if (m_isListed && m_isListed(name)) {
        MessageBox(this, QStringLiteral("A project named '%1' is already in the project list.").arg(name),
                   QStringLiteral("Project Name"), PromptService::Ok, PromptService::Error);
        ProjectName->setFocus();
        return false;
    }
    return true;
}

void TProjectForm::OkClick()
{
    // On a failed check the dialog stays open, with the focus already moved to the field to
    // correct.
    if (CheckEntries())
        accept();
}

bool TProjectForm::SavedNameKeyPress(const QKeyEvent &event)
{
    const QString text = event.text();
    // Keys that carry no text, such as arrows or Shift, are let through.
    if (text.isEmpty())
        return false;
    // If the text holds several characters, one forbidden character drops the whole text.
    for (const QChar c : text) {
        if (forbiddenCharacters.contains(c)) {
            MessageBox(this, ForbiddenText, QStringLiteral("Name"), PromptService::Ok, PromptService::Error);
            // True makes eventFilter consume the event, so the field never receives the character.
            return true;
        }
    }
    return false;
}

bool TProjectForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ProjectName && event->type() == QEvent::KeyPress) {
        bool dropped = false;
        // dropped stays false unless the handler finishes and returns true, so if the run does not
        // complete the key reaches the field.
        CommandBoundary::Run([&] { dropped = SavedNameKeyPress(static_cast<const QKeyEvent &>(*event)); }, this);
        if (dropped)
            return true;
    }
    // Other events and accepted keys go on to the base filter and from there to the field.
    return QDialog::eventFilter(watched, event);
}
