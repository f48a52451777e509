// The main window's own commands: child windows, Window and Help menus,
// preferences, recent lists, web resources, project files and the merge action.
#include "TMainForm.h"

#include "platform/forms/CommandBoundary.h"
#include "platform/forms/MdiChild.h"
#include "questionnaires/forms/QuestionnaireChild.h"
#include "TAboutBox.h"
#include "TPreferencesForm.h"
#include "app/AppServices.h"
#include "projects/DatabaseLocations.h"
#include "exchange/forms/ExchangeCommands.h"
#include "projects/forms/ProjectCommands.h"
#include "projects/ProjectDatabaseTransfer.h"
#include "questionnaires/forms/QuestionnaireCommands.h"
#include "app/WebAddress.h"
#include "platform/PromptService.h"
#include "settings/SettingsDefaults.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

// Puts the child in a new sub-window that is deleted when closed, places it by the cascade rule
// below, makes it the active window with the focus, and refreshes the menus. The destroyed hook
// keeps the menus correct after the window is gone.
void TMainForm::AddChild(MdiChild *child)
{
    QMdiSubWindow *window = MdiArea->addSubWindow(child);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Once a child is gone the Window menu and the save commands follow.
    connect(window, &QObject::destroyed, this, [self = QPointer<TMainForm>(this)] {
        // The main window may already be gone when a child is destroyed, which the QPointer
        // catches. The update is deferred to the event loop so it runs after the destruction has
        // finished, not partway through it.
        if (self)
            QTimer::singleShot(0, self, &TMainForm::UpdateMenuItems);
    });
    // Each new window stands a title bar below and right of the last one
    // placed, starting again at the corner when it would leave the frame.
    int placed = 0;
    // Only windows that can be seen in the frame count towards the offset. Minimised or hidden
    // ones, and the new window itself, are skipped.
    for (QMdiSubWindow *other : MdiArea->subWindowList()) {
        if (other != window && !other->isHidden() && !other->isMinimized())
            ++placed;
    }
    const QSize frame = MdiArea->viewport()->size();
    const int step = cascadeStep();
    // This is how many offsets fit before the placement wraps to the corner. With an 800x600
    // viewport and a step of 24, fit is 300 / 24 = 12, so the thirteenth placed window goes back
    // to (0,0). qMax keeps fit at 1 when the viewport is tiny, so the modulo below never divides
    // by zero.
    const int fit = qMax(1, qMin(frame.width(), frame.height()) / 2 / step);
    // With three windows already placed and a step of 24, the new one goes to (72,72).
    window->move(QPoint(step, step) * (placed % fit));
    window->show();
    // On top and active: every Edit command acts on it until another is chosen.
    window->raise();
    MdiArea->setActiveSubWindow(window);
    // The focus too: when the main window is active again after the dialog
    // that opened this one, the focus goes back here, not into the window
    // that had it before (which would become the active one again).
    child->setFocus(Qt::OtherFocusReason);
    UpdateMenuItems();
}

// The offset used both when placing new windows and by Window > Cascade, so the two line up. It is
// the style's title-bar height for the MDI area plus 4 pixels.
int TMainForm::cascadeStep() const
{
    return style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, MdiArea) + 4;
}

// Null when there is no current window, when it is hidden (closed and waiting for deletion), or
// when its widget is not an MdiChild.
MdiChild *TMainForm::ActiveChild() const
{
    // The current child stays current while a modal dialog has the focus.
    QMdiSubWindow *window = MdiArea->currentSubWindow();
    if (!window || window->isHidden())
        return nullptr;
    return qobject_cast<MdiChild *>(window->widget());
}

// Restores, raises and activates the visible sub-window holding the child. Does nothing if no such
// window is found.
void TMainForm::ActivateChild(MdiChild *child)
{
    for (QMdiSubWindow *window : MdiArea->subWindowList()) {
        if (window->widget() == child && !window->isHidden()) {
            if (window->isMinimized())
                window->showNormal();
            window->raise();
            MdiArea->setActiveSubWindow(window);
            child->setFocus(Qt::OtherFocusReason); // see AddChild
            return;
        }
    }
}

