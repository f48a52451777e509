/*
 * Converts documents by running LibreOffice once per call on copies of the inputs, inside a
 * per-call temporary folder. That folder holds "in" for the copies, "out" for the results, "tmp"
 * for LibreOffice's temporary files and, when needed, a private "profile". Convert checks the
 * filter and the inputs, finds the program, and copies the files. It then takes the shared profile
 * only if its lock file can be locked at once, starts the process through ProcessWait and waits
 * under the time-out. Finally it checks the exit, and reads each expected result in the order of
 * the paths. The single-path Convert and ToRtf both go through the list form.
 */
#include "LibreOfficeConverter.h"

#include "documents/ReadableFile.h"
#include "platform/ProcessWait.h"
#include "WordEngineError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {

// Paths in messages are shown with the platform's separators.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// LibreOffice names its result after the input, so the copies carry only a
// safe extension of the original (it helps LibreOffice pick its filter).
QString copyName(int index, const QString &original)
{
    // A suffix of 1 to 10 ASCII letters or digits is kept, lower-cased; otherwise the copy has no
    // extension. Examples: "Report.DOCX" as input 0 gives "document0.docx", and "notes.my file" as
    // input 2 gives "document2". The index keeps the names distinct when two inputs share a name.
    static const QRegularExpression safeSuffix(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString suffix = QFileInfo(original).suffix();
    QString name = QStringLiteral("document%1").arg(index);
    if (safeSuffix.match(suffix).hasMatch())
        name += QLatin1Char('.') + suffix.toLower();
    return name;
}

QString lastLines(const QByteArray &output)
{
    // The output is decoded as local 8-bit text and empty lines are dropped. The last five
    // remaining lines are kept for the message.
    QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // javaldx complains on every run without Java; it says nothing about the conversion.
    lines.removeIf([](const QString &line) { return line.contains(QLatin1String("javaldx")); });
    while (lines.size() > 5)
        lines.removeFirst();
    return lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace

LibreOfficeConverter::LibreOfficeConverter(const QString &profileFolder)
    : m_profile(profileFolder)
{
    // The private profile belongs to m_ownProfile, so the QTemporaryDir removes it when the
    // converter is destroyed.
    if (m_profile.isEmpty()) {
        m_ownProfile = std::make_unique<QTemporaryDir>();
        m_profile = m_ownProfile->path();
    }
}

LibreOfficeConverter::~LibreOfficeConverter() = default;

QString LibreOfficeConverter::FindProgram()
{
    for (const char *name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString LibreOfficeConverter::Program() const
{
    // Without SetProgram, the PATH is searched again on each call.
    return m_program.isEmpty() ? FindProgram() : m_program;
}

QList<QByteArray> LibreOfficeConverter::Convert(const QStringList &paths, const QString &filter)
{
    // An empty list starts nothing and returns no results.
    if (paths.isEmpty())
        return {};
    // The extension is what precedes the first colon: "txt:Text (encoded):UTF8" gives "txt".
    // Refusing slashes keeps the result name, built from the extension, inside the output folder.
    const QString extension = filter.section(QLatin1Char(':'), 0, 0).trimmed();
    if (extension.isEmpty() || extension.contains(QLatin1Char('/')) || extension.contains(QLatin1Char('\\')))
        throw WordEngineError(QStringLiteral("'%1' is not a conversion LibreOffice knows.").arg(filter));
    for (const QString &path : paths)
        ReadableFile::Require(path);

    const QString program = Program();
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        throw WordEngineError(QStringLiteral("LibreOffice is not installed, but it is needed to read '%1'. "
                                             "Install LibreOffice (the program \"soffice\" must be on the PATH).")
                                  .arg(native(paths.first())));
    // The private profile's folder is created in the constructor, but its failure only shows here,
    // as a conversion error.
    if (m_ownProfile && !m_ownProfile->isValid())
        throw WordEngineError(QStringLiteral("No temporary folder could be created for LibreOffice's settings."));

    // The work folder and everything in it go when this QTemporaryDir is destroyed, on return or
    // on a throw.
    QTemporaryDir work;
    if (!work.isValid())
        throw WordEngineError(QStringLiteral("No temporary folder could be created for converting '%1'.")
                                  .arg(native(paths.first())));
    const QString inDir = work.filePath(QStringLiteral("in"));
    const QString outDir = work.filePath(QStringLiteral("out"));
    if (!QDir().mkpath(inDir) || !QDir().mkpath(outDir))
        throw WordEngineError(QStringLiteral("No temporary folder could be created for converting '%1'.")
                                  .arg(native(paths.first())));

    QStringList copies;
    for (int i = 0; i < paths.size(); ++i) {
        const QString copy = QDir(inDir).filePath(copyName(i, paths[i]));
        QFile original(paths[i]);
        // Each copy gets its own indexed name in a fresh folder, so QFile::copy, which will not
        // overwrite, finds no file in the way.
        if (!original.copy(copy))
            throw WordEngineError(QStringLiteral("The file '%1' could not be copied for converting: %2")
                                      .arg(native(paths[i]), original.errorString()));
        copies << copy;
    }

    // One LibreOffice at a time per profile: a second one started on a
    // profile in use hands its job to the first and fails without a word
    // (exit code 1). When another conversion, in this process or another,
    // holds the profile, this one runs on a profile of its own.
    QString profile = m_profile;
    std::unique_ptr<QLockFile> lock;
    if (QDir().mkpath(m_profile)) {
        lock = std::make_unique<QLockFile>(QDir(m_profile).filePath(QStringLiteral(".reportdesk-conversion.lock")));
        // A stale time of 0 means the lock file is never treated as stale. tryLock(0) does not
        // wait, so a held profile makes this run fall back to a private one at once. The lock
        // lives until return, after the process has ended.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            lock.reset();
    }
    if (!lock)
        profile = work.filePath(QStringLiteral("profile"));
    // LibreOffice's temporary files stay in this conversion's folder too.
    const QString temp = work.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);

    QStringList arguments{
        QStringLiteral("--headless"),
        QStringLiteral("--norestore"),
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
        QStringLiteral("--convert-to"), filter,
        QStringLiteral("--outdir"), outDir,
    };
    // The copies come last. Their names begin with "document", so none can be taken for an option.
    arguments += copies;

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(work.path());
    process.setProcessEnvironment(environment);
#ifdef Q_OS_UNIX
    // soffice is a script that starts further processes; its own process
    // group lets a time-out end all of them.
    process.setChildProcessModifier([] { ::setsid(); });
#endif
    // The waits keep the event loop going: the windows stay painted and the
    // user can cancel a conversion that takes long.
    auto stop = [&process] {
#ifdef Q_OS_UNIX
        // The negative id signals the whole process group made by setsid. kill() then ends the
        // direct child, and the wait of up to 5 s lets it be reaped.
        if (process.processId() > 0)
            ::kill(-pid_t(process.processId()), SIGKILL);
#endif
        process.kill();
        process.waitForFinished(5000);
    };
    const QString cancelled = QStringLiteral("The conversion of '%1' by LibreOffice was cancelled.").arg(native(paths.first()));
    // The start may take up to 30 s. Cancelled and Done are told apart, and any other result is
    // taken as a failed start.
    const ProcessWait::Result started = ProcessWait::Start(process, 30000);
    if (started == ProcessWait::Result::Cancelled) {
        stop();
        throw WordEngineError(cancelled, WordEngineError::Cause::Cancelled);
    }
    if (started != ProcessWait::Result::Done) {
        stop();
        throw WordEngineError(QStringLiteral("LibreOffice (%1) could not be started: %2")
                                  .arg(native(program), process.errorString()));
    }
    const ProcessWait::Result finished = ProcessWait::Finish(process, m_timeoutMs);
    if (finished != ProcessWait::Result::Done) {
        stop();
        if (finished == ProcessWait::Result::Cancelled)
            throw WordEngineError(cancelled, WordEngineError::Cause::Cancelled);
        // The limit is shown rounded up to whole seconds: 120000 ms shows 120, and 1500 ms shows
        // 2.
        throw WordEngineError(QStringLiteral("LibreOffice did not finish converting '%1' within %2 seconds.")
                                  .arg(native(paths.first()))
                                  .arg((m_timeoutMs + 999) / 1000));
    }
    // Error output comes first, so lastLines favours standard output's last lines when both have
    // text.
    const QByteArray output = process.readAllStandardError() + process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString detail = lastLines(output);
        throw WordEngineError(QStringLiteral("LibreOffice failed to convert '%1' (exit code %2).\n%3")
                                  .arg(native(paths.first()))
                                  .arg(process.exitCode())
                                  .arg(detail.isEmpty() ? QStringLiteral("LibreOffice gave no reason.") : detail));
    }

    // LibreOffice reports an unreadable input only in its output and still
    // ends with 0: the missing result is the failure.
    QList<QByteArray> results;
    for (int i = 0; i < copies.size(); ++i) {
        // The result is named after the copy, not the original: "document0.docx" converted with
        // "rtf" gives "document0.rtf".
        const QString result = QDir(outDir).filePath(QFileInfo(copies[i]).completeBaseName() + QLatin1Char('.') + extension);
        QFile file(result);
        if (!file.open(QIODevice::ReadOnly)) {
            const QString detail = lastLines(output);
            throw WordEngineError(QStringLiteral("LibreOffice could not convert '%1' to %2.%3")
                                      .arg(native(paths[i]), extension)
                                      .arg(detail.isEmpty() ? QString() : QStringLiteral("\n") + detail));
        }
        results << file.readAll();
    }
    return results;
}

QByteArray LibreOfficeConverter::Convert(const QString &path, const QString &filter)
{
    // The list form returns one result per path or throws, so a single path always yields exactly
    // one result here.
    return Convert(QStringList{path}, filter).constFirst();
}

