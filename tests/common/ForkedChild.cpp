/*
 * Runs one test step in a forked child after an optional setup, and hands back either the step's
 * bytes or the reason the setup failed. The private run function makes a pipe and forks. The child
 * runs setup and then work, and writes one tagged message before _exit. The parent reads the pipe
 * to end of file, reaps the child and decodes the tag into a Result. The public entry points
 * differ only in their setup: none, dropping root to an unprivileged id, or new namespaces with a
 * sized tmpfs mount. FillDisk runs in whichever process calls it.
 */
#include "ForkedChild.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

// Loops until every byte is out, since write may take fewer than asked. An interrupted call is
// retried; an error or a zero-byte write gives false.
bool writeAllTo(int fd, const QByteArray &data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool writeProcFile(const char *path, const QByteArray &text)
{
    // Opens, writes the whole text and closes. A failed open or write gives false and leaves errno
    // for lastError.
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = writeAllTo(fd, text);
    ::close(fd);
    return ok;
}

// The first byte says whether the setup worked ('+') or not ('!', then why).
ForkedChild::Result run(const std::function<QString()> &setup, const std::function<QByteArray()> &work)
{
    ForkedChild::Result result;
    int pipe[2];
    // Close-on-exec keeps both pipe ends out of any program started later by either process.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        result.problem = QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        result.problem = QStringLiteral("no fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(pipe[0]);
        ::close(pipe[1]);
        return result;
    }
    // The child drops its read end, and the parent drops its write end. The parent's read loop
    // therefore ends at end of file once the child exits.
    if (child == 0) {
        ::close(pipe[0]);
        const QString problem = setup();
        // A non-empty setup problem skips work entirely. Setup returning "setuid: Operation not
        // permitted" sends "!setuid: Operation not permitted"; work returning "abc" after a clean
        // setup sends "+abc".
        const QByteArray out = problem.isEmpty() ? QByteArray("+") + work() : QByteArray("!") + problem.toUtf8();
        // _exit leaves without running the copied test process's static destructors or atexit
        // handlers.
        writeAllTo(pipe[1], out);
        ::_exit(0);
    }
    ::close(pipe[1]);
    QByteArray got;
    char buffer[4096];
    for (;;) {
        // Reading to end of file before waitpid means a child blocked on a full pipe can still
        // finish. Output of any size is gathered in 4096-byte chunks.
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    ::close(pipe[0]);
    int status = 0;
    // waitpid is retried only on EINTR, so the child is reaped before its status is read.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A nonzero exit code, death by a signal, or no bytes at all (the child ended before writing)
    // all count as abnormal. The raw wait status is reported.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.isEmpty()) {
        result.problem = QStringLiteral("the child ended abnormally (status %1)").arg(status);
        return result;
    }
    // The tag byte is dropped in both cases: after '!' the rest is the setup's reason, and after
    // '+' the rest is work's output.
    if (got.startsWith('!')) {
        result.problem = QString::fromUtf8(got.mid(1));
        return result;
    }
    result.ran = true;
    result.output = got.mid(1);
    return result;
}

QString lastError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

ForkedChild::Result ForkedChild::Run(const std::function<QByteArray()> &work)
{
    return run([] { return QString(); }, work);
}

ForkedChild::Result ForkedChild::AsUserThatCannotWrite(const std::function<QByteArray()> &work)
{
    return run(
        [] {
            // The order matters: supplementary groups are cleared first and setgid comes before
            // setuid. Once setuid drops root, the other two calls are no longer permitted.
            if (::geteuid() != 0)
                return QString();
            if (::setgroups(0, nullptr) != 0)
                return lastError("setgroups");
            if (::setgid(Nobody) != 0)
                return lastError("setgid");
            if (::setuid(Nobody) != 0)
                return lastError("setuid");
            return QString();
        },
        work);
}

ForkedChild::Result ForkedChild::WithSmallDisk(const QString &folder, qint64 bytes,
                                               const std::function<QByteArray()> &work)
{
    // The path and the tmpfs option are built in the parent and captured by value. For example,
    // 1048576 bytes gives "size=1048576".
    const QByteArray where = QFile::encodeName(QDir(folder).absolutePath());
    const QByteArray options = "size=" + QByteArray::number(bytes);
    return run(
        [where, options] {
            const uid_t uid = ::geteuid();
            const gid_t gid = ::getegid();
            if (uid == 0) {
                // Root needs only a new mount namespace to be allowed to mount.
                if (::unshare(CLONE_NEWNS) != 0)
                    return lastError("unshare");
            } else {
                // A non-root child also needs a user namespace. setgroups must be denied before an
                // unprivileged process may write gid_map. Each map sends id 0 inside to the test's
                // own id, e.g. "0 1000 1".
                if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                    return lastError("unshare");
                // The test's own user is root inside, so that it may mount.
                if (!writeProcFile("/proc/self/setgroups", "deny")
                    || !writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
                    || !writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
                    return lastError("id maps");
            }
            // Making every mount private, recursively, keeps the tmpfs mounted next from
            // propagating back into the test's namespace.
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return lastError("private mounts");
            // The tmpfs covers the folder's existing content for the child only, and it disappears
            // with the child's namespace.
            if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
                return lastError("mount");
            return QString();
        },
        work);
}

bool ForkedChild::FillDisk(const QString &folder, const QString &name, qint64 leave)
{
    QFile filler(QDir(folder).filePath(name));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Unbuffered 4096-byte writes continue until one comes up short, which means the file system
    // has no more room. The file is then truncated by leave, clamped at zero: 40960 bytes written
    // with leave 10000 gives 30960.
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    return filler.resize(std::max<qint64>(0, filler.size() - leave));
}
