/*
 * Serves a handheld-style file API — handles, reads and writes, find, move, copy, delete and
 * folder creation — over a folder on the local disk. Every path is checked by SplitPath and
 * resolved from the root one component at a time with openat. At each step FindEntry matches the
 * name exactly or without regard to case, and links are not followed. Open files and searches live
 * in two tables keyed by ids from one counter, guarded by m_tableMutex. Each OpenFile keeps its
 * own position under its own mutex. Writes go to a new file in the same folder, which Commit
 * renames over the target when the handle is closed.
 */
#include "FolderDevice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

// A file descriptor that closes itself.
class FolderDevice::Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { Reset(); }
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    // Hands the descriptor to the caller without closing it. This object is left holding -1.
    int Release() { return std::exchange(m_fd, -1); }

private:
    void Reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd;
};

// A file opened for writing (CREATE_ALWAYS, or OPEN_ALWAYS from a copy of
// the old one) is written as a new file beside the old one and renamed over
// it when closed: the old file (and any other name
// of it, a hard link elsewhere) is never written through, and a failed
// write leaves it as it was.
struct FolderDevice::OpenFile
{
    // Takes ownership of the descriptor. The destructor closes it. For a replacement that was
    // never committed (tempName still set), it also deletes the new file, so the old file stays as
    // it was.
    explicit OpenFile(int descriptor, bool forWriting) : fd(descriptor), write(forWriting) {}
    ~OpenFile()
    {
        ::close(fd);
        if (dirFd >= 0) {
            if (!tempName.empty())
                ::unlinkat(dirFd, tempName.c_str(), 0);
            ::close(dirFd);
        }
    }
    int fd;
    bool write;
    std::mutex mutex; // guards position and failed
    // The handle's own offset. Reads and writes use pread and pwrite at this offset, so the
    // descriptor's own offset is not relied on.
    uint64_t position = 0;
    // Set for a replacement: the folder, the new file's name there and the
    // name it takes when closed.
    int dirFd = -1;
    std::string tempName;
    std::string finalName;
    // Set by a short write. Commit then refuses to rename, and the new file is discarded with the
    // handle.
    bool failed = false;
};

struct FolderDevice::Search
{
    // A snapshot of matching entries, sorted by FindFirstFile. next is the index of the entry
    // FindNextFile returns.
    std::mutex mutex;
    std::vector<CeFindData> entries;
    size_t next = 0;
};

