/*
 * Tests ImportThread jobs and the TransferJobs registry against the RAPI binding and a temporary
 * device folder. The tests check the order of owner calls for each mode and that owner calls and
 * hand-overs run on the interface thread. They also check pausing and resuming while a job waits
 * for its folder, cancelling and shutting down without hanging, and hand-overs delivered inside a
 * nested modal loop. FakeOwner records each call and flags any made off the main thread. MakeJob's
 * default routine asserts it runs on the worker and hands one "routine" event to the interface
 * thread through Synchronize. Tests create the device folder with mkpath when a job should
 * connect, and leave it absent when the job should wait.
 */
#include "common/TempDir.h"
#include "exchange/ImportThread.h"
#include "exchange/tagPOCKET_RESPONSE_INFO.h"
#include "exchange/RapiBinding.h"
#include "exchange/TransferJobs.h"
#include "common/RunUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// One binding, loaded from RD_RAPI_LIBRARY on first use, is shared by every test, so its
// Disconnects() count only grows and is compared before and after a job.
const RapiBinding &Link()
{
    static const RapiBinding binding(QStringList{QStringLiteral(RD_RAPI_LIBRARY)});
    return binding;
}

// An owner without widgets: writes down what the job asks of it, and on
// which thread.
class FakeOwner : public TransferOwner
{
public:
    void ShowTransferStatus(StatusBarTarget bar, const QString &text) override
    {
        // The indexes follow StatusBarTarget's values: 0 for the import bar, 1 for the export bar.
        static const char *const names[] = {"import", "export"};
        Record(QStringLiteral("%1: %2").arg(QLatin1String(names[int(bar)]), text));
    }
    void LockDialog(ImportThread &) override { Record(QStringLiteral("LockDialog")); }
    void ThreadDone(ImportThread &) override { Record(QStringLiteral("ThreadDone")); }
    void RunStep(ImportThread &, TransferStep step) override
    {
        // Indexed by TransferStep's value, so this order must match that enum's order.
        static const char *const names[] = {"ReadSurveyHeader",  "DisplaySurveyInfo",    "QueryProjectSurveys",
                                            "ImportSurveyFile", "ImportProjectSurveys", "ImportCompleted"};
        Record(QLatin1String(names[int(step)]));
    }
    // Records the event in call order and sets `offThread` whenever the call comes from any thread
    // other than the application's main thread. The flag is never reset, so one check at the end
    // covers every case.
    void Record(const QString &event)
    {
        events << event;
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offThread = true;
    }

    QStringList events;
    bool offThread = false;
};

class ImportThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Link().IsUsable()) << Link().Problem().toStdString();
        // Only the path is made; the folder itself is created by the tests that want a job to
        // connect.
        root = dir.file(QStringLiteral("device"));
    }

    std::shared_ptr<ImportThread> MakeJob(TransferMode mode)
    {
        // The default routine, run on the worker, hands the "routine" record to the interface
        // thread.
        return MakeJob(mode, &owner, [this](ImportThread &self) {
            EXPECT_NE(QThread::currentThread(), QCoreApplication::instance()->thread());
            self.Synchronize([this] { owner.Record(QStringLiteral("routine")); });
        });
    }
    std::shared_ptr<ImportThread> MakeJob(TransferMode mode, TransferOwner *jobOwner,
                                          std::function<void(ImportThread &)> routine = {})
    {
        // Target -1, the fixture's device root and the given routine; an empty routine is the
        // default.
        return std::make_shared<ImportThread>(Link(),
                                              ImportThread::Settings{jobOwner, mode, -1, root, std::move(routine)});
    }

    TempDir dir;
    QString root;
    FakeOwner owner;
    TransferJobs jobs;
};

