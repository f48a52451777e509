#pragma once

// The handheld link's calling interface: the handle, find record and
// constants its sixteen functions use, and the function types the program
// binds at run time. The library (librapi.so) implements them over a folder
// that stands for the handheld's file system.

#include <cstdint>

using CeHandle = void *;
using CeBool = int32_t;
using CeResult = int32_t; // 0 is success, a negative value a failure

inline CeHandle const INVALID_HANDLE_VALUE = reinterpret_cast<CeHandle>(~std::uintptr_t(0));

constexpr uint32_t GENERIC_READ = 0x80000000u;
constexpr uint32_t GENERIC_WRITE = 0x40000000u;
constexpr uint32_t FILE_SHARE_READ = 0x1u;
constexpr uint32_t FILE_SHARE_WRITE = 0x2u;
constexpr uint32_t CREATE_ALWAYS = 2;
constexpr uint32_t OPEN_EXISTING = 3;
constexpr uint32_t OPEN_ALWAYS = 4;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10u;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80u;
constexpr uint32_t FILE_BEGIN = 0;
constexpr uint32_t FILE_CURRENT = 1;
constexpr uint32_t FILE_END = 2;
constexpr uint32_t INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr uint32_t INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

constexpr CeResult CE_OK = 0;
constexpr CeResult CE_ABORTED = -1;     // the caller cancelled the wait
constexpr CeResult CE_BAD_ARGUMENT = -2;

// Longest device path in UTF-16 units, terminator not counted.
constexpr int CE_MAX_PATH = 260;

extern "C" {

// One entry of a folder search. cFileName is zero-terminated UTF-16.
struct CeFindData
{
    uint32_t dwFileAttributes;
    uint32_t nFileSizeHigh;
    uint32_t nFileSizeLow;
    char16_t cFileName[CE_MAX_PATH];
};

// What CeRapiInitEx waits for. root: the folder that stands for the device
// (zero-terminated UTF-16); a null root keeps the one given before.
// cancelled: asked between polls; a nonzero answer ends the wait with
// CE_ABORTED. The device counts as connected while the root folder exists.
struct CeRapiInitRequest
{
    uint32_t cbSize;
    const char16_t *root;
    int32_t (*cancelled)(void *context);
    void *context;
};

using CeRapiInitExFn = CeResult (*)(const CeRapiInitRequest *request);
using CeRapiInitFn = CeResult (*)();
using CeRapiUninitFn = CeResult (*)();
using CeFindFirstFileFn = CeHandle (*)(const char16_t *pattern, CeFindData *found);
using CeFindNextFileFn = CeBool (*)(CeHandle search, CeFindData *found);
using CeFindCloseFn = CeBool (*)(CeHandle search);
using CeCreateFileFn = CeHandle (*)(const char16_t *path, uint32_t access, uint32_t share, void *security,
                                    uint32_t creation, uint32_t flags, CeHandle templateFile);
using CeReadFileFn = CeBool (*)(CeHandle file, void *buffer, uint32_t count, uint32_t *done, void *overlapped);
using CeWriteFileFn = CeBool (*)(CeHandle file, const void *buffer, uint32_t count, uint32_t *done,
                                 void *overlapped);
using CeCloseHandleFn = CeBool (*)(CeHandle file);
using CeMoveFileFn = CeBool (*)(const char16_t *from, const char16_t *to);
using CeCopyFileFn = CeBool (*)(const char16_t *from, const char16_t *to, CeBool failIfExists);
using CeDeleteFileFn = CeBool (*)(const char16_t *path);
using CeGetFileSizeFn = uint32_t (*)(CeHandle file, uint32_t *high);
using CeCreateDirectoryFn = CeBool (*)(const char16_t *path, void *security);
using CeSetFilePointerFn = uint32_t (*)(CeHandle file, int32_t distance, int32_t *high, uint32_t method);

} // extern "C"
