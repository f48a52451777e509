#pragma once

#include "exchange/DeviceFileAccess.h"
#include "exchange/TransferMode.h"
#include "questionnaires/QuestionnaireModel.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class DialogTransferOwner;
class ImportThread;
class QTimer;
class RapiBinding;
class TransferJobs;

// What the import and export dialogs share about their device jobs: the
// link and where the jobs run, the time-out warning while a job waits for
// the handheld, the pause of a waiting job when the dialog closes and its
// resumption (with the device folder the preferences name now), the lock
// once the handheld has answered, and the link's problem on every attempt.
class DeviceJobDialog : public QDialog
{
    Q_OBJECT
public:
    struct DeviceHost
    {
        const RapiBinding *Link = nullptr;
        TransferJobs *Jobs = nullptr;
        std::function<QString()> DeviceRoot;
        std::function<const std::vector<SQList> &()> Questionnaires;
    };

    QTimer *Timeout;
    bool Connected = false;

    bool Locked() const { return m_locked; }

    // Warns that the handheld cannot be found; warns again after another
    // interval while the waiting job still waits and the dialog shows.
    void TimeoutTimer();

protected:
    DeviceJobDialog(const DeviceHost &host, int timeoutInterval, QWidget *parent);
    ~DeviceJobDialog() override;

    // The dialog's transfer owner, made by the dialog with its own calls.
    void SetTransferOwner(DialogTransferOwner *owner) { m_owner = owner; }
    DialogTransferOwner *TransferOwnerOf() const { return m_owner; }

    // False, after saying why, when the link library cannot be used.
    bool CheckLink();
    QString CurrentDeviceRoot() const;
    std::shared_ptr<ImportThread> MakeJob(TransferMode mode, qint32 target = -1,
                                          std::function<void(ImportThread &)> workerRoutine = {});

    // The listing or export that waits for the handheld with the dialog open.
    const std::shared_ptr<ImportThread> &WaitingJob() const { return m_waitingJob; }
    // A waiting job paused when the dialog closed goes on, waiting for the
    // folder named now. False when there is none.
    bool ResumeWaitingJob();
    // After the job has started: it is the waiting job and the time-out runs.
    void BeginWaiting(const std::shared_ptr<ImportThread> &job);
    // The handheld has answered: no more warnings, and the dialog is locked.
    void DeviceAnswered();
    // The waiting job has ended (or was given up): the dialog is free again.
    void EndWaiting();
    // Closing: a job still waiting for the handheld is paused; one past
    // that point but not yet locked is ended, as nobody would see it.
    void PauseWaitingJob();

    DeviceHost m_device;
    DeviceFileAccess m_files;

private:
    DialogTransferOwner *m_owner = nullptr;
    std::shared_ptr<ImportThread> m_waitingJob;
    bool m_deviceAnswered = false;
    bool m_locked = false;
};