TEST_F(ImportThreadTest, EachModeRunsItsStepsInOrderOnTheInterfaceThread)
{
    ASSERT_TRUE(QDir().mkpath(root));
    struct Case {
        TransferMode mode;
        QStringList events;
        int disconnects;
    };
    // Only the listing disconnects at its end. The listing locks the dialog after "Connected...",
    // while the export locks it before its first status. The query and import modes run a single
    // step between their statuses, and the two import modes end with ImportCompleted.
    const Case cases[] = {
        {tmListProjects, {"import: Connected...", "LockDialog", "routine", "ThreadDone"}, 1},
        {tmQuerySurvey, {"import: Querying...", "ReadSurveyHeader", "import: Done", "DisplaySurveyInfo"}, 0},
        {tmQueryProject, {"import: Querying project...", "QueryProjectSurveys", "import: Done"}, 0},
        {tmImportSurvey, {"import: Import Selected Response", "ImportSurveyFile", "import: Done", "ImportCompleted"}, 0},
        {tmImportProject, {"import: Importing Project", "ImportProjectSurveys", "import: Done", "ImportCompleted"}, 0},
        {tmExportQuestionnaires, {"LockDialog", "export: Exporting...", "routine", "export: Done", "ThreadDone"}, 0},
    };
    for (const Case &c : cases) {
        owner.events.clear();
        const int disconnectsBefore = Link().Disconnects();
        ASSERT_TRUE(jobs.Start(MakeJob(c.mode))) << int(c.mode);
        // The registry empties once the job has ended, so the events are complete when compared.
        ASSERT_TRUE(RunUntil([&] { return jobs.Count() == 0; })) << int(c.mode);
        EXPECT_EQ(owner.events, c.events) << int(c.mode);
        // Only the listing disconnects at its end.
        EXPECT_EQ(Link().Disconnects() - disconnectsBefore, c.disconnects) << int(c.mode);
    }
    EXPECT_FALSE(owner.offThread);
}

TEST_F(ImportThreadTest, StatusTextsGoToTheOwnersStatusBar)
{
    // The import modes report to the import dialog, the export to its own.
    EXPECT_EQ(ImportThread::StatusBarFor(true), StatusBarTarget::ImportDialog);
    EXPECT_EQ(ImportThread::StatusBarFor(false), StatusBarTarget::ExportDialog);
}

