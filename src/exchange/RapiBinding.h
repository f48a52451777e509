#pragma once

#include "rapi/RapiTypes.h"

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

// The handheld link's sixteen functions, in the order they are bound.
struct RapiFunctions
{
    CeRapiInitExFn CeRapiInitEx = nullptr;
    CeRapiInitFn CeRapiInit = nullptr;
    CeRapiUninitFn CeRapiUninit = nullptr;
    CeFindFirstFileFn CeFindFirstFile = nullptr;
    CeFindNextFileFn CeFindNextFile = nullptr;
    CeFindCloseFn CeFindClose = nullptr;
    CeCreateFileFn CeCreateFile = nullptr;
    CeReadFileFn CeReadFile = nullptr;
    CeWriteFileFn CeWriteFile = nullptr;
    CeCloseHandleFn CeCloseHandle = nullptr;
    CeMoveFileFn CeMoveFile = nullptr;
    CeCopyFileFn CeCopyFile = nullptr;
    CeDeleteFileFn CeDeleteFile = nullptr;
    CeGetFileSizeFn CeGetFileSize = nullptr;
    CeCreateDirectoryFn CeCreateDirectory = nullptr;
    CeSetFilePointerFn CeSetFilePointer = nullptr;
};

// The handheld link library loaded at run time and its functions bound by
// name. The program binds it once (Shared) and every user shares that one
// table, which never changes after construction. When the library or one of
// its functions is missing, nothing is callable and Problem says why.
class RapiBinding
{
public:
    // Loads the first candidate that loads (a path, or a bare name the
    // system's search resolves) and binds all sixteen functions.
    explicit RapiBinding(const QStringList &candidates);
    RapiBinding(const RapiBinding &) = delete;
    RapiBinding &operator=(const RapiBinding &) = delete;

    // The process's binding: "librapi.so" beside the program first, then
    // wherever the system finds "rapi". Bound on first use, thread-safe.
    static const RapiBinding &Shared();
    // The file name the library has beside the program.
    static QString LibraryFileName();

    bool IsUsable() const { return m_usable; }
    // Empty when usable; otherwise a message naming the library and the
    // reason, fit to show to the user.
    QString Problem() const { return m_problem; }

    // The bound table; every entry is set when IsUsable.
    const RapiFunctions &Functions() const { return m_functions; }

    // Waits until the device (root folder) answers; true once connected,
    // false when cancelled answered true first or the link is unusable.
    bool Connect(const QString &root, const std::function<bool()> &cancelled) const;
    void Disconnect() const;
    // How often Disconnect reached the library through this binding.
    int Disconnects() const { return m_disconnects.load(); }

private:
    std::unique_ptr<QLibrary> m_library;
    RapiFunctions m_functions;
    bool m_usable = false;
    QString m_problem;
    mutable std::atomic<int> m_disconnects{0};
};