// Visible children in the MDI area's list order. The Window menu numbers them in this order, and
// their count decides whether the window items are enabled.
QList<MdiChild *> TMainForm::Children() const
{
    QList<MdiChild *> children;
    for (QMdiSubWindow *window : MdiArea->subWindowList()) {
        if (window->isHidden())
            continue; // closed, waiting to be deleted
        if (auto *child = qobject_cast<MdiChild *>(window->widget()))
            children.append(child);
    }
    return children;
}

// Save and Save As are enabled only while the active child is a questionnaire.
void TMainForm::UpdateSaveCommands()
{
    const bool questionnaire = qobject_cast<QuestionnaireChild *>(ActiveChild()) != nullptr;
    for (QAction *action : std::as_const(m_saveCommands))
        action->setEnabled(questionnaire);
}

void TMainForm::UpdateMenuItems()
{
    const bool children = !Children().isEmpty();
    for (QAction *action : std::as_const(m_windowItems))
        action->setEnabled(children);
    UpdateSaveCommands();
}

// The project dock is given a width of 241 only the first time a project opens, so later opens
// keep the width the user chose. Which context popup is used follows the open state, and the merge
// commands are re-checked because the tree's contents change with it.
void TMainForm::UpdateProjectCommands()
{
    const bool open = m_projects && m_projects->IsProjectOpen();
    ProjectDocumentWindow->setVisible(open);
    if (open && !m_projectWindowSized) {
        resizeDocks({ProjectDocumentWindow}, {241}, Qt::Horizontal);
        m_projectWindowSized = true;
    }
    for (QAction *action : std::as_const(m_closeProjectCommands))
        action->setEnabled(open);
    for (QAction *action : std::as_const(m_surveyCommands))
        action->setEnabled(open);
    m_currentPopup = open ? ProjectPopup : MainPopup;
    ProjectTreeChange();
}

// Accepts only ids from MergeFieldCommandBase up to MergeFieldCount beyond it. The questionnaire
// receives the offset, so MergeFieldCommandBase + 2 inserts merge field 2. It is ignored unless
// the active child is a questionnaire.
void TMainForm::WMCommand(int command)
{
    if (command < MergeFieldCommandBase || command >= MergeFieldCommandBase + MergeFieldCount)
        return;
    if (auto *questionnaire = qobject_cast<QuestionnaireChild *>(ActiveChild()))
        CommandBoundary::Run([&] { questionnaire->InsertMergeField(command - MergeFieldCommandBase); }, this);
}

// Closing a window that is marked delete-on-close deletes it, and its destroyed hook from AddChild
// then updates the menus.
void TMainForm::FileCloseItemClick()
{
    QMdiSubWindow *window = MdiArea->currentSubWindow();
    if (window && !window->isHidden())
        window->close();
}

// Save goes to any kind of child. Save As, below, is offered to questionnaires only.
void TMainForm::FileSaveItemClick()
{
    if (MdiChild *child = ActiveChild())
        CommandBoundary::Run([child] { child->Save(); }, this);
}

void TMainForm::FileSaveAsItemClick()
{
    if (auto *questionnaire = qobject_cast<QuestionnaireChild *>(ActiveChild()))
        CommandBoundary::Run([questionnaire] { questionnaire->SaveAs(); }, this);
}

void TMainForm::FileExitItemClick()
{
    close();
}

// Works on the visible, non-minimised windows from bottom to top of the stacking order. Raising
// each one in turn leaves the previous top window in front, and it is made active at the end. The
// shared size shrinks by one step per extra window but never below two thirds of the frame. With a
// 900x600 frame, a step of 24 and 4 windows, the size is 828x528 at offsets 0 to 72. With 20
// windows it is 600x400, and the tenth window wraps back to the corner because 216+400 > 600.
void TMainForm::WindowCascadeItemClick()
{
    // Overlapping, a title bar apart, the active one in front. Each keeps a
    // size the user can work in: at least two thirds of the frame.
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : MdiArea->subWindowList(QMdiArea::StackingOrder)) {
        if (!window->isHidden() && !window->isMinimized())
            windows.append(window);
    }
    if (windows.isEmpty())
        return;
    const QSize frame = MdiArea->viewport()->size();
    const int step = cascadeStep();
    const int n = int(windows.size());
    const int width = qMax(frame.width() - (n - 1) * step, frame.width() * 2 / 3);
    const int height = qMax(frame.height() - (n - 1) * step, frame.height() * 2 / 3);
    QPoint at(0, 0);
    for (QMdiSubWindow *window : std::as_const(windows)) {
        // Restored first so the window can take the cascade size.
        if (window->isMaximized())
            window->showNormal();
        if (at.x() + width > frame.width() || at.y() + height > frame.height())
            at = QPoint(0, 0);
        window->setGeometry(QRect(at, QSize(width, height)));
        window->raise();
        at += QPoint(step, step);
    }
    MdiArea->setActiveSubWindow(windows.last());
}

