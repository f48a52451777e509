#pragma once

#include "RapiTypes.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The handheld's file system as a folder tree on this machine. A device
// path "\A\B" (or "A\B", or with "/") names A/B beneath the root folder.
// Every path is walked one component at a time beneath the root without
// following symbolic links, so no path, however written, leaves the root.
// Names that exist are matched without regard to case, as on the handheld;
// new names are created as given. Every member is thread-safe.
class FolderDevice
{
public:
    FolderDevice() = default;
    FolderDevice(const FolderDevice &) = delete;
    FolderDevice &operator=(const FolderDevice &) = delete;

    CeResult Connect(const CeRapiInitRequest *request);
    CeResult Disconnect();

    CeHandle FindFirstFile(const char16_t *pattern, CeFindData *found);
    CeBool FindNextFile(CeHandle search, CeFindData *found);
    CeBool FindClose(CeHandle search);
    CeHandle CreateFile(const char16_t *path, uint32_t access, uint32_t creation);
    CeBool ReadFile(CeHandle file, void *buffer, uint32_t count, uint32_t *done);
    CeBool WriteFile(CeHandle file, const void *buffer, uint32_t count, uint32_t *done);
    CeBool CloseHandle(CeHandle file);
    CeBool MoveFile(const char16_t *from, const char16_t *to);
    CeBool CopyFile(const char16_t *from, const char16_t *to, CeBool failIfExists);
    CeBool DeleteFile(const char16_t *path);
    uint32_t GetFileSize(CeHandle file, uint32_t *high);
    CeBool CreateDirectory(const char16_t *path);
    uint32_t SetFilePointer(CeHandle file, int32_t distance, int32_t *high, uint32_t method);

    // The components of a device path, or nothing when the path is refused:
    // null, over CE_MAX_PATH units, an unpaired surrogate, an empty
    // component, ".", "..", ":", a control character, or a wildcard outside
    // a search pattern's last component. "\" alone gives no components.
    static std::optional<QStringList> SplitPath(const char16_t *path, bool lastIsPattern);
    // Whether name matches a pattern of "*" and "?" without regard to case.
    static bool MatchesPattern(const QString &name, const QString &pattern);

private:
    struct OpenFile;
    struct Search;
    class Fd;

    std::string Root() const;
    // The folder holding the path's last component, opened beneath the
    // root; nothing when a folder on the way is missing or not a folder.
    std::optional<Fd> OpenParent(const QStringList &components) const;
    // An existing regular file, for reading.
    Fd OpenExisting(const char16_t *path) const;
    // A handle for an open file; INVALID_HANDLE_VALUE for none.
    CeHandle AddHandle(std::shared_ptr<OpenFile> file);
    // A new file beside the path's file (or where it would be) that takes
    // its place at Commit; null when the path is refused.
    std::shared_ptr<OpenFile> OpenReplacement(const char16_t *path) const;
    // keepContent: the new file starts as a copy of the old one (OPEN_ALWAYS).
    CeHandle CreateReplacement(const char16_t *path, bool keepContent);
    static bool Commit(OpenFile &file);
    std::shared_ptr<OpenFile> FileOf(CeHandle handle) const;

    mutable std::mutex m_stateMutex;
    QString m_root;
    int m_connections = 0;

    mutable std::mutex m_tableMutex;
    std::uintptr_t m_nextHandle = 1;
    std::map<std::uintptr_t, std::shared_ptr<OpenFile>> m_files;
    std::map<std::uintptr_t, std::shared_ptr<Search>> m_searches;
};
