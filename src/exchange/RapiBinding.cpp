/*
 * Loads the handheld link library from a list of candidates, resolves its sixteen entry points
 * into a function table, and records a user-facing reason when loading or resolving fails. Shared
 * builds one binding per process from a fixed candidate list. Connect and Disconnect do nothing,
 * and Connect returns false, unless every entry was bound.
 */
#include "RapiBinding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Resolves one symbol into target. Only the first missing name is kept, so the message names the
// earliest unbound function in binding order.
template <typename Fn>
bool Bind(QLibrary &library, const char *name, Fn &target, QString *missing)
{
    target = reinterpret_cast<Fn>(library.resolve(name));
    if (!target && missing->isEmpty())
        *missing = QString::fromLatin1(name);
    return target != nullptr;
}

// The C callback given to the library: context holds the address of Connect's std::function, and
// it returns 1 when that function reports cancelled.
int32_t AskCancelled(void *context)
{
    return (*static_cast<const std::function<bool()> *>(context))() ? 1 : 0;
}

} // namespace

RapiBinding::RapiBinding(const QStringList &candidates)
{
    QString lastName;
    QString lastError = QStringLiteral("no library was named");
    // The first candidate that loads wins; when none does, the last candidate's name and error are
    // reported.
    for (const QString &candidate : candidates) {
        auto library = std::make_unique<QLibrary>(candidate);
        if (library->load()) {
            m_library = std::move(library);
            break;
        }
        lastName = candidate;
        lastError = library->errorString();
    }
    if (!m_library) {
        // A path containing '/' is shown by its file name; a bare name such as "rapi" is shown as
        // the library's file name instead.
        m_problem = QStringLiteral("The handheld link library '%1' could not be loaded: %2")
                        .arg(lastName.contains(u'/') ? QFileInfo(lastName).fileName() : LibraryFileName(), lastError);
        return;
    }
    QString missing;
    QLibrary &lib = *m_library;
    RapiFunctions &f = m_functions;
    // All sixteen bindings are tried even after one fails, but missing keeps the first failure.
    Bind(lib, "CeRapiInitEx", f.CeRapiInitEx, &missing);
    Bind(lib, "CeRapiInit", f.CeRapiInit, &missing);
    Bind(lib, "CeRapiUninit", f.CeRapiUninit, &missing);
    Bind(lib, "CeFindFirstFile", f.CeFindFirstFile, &missing);
    Bind(lib, "CeFindNextFile", f.CeFindNextFile, &missing);
    Bind(lib, "CeFindClose", f.CeFindClose, &missing);
    Bind(lib, "CeCreateFile", f.CeCreateFile, &missing);
    Bind(lib, "CeReadFile", f.CeReadFile, &missing);
    Bind(lib, "CeWriteFile", f.CeWriteFile, &missing);
    Bind(lib, "CeCloseHandle", f.CeCloseHandle, &missing);
    Bind(lib, "CeMoveFile", f.CeMoveFile, &missing);
    Bind(lib, "CeCopyFile", f.CeCopyFile, &missing);
    Bind(lib, "CeDeleteFile", f.CeDeleteFile, &missing);
    Bind(lib, "CeGetFileSize", f.CeGetFileSize, &missing);
    Bind(lib, "CeCreateDirectory", f.CeCreateDirectory, &missing);
    Bind(lib, "CeSetFilePointer", f.CeSetFilePointer, &missing);
    if (!missing.isEmpty()) {
        m_functions = RapiFunctions(); // a partial table is never called
        m_problem = QStringLiteral("The handheld link library '%1' lacks the function %2.")
                        .arg(QFileInfo(m_library->fileName()).fileName(), missing);
        return;
    }
    // Set only here, once every symbol has resolved.
    m_usable = true;
}

QString RapiBinding::LibraryFileName()
{
    return QStringLiteral("librapi.so");
}

const RapiBinding &RapiBinding::Shared()
{
    static const RapiBinding binding([] {
        QStringList candidates;
        // Without an application object there is no program folder, so only the system search is
        // tried.
        if (QCoreApplication::instance()) {
            const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(LibraryFileName());
            if (QFileInfo::exists(beside))
                candidates << beside;
        }
        candidates << QStringLiteral("rapi");
        return candidates;
    }());
    return binding;
}

bool RapiBinding::Connect(const QString &root, const std::function<bool()> &cancelled) const
{
    if (!m_usable)
        return false;
    // Zero-initialised, so with no cancelled function the callback and context stay null.
    CeRapiInitRequest request{};
    request.cbSize = sizeof request;
    request.root = reinterpret_cast<const char16_t *>(root.utf16());
    if (cancelled) {
        request.cancelled = &AskCancelled;
        request.context = const_cast<std::function<bool()> *>(&cancelled);
    }
    // Only CE_OK counts as connected.
    return m_functions.CeRapiInitEx(&request) == CE_OK;
}

void RapiBinding::Disconnect() const
{
    if (!m_usable)
        return;
    m_functions.CeRapiUninit();
    // Counts only the calls that reached the library.
    ++m_disconnects;
}
