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

namespace {

const QString UnableToLocateText = QStringLiteral(
    "The PocketPC could not be located.\nMake sure it is connected to your computer and switched on");

} // namespace

TExportForm::TExportForm(Host host, QWidget *parent) : QDialog(parent), m_host(std::move(host)), m_files(*m_host.Link)
{
    setObjectName(QStringLiteral("ExportForm"));
    setWindowTitle(QStringLiteral("Export Questionnaires"));
    resize(539, 361);

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ExportMacro = new QCheckBox(QStringLiteral("Update Macro List"), ToolBar);
    ExportMacro->setObjectName(QStringLiteral("ExportMacro"));
    ToolBar->addWidget(ExportMacro);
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
    Questionnaires->header()->resizeSection(0, 200);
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

    Timeout = new QTimer(this);
    Timeout->setObjectName(QStringLiteral("Timeout"));
    Timeout->setInterval(TimeoutInterval);

    m_owner = new DialogTransferOwner({[this](StatusBarTarget bar, const QString &text) {
                                           if (bar == StatusBarTarget::ExportDialog)
                                               StatusBar->showMessage(text);
                                       },
                                       [this](ImportThread &job) { LockDialog(job); },
                                       [this](ImportThread &job) { ThreadDone(job); }, {}},
                                      this);

    CommandBoundary::Connect(ExportBtn, &QAction::triggered, this, &TExportForm::ExportClick);
    CommandBoundary::Connect(HelpContents, &QAction::triggered, this, &TExportForm::HelpContentsClick);
    CommandBoundary::Connect(CloseBtn, &QAction::triggered, this, &TExportForm::CloseClick);
    CommandBoundary::Connect(Timeout, &QTimer::timeout, this, &TExportForm::TimeoutTimer);
}

TExportForm::~TExportForm()
{
    if (m_exportJob)
        m_exportJob->Cancel();
}

void TExportForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CommandBoundary::Run([this] { FormActivate(); }, this);
}

void TExportForm::FormActivate()
{
    StatusBar->showMessage(QStringLiteral("Ready"));
    Questionnaires->clear();
    for (const SQList &entry : m_host.Questionnaires()) {
        auto *item = new QTreeWidgetItem(Questionnaires, {entry.Name, entry.Standard,
                                                          QString::number(entry.NumberOfQuestions)});
        item->setCheckState(0, Qt::Unchecked);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TExportForm::ExportClick()
{
    if (m_exportJob) {
        // Paused when the dialog closed while it waited for the device.
        m_exportJob->Resume();
        return;
    }
    if (!m_host.Link->IsUsable()) {
        const QString problem = m_host.Link->TakeFirstReport();
        if (!problem.isEmpty())
            MessageBox(this, problem, QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
        return;
    }
    Timeout->start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto job = std::make_shared<ImportThread>(*m_host.Link, m_host.DeviceRoot ? m_host.DeviceRoot() : QString());
    job->SetForm(m_owner);
    job->SetMode(tmExportQuestionnaires);
    job->UpdateMacroList = ExportMacro->isChecked();
    auto failures = std::make_shared<QStringList>();
    QPointer<TExportForm> form(this);
    const DeviceFileAccess files = m_files;
    job->SetWorkerRoutine([form, files, failures](ImportThread &self) {
        // The files are built on the interface thread, where the list and
        // the databases live; the device is written from here.
        auto plan = std::make_shared<HandheldExport::Plan>();
        bool built = false;
        const bool updateMacros = self.UpdateMacroList;
        self.Synchronize([form, plan, updateMacros, &built] {
            if (form)
                built = CommandBoundary::Run([&] { *plan = form->BuildPlan(updateMacros); }, form);
        });
        if (!built) {
            *failures << QStringLiteral("The export was interrupted.");
            return;
        }
        *failures = plan->Problems;
        *failures += HandheldExport::Send(files, *plan, [&self](const QString &text) { return self.ShowStatus(text); });
    });
    m_exportJob = job;
    m_failures = failures;
    m_deviceAnswered = false;
    StatusBar->showMessage(QStringLiteral("Connecting to Pocket..."));
    const bool started = m_host.Jobs->Start(job);
    QApplication::restoreOverrideCursor();
    if (!started) {
        Timeout->stop();
        m_exportJob.reset();
        m_failures.reset();
        return;
    }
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
    plan.Problems = problems + plan.Problems;
    return plan;
}

void TExportForm::LockDialog(ImportThread &)
{
    Timeout->stop();
    m_deviceAnswered = true;
    m_locked = true;
    CloseBtn->setEnabled(false);
    ExportBtn->setEnabled(false);
}

void TExportForm::ThreadDone(ImportThread &)
{
    ExportRunning = false;
    m_exportJob.reset();
    m_lastFailures = m_failures ? *m_failures : QStringList{QStringLiteral("The export was interrupted.")};
    m_failures.reset();
    Timeout->stop();
    Connected = true;
    m_connectionHeld = true;
    m_locked = false;
    CloseBtn->setEnabled(true);
    ExportBtn->setEnabled(true);
    if (m_lastFailures.isEmpty()) {
        MessageBox(this, QStringLiteral("Data has been exported successfully."), QStringLiteral("Data Exported"),
                   PromptService::Ok, PromptService::Exclamation);
        close();
    } else {
        MessageBox(this,
                   QStringLiteral("The export was not complete:\n\n") + m_lastFailures.join(QStringLiteral("\n")),
                   QStringLiteral("Write Error"), PromptService::Ok, PromptService::Error);
    }
}

void TExportForm::TimeoutTimer()
{
    Timeout->stop();
    MessageBox(this, UnableToLocateText, QStringLiteral("Unable to Locate"), PromptService::Ok, PromptService::NoIcon);
    // Only an export that still waits for the device is worth another warning.
    if (ExportRunning && !m_deviceAnswered && m_exportJob && !m_exportJob->IsPaused() && isVisible())
        Timeout->start();
}

void TExportForm::CloseClick()
{
    close();
}

void TExportForm::done(int result)
{
    // Once the handheld has answered, the export runs to its end first.
    if (m_locked)
        return;
    if (ExportRunning && m_exportJob)
        m_exportJob->Pause();
    Timeout->stop();
    if (m_connectionHeld) {
        m_host.Link->Disconnect();
        m_connectionHeld = false;
    }
    QDialog::done(result);
}

void TExportForm::HelpContentsClick()
{
    HelpSystem::ShowTopic(HelpSystem::ExportToHandheld);
}