// Called to refresh the menu's list: the separator and window entries from the last rebuild are
// deleted and made again. The entry for the active child is checked. Each entry holds a QPointer,
// so picking an entry whose child has since been deleted does nothing.
void TMainForm::RebuildWindowList()
{
    qDeleteAll(m_windowListItems);
    m_windowListItems.clear();
    const QList<MdiChild *> children = Children();
    if (children.isEmpty())
        return;
    MdiChild *active = ActiveChild();
    m_windowListItems.append(m_windowMenu->addSeparator());
    int number = 0;
    for (MdiChild *child : children) {
        ++number;
        QString title = child->windowTitle();
        // Doubled so that an ampersand in a title shows as itself instead of marking a shortcut.
        // For example, "R&D" becomes "R&&D".
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Only entries 1 to 9 get a keyboard mnemonic. Entry 10 onwards is plain text.
        QAction *item = m_windowMenu->addAction(number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                                            : QStringLiteral("%1 %2").arg(number).arg(title));
        item->setCheckable(true);
        item->setChecked(child == active);
        QPointer<MdiChild> target(child);
        CommandBoundary::Connect(item, &QAction::triggered, this, [this, target] {
            if (target)
                ActivateChild(target);
        });
        m_windowListItems.append(item);
    }
}

void TMainForm::WindowTileItemClick()
{
    MdiArea->tileSubWindows();
}

// The next minimised window is placed at x, and x then moves on by its width. With a 500-pixel
// viewport and 160-pixel windows, the fourth would end at 640, so it starts again at x = 0 on the
// same line. The x > 0 test places the first window at 0 even when it is wider than the viewport.
void TMainForm::WindowArrangeItemClick()
{
    // Minimised children in a row along the bottom of the frame.
    int x = 0;
    for (QMdiSubWindow *window : MdiArea->subWindowList()) {
        if (window->isHidden() || !window->isMinimized())
            continue;
        const QSize size = window->size();
        if (x > 0 && x + size.width() > MdiArea->viewport()->width())
            x = 0;
        window->move(x, MdiArea->viewport()->height() - size.height());
        x += size.width();
    }
}

// Minimises every visible window, walking the list from last to first.
void TMainForm::WindowMinimizeItemClick()
{
    const QList<QMdiSubWindow *> windows = MdiArea->subWindowList();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (!(*it)->isHidden())
            (*it)->showMinimized();
    }
}

// The shared About box gets the program title again each time before it is shown modally.
void TMainForm::HelpAboutItemClick()
{
    TAboutBox &box = *AboutBox();
    box.ProgramTitle = ProgramName;
    box.exec();
}

void TMainForm::Contents1Click()
{
    // ShowOutcome reports the result of trying to open the help contents.
    ShowOutcome(this, AppServices::Current().OpenHelpContents());
}

void TMainForm::SearchforHelpon1Click()
{
    ShowOutcome(this, AppServices::Current().OpenHelpIndex());
}

void TMainForm::EmailTechnicalSupportMenuItemClick()
{
    if (!AppServices::Current().OpenMail(QString::fromLatin1(SettingsDefaults::SupportMailAddress)))
        MessageBox(this, QStringLiteral("Cannot open default mail client."), QStringLiteral("Error"), PromptService::Ok,
                   PromptService::Error);
}

void TMainForm::VelmorasWebSite1Click()
{
    if (!AppServices::Current().OpenWeb(QString::fromLatin1(SettingsDefaults::WebSite)))
        MessageBox(this, QStringLiteral("Cannot open default browser."), QStringLiteral("Error"), PromptService::Ok,
                   PromptService::Error);
}

