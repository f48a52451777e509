/*
 * Runs the export dialog: it lists the stored questionnaires with check boxes and sends the
 * checked ones to the handheld, optionally with the macro library. Export starts a device job
 * whose worker routine builds the plan on the interface thread, where the list and databases live,
 * then writes the device from the worker, collecting problems in a list it shares with the dialog.
 * The transfer owner hands LockDialog and ThreadDone back to this dialog: once the device answers,
 * the buttons and closing are locked, and ThreadDone reports success or the problems. Closing
 * pauses a job still waiting for the device and drops a connection left held.
 */
#include "TExportForm.h"

#include "DialogTransferOwner.h"
#include "exchange/ImportThread.h"
#include "exchange/RapiBinding.h"
#include "exchange/TransferJobs.h"
#include "platform/DatabaseError.h"
#include "platform/HelpSystem.h"
#include "platform/PromptService.h"
#include "platform/forms/CommandBoundary.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// The base is built from host before m_host moves from it, since base classes are initialised
// first; m_host keeps the databases and the job list.
TExportForm::TExportForm(Host host, QWidget *parent)
    : DeviceJobDialog(host, TimeoutInterval, parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("ExportForm"));
    setWindowTitle(QStringLiteral("Export Questionnaires"));
    resize(539, 361);

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ExportMacro = new QCheckBox(QStringLiteral("Update Macro List"), ToolBar);
    ExportMacro->setObjectName(QStringLiteral("ExportMacro"));
    ToolBar->addWidget(ExportMacro);
    // Each action and its tool button get object names, the button's being the action's name plus
    // Button.
    auto action = [this](const char *name, const QString &caption) {
        QAction *a = ToolBar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        ToolBar->widgetForAction(a)->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        return a;
    };
    ExportBtn = action("ExportBtn", QStringLiteral("Export"));
    HelpContents = action("HelpContents", QStringLiteral("Help"));
    HelpContents->setToolTip(QStringLiteral("Help Contents"));
    CloseBtn = action("CloseBtn", QStringLiteral("Close"));

    Questionnaires = new QTreeWidget(this);
    Questionnaires->setObjectName(QStringLiteral("Questionnaires"));
    Questionnaires->setRootIsDecorated(false);
    Questionnaires->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Standard"), QStringLiteral("Questions")});
    // Names that differ only at their end must still look different: the
    // name column takes the room left and elides in the middle, and the
    // whole name is the item's tip.
    Questionnaires->setTextElideMode(Qt::ElideMiddle);
    Questionnaires->header()->setStretchLastSection(false);
    Questionnaires->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The two narrow columns start at 100 pixels each, and the name column takes the rest.
    Questionnaires->header()->resizeSection(1, 100);
    Questionnaires->header()->resizeSection(2, 100);
    Questionnaires->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Questionnaires, 1);
    layout->addWidget(StatusBar);

    // Only ExportDialog status text is shown here; the RunStep call is left empty, which
    // DialogTransferOwner then skips.
    SetTransferOwner(new DialogTransferOwner({[this](StatusBarTarget bar, const QString &text) {
                                           if (bar == StatusBarTarget::ExportDialog)
                                               StatusBar->showMessage(text);
                                       },
                                       [this](ImportThread &job) { LockDialog(job); },
                                       [this](ImportThread &job) { ThreadDone(job); }, {}},
                                      this));

    CommandBoundary::Connect(ExportBtn, &QAction::triggered, this, &TExportForm::ExportClick);
    CommandBoundary::Connect(HelpContents, &QAction::triggered, this, &TExportForm::HelpContentsClick);
    CommandBoundary::Connect(CloseBtn, &QAction::triggered, this, &TExportForm::CloseClick);
    // Each firing of the timer shows the warning, and TimeoutTimer decides whether it runs again.
    CommandBoundary::Connect(Timeout, &QTimer::timeout, this, &DeviceJobDialog::TimeoutTimer);
}

TExportForm::~TExportForm() = default;

void TExportForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show the program asks for rebuilds the list; a spontaneous one from the window
    // system, such as restoring a minimised window, keeps the checks.
    if (!event->spontaneous())
        CommandBoundary::Run([this] { FormActivate(); }, this);
}

