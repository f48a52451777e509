#pragma once

#include "TransferMode.h"
#include "TransferOwner.h"
#include "tagPOCKET_RESPONSE_INFO.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;
class RapiBinding;

// One transfer job. A handheld mode runs its steps on a thread of its own
// and hands every step that touches a form, a dataset or the open project
// to the user-interface thread (Synchronize), waiting until it has run.
//
// A job keeps no pointer into its owner's tree or lists: it holds indexes
// (Target, CurrentProjectNode) that the steps on the user-interface thread
// look up, and the owner as a guarded pointer. Jobs are held by shared
// pointers and destroyed on the user-interface thread only; destroying a
// job cancels and joins its thread first.
class ImportThread : public std::enable_shared_from_this<ImportThread>
{
public:
    // link: the process's one binding of the handheld link. deviceRoot: the
    // folder that stands for the handheld, copied from the settings.
    ImportThread(const RapiBinding &link, const QString &deviceRoot);
    ~ImportThread();
    ImportThread(const ImportThread &) = delete;
    ImportThread &operator=(const ImportThread &) = delete;

    void SetForm(TransferOwner *owner) { OwnerForm = owner; }
    void SetMode(::TransferMode mode) { TransferMode = mode; }
    void SetTarget(qint32 index) { Target = index; }
    void SetOutputDocument(const QString &path) { OutputPath = path; }
    void SetReportTemplate(const QString &path) { TemplatePath = path; }
    void SetSurveyID(qint32 id) { MergeSurveyID = id; }
    void SetBlankOutput(bool blank) { BlankOutput = blank; }
    void SetQuestionnaireName(const QString &name) { QuestionnaireName = name; }
    // The work a listing (reading the project listing) or an export (writing
    // the device files) does on the worker thread after LockDialog.
    void SetWorkerRoutine(std::function<void(ImportThread &)> routine) { m_routine = std::move(routine); }

    // Job control.
    QPointer<TransferOwner> OwnerForm;
    ::TransferMode TransferMode = tmListProjects;
    qint32 Target = -1; // a listing index of a project, or an index into the listed surveys
    bool DeviceJob = false;
    bool MergeJob = false;
    QString StatusText;
    QString DeviceRoot;

    // Listing.
    tagPOCKET_RESPONSE_INFO_ ListedSurvey;
    qint32 CurrentProjectNode = -1;

    // Export.
    qint32 ExportCount = 0;
    qint32 ExportIndex = 0;
    bool ExportChecked = false;
    qint32 QuestionnaireIndex = 0;
    QString TempPath;
    bool UpdateMacroList = false;
    QStringList MacroTexts;

    // Merge and questionnaire documents.
    QString OutputPath;
    QString TemplatePath;
    qint32 MergeSurveyID = 0;
    bool BlankOutput = false;
    QString QuestionnaireName;
    qint32 ProgressMax = 0;
    bool IndentAnswers = false;
    QString SectionHeaderStyle;
    QString AnswerText;
    QString HeaderTail;
    QString QuestionLine;
    QStringList AttachmentPaths;
    QList<bool> AttachmentIsPicture;
    std::array<qint32, 512> AnswerCodeList{};
    QString FoundHeading;

    const RapiBinding &Link() const { return m_link; }

    // Where a status text goes: the import dialog for a device job, the
    // merge dialog for a merge job without blank output, nowhere for blank
    // output, else the export dialog.
    static StatusBarTarget StatusBarFor(bool deviceJob, bool mergeJob, bool blankOutput);
    // User-interface thread: puts StatusText on the owner's status bar.
    void ShowTransferStatus();
    // Worker: StatusText = text, then ShowTransferStatus on the
    // user-interface thread. False once the job is cancelled.
    bool ShowStatus(const QString &text);
    // Runs step on the user-interface thread and waits for it; at once when
    // called there. False, without running it, once the job is cancelled
    // (the owner shuts down): a join then never waits on a hand-over.
    bool Synchronize(const std::function<void()> &step);

    // User-interface thread. Starts a handheld mode on its own thread at
    // normal priority; false for a merge mode, an unusable link or a second
    // start.
    bool Start();
    // Asks a job that still waits for the device to stop once it answers,
    // before it locks its dialog. False when the job is past that point.
    bool Pause();
    void Resume();
    bool IsPaused() const;
    // Ends the wait for the device, a pause and any hand-over; the job then
    // stops at its next step.
    void Cancel();
    bool IsCancelled() const;
    // Waits for the thread to end; true when it has (or never started).
    bool Join(int milliseconds = -1);
    bool IsStarted() const { return m_thread != nullptr; }
    bool IsFinished() const;
    QThread *Thread() const { return m_thread.get(); }

private:
    struct HandOver;

    void Execute();
    bool Connect();
    bool PassPausePoint();
    bool Step(TransferStep step);
    bool LockOwner();
    bool NotifyThreadDone();
    void RunRoutine();

    const RapiBinding &m_link;
    std::function<void(ImportThread &)> m_routine;
    std::unique_ptr<QThread> m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_cancelled = false;
    bool m_paused = false;
    bool m_pastPausePoint = false;
    bool m_finished = false;
    std::shared_ptr<HandOver> m_pending;
};