// The tag indexes the stored addresses, and value() gives an empty string when the tag is out of
// range. Browsable also gives an empty string for anything it will not hand on. Both cases show
// the same error as a browser that fails to open.
void TMainForm::SelectResourceClick(int tag)
{
    // Only web pages are handed on: the addresses are typed by the user.
    const QString address = WebAddress::Browsable(Settings.ResourceURLs.value(tag));
    if (address.isEmpty() || !AppServices::Current().OpenWeb(address))
        MessageBox(this, QStringLiteral("Cannot open default browser."), QStringLiteral("Error"), PromptService::Ok,
                   PromptService::Error);
}

// The form needs the store before FormActivate and exec. It writes the settings to the store
// itself on OK, and a cancelled dialog leaves the program's settings as they were.
void TMainForm::PreferencesMenuItemClick()
{
    TPreferencesForm &form = *PreferencesForm();
    form.SetStore(m_store.get());
    form.FormActivate(Settings);
    if (form.exec() != QDialog::Accepted)
        return;
    ApplyPreferences(form.Result());
}

// The tag indexes the recent-templates list. A false return from Run ends the command without a
// further message. A questionnaire that cannot be found is reported and not added to the recent
// list again.
void TMainForm::TemplateOptionOneClick(int tag)
{
    if (!m_questionnaires || tag < 0 || tag >= m_recent.Templates().size())
        return;
    const QString name = RecentLists::TemplateName(m_recent.Templates().at(tag));
    bool opened = false;
    if (!CommandBoundary::Run([&] { opened = m_questionnaires->OpenStoredQuestionnaire(name); }, this))
        return;
    if (!opened) {
        MessageBox(this, QStringLiteral("Can not find questionnaire database entry."), QStringLiteral("Error"),
                   PromptService::Ok, PromptService::Error);
        return;
    }
    AddRecentItem(name, RecentLists::QuestionnaireKind, name);
}

// The exception is caught here rather than by CommandBoundary, so its text can go into one message
// that names the project. Cancelled and NotFound return early. A successful open and a Failed one
// both reach AddRecentItem.
void TMainForm::ProjectOptionOneClick(int tag)
{
    if (!m_projects || tag < 0 || tag >= m_recent.Projects().size())
        return;
    const QString name = m_recent.Projects().at(tag);
    ProjectCommands::OpenResult result = ProjectCommands::OpenResult::Failed;
    QString reason;
    try {
        result = m_projects->OpenRecentProject(name);
    } catch (...) {
        // Told in the one message below, with the project's name.
        reason = CommandBoundary::MessageOf(std::current_exception());
    }
    if (result == ProjectCommands::OpenResult::Cancelled)
        return; // a survey window kept the open project
    if (result == ProjectCommands::OpenResult::NotFound) {
        MessageBox(this, QStringLiteral("Can not find project database directory."), QStringLiteral("Error"),
                   PromptService::Ok, PromptService::Error);
        return;
    }
    if (result == ProjectCommands::OpenResult::Failed) {
        QString text = QStringLiteral("Project '%1' could not be opened.").arg(name);
        if (!reason.isEmpty())
            text += QStringLiteral("\n\n") + reason;
        MessageBox(this, text, QString(), PromptService::Ok, PromptService::Error);
    }
    AddRecentItem(name, RecentLists::ProjectKind, QString());
    // Close Project and the project window follow whether a project is open
    // now; a failed open leaves none.
    UpdateProjectCommands();
}

