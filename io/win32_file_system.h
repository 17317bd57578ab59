// The Win32 calls the safe writer makes, behind one seam so that a test can make any one of
// them fail at the worst moment and check that the old file survives. Windows only.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "io/file_io.h"

namespace telvar {

// Each call behaves as the Win32 function of the same name; the defaults call it.
class Win32FileSystem {
  public:
    virtual ~Win32FileSystem() = default;
    virtual HANDLE createFile(const wchar_t* name, DWORD access, DWORD share, DWORD disposition,
                              DWORD flags);
    virtual BOOL writeFile(HANDLE file, const void* data, DWORD size, DWORD* written);
    virtual BOOL flushFileBuffers(HANDLE file);
    virtual BOOL closeHandle(HANDLE file);
    virtual BOOL setFileAttributes(const wchar_t* name, DWORD attributes);
    virtual BOOL moveFileEx(const wchar_t* from, const wchar_t* to, DWORD flags);
    virtual BOOL deleteFile(const wchar_t* name);
};

// The reason a Win32 error code gives, for a message: the common failures in the words the
// other builds use, so that a message names the same reason everywhere; anything else in the
// system's own text.
std::string windowsErrorReason(DWORD error);

// writeFileSafely with the calls going through the given file system.
WriteResult writeFileSafely(Win32FileSystem& system, const std::filesystem::path& path,
                            ByteParts parts);
inline WriteResult writeFileSafely(Win32FileSystem& system, const std::filesystem::path& path,
                                   std::span<const std::uint8_t> bytes) {
    return writeFileSafely(system, path, ByteParts(&bytes, 1));
}

}  // namespace telvar