namespace {

// How often Connect checks again for the root folder.
constexpr auto PollInterval = std::chrono::milliseconds(25);

CeHandle ToHandle(std::uintptr_t id)
{
    // A handle is a table id cast to the handle type; it is only looked up, never dereferenced.
    return reinterpret_cast<CeHandle>(id);
}

std::uintptr_t FromHandle(CeHandle handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

bool IsSeparator(char16_t unit)
{
    return unit == u'\\' || unit == u'/';
}

bool IsDirectory(const std::string &path)
{
    struct stat st;
    // stat follows links, so a root that is a link to a folder counts as a folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Names on disk that are not valid UTF-8 cannot be named by a device path;
// they are left out rather than shown mangled.
std::optional<QString> DecodeName(const char *bytes)
{
    // The bytes are decoded and encoded again. Invalid sequences decode to replacement characters,
    // so the round trip differs from the raw bytes and the name is refused.
    const QByteArray raw(bytes);
    const QString name = QString::fromUtf8(raw);
    if (name.toUtf8() != raw)
        return std::nullopt;
    return name;
}

int OpenDirectoryAt(int dirFd, const std::string &name)
{
    return ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Entries of a folder other than "." and "..", as raw names.
std::vector<std::string> ListNames(int dirFd)
{
    std::vector<std::string> names;
    // A second descriptor for the same folder is opened because closedir also closes the
    // descriptor given to fdopendir. The caller's dirFd therefore stays open.
    const int copy = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return names;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    while (dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

// The name on disk of an existing entry: the exact name when it exists,
// else the first (in byte order) that equals it without regard to case.
std::optional<std::string> FindEntry(int dirFd, const QString &name)
{
    const std::string exact = name.toStdString();
    struct stat st;
    // The exact name is tried first without following a link. Only a miss scans the whole folder.
    if (::fstatat(dirFd, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return exact;
    std::optional<std::string> found;
    for (const std::string &raw : ListNames(dirFd)) {
        const std::optional<QString> decoded = DecodeName(raw.c_str());
        if (!decoded || decoded->compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Among case variants the smallest byte string wins. For example, "A.txt" (0x41) comes
        // before "a.txt" (0x61), so the choice does not depend on the listing order. Names that do
        // not decode are skipped.
        if (!found || raw < *found)
            found = raw;
    }
    return found;
}

bool IsRegularAt(int dirFd, const std::string &name)
{
    struct stat st;
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Opens a regular file; never blocks on a FIFO and never follows a link.
int OpenRegularAt(int dirFd, const std::string &name, int flags)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. O_NOFOLLOW fails on a link at
    // the last component, and mode 0644 applies only when O_CREAT creates the file. Anything not
    // regular is closed and refused. Blocking mode is restored for later I/O.
    const int fd = ::openat(dirFd, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The rest of one open file appended to another.
bool CopyContent(int from, int to)
{
    // Copies from the source's current offset to its end. Interrupted calls are retried and short
    // writes continue where they stopped. A write of 0 bytes counts as failure, so the loop cannot
    // spin forever.
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::write(to, buffer + put, size_t(got - put));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            put += n;
        }
    }
}

bool NameOrder(const CeFindData &a, const CeFindData &b)
{
    const QString left = QString::fromUtf16(a.cFileName);
    const QString right = QString::fromUtf16(b.cFileName);
    // Names are ordered without regard to case. Names differing only in case are ordered by their
    // exact UTF-16 text, so "B" sorts before "b" and the order is the same on every listing.
    const int folded = left.compare(right, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : left < right;
}

// '?' matches exactly one character. A run of '*' is collapsed. A trailing '*' matches the rest of
// the name. Otherwise each possible length is tried, including none. For example, "*.txt" against
// "a.txt" fails at length 0 and succeeds at length 1 with ".txt".
bool GlobMatch(const QString &name, qsizetype n, const QString &pattern, qsizetype p)
{
    while (p < pattern.size()) {
        const QChar c = pattern.at(p);
        if (c == u'*') {
            while (p < pattern.size() && pattern.at(p) == u'*')
                ++p;
            if (p == pattern.size())
                return true;
            for (qsizetype i = n; i <= name.size(); ++i)
                if (GlobMatch(name, i, pattern, p))
                    return true;
            return false;
        }
        if (n == name.size())
            return false;
        if (c != u'?' && c != name.at(n))
            return false;
        ++n;
        ++p;
    }
    return n == name.size();
}

} // namespace

std::optional<QStringList> FolderDevice::SplitPath(const char16_t *path, bool lastIsPattern)
{
    if (!path)
        return std::nullopt;
    qsizetype length = 0;
    // Counting stops once CE_MAX_PATH is exceeded, so a path without a terminator is never read
    // further than that.
    while (path[length] != 0) {
        if (++length > CE_MAX_PATH)
            return std::nullopt; // never scanned past the limit
    }
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = path[i];
        // A high surrogate must be followed by a low one, and a lone low surrogate is refused. The
        // text is therefore valid UTF-16 before it is converted.
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 >= length || !QChar::isLowSurrogate(path[i + 1]))
                return std::nullopt;
            ++i;
        } else if (QChar::isLowSurrogate(unit)) {
            return std::nullopt;
        }
    }
    // One leading separator is optional. A lone separator yields an empty list, which stands for
    // the root; an empty string yields nothing.
    qsizetype start = (length > 0 && IsSeparator(path[0])) ? 1 : 0;
    QStringList components;
    if (start == length)
        return start == 1 ? std::optional<QStringList>(components) : std::nullopt;
    // Splits on both '\' and '/'. For example, "\a/b" gives ["a", "b"], while "a//b" and "a/"
    // produce an empty part that is refused below.
    for (qsizetype i = start; i <= length; ++i) {
        if (i < length && !IsSeparator(path[i]))
            continue;
        components.append(QString::fromUtf16(path + start, i - start));
        start = i + 1;
    }
    // Refuses ".", "..", empty parts, parts longer than NAME_MAX bytes in UTF-8, control
    // characters and ':'. Wildcards are allowed only in the last part, and only when it is a
    // pattern.
    for (qsizetype c = 0; c < components.size(); ++c) {
        const QString &part = components.at(c);
        if (part.isEmpty() || part == u"." || part == u"..")
            return std::nullopt;
        if (part.toUtf8().size() > NAME_MAX)
            return std::nullopt;
        const bool pattern = lastIsPattern && c == components.size() - 1;
        for (QChar ch : part) {
            if (ch.category() == QChar::Other_Control || ch == u':')
                return std::nullopt;
            if (!pattern && (ch == u'*' || ch == u'?'))
                return std::nullopt;
        }
    }
    return components;
}

bool FolderDevice::MatchesPattern(const QString &name, const QString &pattern)
{
    // "*.*" names every file on the handheld, with or without a full stop.
    const QString wanted = pattern == u"*.*" ? QStringLiteral("*") : pattern;
    // Both sides are case folded, so "*.TXT" matches "a.txt".
    return GlobMatch(name.toCaseFolded(), 0, wanted.toCaseFolded(), 0);
}

std::string FolderDevice::Root() const
{
    // The root is copied under the lock, because Connect may replace it on another thread.
    std::lock_guard lock(m_stateMutex);
    return m_root.toStdString();
}

CeResult FolderDevice::Connect(const CeRapiInitRequest *request)
{
    if (request) {
        // A request shorter than the structure this code reads is refused. A given root replaces
        // the current one before the wait.
        if (request->cbSize < sizeof(CeRapiInitRequest))
            return CE_BAD_ARGUMENT;
        if (request->root) {
            std::lock_guard lock(m_stateMutex);
            m_root = QString::fromUtf16(request->root);
        }
    }
    // Waits until the root exists as a folder, checking the cancel callback each round. Without a
    // callback it waits for as long as the folder is missing. Each success adds one connection.
    for (;;) {
        const std::string root = Root();
        if (!root.empty() && IsDirectory(root)) {
            std::lock_guard lock(m_stateMutex);
            ++m_connections;
            return CE_OK;
        }
        if (request && request->cancelled && request->cancelled(request->context))
            return CE_ABORTED;
        std::this_thread::sleep_for(PollInterval);
    }
}

CeResult FolderDevice::Disconnect()
{
    // Callers connect and disconnect unbalanced and from several threads;
    // the count stops at zero and open handles stay valid.
    std::lock_guard lock(m_stateMutex);
    if (m_connections > 0)
        --m_connections;
    return CE_OK;
}

std::optional<FolderDevice::Fd> FolderDevice::OpenParent(const QStringList &components) const
{
    // Walks every component but the last from the root. Each folder is found by FindEntry and
    // opened with O_NOFOLLOW, so a link along the way fails. The result is the folder that should
    // hold the last component; an empty list has none.
    const std::string root = Root();
    if (root.empty() || components.isEmpty())
        return std::nullopt;
    Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid())
        return std::nullopt;
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        const std::optional<std::string> name = FindEntry(dir.Get(), components.at(i));
        if (!name)
            return std::nullopt;
        Fd next(OpenDirectoryAt(dir.Get(), *name));
        if (!next.Valid())
            return std::nullopt;
        dir = std::move(next);
    }
    return dir;
}

FolderDevice::Fd FolderDevice::OpenExisting(const char16_t *path) const
{
    const std::optional<QStringList> components = SplitPath(path, false);
    if (!components || components->isEmpty())
        return Fd();
    const std::optional<Fd> dir = OpenParent(*components);
    if (!dir)
        return Fd();
    const std::optional<std::string> name = FindEntry(dir->Get(), components->last());
    // Only an existing regular file opens. A missing name or a folder gives an invalid Fd.
    return name ? Fd(OpenRegularAt(dir->Get(), *name, O_RDONLY)) : Fd();
}

CeHandle FolderDevice::AddHandle(std::shared_ptr<OpenFile> file)
{
    // A null file gives the invalid handle, so callers can pass a failed open straight through.
    // Ids come from the counter shared with searches, so file and search handles never share a
    // value.
    if (!file)
        return INVALID_HANDLE_VALUE;
    std::lock_guard lock(m_tableMutex);
    const std::uintptr_t id = m_nextHandle++;
    m_files.emplace(id, std::move(file));
    return ToHandle(id);
}

std::shared_ptr<FolderDevice::OpenFile> FolderDevice::FileOf(CeHandle handle) const
{
    std::lock_guard lock(m_tableMutex);
    const auto it = m_files.find(FromHandle(handle));
    // The shared pointer keeps the file alive for the caller, even if CloseHandle removes it from
    // the table meanwhile.
    return it == m_files.end() ? nullptr : it->second;
}

CeHandle FolderDevice::CreateFile(const char16_t *path, uint32_t access, uint32_t creation)
{
    // Exactly three access and creation pairs are served; every other pair gets the invalid
    // handle.
    if (access == GENERIC_READ && creation == OPEN_EXISTING) {
        Fd fd = OpenExisting(path);
        return AddHandle(fd.Valid() ? std::make_shared<OpenFile>(fd.Release(), false) : nullptr);
    }
    if (access == GENERIC_WRITE && creation == CREATE_ALWAYS)
        return CreateReplacement(path, false);
    if (access == GENERIC_WRITE && creation == OPEN_ALWAYS)
        return CreateReplacement(path, true);
    return INVALID_HANDLE_VALUE;
}

CeHandle FolderDevice::CreateReplacement(const char16_t *path, bool keepContent)
{
    std::shared_ptr<OpenFile> file = OpenReplacement(path);
    if (!file)
        return INVALID_HANDLE_VALUE;
    // Writing into an existing file starts from a copy of it: the file (and
    // any other name of it, a hard link elsewhere) is still only replaced.
    if (keepContent) {
        // A missing old file leaves the new one empty. The copy leaves position at 0, so writes
        // begin at the start of the copied content.
        Fd existing(OpenRegularAt(file->dirFd, file->finalName, O_RDONLY));
        struct stat st;
        if (existing.Valid() ? !CopyContent(existing.Get(), file->fd)
                             : ::fstatat(file->dirFd, file->finalName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return INVALID_HANDLE_VALUE; // a file there that cannot be read is not written over as if empty
    }
    return AddHandle(std::move(file));
}

std::shared_ptr<FolderDevice::OpenFile> FolderDevice::OpenReplacement(const char16_t *path) const
{
    // The path is resolved as for reading. A name that exists under any spelling must be a regular
    // file, and its spelling on disk is the one the new file takes.
    const std::optional<QStringList> components = SplitPath(path, false);
    if (!components || components->isEmpty())
        return nullptr;
    std::optional<Fd> dir = OpenParent(*components);
    if (!dir || !dir->Valid())
        return nullptr;
    // An existing file keeps the spelling it has; only a regular file is replaced.
    std::string finalName = components->last().toStdString();
    if (const std::optional<std::string> existing = FindEntry(dir->Get(), components->last())) {
        if (!IsRegularAt(dir->Get(), *existing))
            return nullptr;
        finalName = *existing;
    }
    static std::atomic<unsigned> counter{0};
    std::string tempName;
    Fd fd;
    // The new file goes in the same folder, so the later rename stays within one file system.
    // O_EXCL makes each attempt a new file. A name clash (EEXIST) tries the next counter value, up
    // to 100 times, while any other error stops at once.
    for (int attempt = 0; attempt < 100 && !fd.Valid(); ++attempt) {
        tempName = ".rdnew-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = Fd(OpenRegularAt(dir->Get(), tempName, O_WRONLY | O_CREAT | O_EXCL));
        if (!fd.Valid() && errno != EEXIST)
            break;
    }
    if (!fd.Valid())
        return nullptr;
    auto file = std::make_shared<OpenFile>(fd.Release(), true);
    file->dirFd = dir->Release();
    file->tempName = std::move(tempName);
    file->finalName = std::move(finalName);
    return file;
}

bool FolderDevice::Commit(OpenFile &file)
{
    // A read handle, or one already committed, has no new file and succeeds at once.
    if (file.tempName.empty())
        return true;
    // A write that failed leaves the old file; the new one goes with the handle.
    if (file.failed || ::fsync(file.fd) != 0)
        return false;
    // fsync before the rename makes the new content durable before it takes the name. Clearing
    // tempName keeps the destructor from deleting the renamed file.
    if (::renameat(file.dirFd, file.tempName.c_str(), file.dirFd, file.finalName.c_str()) != 0)
        return false;
    file.tempName.clear();
    return true;
}

CeBool FolderDevice::ReadFile(CeHandle handle, void *buffer, uint32_t count, uint32_t *done)
{
    if (done)
        *done = 0;
    const std::shared_ptr<OpenFile> file = FileOf(handle);
    // Only read handles read. A null buffer is accepted only for a count of 0.
    if (!file || file->write || (!buffer && count > 0))
        return 0;
    std::lock_guard lock(file->mutex);
    uint32_t total = 0;
    // Reads until count bytes have arrived or the end of the file is reached. Reaching the end
    // still returns 1, with the bytes read in *done.
    while (total < count) {
        const ssize_t got = ::pread(file->fd, static_cast<char *>(buffer) + total, count - total,
                                    off_t(file->position + total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return 0;
        if (got == 0)
            break;
        total += uint32_t(got);
    }
    file->position += total;
    if (done)
        *done = total;
    return 1;
}

CeBool FolderDevice::WriteFile(CeHandle handle, const void *buffer, uint32_t count, uint32_t *done)
{
    if (done)
        *done = 0;
    const std::shared_ptr<OpenFile> file = FileOf(handle);
    // Only write handles write. The data goes into the new file, at the handle's position.
    if (!file || !file->write || (!buffer && count > 0))
        return 0;
    std::lock_guard lock(file->mutex);
    uint32_t total = 0;
    // Writing behind the end leaves a hole, which reads back as zeros.
    while (total < count) {
        const ssize_t put = ::pwrite(file->fd, static_cast<const char *>(buffer) + total, count - total,
                                     off_t(file->position + total));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        total += uint32_t(put);
    }
    file->position += total;
    if (done)
        *done = total;
    // A short write marks the file as failed, so CloseHandle will not put it in place.
    if (total != count)
        file->failed = true;
    return total == count ? 1 : 0;
}

CeBool FolderDevice::CloseHandle(CeHandle handle)
{
    std::shared_ptr<OpenFile> file;
    {
        // The handle leaves the table before the commit, so no new call can find it. The file lock
        // then waits for any read or write already running on another thread. It returns 0 for an
        // unknown handle or a failed commit.
        std::lock_guard lock(m_tableMutex);
        const auto it = m_files.find(FromHandle(handle));
        if (it == m_files.end())
            return 0;
        file = std::move(it->second);
        m_files.erase(it);
    }
    std::lock_guard lock(file->mutex);
    return Commit(*file) ? 1 : 0;
}

uint32_t FolderDevice::GetFileSize(CeHandle handle, uint32_t *high)
{
    const std::shared_ptr<OpenFile> file = FileOf(handle);
    struct stat st;
    if (!file || ::fstat(file->fd, &st) != 0)
        return INVALID_FILE_SIZE;
    const uint64_t size = uint64_t(st.st_size);
    // With a high word, the top 32 bits go there. Without one, a size above 0xFFFFFFFE gives
    // INVALID_FILE_SIZE. For a write handle this is the size of the new file.
    if (high)
        *high = uint32_t(size >> 32);
    else if (size > 0xFFFFFFFEu)
        return INVALID_FILE_SIZE;
    return uint32_t(size);
}

uint32_t FolderDevice::SetFilePointer(CeHandle handle, int32_t distance, int32_t *high, uint32_t method)
{
    const std::shared_ptr<OpenFile> file = FileOf(handle);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    // With a high word, both words form one signed 64-bit distance. For example, *high = 1 and
    // distance = 0 give 4294967296. Without one, the distance is a signed 32-bit value.
    const int64_t move = high ? int64_t((uint64_t(uint32_t(*high)) << 32) | uint32_t(distance)) : int64_t(distance);
    std::lock_guard lock(file->mutex);
    int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = int64_t(file->position);
    } else if (method == FILE_END) {
        struct stat st;
        if (::fstat(file->fd, &st) != 0)
            return INVALID_SET_FILE_POINTER;
        base = int64_t(st.st_size);
    } else if (method != FILE_BEGIN) {
        return INVALID_SET_FILE_POINTER;
    }
    int64_t target = 0;
    // The new position must lie between 0 and 2^40; an overflow or a value out of range leaves the
    // position unchanged. The low 32 bits are returned, and the high bits go to *high.
    if (__builtin_add_overflow(base, move, &target) || target < 0 || target > (int64_t(1) << 40))
        return INVALID_SET_FILE_POINTER;
    file->position = uint64_t(target);
    if (high)
        *high = int32_t(uint64_t(target) >> 32);
    return uint32_t(uint64_t(target));
}

CeHandle FolderDevice::FindFirstFile(const char16_t *pattern, CeFindData *found)
{
    const std::optional<QStringList> components = SplitPath(pattern, true);
    if (!components || components->isEmpty() || !found)
        return INVALID_HANDLE_VALUE;
    const std::optional<Fd> dir = OpenParent(*components);
    if (!dir)
        return INVALID_HANDLE_VALUE;
    auto search = std::make_shared<Search>();
    // Lists the parent folder without following links. Only regular files and folders whose names
    // match the last component are kept. Names longer than CE_MAX_PATH - 1 are left out, so the
    // terminator still fits in cFileName. Folders report size 0.
    for (const std::string &raw : ListNames(dir->Get())) {
        struct stat st;
        if (::fstatat(dir->Get(), raw.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            continue;
        const std::optional<QString> name = DecodeName(raw.c_str());
        if (!name || name->size() > CE_MAX_PATH - 1 || !MatchesPattern(*name, components->last()))
            continue;
        CeFindData entry{};
        entry.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        entry.nFileSizeHigh = S_ISDIR(st.st_mode) ? 0 : uint32_t(uint64_t(st.st_size) >> 32);
        entry.nFileSizeLow = S_ISDIR(st.st_mode) ? 0 : uint32_t(uint64_t(st.st_size));
        std::copy_n(name->utf16(), name->size(), entry.cFileName);
        entry.cFileName[name->size()] = 0;
        search->entries.push_back(entry);
    }
    if (search->entries.empty())
        return INVALID_HANDLE_VALUE;
    // The list is sorted and its first entry returned. No match returns the invalid handle, and no
    // search is kept.
    std::sort(search->entries.begin(), search->entries.end(), NameOrder);
    *found = search->entries.front();
    search->next = 1;
    std::lock_guard lock(m_tableMutex);
    const std::uintptr_t id = m_nextHandle++;
    m_searches.emplace(id, std::move(search));
    return ToHandle(id);
}

CeBool FolderDevice::FindNextFile(CeHandle handle, CeFindData *found)
{
    std::shared_ptr<Search> search;
    {
        std::lock_guard lock(m_tableMutex);
        const auto it = m_searches.find(FromHandle(handle));
        if (it == m_searches.end())
            return 0;
        // The search is held by its own pointer, so the table lock is released before the search's
        // own lock is taken.
        search = it->second;
    }
    std::lock_guard lock(search->mutex);
    if (!found || search->next >= search->entries.size())
        return 0;
    *found = search->entries[search->next++];
    return 1;
}

CeBool FolderDevice::FindClose(CeHandle handle)
{
    std::lock_guard lock(m_tableMutex);
    // Returns 1 only when the handle named a search.
    return m_searches.erase(FromHandle(handle)) == 1 ? 1 : 0;
}

CeBool FolderDevice::MoveFile(const char16_t *from, const char16_t *to)
{
    const std::optional<QStringList> source = SplitPath(from, false);
    const std::optional<QStringList> target = SplitPath(to, false);
    if (!source || !target || source->isEmpty() || target->isEmpty())
        return 0;
    const std::optional<Fd> sourceDir = OpenParent(*source);
    const std::optional<Fd> targetDir = OpenParent(*target);
    if (!sourceDir || !targetDir)
        return 0;
    const std::optional<std::string> sourceName = FindEntry(sourceDir->Get(), source->last());
    // The source may exist under any spelling. The target must not exist under any spelling, and
    // it takes its name exactly as given. Only a regular file or a folder is moved.
    if (!sourceName || FindEntry(targetDir->Get(), target->last()))
        return 0;
    struct stat st;
    if (::fstatat(sourceDir->Get(), sourceName->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
        || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)))
        return 0;
    return ::renameat(sourceDir->Get(), sourceName->c_str(), targetDir->Get(),
                      target->last().toStdString().c_str()) == 0 ? 1 : 0;
}

CeBool FolderDevice::CopyFile(const char16_t *from, const char16_t *to, CeBool failIfExists)
{
    Fd source = OpenExisting(from);
    if (!source.Valid())
        return 0;
    // With failIfExists, a target that exists under any spelling refuses the copy.
    if (failIfExists) {
        const std::optional<QStringList> target = SplitPath(to, false);
        if (!target || target->isEmpty())
            return 0;
        const std::optional<Fd> dir = OpenParent(*target);
        if (!dir || FindEntry(dir->Get(), target->last()))
            return 0;
    }
    // A copy onto itself (the same file under another spelling) is refused.
    {
        Fd existing = OpenExisting(to);
        struct stat from_st, to_st;
        if (existing.Valid()
            && (::fstat(source.Get(), &from_st) != 0 || ::fstat(existing.Get(), &to_st) != 0
                || (from_st.st_dev == to_st.st_dev && from_st.st_ino == to_st.st_ino)))
            return 0;
    }
    // The copy replaces the target as a new file, as a write does.
    const std::shared_ptr<OpenFile> target = OpenReplacement(to);
    if (!target)
        return 0;
    // The replacement is not placed in the handle table. Its descriptors close, and an uncommitted
    // new file is deleted, once the last reference goes.
    return CopyContent(source.Get(), target->fd) && Commit(*target) ? 1 : 0;
}

CeBool FolderDevice::DeleteFile(const char16_t *path)
{
    const std::optional<QStringList> components = SplitPath(path, false);
    if (!components || components->isEmpty())
        return 0;
    const std::optional<Fd> dir = OpenParent(*components);
    if (!dir)
        return 0;
    const std::optional<std::string> name = FindEntry(dir->Get(), components->last());
    // Only regular files are deleted; folders and other entries return 0.
    if (!name || !IsRegularAt(dir->Get(), *name))
        return 0;
    return ::unlinkat(dir->Get(), name->c_str(), 0) == 0 ? 1 : 0;
}

CeBool FolderDevice::CreateDirectory(const char16_t *path)
{
    const std::optional<QStringList> components = SplitPath(path, false);
    if (!components || components->isEmpty())
        return 0;
    const std::optional<Fd> dir = OpenParent(*components);
    // A new folder gets mode 0755 and takes the last component's name as given.
    if (!dir || FindEntry(dir->Get(), components->last()))
        return 0; // an existing folder stays as it is
    return ::mkdirat(dir->Get(), components->last().toStdString().c_str(), 0755) == 0 ? 1 : 0;
}