// The chosen file is checked by CheckImport, which is given a test for project names that are
// already registered. A file that passes has its project name and directory added as a project
// entry, and a file that fails shows the check's message.
void TMainForm::ImportProjectMenuItemClick()
{
    if (!m_projects)
        return;
    PromptService::FileDialog dialog;
    dialog.caption = QStringLiteral("Select Project to Import");
    dialog.directory = Settings.ProjectDirectory;
    dialog.filter = QStringLiteral("Project|*.mdb");
    dialog.defaultSuffix = QStringLiteral("mdb");
    const QString file = PromptService::Current().OpenFileName(this, dialog);
    if (file.isEmpty())
        return;
    const ProjectDatabaseTransfer::ImportCheck check = ProjectDatabaseTransfer::CheckImport(
        file, [this](const QString &name) { return m_projects->HasProject(name); });
    if (!check.ok) {
        MessageBox(this, check.message, QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
        return;
    }
    CommandBoundary::Run([&] { m_projects->AddProjectEntry(check.projectName, check.directory); }, this);
}

// No project chosen ends the command quietly. The database file of the chosen project must exist
// before the user is asked for a target. mustExist is false because the target is usually a new
// file, and the copy's failure text is appended to the error.
void TMainForm::ExportProjectMenuItemClick()
{
    if (!m_projects)
        return;
    std::optional<ProjectCommands::Location> project;
    if (!CommandBoundary::Run([&] { project = m_projects->SelectProjectForExport(); }, this) || !project)
        return;
    const QString source = DatabaseLocations::ProjectDatabaseFile(project->directory, project->name);
    if (!QFileInfo(source).isFile()) {
        MessageBox(this, QStringLiteral("Can not find project database file."), QStringLiteral("Error"),
                   PromptService::Ok, PromptService::Error);
        return;
    }
    PromptService::FileDialog dialog;
    dialog.caption = QStringLiteral("Specify File for Exported Project");
    dialog.directory = Settings.ProjectDirectory;
    dialog.filter = QStringLiteral("Projects|*.mdb");
    dialog.defaultSuffix = QStringLiteral("mdb");
    dialog.mustExist = false;
    const QString target = PromptService::Current().SaveFileName(this, dialog);
    if (target.isEmpty())
        return;
    QString reason;
    if (!ProjectDatabaseTransfer::Export(source, target, &reason)) {
        QString text = QStringLiteral("Can not copy project database file to exported file.");
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
        MessageBox(this, text, QStringLiteral("Error"));
    }
}

// Judged only by depth in the tree. A top-level node with children is a project with surveys, and
// a second-level node is one survey. A childless top-level node, a null node and anything deeper
// are not mergeable.
bool TMainForm::IsMergeable(const QTreeWidgetItem *node)
{
    if (!node)
        return false;
    const QTreeWidgetItem *parent = node->parent();
    if (!parent)
        return node->childCount() > 0; // the project with its surveys
    return parent->parent() == nullptr; // one survey
}

// Only a missing selection is reported. If the exchange module lacks MergeSelection, or the node
// fails IsMergeable, the command ends silently.
void TMainForm::ESAMergeExecute()
{
    QTreeWidgetItem *node = ProjectTree->currentItem();
    if (!node) {
        MessageBox(this, QStringLiteral("Select a survey to merge."), QStringLiteral("Error No Survey Selected"),
                   PromptService::Ok, PromptService::Error);
        return;
    }
    if (m_exchange && m_exchange->Provides(ExchangeCommands::Command::MergeSelection) && IsMergeable(node))
        CommandBoundary::Run([this] { m_exchange->MergeSelection(); }, this);
}

// The same test as ESAMergeExecute, used to enable both the toolbar action and the survey popup's
// merge item.
void TMainForm::ProjectTreeChange()
{
    const bool mergeable = m_exchange && m_exchange->Provides(ExchangeCommands::Command::MergeSelection)
                           && IsMergeable(ProjectTree->currentItem());
    ESAMerge->setEnabled(mergeable);
    if (m_mergeSurveyItem)
        m_mergeSurveyItem->setEnabled(mergeable);
}

// A context menu is built only while a project is open. A survey node gets open, merge and delete.
// The project node gets new survey, merge when it has surveys, and close project.
void TMainForm::ProjectTreeMouseUp(const QPoint &position)
{
    // The node under the pointer becomes the selection the commands act on.
    QTreeWidgetItem *node = ProjectTree->itemAt(position);
    if (!node || !m_projects || !m_projects->IsProjectOpen())
        return;
    ProjectTree->setCurrentItem(node);
    ProjectTreePopup->clear();
    if (node->parent()) {
        ProjectTreePopup->addAction(m_openSurveyItem);
        ProjectTreePopup->addAction(m_mergeSurveyItem);
        ProjectTreePopup->addAction(m_deleteSurveyItem);
    } else {
        ProjectTreePopup->addAction(m_newSurveyItem);
        if (node->childCount() > 0)
            ProjectTreePopup->addAction(ESAMerge);
        ProjectTreePopup->addSeparator();
        ProjectTreePopup->addAction(m_closeProjectItem);
    }
    ProjectTreePopup->popup(ProjectTree->viewport()->mapToGlobal(position));
}
