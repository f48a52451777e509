#include "platform/ProcessWait.h"

#include "common/TempDir.h"
#include "common/TestFiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

// A wait for an outside program leaves the event loop running: timers fire,
// a cancel ends it at once, and the time limit and a missing program are
// told apart from a program that ended.
TEST(ProcessWait, EndsByProgramLimitOrCancelWhileTheEventLoopRuns)
{
    TempDir dir;
    const QString quick = TestFiles::Write(dir.file(QStringLiteral("quick")), "#!/bin/sh\nexit 0\n", true);
    const QString slow = TestFiles::Write(dir.file(QStringLiteral("slow")), "#!/bin/sh\nsleep 30\n", true);
    const struct Case {
        const char *what;
        QString program;
        int limitMs;
        int cancelAfterMs; // -1: no cancel
        ProcessWait::Result started;
        ProcessWait::Result finished;
    } cases[] = {
        {"a program that ends", quick, 10000, -1, ProcessWait::Result::Done, ProcessWait::Result::Done},
        {"over the time limit", slow, 300, -1, ProcessWait::Result::Done, ProcessWait::Result::TimedOut},
        {"cancelled", slow, 20000, 200, ProcessWait::Result::Done, ProcessWait::Result::Cancelled},
        {"no such program", dir.file(QStringLiteral("none")), 10000, -1, ProcessWait::Result::Failed,
         ProcessWait::Result::Done},
    };
    for (const Case &c : cases) {
        QProcess process;
        process.setProgram(c.program);
        int ticks = 0;
        QTimer tick;
        tick.setInterval(20);
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start();
        if (c.cancelAfterMs >= 0)
            QTimer::singleShot(c.cancelAfterMs, [] { ProcessWait::CancelRunning(); });
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(ProcessWait::Start(process, 10000), c.started) << c.what;
        if (c.started == ProcessWait::Result::Done) {
            EXPECT_EQ(ProcessWait::Finish(process, c.limitMs), c.finished) << c.what;
            EXPECT_LT(clock.elapsed(), 10000) << c.what;
        }
        if (c.finished != ProcessWait::Result::Done) {
            EXPECT_GE(ticks, 3) << c.what << ": the event loop stood still during the wait";
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

// An observer is told when a wait begins and ends.
TEST(ProcessWait, TellsTheObserver)
{
    TempDir dir;
    const QString quick = TestFiles::Write(dir.file(QStringLiteral("quick")), "#!/bin/sh\nsleep 0.2\n", true);
    QStringList told;
    const ProcessWait::Observer previous =
        ProcessWait::SetObserver([&told](bool waiting) { told << (waiting ? QStringLiteral("begins") : QStringLiteral("ends")); });
    QProcess process;
    process.setProgram(quick);
    ASSERT_EQ(ProcessWait::Start(process, 10000), ProcessWait::Result::Done);
    ASSERT_EQ(ProcessWait::Finish(process, 10000), ProcessWait::Result::Done);
    ProcessWait::SetObserver(previous);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.size() % 2, 0);
    EXPECT_EQ(told.first(), QStringLiteral("begins"));
    EXPECT_EQ(told.last(), QStringLiteral("ends"));
}

// What the waiting thread holds is let go while the wait runs events and
// taken again after it, innermost first and last; once out of scope it is
// left alone. A cancel that comes while the program starts still cancels.
TEST(ProcessWait, PausesWhatTheThreadHoldsWhileEventsRun)
{
    TempDir dir;
    const QString slow = TestFiles::Write(dir.file(QStringLiteral("slow")), "#!/bin/sh\nsleep 30\n", true);
    QStringList log;
    const auto run = [&] {
        QProcess process;
        process.setProgram(slow);
        QTimer::singleShot(0, [&log] {
            log << QStringLiteral("event");
            ProcessWait::CancelRunning();
        });
        ProcessWait::Result result = ProcessWait::Start(process, 10000);
        if (result == ProcessWait::Result::Done)
            result = ProcessWait::Finish(process, 20000);
        process.kill();
        process.waitForFinished(5000);
        return result;
    };
    {
        const ProcessWait::Interruption outer([&log] { log << QStringLiteral("pause outer"); },
                                              [&log] { log << QStringLiteral("resume outer"); });
        const ProcessWait::Interruption inner([&log] { log << QStringLiteral("pause inner"); },
                                              [&log] { log << QStringLiteral("resume inner"); });
        EXPECT_EQ(run(), ProcessWait::Result::Cancelled);
    }
    // The cancel ends the first wait that runs events, for the start or
    // for the end: that one wait lets go and takes again.
    EXPECT_EQ(log, (QStringList{"pause inner", "pause outer", "event", "resume outer", "resume inner"}));

    log.clear();
    EXPECT_EQ(run(), ProcessWait::Result::Cancelled);
    EXPECT_EQ(log, QStringList{"event"});
}
