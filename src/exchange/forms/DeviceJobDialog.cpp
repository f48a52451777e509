/*
 * Keeps the device-job state that the import and export dialogs share: one job waiting for the
 * handheld, a repeating time-out warning while it waits, and a lock once the device answers. A
 * dialog calls MakeJob, starts the job, then BeginWaiting; DeviceAnswered stops the warnings and
 * locks, and EndWaiting frees the dialog again. On closing, PauseWaitingJob pauses a job that
 * still waits, and ResumeWaitingJob lets it go on with the device folder as it stands then. The
 * destructor cancels a waiting job so it stops waiting on a dialog that is gone.
 */
#include "DeviceJobDialog.h"

#include "DialogTransferOwner.h"
#include "exchange/ImportThread.h"
#include "exchange/RapiBinding.h"
#include "platform/PromptService.h"

#include <QTimer>

namespace {

const QString UnableToLocateText = QStringLiteral(
    "The PocketPC could not be located.\nMake sure it is connected to your computer and switched on");

} // namespace

DeviceJobDialog::DeviceJobDialog(const DeviceHost &host, int timeoutInterval, QWidget *parent)
    : QDialog(parent), m_device(host), m_files(*m_device.Link)
{
    Timeout = new QTimer(this);
    Timeout->setObjectName(QStringLiteral("Timeout"));
    // The timer is only set up here; the dialog connects its timeout signal to TimeoutTimer and
    // starts it.
    Timeout->setInterval(timeoutInterval);
}

DeviceJobDialog::~DeviceJobDialog()
{
    // A job outliving the dialog finds its owner gone; end its waits now.
    if (m_waitingJob)
        m_waitingJob->Cancel();
}

bool DeviceJobDialog::CheckLink()
{
    if (m_device.Link->IsUsable())
        return true;
    // Every attempt says why nothing happens.
    MessageBox(this, m_device.Link->Problem(), QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
    return false;
}

QString DeviceJobDialog::CurrentDeviceRoot() const
{
    // An empty DeviceRoot callback gives an empty folder instead of calling an empty
    // std::function, which would throw.
    return m_device.DeviceRoot ? m_device.DeviceRoot() : QString();
}

std::shared_ptr<ImportThread> DeviceJobDialog::MakeJob(TransferMode mode, qint32 target,
                                                      std::function<void(ImportThread &)> workerRoutine)
{
    // Each job gets the dialog's transfer owner, the mode, the target (-1 by default) and the
    // device folder as the preferences name it at this moment.
    return std::make_shared<ImportThread>(
        *m_device.Link, ImportThread::Settings{m_owner, mode, target, CurrentDeviceRoot(), std::move(workerRoutine)});
}

bool DeviceJobDialog::ResumeWaitingJob()
{
    if (!m_waitingJob)
        return false;
    // The time-out is not started again: it warned during this wait already.
    m_waitingJob->Resume(CurrentDeviceRoot());
    return true;
}

void DeviceJobDialog::BeginWaiting(const std::shared_ptr<ImportThread> &job)
{
    m_waitingJob = job;
    m_deviceAnswered = false;
    // A timer the caller has already started keeps running, so the warning still counts from the
    // first start.
    if (!Timeout->isActive())
        Timeout->start();
}

void DeviceJobDialog::DeviceAnswered()
{
    Timeout->stop();
    m_deviceAnswered = true;
    m_locked = true;
}

void DeviceJobDialog::EndWaiting()
{
    Timeout->stop();
    m_waitingJob.reset();
    m_locked = false;
}

void DeviceJobDialog::PauseWaitingJob()
{
    // A locked job is left to finish. An unlocked one that Pause refuses is cancelled and dropped,
    // so a later ResumeWaitingJob finds nothing and starts afresh.
    if (m_waitingJob && !m_locked && !m_waitingJob->Pause()) {
        m_waitingJob->Cancel();
        m_waitingJob.reset();
    }
    Timeout->stop();
}

void DeviceJobDialog::TimeoutTimer()
{
    Timeout->stop();
    MessageBox(this, UnableToLocateText, QStringLiteral("Unable to Locate"), PromptService::Ok, PromptService::NoIcon);
    // Only a job that still waits for the device is worth another warning.
    if (m_waitingJob && !m_deviceAnswered && !m_waitingJob->IsPaused() && isVisible())
        Timeout->start();
}
