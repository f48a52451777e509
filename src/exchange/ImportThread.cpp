#include "ImportThread.h"

#include "RapiBinding.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

ImportThread::ImportThread(const RapiBinding &link, Settings settings)
    : m_link(link), m_owner(settings.Owner), m_mode(settings.Mode), m_target(settings.Target),
      m_routine(std::move(settings.WorkerRoutine)),
      m_control(std::move(settings.DeviceRoot))
{
}

ImportThread::~ImportThread()
{
    Cancel();
    Join();
}

void ImportThread::OnFinished(QObject *context, std::function<void()> call)
{
    m_finishCalls.push_back({context, std::move(call)});
}

StatusBarTarget ImportThread::StatusBarFor(bool deviceJob)
{
    return deviceJob ? StatusBarTarget::ImportDialog : StatusBarTarget::ExportDialog;
}

void ImportThread::ShowTransferStatus()
{
    // A device job's status texts go to the import dialog, the export's to
    // the export dialog.
    if (m_owner)
        m_owner->ShowTransferStatus(StatusBarFor(m_mode != tmExportQuestionnaires), m_statusText);
}

bool ImportThread::ShowStatus(const QString &text)
{
    m_statusText = text;
    return Synchronize([this] { ShowTransferStatus(); });
}

bool ImportThread::Synchronize(const std::function<void()> &step)
{
    return m_control.Synchronize(step, weak_from_this());
}

bool ImportThread::Start()
{
    if (m_thread || m_mode > tmExportQuestionnaires || m_mode < tmListProjects || !m_link.IsUsable())
        return false;
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;
    if (weak_from_this().expired())
        return false; // hand-overs need the job held by a shared pointer
    m_thread.reset(QThread::create([this] { Execute(); }));
    for (FinishCall &finish : m_finishCalls) {
        if (finish.context)
            QObject::connect(m_thread.get(), &QThread::finished, finish.context, std::move(finish.call),
                             Qt::QueuedConnection);
    }
    m_finishCalls.clear();
    // Normal priority: a higher one needs privileges and gains nothing, as
    // the worker spends its time waiting for the device or the hand-overs.
    m_thread->start(QThread::NormalPriority);
    return true;
}

bool ImportThread::Pause()
{
    if (m_mode != tmListProjects && m_mode != tmExportQuestionnaires)
        return false; // only a listing or an export waits for the device with its dialog open
    return m_control.Pause();
}

bool ImportThread::Join(int milliseconds)
{
    if (!m_thread)
        return true;
    return m_thread->wait(milliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(milliseconds));
}

bool ImportThread::Connect()
{
    // The wait starts over when the folder is changed meanwhile (a paused
    // job resumed after the preferences were changed).
    for (;;) {
        const QString root = DeviceRoot();
        if (m_link.Connect(root, [this, &root] { return IsCancelled() || DeviceRoot() != root; }))
            return true;
        if (IsCancelled() || DeviceRoot() == root)
            return false;
    }
}

bool ImportThread::Step(TransferStep step)
{
    return Synchronize([this, step] {
        if (m_owner)
            m_owner->RunStep(*this, step);
    });
}

bool ImportThread::LockOwner()
{
    return Synchronize([this] {
        if (m_owner)
            m_owner->LockDialog(*this);
    });
}

bool ImportThread::NotifyThreadDone()
{
    return Synchronize([this] {
        if (m_owner)
            m_owner->ThreadDone(*this);
    });
}

void ImportThread::RunRoutine()
{
    if (m_routine)
        m_routine(*this);
}

void ImportThread::Execute()
{
    // Each mode stops at the first step refused because the job was
    // cancelled; a step that runs, runs in the order below.
    switch (m_mode) {
    case tmListProjects:
        if (Connect()) {
            if (m_control.PassPausePoint() && ShowStatus(QStringLiteral("Connected...")) && LockOwner()) {
                RunRoutine();
                NotifyThreadDone();
            }
            m_link.Disconnect();
        }
        break;
    case tmQuerySurvey:
        if (Connect() && ShowStatus(QStringLiteral("Querying...")) && Step(TransferStep::ReadSurveyHeader)
            && ShowStatus(QStringLiteral("Done")))
            Step(TransferStep::DisplaySurveyInfo);
        break;
    case tmQueryProject:
        if (Connect() && ShowStatus(QStringLiteral("Querying project...")) && Step(TransferStep::QueryProjectSurveys))
            ShowStatus(QStringLiteral("Done"));
        break;
    case tmImportSurvey:
    case tmImportProject: {
        if (!Connect())
            break;
        const bool project = m_mode == tmImportProject;
        if (ShowStatus(project ? QStringLiteral("Importing Project") : QStringLiteral("Import Selected Response"))
            && Step(project ? TransferStep::ImportProjectSurveys : TransferStep::ImportSurveyFile)
            && ShowStatus(QStringLiteral("Done")))
            Step(TransferStep::ImportCompleted);
        break;
    }
    case tmExportQuestionnaires:
        if (Connect() && m_control.PassPausePoint() && LockOwner() && ShowStatus(QStringLiteral("Exporting..."))) {
            RunRoutine();
            if (ShowStatus(QStringLiteral("Done")))
                NotifyThreadDone();
        }
        break;
    default:
        break; // Start lets no other mode through
    }
    m_control.MarkFinished();
}
