/*
 * Wraps the link's Ce file calls for whole-file reads and writes, folder creation, file search and
 * deletion. Every call first checks that the link is usable; the read and write paths then open
 * the file, move data in chunks of at most 1 MiB and close the handle before returning. ReadAll
 * and ReadStart share read(); they differ only in that ReadAll refuses a file over the limit,
 * while ReadStart cuts it short. Error text goes to the optional error string.
 */
#include "DeviceFileAccess.h"

#include "RapiBinding.h"

namespace {

// Passes the QString's own UTF-16 buffer, which is zero-terminated, so path must live until the
// call returns.
const char16_t *DevicePath(const QString &path)
{
    return reinterpret_cast<const char16_t *>(path.utf16());
}

// A null error pointer means the caller wants no text.
void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

bool DeviceFileAccess::read(const QString &path, qint64 limit, bool wholeOnly, bool shareRead, QByteArray &bytes,
                            QString *error) const
{
    if (!m_link.IsUsable()) {
        SetError(error, m_link.Problem());
        return false;
    }
    const RapiFunctions &f = m_link.Functions();
    const CeHandle file = f.CeCreateFile(DevicePath(path), GENERIC_READ, shareRead ? FILE_SHARE_READ : 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetError(error, QStringLiteral("The file '%1' could not be opened on the handheld.").arg(path));
        return false;
    }
    uint32_t high = 0;
    const uint32_t low = f.CeGetFileSize(file, &high);
    // High and low halves form the 64-bit size; for example, high 1 and low 16 give 4294967312.
    const qint64 size = (qint64(high) << 32) | low;
    bool ok = true;
    // A low half of INVALID_FILE_SIZE with a zero high half is taken as the failure mark.
    if (low == INVALID_FILE_SIZE && high == 0) {
        SetError(error, QStringLiteral("The size of the file '%1' on the handheld could not be read.").arg(path));
        ok = false;
    } else if (wholeOnly && size > limit) {
        SetError(error, QStringLiteral("The file '%1' on the handheld is larger than %2 bytes.").arg(path).arg(limit));
        ok = false;
    }
    QByteArray buffer;
    if (ok) {
        // When the file is not refused, at most limit bytes are read; for example ReadStart with
        // count 100 on a 40-byte file reads 40.
        const qint64 wanted = qMin(size, limit);
        buffer.resize(qsizetype(wanted));
        qint64 done = 0;
        while (done < wanted) {
            uint32_t got = 0;
            // The read goes in pieces of at most 1 MiB: 2.5 MiB is read as 1, 1 and 0.5 MiB.
            const uint32_t chunk = uint32_t(qMin<qint64>(wanted - done, 1 << 20));
            // A zero count before the end means the file came up short, and a count above the
            // chunk size would run past the buffer; either ends the read as a failure.
            if (!f.CeReadFile(file, buffer.data() + done, chunk, &got, nullptr) || got == 0 || got > chunk) {
                SetError(error, QStringLiteral("The file '%1' could not be read from the handheld.").arg(path));
                ok = false;
                break;
            }
            done += got;
        }
    }
    // The handle is closed on success and failure alike. bytes is assigned only on success, so the
    // caller's array is untouched when the read fails.
    f.CeCloseHandle(file);
    if (ok)
        bytes = buffer;
    return ok;
}

bool DeviceFileAccess::ReadAll(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *error,
                               bool shareRead) const
{
    return read(path, maxBytes, true, shareRead, bytes, error);
}

bool DeviceFileAccess::ReadStart(const QString &path, qint64 count, QByteArray &bytes, QString *error) const
{
    return read(path, count, false, true, bytes, error);
}

bool DeviceFileAccess::WriteAll(const QString &path, const QByteArray &bytes, QString *error) const
{
    if (!m_link.IsUsable()) {
        SetError(error, m_link.Problem());
        return false;
    }
    const RapiFunctions &f = m_link.Functions();
    const CeHandle file
        = f.CeCreateFile(DevicePath(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetError(error, QStringLiteral("The file '%1' could not be created on the handheld.").arg(path));
        return false;
    }
    qsizetype done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        uint32_t wrote = 0;
        const uint32_t chunk = uint32_t(qMin<qsizetype>(bytes.size() - done, 1 << 20));
        // The same chunk checks as the read: no progress or an impossible count stops the write.
        if (!f.CeWriteFile(file, bytes.constData() + done, chunk, &wrote, nullptr) || wrote == 0 || wrote > chunk) {
            ok = false;
            break;
        }
        done += wrote;
    }
    // A failed close also fails the write.
    if (!f.CeCloseHandle(file))
        ok = false;
    if (!ok)
        SetError(error, QStringLiteral("The file '%1' could not be written on the handheld.").arg(path));
    return ok;
}

bool DeviceFileAccess::EnsureDirectory(const QString &path) const
{
    if (!m_link.IsUsable())
        return false;
    const RapiFunctions &f = m_link.Functions();
    // Creation fails for a folder that already exists, so the path is then looked up to tell that
    // case from a real failure.
    if (f.CeCreateDirectory(DevicePath(path), nullptr))
        return true;
    // An existing folder refuses to be created again; that is fine.
    CeFindData found{};
    const CeHandle search = f.CeFindFirstFile(DevicePath(path), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    // A file, rather than a folder, at the path still counts as failure.
    const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    f.CeFindClose(search);
    return folder;
}

QStringList DeviceFileAccess::FindFiles(const QString &pattern) const
{
    QStringList names;
    if (!m_link.IsUsable())
        return names;
    const RapiFunctions &f = m_link.Functions();
    CeFindData found{};
    const CeHandle search = f.CeFindFirstFile(DevicePath(pattern), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // The last unit is forced to zero, so fromUtf16 stops inside the name buffer.
        found.cFileName[CE_MAX_PATH - 1] = 0;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names << QString::fromUtf16(found.cFileName);
        // The record is reset, so no stale name or attributes survive into the next result.
        found = CeFindData{};
    } while (f.CeFindNextFile(search, &found));
    f.CeFindClose(search);
    return names;
}

bool DeviceFileAccess::Delete(const QString &path) const
{
    // A nonzero return from CeDeleteFile is success; an unusable link is failure.
    return m_link.IsUsable() && m_link.Functions().CeDeleteFile(DevicePath(path)) != 0;
}
