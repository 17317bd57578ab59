// The system calls the safe writer makes, behind one seam so that a test can make any one of
// them fail at the worst moment and check that the old file survives. POSIX systems only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>

#include "io/file_io.h"

namespace telvar {

// Each call behaves as the system call of the same name; the defaults make that call.
class PosixFileSystem {
  public:
    virtual ~PosixFileSystem() = default;
    virtual int openAt(int folder, const char* name, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual int fsync(int fd);
    virtual int syncfs(int fd);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    // Extended attributes: the old file's are read by name (llistxattr, lgetxattr), the new
    // file's set through its descriptor (fsetxattr).
    virtual ssize_t listXattr(const char* path, char* names, std::size_t size);
    virtual ssize_t getXattr(const char* path, const char* name, void* value, std::size_t size);
    virtual int setXattr(int fd, const char* name, const void* value, std::size_t size);
    virtual int linkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    virtual int renameAt(int fromFolder, const char* from, int toFolder, const char* to);
    virtual int unlinkAt(int folder, const char* name, int flags);
    virtual int close(int fd);
};

// writeFileSafely with the calls going through the given file system.
WriteResult writeFileSafely(PosixFileSystem& system, const std::filesystem::path& path,
                            ByteParts parts);
inline WriteResult writeFileSafely(PosixFileSystem& system, const std::filesystem::path& path,
                                   std::span<const std::uint8_t> bytes) {
    return writeFileSafely(system, path, ByteParts(&bytes, 1));
}

}  // namespace telvar