void TExportForm::FormActivate()
{
    StatusBar->showMessage(QStringLiteral("Ready"));
    // Rebuilding drops the earlier checks, and every item starts unchecked.
    Questionnaires->clear();
    // Rows follow the order of this vector, and BuildPlan relies on that when it passes row
    // indexes with the same vector.
    for (const SQList &entry : m_host.Questionnaires()) {
        auto *item = new QTreeWidgetItem(Questionnaires, {entry.Name, entry.Standard,
                                                          QString::number(entry.NumberOfQuestions)});
        item->setCheckState(0, Qt::Unchecked);
        item->setToolTip(0, entry.Name);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TExportForm::ExportClick()
{
    // Paused when the dialog closed while it waited for the device.
    if (ResumeWaitingJob()) {
        StatusBar->showMessage(QStringLiteral("Connecting to Pocket..."));
        return;
    }
    // A new export begins only when the link is usable; CheckLink has already said why when it is
    // not.
    if (!CheckLink())
        return;
    // Started before the job so the warning counts from the click; BeginWaiting keeps a timer that
    // is already running.
    Timeout->start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The failure list is shared with the worker routine so the routine never touches the dialog's
    // members from its thread; m_failures holds it until ThreadDone.
    auto failures = std::make_shared<QStringList>();
    // The routine holds the form through a QPointer, so a form deleted before the hand-over is
    // seen as null, and nothing is built.
    QPointer<TExportForm> form(this);
    const DeviceFileAccess files = m_files;
    const bool updateMacros = ExportMacro->isChecked();
    auto send = [form, files, failures, updateMacros](ImportThread &self) {
        // The files are built on the interface thread, where the list and
        // the databases live; the device is written from here. The plan and
        // its outcome are shared, not on this stack.
        auto plan = std::make_shared<HandheldExport::Plan>();
        auto built = std::make_shared<bool>(false);
        // Runs on the interface thread through Synchronize; built takes what CommandBoundary::Run
        // returns, and a form that is gone leaves it false.
        self.Synchronize([form, plan, built, updateMacros] {
            if (form)
                *built = CommandBoundary::Run([&] { *plan = form->BuildPlan(updateMacros); }, form);
        });
        if (!*built) {
            *failures << QStringLiteral("The export was interrupted.");
            return;
        }
        *failures = plan->Problems;
        ImportThread *const worker = &self;
        *failures += HandheldExport::Send(files, *plan, [worker](const QString &text) { return worker->ShowStatus(text); });
    };
    std::shared_ptr<ImportThread> job = MakeJob(tmExportQuestionnaires, -1, std::move(send));
    m_failures = failures;
    StatusBar->showMessage(QStringLiteral("Connecting to Pocket..."));
    // Start may refuse the job; the wait cursor is restored in either case.
    const bool started = m_host.Jobs->Start(job);
    QApplication::restoreOverrideCursor();
    // A refused start stops the warning and drops the shared list, so ThreadDone never sees a
    // stale one.
    if (!started) {
        Timeout->stop();
        m_failures.reset();
        return;
    }
    BeginWaiting(job);
    ExportRunning = true;
}

HandheldExport::Plan TExportForm::BuildPlan(bool updateMacros)
{
    std::vector<int> checked;
    for (int i = 0; i < Questionnaires->topLevelItemCount(); ++i)
        if (Questionnaires->topLevelItem(i)->checkState(0) == Qt::Checked)
            checked.push_back(i);
    std::vector<HandheldExport::MacroSection> macros;
    QStringList problems;
    if (updateMacros) {
        try {
            macros = HandheldExport::ReadMacroSections(*m_host.MainDB);
        } catch (const DatabaseError &e) {
            // Without the library the handheld keeps the macros it has.
            problems << QStringLiteral("The macros could not be read: ") + e.message();
            updateMacros = false;
        }
    }
    HandheldExport::Plan plan
        = HandheldExport::BuildPlan(*m_host.QuestionDB, m_host.Questionnaires(), checked, updateMacros, macros);
    // Problems reading the macros are listed before those the plan found.
    plan.Problems = problems + plan.Problems;
    return plan;
}

void TExportForm::LockDialog(ImportThread &)
{
    // Stops the time-out and sets the lock that makes done() refuse to close.
    DeviceAnswered();
    CloseBtn->setEnabled(false);
    ExportBtn->setEnabled(false);
}

void TExportForm::ThreadDone(ImportThread &)
{
    ExportRunning = false;
    EndWaiting();
    // With no shared list the export counts as interrupted.
    m_lastFailures = m_failures ? *m_failures : QStringList{QStringLiteral("The export was interrupted.")};
    m_failures.reset();
    // The link stays connected after this export, and the next close disconnects it.
    Connected = true;
    m_connectionHeld = true;
    CloseBtn->setEnabled(true);
    ExportBtn->setEnabled(true);
    if (m_lastFailures.isEmpty()) {
        MessageBox(this, QStringLiteral("Data has been exported successfully."), QStringLiteral("Data Exported"),
                   PromptService::Ok, PromptService::Exclamation);
        // The close goes through, as EndWaiting has already cleared the lock.
        close();
    } else {
        MessageBox(this,
                   QStringLiteral("The export was not complete:\n\n") + m_lastFailures.join(QStringLiteral("\n")),
                   QStringLiteral("Write Error"), PromptService::Ok, PromptService::Error);
    }
}

void TExportForm::CloseClick()
{
    close();
}

void TExportForm::done(int result)
{
    // Once the handheld has answered, the export runs to its end first.
    if (Locked())
        return;
    // ExportRunning stays true only when a paused job is kept to resume; a cancelled one has been
    // dropped.
    PauseWaitingJob();
    ExportRunning = WaitingJob() != nullptr;
    if (m_connectionHeld) {
        // The link is dropped only after an export has ended since it was last dropped.
        m_host.Link->Disconnect();
        m_connectionHeld = false;
    }
    QDialog::done(result);
}

void TExportForm::HelpContentsClick()
{
    HelpSystem::ShowTopic(HelpSystem::ExportToHandheld);
}
