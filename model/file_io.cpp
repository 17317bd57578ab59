#include "model/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

namespace telvar {
namespace {

std::string reasonOf(int error) { return std::strerror(error); }

// Creates a new file named like `prefix` plus a random suffix, as open(O_CREAT, 0666) would:
// the umask applies, and an existing name is never reused (O_EXCL).
int createUniqueFile(const std::string& prefix, std::string& nameOut) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 8; ++i) name.push_back(kDigits[entropy() % 36]);
        int fd;
        do {
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) {
            nameOut = std::move(name);
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes, int& error) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // Keep each request within what one write() is guaranteed to handle.
        const std::size_t chunk = std::min<std::size_t>(left, std::size_t{1} << 30);
        const ssize_t written = ::write(fd, data, chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (written == 0) {
            error = EIO;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

int fsyncRetrying(int fd) {
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

FileStatus writeFileSafely(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    if (path.empty()) return FileStatus::failure(reasonOf(ENOENT));
    const std::filesystem::path name = path.filename();
    if (name.empty()) return FileStatus::failure(reasonOf(EISDIR));  // "folder/" names no file
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");

    // The temporary file sits in the target's folder so that the rename stays on one file
    // system and replaces the target in one step.
    // The name is shortened so that a target name near the length limit still gets one.
    std::string tempLeaf = ".";
    tempLeaf.append(name.string().substr(0, 200)).append(".");
    std::string tempName;
    const int fd = createUniqueFile((folder / tempLeaf).string(), tempName);
    if (fd < 0) return FileStatus::failure(reasonOf(errno));

    auto fail = [&](int error, bool open) {
        if (open) ::close(fd);
        ::unlink(tempName.c_str());
        return FileStatus::failure(reasonOf(error));
    };

    // Replacing a file keeps its permissions; a new file has those of any newly created file.
    struct stat targetInfo {};
    if (::stat(path.c_str(), &targetInfo) == 0 && ::fchmod(fd, targetInfo.st_mode & 0777) != 0) {
        return fail(errno, true);
    }

    int error = 0;
    if (!writeAll(fd, bytes, error)) return fail(error, true);
    if (fsyncRetrying(fd) != 0) return fail(errno, true);
    if (::close(fd) != 0) return fail(errno, false);
    if (::rename(tempName.c_str(), path.c_str()) != 0) return fail(errno, false);
    return FileStatus::success();
}

namespace {

// Opens a file for reading and learns its size; a folder is refused. For regular files only,
// the open does not wait (a named pipe with no writer would block it) and the type is checked
// on the opened file, so nothing can swap the name in between.
FileStatus openForReading(const std::filesystem::path& path, FileKinds kinds, int& fd,
                          std::uintmax_t& size) {
    const int flags = O_RDONLY | O_CLOEXEC | (kinds == FileKinds::RegularOnly ? O_NONBLOCK : 0);
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return FileStatus::failure(reasonOf(errno));
    struct stat info {};
    std::string reason;
    if (::fstat(fd, &info) != 0) {
        reason = reasonOf(errno);
    } else if (kinds == FileKinds::RegularOnly && !S_ISREG(info.st_mode)) {
        reason = "is not a regular file";
    } else if (S_ISDIR(info.st_mode)) {
        reason = reasonOf(EISDIR);
    }
    if (!reason.empty()) {
        ::close(fd);
        fd = -1;
        return FileStatus::failure(reason);
    }
    size = static_cast<std::uintmax_t>(info.st_size);
    return FileStatus::success();
}

// Fills buffer[got...] from fd until it is full or the file ends.
FileStatus readUntilFullOrEnd(int fd, std::span<std::uint8_t> buffer, std::size_t& got) {
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FileStatus::failure(reasonOf(errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return FileStatus::success();
}

}  // namespace

FileRead readFileStart(const std::filesystem::path& path, std::size_t maxBytes, FileKinds kinds) {
    FileRead result;
    int fd = -1;
    result.status = openForReading(path, kinds, fd, result.fileSize);
    if (!result.status.ok) return result;

    // Sized from the file so that a whole file usually arrives in one read; grows only if the
    // file turns out longer than fstat said (or has no size, like a pipe).
    std::vector<std::uint8_t>& buffer = result.bytes;
    buffer.resize(std::min<std::uintmax_t>(maxBytes, result.fileSize));
    std::size_t got = 0;
    for (;;) {
        result.status = readUntilFullOrEnd(fd, buffer, got);
        if (!result.status.ok || got < buffer.size() || buffer.size() == maxBytes) break;
        buffer.resize(std::min(maxBytes, std::max<std::size_t>(buffer.size() * 2, 4096)));
    }
    buffer.resize(result.status.ok ? got : 0);
    ::close(fd);  // read-only: nothing is lost if closing fails
    return result;
}

FileReadInto readFileInto(const std::filesystem::path& path, std::span<std::uint8_t> buffer,
                          FileKinds kinds) {
    FileReadInto result;
    int fd = -1;
    result.status = openForReading(path, kinds, fd, result.fileSize);
    if (!result.status.ok) return result;
    result.opened = true;
    result.status = readUntilFullOrEnd(fd, buffer, result.bytesRead);
    ::close(fd);
    return result;
}

}  // namespace telvar
