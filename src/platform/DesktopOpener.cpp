/*
 * Opens a local file with the desktop's program for it and reports the result as an Outcome. A
 * missing path fails at once. On freedesktop systems, xdg-open runs as a child process whose exit
 * status and error output decide success, with QDesktopServices as the fallback when xdg-open
 * cannot be started. On other systems, QDesktopServices alone decides.
 */
#include "DesktopOpener.h"

#include "ProcessWait.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {
// Builds the failure shown to the user. When xdg-open wrote something to its error output, that
// text follows after a blank line.
Outcome noProgram(const QString &path, const QString &detail)
{
    QString text = QStringLiteral("No program on this computer could open the file '%1'.").arg(QDir::toNativeSeparators(path));
    if (!detail.isEmpty())
        text += QStringLiteral("\n\n") + detail;
    return Outcome::Failed(text, QStringLiteral("Error"), Outcome::ErrorIcon);
}
} // namespace

Outcome DesktopOpener::OpenFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return Outcome::Failed(QStringLiteral("The file '%1' cannot be found.").arg(QDir::toNativeSeparators(path)),
                               QStringLiteral("Error"), Outcome::ErrorIcon);
    const QString absolute = QFileInfo(path).absoluteFilePath();
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Created on the heap because a hand-over that is still running must outlive this call.
    auto *process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({absolute});
    process->setStandardInputFile(QProcess::nullDevice());
    // Only standard error stays connected, because its text is read into the failure message.
    process->setStandardOutputFile(QProcess::nullDevice());
    // The waits keep the event loop going: the window that asked stays painted.
    const ProcessWait::Result started = ProcessWait::Start(*process, 30000);
    if (started == ProcessWait::Result::Failed) {
        delete process;
        // No xdg-open: whatever else the desktop offers.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute)) ? Outcome() : noProgram(path, QString());
    }
    // Any result other than Done, from the start wait or from the wait of WaitMilliseconds, counts
    // as success. The process is then given to the application and deletes itself once it
    // finishes.
    if (started != ProcessWait::Result::Done || ProcessWait::Finish(*process, WaitMilliseconds) != ProcessWait::Result::Done) {
        // Still handing over (or showing the file itself): left to finish on its own.
        if (QCoreApplication *app = QCoreApplication::instance())
            process->setParent(app);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return Outcome();
    }
    // A normal exit with code 0 means a program took the file. Otherwise xdg-open's error text
    // explains the failure.
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const QString detail = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
    delete process;
    return opened ? Outcome() : noProgram(path, detail);
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute)) ? Outcome() : noProgram(path, QString());
#endif
}
