// Start-up to the first paint of the main window, against an empty Qt main
// window in the same conditions. Each start runs in a fresh process of this
// same program (so nothing is warm: fonts, styles, icons, the databases), which
// times from just after the application object exists until the main window
// gets its first paint event, and prints the time for the benchmark to take.
// The starts use the offscreen platform unless QT_QPA_PLATFORM names another;
// for a real X server run it as
//   xvfb-run -a env QT_QPA_PLATFORM=xcb bench_startup
// where both windows also pay for talking to the server.
// Each pair is measured twice: from just after the application object exists
// (what the program itself can change), and over the whole process, from the
// moment the benchmark starts the child until the first paint (loading and
// binding the libraries, the platform plugin, the application object), so
// that no cost can hide by moving in front of the application object.
#include "BenchRuns.h"
#include "app/DesktopServices.h"
#include "app/forms/ProgramWindows.h"
#include "app/forms/StartupWarmUp.h"
#include "documents/RtfWordEngine.h"
#include "projects/BlankDatabases.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {
// Notes the first paint of any widget of one window.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : m_window(window) {}
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window)
            painted = true;
        return false;
    }

private:
    QWidget *m_window;
};

qint64 monotonicNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Times {
    qint64 fromApplication = -1;
    qint64 whole = -1;
};

// Both clocks are read at one point, once the first frame has been painted, and
// before the window is torn down: closing windows is no part of starting.
Times untilFirstPaint(QWidget *window, QElapsedTimer &timer, qint64 launched)
{
    FirstPaint watch(window);
    qApp->installEventFilter(&watch);
    while (!watch.painted && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Times times;
    if (watch.painted) {
        times.fromApplication = timer.nsecsElapsed();
        times.whole = monotonicNow() - launched;
    }
    qApp->removeEventFilter(&watch);
    return times;
}

// One start in this process; prints the nanoseconds to the first paint from
// the application object, then from `launched` (the monotonic clock's reading
// when the benchmark started this process).
int startOnce(const char *what, const char *folder, qint64 launched, int argc, char **argv)
{
    // As in the program's main(): the font configuration is read on a thread
    // of its own from before the application object. The empty window
    // shows no text and needs none of it.
    const bool empty = std::strcmp(what, "empty") == 0;
    std::optional<StartupWarmUp> warmUp;
    if (!empty)
        warmUp.emplace();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Times times;
    QElapsedTimer timer;
    if (empty) {
        timer.start();
        QMainWindow window;
        window.showMaximized();
        times = untilFirstPaint(&window, timer, launched);
    } else {
        // What the program sets up before its main window, outside the timing
        // as the empty window has none of it.
        RtfWordEngine::InstallAsDefault();
        DesktopServices services;
        AppServices::Install(&services);
        const QDir dir(QString::fromLocal8Bit(folder));
        timer.start();
        {
            ProgramWindows windows(TMainForm::Environment{dir.filePath(QStringLiteral("settings.ini")),
                                                          dir.filePath(QStringLiteral("program"))});
            windows.Show(nullptr);
            times = untilFirstPaint(&windows.MainForm(), timer, launched);
        }
        AppServices::Install(nullptr);
    }
    std::printf("%lld %lld\n", static_cast<long long>(times.fromApplication), static_cast<long long>(times.whole));
    return times.fromApplication < 0 ? 1 : 0;
}

QString self;

// A folder with the three databases and settings that point at them.
const QTemporaryDir &programFolder()
{
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        const QString data = d->filePath(QStringLiteral("data"));
        BlankDatabases::CreateMissing(data);
        QDir().mkpath(d->filePath(QStringLiteral("program")));
        QSettings raw(d->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        for (const char *ident : {"Question Directory", "Main Database Directory", "Project Directory", "Report Directory"})
            raw.setValue(QStringLiteral("Directories/") + QString::fromLatin1(ident), data);
        return d;
    }();
    return *dir;
}

enum class Span { FromApplication, WholeProcess };

void startInChild(benchmark::State &state, const char *what, Span span)
{
    const QString folder = programFolder().path();
    for (auto _ : state) {
        QProcess child;
        // The last argument is the clock's reading as the child is started.
        child.start(self, {QStringLiteral("--start"), QString::fromLatin1(what), folder, QString::number(monotonicNow())});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            state.SkipWithError("the start did not reach its first paint");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (figures.size() != 2) {
            state.SkipWithError("the start printed no times");
            return;
        }
        const qint64 ns = figures.at(span == Span::FromApplication ? 0 : 1).toLongLong();
        state.SetIterationTime(double(ns) / 1e9);
    }
}

void BM_Startup_EmptyQtMainWindow(benchmark::State &state)
{
    startInChild(state, "empty", Span::FromApplication);
}
BENCHMARK(BM_Startup_EmptyQtMainWindow)->UseManualTime()->Apply(BenchRuns::Times<20>)->Unit(benchmark::kMillisecond);

void BM_Startup_MainWindow(benchmark::State &state)
{
    startInChild(state, "program", Span::FromApplication);
}
BENCHMARK(BM_Startup_MainWindow)->UseManualTime()->Apply(BenchRuns::Times<20>)->Unit(benchmark::kMillisecond);

void BM_Startup_EmptyQtMainWindow_WholeProcess(benchmark::State &state)
{
    startInChild(state, "empty", Span::WholeProcess);
}
BENCHMARK(BM_Startup_EmptyQtMainWindow_WholeProcess)->UseManualTime()->Apply(BenchRuns::Times<20>)->Unit(benchmark::kMillisecond);

void BM_Startup_MainWindow_WholeProcess(benchmark::State &state)
{
    startInChild(state, "program", Span::WholeProcess);
}
BENCHMARK(BM_Startup_MainWindow_WholeProcess)->UseManualTime()->Apply(BenchRuns::Times<20>)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "--start") == 0)
        return startOnce(argv[2], argv[3], std::strtoll(argv[4], nullptr, 10), argc, argv);
    self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
