#pragma once

#include "JobControl.h"
#include "TransferMode.h"
#include "TransferOwner.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class QThread;
class RapiBinding;

// One handheld transfer job. It runs its steps on a thread of its own and
// hands every step that touches a form, a dataset or the open project to
// the user-interface thread (Synchronize), waiting until it has run.
//
// A job keeps no pointer into its owner's tree or lists: it holds an index
// (its target) that the steps on the user-interface thread look up, and the
// owner as a guarded pointer. Jobs are held by shared pointers and
// destroyed on the user-interface thread only; destroying a job cancels and
// joins its thread first. What the worker and the user-interface thread
// share while it runs is its JobControl.
class ImportThread : public std::enable_shared_from_this<ImportThread>
{
public:
    // What a job is given before it starts; fixed for its run.
    struct Settings
    {
        TransferOwner *Owner = nullptr; // the dialog it reports to
        TransferMode Mode = tmListProjects;
        qint32 Target = -1; // the owner's index of a listed survey, or of a project's group of them
        // The folder that stands for the handheld, as the settings name it now.
        QString DeviceRoot;
        // The work a listing (reading the project listing) or an export
        // (writing the device files) does on the worker thread after LockDialog.
        std::function<void(ImportThread &)> WorkerRoutine;
    };

    // link: the process's one binding of the handheld link.
    ImportThread(const RapiBinding &link, Settings settings);
    ~ImportThread();
    ImportThread(const ImportThread &) = delete;
    ImportThread &operator=(const ImportThread &) = delete;

    // Called on context's thread once the job's thread has ended. Made
    // before Start, so the end of even the shortest job is never missed.
    void OnFinished(QObject *context, std::function<void()> call);

    // Null once the owner is gone.
    TransferOwner *Owner() const { return m_owner.data(); }
    TransferMode Mode() const { return m_mode; }
    qint32 Target() const { return m_target; }

    // The folder the job waits for. A job still waiting for the device
    // follows a change at once (a paused job is given the current setting
    // when it resumes).
    QString DeviceRoot() const { return m_control.DeviceRoot(); }

    const RapiBinding &Link() const { return m_link; }

    // Where a job's status text goes.
    static StatusBarTarget StatusBarFor(bool deviceJob);
    // User-interface thread: puts the status text on the owner's status bar.
    void ShowTransferStatus();
    // Worker: the status text becomes text, then ShowTransferStatus on the
    // user-interface thread. False once the job is cancelled.
    bool ShowStatus(const QString &text);
    // Runs step on the user-interface thread and waits for it (see
    // JobControl::Synchronize); the job stays alive while the step runs.
    bool Synchronize(const std::function<void()> &step);
    // True while one of the job's steps runs on the user-interface thread
    // (a box it shows may run further events meanwhile).
    bool InStep() const { return m_control.InStep(); }

    // User-interface thread. Starts a handheld mode on its own thread at
    // normal priority; false for a merge mode, an unusable link or a second
    // start.
    bool Start();
    // Asks a listing or export that still waits for the device to stop once
    // it answers, before it locks its dialog. False when the job is past
    // that point.
    bool Pause();
    // Lets a paused job go on, waiting for the folder given.
    void Resume(const QString &deviceRoot) { m_control.Resume(deviceRoot); }
    void Resume() { m_control.Resume(); }
    bool IsPaused() const { return m_control.IsPaused(); }
    // Ends the wait for the device, a pause and any hand-over that has not
    // begun; the job then stops at its next step.
    void Cancel() { m_control.Cancel(); }
    bool IsCancelled() const { return m_control.IsCancelled(); }
    // Waits for the thread to end; true when it has (or never started).
    bool Join(int milliseconds = -1);
    bool IsStarted() const { return m_thread != nullptr; }
    bool IsFinished() const { return m_control.IsFinished(); }

private:
    struct FinishCall
    {
        QPointer<QObject> context;
        std::function<void()> call;
    };

    void Execute();
    bool Connect();
    bool Step(TransferStep step);
    bool LockOwner();
    bool NotifyThreadDone();
    void RunRoutine();

    const RapiBinding &m_link;
    const QPointer<TransferOwner> m_owner;
    const TransferMode m_mode;
    const qint32 m_target;
    const std::function<void(ImportThread &)> m_routine;
    // Written by the worker only, read by the hand-over it waits for.
    QString m_statusText;
    std::unique_ptr<QThread> m_thread;
    std::vector<FinishCall> m_finishCalls;
    JobControl m_control;
};