TEST_F(ImportThreadTest, AHandOverFromTheInterfaceThreadRunsInline)
{
    // A job that is never started and has no owner; called from the interface thread, Synchronize
    // runs the function at once and returns true.
    ImportThread job(Link(), {nullptr, tmListProjects, -1, root, {}});
    bool ran = false;
    EXPECT_TRUE(job.Synchronize([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST_F(ImportThreadTest, NewRecordsAndJobsStartEmpty)
{
    const tagPOCKET_RESPONSE_INFO record;
    EXPECT_TRUE(record.DevicePath.isEmpty() && record.Questionnaire.isEmpty() && record.Standard.isEmpty()
                && record.ReportTemplate.isEmpty() && record.SurveyName.isEmpty());
    EXPECT_FALSE(record.HeaderRead);
    const ImportThread job(Link(), {nullptr, tmListProjects, -1, root, {}});
    EXPECT_EQ(job.Mode(), tmListProjects);
    EXPECT_EQ(job.Target(), -1);
    EXPECT_EQ(job.Owner(), nullptr);
    EXPECT_EQ(job.DeviceRoot(), root);
}

TEST_F(ImportThreadTest, MergeModesAndAnUnusableLinkStartNoThread)
{
    // The merge modes refuse to start, as does a job whose binding library path does not exist.
    // The refused job stays unstarted and the registry empty.
    EXPECT_FALSE(jobs.Start(MakeJob(tmMergeSurvey)));
    EXPECT_FALSE(jobs.Start(MakeJob(tmMergeAll)));
    const RapiBinding missing(QStringList{QStringLiteral("/nonexistent/librapi.so")});
    auto job = std::make_shared<ImportThread>(missing, ImportThread::Settings{&owner, tmListProjects, -1, root, {}});
    EXPECT_FALSE(jobs.Start(job));
    EXPECT_FALSE(job->IsStarted());
    EXPECT_EQ(jobs.Count(), 0);
}

TEST_F(ImportThreadTest, TheDialogIsLockedOnlyOnceTheDeviceAnswers)
{
    ASSERT_TRUE(jobs.Start(MakeJob(tmListProjects)));
    // With no device folder the job keeps waiting, and events run for 200 ms without the owner
    // being called.
    Idle(200);
    EXPECT_TRUE(owner.events.isEmpty()) << owner.events.join(u',').toStdString();
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_TRUE(RunUntil([&] { return jobs.Count() == 0; }));
    EXPECT_EQ(owner.events, (QStringList{"import: Connected...", "LockDialog", "routine", "ThreadDone"}));
}

TEST_F(ImportThreadTest, GetProjectsResumesAPausedListingInsteadOfASecondJob)
{
    int created = 0;
    auto create = [&] {
        ++created;
        return MakeJob(tmListProjects);
    };
    // `create` is called only when no listing job of this owner is registered.
    const std::shared_ptr<ImportThread> first = jobs.StartOrResume(&owner, tmListProjects, create);
    ASSERT_TRUE(first);
    // The dialog closes while the job waits for the device.
    EXPECT_TRUE(first->Pause());
    ASSERT_TRUE(QDir().mkpath(root));
    Idle(300);
    EXPECT_TRUE(owner.events.isEmpty()) << owner.events.join(u',').toStdString();
    EXPECT_TRUE(first->IsPaused());

    // The second call returns and resumes the paused job instead of creating another.
    const std::shared_ptr<ImportThread> again = jobs.StartOrResume(&owner, tmListProjects, create);
    EXPECT_EQ(again, first);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(jobs.Count(), 1);
    ASSERT_TRUE(RunUntil([&] { return jobs.Count() == 0; }));
    EXPECT_EQ(owner.events, (QStringList{"import: Connected...", "LockDialog", "routine", "ThreadDone"}));
    // Once locked, a job is past pausing.
    EXPECT_FALSE(first->Pause());
}

TEST_F(ImportThreadTest, ClosingWhileJobsWaitEndsThemCleanly)
{
    // Jobs waiting for a device that never answers, one of them paused.
    jobs.Start(MakeJob(tmListProjects));
    jobs.Start(MakeJob(tmExportQuestionnaires));
    jobs.Start(MakeJob(tmQuerySurvey));
    ASSERT_EQ(jobs.Count(), 3);
    jobs.Find(&owner, tmExportQuestionnaires)->Pause();
    Idle(100);
    QElapsedTimer timer;
    timer.start();
    jobs.CancelAll();
    // CancelAll must end every waiting job, paused or not, well within 10 seconds.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(jobs.Count(), 0);
    // After CancelAll the registry refuses new jobs, and no owner call arrives later.
    EXPECT_FALSE(jobs.Start(MakeJob(tmListProjects))); // nothing starts after shutdown
    Idle(50);
    EXPECT_TRUE(owner.events.isEmpty());
}

TEST_F(ImportThreadTest, ShutdownNeverWaitsOnAHandOverTheInterfaceThreadCannotRun)
{
    ASSERT_TRUE(QDir().mkpath(root));
    auto job = MakeJob(tmExportQuestionnaires);
    ASSERT_TRUE(jobs.Start(job));
    // The interface thread runs no events: the worker blocks in its first
    // hand-over until the shutdown refuses it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QElapsedTimer timer;
    timer.start();
    jobs.CancelAll();
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(job->IsFinished());
    // The abandoned hand-over never runs later.
    Idle(50);
    EXPECT_TRUE(owner.events.isEmpty()) << owner.events.join(u',').toStdString();
}

// A step that puts up a modal box runs a nested event loop; another job's
// hand-overs are delivered inside it.
class ModalOwner : public FakeOwner
{
public:
    // On the ImportSurveyFile step, this owner starts the other job and runs a nested loop that
    // polls every 5 ms. The loop quits when the other job finishes, or after 1000 ticks (about 5
    // seconds) as a bound.
    void RunStep(ImportThread &job, TransferStep step) override
    {
        FakeOwner::RunStep(job, step);
        if (step != TransferStep::ImportSurveyFile || !other)
            return;
        EXPECT_TRUE(jobs->Start(other));
        QEventLoop modal;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &modal, [&] {
            if (other->IsFinished() || ++ticks > 1000)
                modal.quit();
        });
        poll.start(5);
        modal.exec();
    }
    TransferJobs *jobs = nullptr;
    std::shared_ptr<ImportThread> other;
    int ticks = 0;
};

TEST_F(ImportThreadTest, HandOversAreDeliveredWhileAModalBoxIsUp)
{
    ASSERT_TRUE(QDir().mkpath(root));
    ModalOwner modalOwner;
    auto listing = MakeJob(tmListProjects);
    auto import = MakeJob(tmImportSurvey, &modalOwner);
    modalOwner.other = listing;
    modalOwner.jobs = &jobs;
    // The import's step starts the listing and waits in its modal loop
    // until the listing has run to its end.
    ASSERT_TRUE(jobs.Start(import));
    ASSERT_TRUE(RunUntil([&] { return jobs.Count() == 0; }));
    // Fewer than 1000 ticks shows that the listing finished inside the modal loop, not after it
    // timed out.
    EXPECT_LT(modalOwner.ticks, 1000);
    EXPECT_EQ(owner.events, (QStringList{"import: Connected...", "LockDialog", "routine", "ThreadDone"}));
    EXPECT_EQ(modalOwner.events.last(), QStringLiteral("ImportCompleted"));
}

TEST_F(ImportThreadTest, AJobWhoseOwnerIsGoneRunsToItsEnd)
{
    ASSERT_TRUE(QDir().mkpath(root));
    auto gone = std::make_unique<FakeOwner>();
    // The owner is destroyed before the job starts, and the job must still run to its end.
    auto job = MakeJob(tmImportSurvey, gone.get());
    gone.reset();
    ASSERT_TRUE(jobs.Start(job));
    ASSERT_TRUE(RunUntil([&] { return jobs.Count() == 0; }));
    EXPECT_TRUE(job->IsFinished());
}

// A step that sees the job cancelled while it runs: the worker must not go on
// (and leave the step's captures behind) before the step has ended.
TEST_F(ImportThreadTest, AStepCancelledWhileItRunsIsWaitedForToItsEnd)
{
    ASSERT_TRUE(QDir().mkpath(root));
    std::atomic<bool> stepEnded{false};
    std::atomic<bool> workerSawEnd{false};
    std::atomic<bool> synchronizeAnswer{true};
    ImportThread *raw = nullptr;
    auto job = MakeJob(tmExportQuestionnaires, &owner, [&](ImportThread &self) {
        // Lives on the worker's stack; the step writes to it by reference, which is valid only
        // while the worker is blocked in Synchronize.
        int onTheWorkersStack = 0;
        synchronizeAnswer = self.Synchronize([&] {
            raw->Cancel();
            Idle(150); // a box the step shows runs events meanwhile
            onTheWorkersStack = 1;
            stepEnded = true;
        });
        // True only if Synchronize returned after the step had ended, despite the cancellation
        // made inside the step.
        workerSawEnd = stepEnded.load() && onTheWorkersStack == 1;
    });
    raw = job.get();
    ASSERT_TRUE(jobs.Start(job));
    ASSERT_TRUE(RunUntil([&] { return jobs.Count() == 0; }));
    EXPECT_TRUE(stepEnded);
    EXPECT_TRUE(workerSawEnd);
    EXPECT_FALSE(synchronizeAnswer); // cancelled: the worker stops at its next step
    // The step cancelled the job, so the worker stops: no "export: Done" and no ThreadDone follow.
    EXPECT_EQ(owner.events, (QStringList{"LockDialog", "export: Exporting..."}));
}

// Shutting down from inside a step (the program closes while a box the step
// shows is up) cannot wait for that step; the job ends once it returns.
TEST_F(ImportThreadTest, ShutdownFromInsideAStepLeavesThatJobToEndAfterIt)
{
    ASSERT_TRUE(QDir().mkpath(root));
    // The weak pointer observes the job's destruction once the local shared pointer leaves its
    // scope below.
    std::weak_ptr<ImportThread> weak;
    bool shutDownInside = false;
    {
        auto job = MakeJob(tmExportQuestionnaires, &owner, [&](ImportThread &self) {
            self.Synchronize([&] {
                QElapsedTimer timer;
                timer.start();
                jobs.CancelAll();
                // CancelAll called from inside the job's own step must return promptly instead of
                // waiting for the step that called it.
                shutDownInside = timer.elapsed() < 5000;
            });
        });
        weak = job;
        ASSERT_TRUE(jobs.Start(job));
    }
    ASSERT_TRUE(RunUntil([&] { return weak.expired(); }));
    EXPECT_TRUE(shutDownInside);
    EXPECT_EQ(jobs.Count(), 0);
}

// A job paused while it waits for a folder that does not exist takes the
// folder it is resumed with.
TEST_F(ImportThreadTest, AResumedJobWaitsForTheFolderItIsGiven)
{
    // The folder the job is resumed with exists, while the fixture's root does not.
    const QString other = dir.file(QStringLiteral("chosen later"));
    ASSERT_TRUE(QDir().mkpath(other));
    auto job = MakeJob(tmListProjects);
    ASSERT_TRUE(jobs.Start(job));
    EXPECT_TRUE(job->Pause());
    Idle(100);
    EXPECT_TRUE(owner.events.isEmpty());
    // Resuming with a folder replaces the device root, so the job connects there.
    job->Resume(other);
    ASSERT_TRUE(RunUntil([&] { return jobs.Count() == 0; }));
    EXPECT_EQ(owner.events, (QStringList{"import: Connected...", "LockDialog", "routine", "ThreadDone"}));
    EXPECT_EQ(job->DeviceRoot(), other);
}

TEST_F(ImportThreadTest, TheEndOfAJobThatEndsAtOnceIsNeverMissed)
{
    // Repeated so that a race between the thread ending and OnFinished being registered has many
    // chances to show.
    for (int i = 0; i < 20; ++i) {
        auto job = MakeJob(tmQuerySurvey);
        job->Cancel(); // its thread ends as soon as it starts
        bool ended = false;
        QObject context;
        // The finish callback is registered before Start, and must fire even though the cancelled
        // thread ends immediately.
        job->OnFinished(&context, [&] { ended = true; });
        ASSERT_TRUE(jobs.Start(job));
        ASSERT_TRUE(RunUntil([&] { return ended && jobs.Count() == 0; })) << i;
    }
}

} // namespace
