#include "ImportThread.h"

#include "RapiBinding.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// One hand-over to the user-interface thread. A cancelled hand-over that has
// not begun never runs; one that has begun is waited for to its end.
struct ImportThread::HandOver
{
    std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    bool done = false;
    bool abandoned = false;
};

ImportThread::ImportThread(const RapiBinding &link, Settings settings)
    : m_link(link), m_owner(settings.Owner), m_mode(settings.Mode), m_target(settings.Target),
      m_deviceJob(settings.Mode != tmExportQuestionnaires), m_routine(std::move(settings.WorkerRoutine)),
      m_deviceRoot(std::move(settings.DeviceRoot))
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

QString ImportThread::DeviceRoot() const
{
    std::lock_guard lock(m_mutex);
    return m_deviceRoot;
}

void ImportThread::SetDeviceRoot(const QString &root)
{
    std::lock_guard lock(m_mutex);
    m_deviceRoot = root;
}

StatusBarTarget ImportThread::StatusBarFor(bool deviceJob)
{
    return deviceJob ? StatusBarTarget::ImportDialog : StatusBarTarget::ExportDialog;
}

void ImportThread::ShowTransferStatus()
{
    if (m_owner)
        m_owner->ShowTransferStatus(StatusBarFor(m_deviceJob), m_statusText);
}

bool ImportThread::ShowStatus(const QString &text)
{
    m_statusText = text;
    return Synchronize([this] { ShowTransferStatus(); });
}

bool ImportThread::Synchronize(const std::function<void()> &step)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QThread::currentThread() == app->thread()) {
        step();
        return true;
    }
    auto handOver = std::make_shared<HandOver>();
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return false;
        m_pending = handOver;
    }
    // The posted call keeps the job alive while its step runs; the job is
    // released (and joined) only after the step has ended.
    std::weak_ptr<ImportThread> weak = weak_from_this();
    QMetaObject::invokeMethod(
        app,
        [handOver, weak, step] {
            const std::shared_ptr<ImportThread> job = weak.lock();
            {
                std::lock_guard lock(handOver->mutex);
                if (handOver->abandoned || !job) {
                    handOver->abandoned = true;
                    handOver->cv.notify_all();
                    return;
                }
                handOver->started = true;
            }
            step();
            std::lock_guard lock(handOver->mutex);
            handOver->done = true;
            handOver->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handOver->mutex);
    handOver->cv.wait(lock, [&] { return handOver->done || (handOver->abandoned && !handOver->started); });
    const bool done = handOver->done;
    lock.unlock();
    std::lock_guard jobLock(m_mutex);
    m_pending.reset();
    return done && !m_cancelled;
}

bool ImportThread::InStep() const
{
    std::shared_ptr<HandOver> pending;
    {
        std::lock_guard lock(m_mutex);
        pending = m_pending;
    }
    if (!pending)
        return false;
    std::lock_guard lock(pending->mutex);
    return pending->started && !pending->done;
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
    std::lock_guard lock(m_mutex);
    if (m_pastPausePoint || m_cancelled || m_finished)
        return false;
    m_paused = true;
    return true;
}

void ImportThread::Resume(const QString &deviceRoot)
{
    std::lock_guard lock(m_mutex);
    m_deviceRoot = deviceRoot;
    m_paused = false;
    m_wake.notify_all();
}

void ImportThread::Resume()
{
    std::lock_guard lock(m_mutex);
    m_paused = false;
    m_wake.notify_all();
}

bool ImportThread::IsPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

void ImportThread::Cancel()
{
    std::shared_ptr<HandOver> pending;
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        pending = m_pending;
        m_wake.notify_all();
    }
    if (pending) {
        std::lock_guard lock(pending->mutex);
        pending->abandoned = true;
        pending->cv.notify_all();
    }
}

bool ImportThread::IsCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool ImportThread::Join(int milliseconds)
{
    if (!m_thread)
        return true;
    return m_thread->wait(milliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(milliseconds));
}

bool ImportThread::IsFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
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

bool ImportThread::PassPausePoint()
{
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return !m_paused || m_cancelled; });
    m_pastPausePoint = true;
    return !m_cancelled;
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
            if (PassPausePoint() && ShowStatus(QStringLiteral("Connected...")) && LockOwner()) {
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
        if (Connect() && PassPausePoint() && LockOwner() && ShowStatus(QStringLiteral("Exporting..."))) {
            RunRoutine();
            if (ShowStatus(QStringLiteral("Done")))
                NotifyThreadDone();
        }
        break;
    default:
        break; // Start lets no other mode through
    }
    std::lock_guard lock(m_mutex);
    m_finished = true;
}
