// The sixteen entry points of the handheld link, in table order, each
// handing on to the one folder device of the process.
#include "FolderDevice.h"

// extern "C" keeps each name unmangled so the program can bind it by name at run time through the
// function types in RapiTypes.h, and default visibility keeps it exported even when the library
// hides other symbols.
#define RAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A function-local static is built on the first call, with thread-safe initialization, and lives
// until the process ends. Every entry point shares it, so connections and handles are shared
// across callers.
FolderDevice &Device()
{
    static FolderDevice device;
    return device;
}

} // namespace

RAPI_EXPORT CeResult CeRapiInitEx(const CeRapiInitRequest *request)
{
    // A null request is refused here, so the device's Connect only ever sees null from CeRapiInit.
    if (!request)
        return CE_BAD_ARGUMENT;
    return Device().Connect(request);
}

RAPI_EXPORT CeResult CeRapiInit()
{
    return Device().Connect(nullptr);
}

RAPI_EXPORT CeResult CeRapiUninit()
{
    return Device().Disconnect();
}

RAPI_EXPORT CeHandle CeFindFirstFile(const char16_t *pattern, CeFindData *found)
{
    return Device().FindFirstFile(pattern, found);
}

RAPI_EXPORT CeBool CeFindNextFile(CeHandle search, CeFindData *found)
{
    return Device().FindNextFile(search, found);
}

RAPI_EXPORT CeBool CeFindClose(CeHandle search)
{
    return Device().FindClose(search);
}

RAPI_EXPORT CeHandle CeCreateFile(const char16_t *path, uint32_t access, uint32_t /*share*/, void * /*security*/,
                                  uint32_t creation, uint32_t /*flags*/, CeHandle /*templateFile*/)
{
    // Share mode, security, flags and template file are dropped; only access and creation reach
    // the device.
    return Device().CreateFile(path, access, creation);
}

RAPI_EXPORT CeBool CeReadFile(CeHandle file, void *buffer, uint32_t count, uint32_t *done, void * /*overlapped*/)
{
    // The overlapped argument is ignored.
    return Device().ReadFile(file, buffer, count, done);
}

RAPI_EXPORT CeBool CeWriteFile(CeHandle file, const void *buffer, uint32_t count, uint32_t *done,
                               void * /*overlapped*/)
{
    return Device().WriteFile(file, buffer, count, done);
}

RAPI_EXPORT CeBool CeCloseHandle(CeHandle file)
{
    return Device().CloseHandle(file);
}

RAPI_EXPORT CeBool CeMoveFile(const char16_t *from, const char16_t *to)
{
    return Device().MoveFile(from, to);
}

RAPI_EXPORT CeBool CeCopyFile(const char16_t *from, const char16_t *to, CeBool failIfExists)
{
    return Device().CopyFile(from, to, failIfExists);
}

RAPI_EXPORT CeBool CeDeleteFile(const char16_t *path)
{
    return Device().DeleteFile(path);
}

RAPI_EXPORT uint32_t CeGetFileSize(CeHandle file, uint32_t *high)
{
    return Device().GetFileSize(file, high);
}

RAPI_EXPORT CeBool CeCreateDirectory(const char16_t *path, void * /*security*/)
{
    // The security argument is ignored.
    return Device().CreateDirectory(path);
}

RAPI_EXPORT uint32_t CeSetFilePointer(CeHandle file, int32_t distance, int32_t *high, uint32_t method)
{
    return Device().SetFilePointer(file, distance, high, method);
}
