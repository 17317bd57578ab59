#include "io/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "io/file_read.h"
#include "io/posix_file_system.h"

namespace telvar {

int PosixFileSystem::openAt(int folder, const char* name, int flags, mode_t mode) {
    return ::openat(folder, name, flags, mode);
}
ssize_t PosixFileSystem::write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}
int PosixFileSystem::fsync(int fd) { return ::fsync(fd); }
int PosixFileSystem::syncfs(int fd) { return ::syncfs(fd); }
int PosixFileSystem::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int PosixFileSystem::fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
ssize_t PosixFileSystem::listXattr(const char* path, char* names, std::size_t size) {
    return ::llistxattr(path, names, size);
}
ssize_t PosixFileSystem::getXattr(const char* path, const char* name, void* value,
                                  std::size_t size) {
    return ::lgetxattr(path, name, value, size);
}
int PosixFileSystem::setXattr(int fd, const char* name, const void* value, std::size_t size) {
    return ::fsetxattr(fd, name, value, size, 0);
}
int PosixFileSystem::linkAt(int fromFolder, const char* from, int toFolder, const char* to,
                            int flags) {
    return ::linkat(fromFolder, from, toFolder, to, flags);
}
int PosixFileSystem::renameAt(int fromFolder, const char* from, int toFolder, const char* to) {
    return ::renameat(fromFolder, from, toFolder, to);
}
int PosixFileSystem::unlinkAt(int folder, const char* name, int flags) {
    return ::unlinkat(folder, name, flags);
}
int PosixFileSystem::close(int fd) { return ::close(fd); }

namespace {

constexpr const char* kOnlyOwnersReplace = "the folder lets only a file's owner replace it";
constexpr int kMostLinksFollowed = 40;  // as the system itself allows
constexpr const char* kForeignLink =
    "a link in a shared folder that another user owns; not followed";

std::string reasonOf(int error) { return std::strerror(error); }

Status failureOf(int error) { return Status::failure(reasonOf(error)); }

// A file system or the user's rights may refuse to carry a piece of the old file's metadata
// over (FAT keeps no owner, and some FUSE file systems no mode; many keep no extended
// attributes; only root gives a file away): the save goes on with what could be kept.
bool isRefusal(int error) {
    return error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EINVAL || error == ENOSYS;
}

// Integrity records of the old contents (the kernel's measurement and its signature) would
// be false for the new: they are left for the system to make anew.
bool belongsToAnyContents(const char* attribute) {
    return std::strcmp(attribute, "security.ima") != 0 &&
           std::strcmp(attribute, "security.evm") != 0;
}

// "." and ".." and a name ending in "/" all name a folder, whatever is there.
bool namesAFolder(const std::filesystem::path& path) {
    const std::filesystem::path leaf = path.filename();
    return leaf.empty() || leaf == "." || leaf == "..";
}

// The umask, read where the system shows it; only without /proc is it set and set back.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Follows symbolic links in the last part of the name to the name a write lands on; that name
// need not exist yet (a dangling link creates its target).
// Where a write lands once the links in the last part of its name are followed: a name (which
// need not exist yet: a dangling link creates its target), or a descriptor of this process that
// the name leads to (/dev/stdout, /dev/fd/N, /proc/self/fd/N), which is written as it is.
struct Destination {
    std::filesystem::path name;
    int descriptor = -1;
};

// The descriptor of this process that a link in /proc/PID/fd stands for, or -1.
int ownDescriptorOf(const std::filesystem::path& link) {
    std::error_code failed;
    const std::filesystem::path folder =
        std::filesystem::canonical(link.has_parent_path() ? link.parent_path() : ".", failed);
    if (failed || folder != std::filesystem::path("/proc") / std::to_string(::getpid()) / "fd") {
        return -1;
    }
    const std::string leaf = link.filename().string();
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (leaf.empty() || leaf.size() > 9 || !std::all_of(leaf.begin(), leaf.end(), isDigit)) {
        return -1;
    }
    return std::stoi(leaf);
}

// A link in a sticky folder that anyone may write (/tmp) belongs to whoever made it there: it is
// followed only when its owner is the user or the folder's owner, as the kernel's protection of
// such links has it, whether or not that protection is on.
bool isForeignLinkInSharedFolder(const std::filesystem::path& link, const struct stat& info) {
    struct stat folder {};
    const std::filesystem::path folderName = link.has_parent_path() ? link.parent_path() : ".";
    if (::stat(folderName.c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && info.st_uid != ::geteuid() && info.st_uid != folder.st_uid;
}

Result<Destination> followLinks(std::filesystem::path name) {
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return Destination{name};
        if (hops == kMostLinksFollowed) return failureOf(ELOOP);
        if (isForeignLinkInSharedFolder(name, info)) {
            return Status::failure((hops == 0 ? std::string() : name.string() + ": ") +
                                   kForeignLink);
        }
        if (const int descriptor = ownDescriptorOf(name); descriptor >= 0) {
            return Destination{name, descriptor};
        }
        std::error_code failed;
        const std::filesystem::path to = std::filesystem::read_symlink(name, failed);
        if (failed) return failureOf(failed.value());
        name = to.is_absolute() ? to : name.parent_path() / to;
    }
}

// Writes every byte; 0, or the system's error number.
int writeAll(PosixFileSystem& system, int fd, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // Keep each request within what one write() is guaranteed to handle.
        const std::size_t chunk = std::min<std::size_t>(left, std::size_t{1} << 30);
        const ssize_t written = system.write(fd, data, chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Writes every byte of every part, in order; 0, or the system's error number.
int writeAll(PosixFileSystem& system, int fd, ByteParts parts) {
    for (const std::span<const std::uint8_t> part : parts) {
        if (const int error = writeAll(system, fd, part); error != 0) return error;
    }
    return 0;
}

int fsyncRetrying(PosixFileSystem& system, int fd) {
    int result;
    do {
        result = system.fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result;
}

int openRetrying(PosixFileSystem& system, int folder, const char* name, int flags, mode_t mode) {
    int fd;
    do {
        fd = system.openAt(folder, name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A character device or a named pipe takes the bytes as they come: there is nothing to replace.
Status writeStraight(PosixFileSystem& system, const std::filesystem::path& path, ByteParts parts) {
    const int fd = openRetrying(system, AT_FDCWD, path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) return failureOf(errno);
    int error = writeAll(system, fd, parts);
    if (system.close(fd) != 0 && error == 0) error = errno;
    return error == 0 ? Status::success() : failureOf(error);
}

// One replacement of a regular file, or creation of a new one, through its folder.
struct Replacement {
    PosixFileSystem& system;
    ByteParts parts;
    std::string folderName;
    int folder = -1;                 // open for the whole write; every name below is relative to it
    std::string leaf;                // the file's own name in the folder
    std::optional<struct stat> old;  // the file replaced, if there is one
    mode_t newFileMode = 0666;
    // A folder that may be written but not listed cannot be opened to be flushed: then the file
    // system holding the new file is flushed through this copy of its descriptor.
    bool folderReadable = true;
    int keptFile = -1;

    // A file that cannot be created there is the folder's doing: say which folder.
    Status creationFailure(int error) const {
        if (error == EACCES || error == EPERM || error == EROFS) {
            return Status::failure(folderName + ": " + reasonOf(error));
        }
        return failureOf(error);
    }

    // A fresh hidden name beside the target, never an existing one (the caller creates it
    // exclusively). Shortened so that a target name near the length limit still gets one.
    std::string temporaryName() const {
        static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
        std::random_device entropy;
        std::string name(1, '.');
        name.append(leaf, 0, 200).push_back('.');
        for (int i = 0; i < 8; ++i) name.push_back(kDigits[entropy() % 36]);
        return name;
    }

    // Contents, then what the old file carried (owner and group, extended attributes with its
    // access control list, mode) or a new file's mode, then a flush to disk: all before the
    // file takes the target's name. Returns 0 or the error.
    int fill(int fd) {
        int error = writeAll(system, fd, parts);
        if (error != 0) return error;
        mode_t mode = newFileMode;
        if (old) {
            if ((error = carryOverOwner(fd, mode)) != 0) return error;
            if ((error = carryOverAttributes(fd)) != 0) return error;
        }
        // Last: fchown clears the set-user and set-group bits, and an access control list
        // may clear the set-group bit.
        if (system.fchmod(fd, mode) != 0 && !isRefusal(errno)) return errno;
        if (fsyncRetrying(system, fd) != 0) return errno;
        return 0;
    }

    // The old file's owner and group, as far as the user may give them; the mode to set, with
    // the set-user and set-group bits only where their owner and group stay.
    int carryOverOwner(int fd, mode_t& mode) {
        mode = old->st_mode & 07777;
        struct stat mine {};
        if (::fstat(fd, &mine) != 0) return errno;
        bool ownerKept = mine.st_uid == old->st_uid;
        bool groupKept = mine.st_gid == old->st_gid;
        if (!ownerKept || !groupKept) {
            if (system.fchown(fd, old->st_uid, old->st_gid) == 0) {
                ownerKept = groupKept = true;
            } else if (!isRefusal(errno)) {
                return errno;
            } else if (!groupKept) {
                // Only root gives a file away; a user may still keep a group of theirs.
                if (system.fchown(fd, static_cast<uid_t>(-1), old->st_gid) == 0) {
                    groupKept = true;
                } else if (!isRefusal(errno)) {
                    return errno;
                }
            }
        }
        if (!ownerKept) mode &= ~static_cast<mode_t>(S_ISUID);
        if (!ownerKept || !groupKept) mode &= ~static_cast<mode_t>(S_ISGID);
        return 0;
    }

    // Every extended attribute of the old file that the file system and the user's rights let
    // the new one have; the access control list is one of them (system.posix_acl_access).
    int carryOverAttributes(int fd) {
        const std::string oldName = folderName + "/" + leaf;
        std::vector<char> names;
        if (const int error = readAttribute(
                [&](char* to, std::size_t size) {
                    return system.listXattr(oldName.c_str(), to, size);
                },
                names);
            error != 0) {
            return isRefusal(error) ? 0 : error;
        }
        std::vector<char> value;
        for (std::size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
            const char* name = &names[at];
            if (!belongsToAnyContents(name)) continue;
            const int error = readAttribute(
                [&](char* to, std::size_t size) {
                    return system.getXattr(oldName.c_str(), name, to, size);
                },
                value);
            if (error == ENODATA || isRefusal(error)) continue;  // gone since, or not for us
            if (error != 0) return error;
            if (system.setXattr(fd, name, value.data(), value.size()) != 0 && !isRefusal(errno)) {
                return errno;
            }
        }
        return 0;
    }

    // Measures, then reads; again if it grew in between. Returns 0 or the error.
    template <typename Read>
    static int readAttribute(Read read, std::vector<char>& into) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const ssize_t size = read(nullptr, 0);
            if (size < 0) return errno;
            into.resize(static_cast<std::size_t>(size));
            const ssize_t got = read(into.data(), into.size());
            if (got >= 0) {
                into.resize(static_cast<std::size_t>(got));
                return 0;
            }
            if (errno != ERANGE) return errno;
        }
        return ERANGE;
    }

    // The new file's descriptor stays open for the last flush only where the folder cannot be.
    void keepOrClose(int fd) {
        if (folderReadable) {
            system.close(fd);
        } else {
            keptFile = fd;
        }
    }

    // Once the file has its name: the rename or link is only on disk once the folder is. The
    // file holds the new contents either way.
    WriteResult flushFolder() {
        const int flushed =
            folderReadable ? fsyncRetrying(system, folder) : system.syncfs(keptFile);
        if (flushed != 0) {
            return WriteResult::folderNotFlushed(folderName +
                                                 " could not be flushed: " + reasonOf(errno));
        }
        return WriteResult::written();
    }

    // Renames the finished temporary file over the target; removes it when that fails.
    Status moveIntoPlace(const std::string& temporary) {
        if (system.renameAt(folder, temporary.c_str(), folder, leaf.c_str()) != 0) {
            const int error = errno;
            system.unlinkAt(folder, temporary.c_str(), 0);
            if (error == EPERM && stickyFolderRefuses()) {
                return Status::failure(folderName + ": " + kOnlyOwnersReplace);
            }
            return failureOf(error);
        }
        return Status::success();
    }

    // A sticky folder (/tmp) lets a user write another user's file but not replace it: the
    // refusal is the folder's rule, not a missing permission on the file.
    bool stickyFolderRefuses() const {
        struct stat info {};
        return old && old->st_uid != ::geteuid() && ::fstat(folder, &info) == 0 &&
               (info.st_mode & S_ISVTX) != 0;
    }

    // The file is written without a name (O_TMPFILE), so no one else can open it and a kill
    // leaves nothing behind; it is named only once complete. Nothing when the file system
    // cannot do that: the caller then takes the named way.
    std::optional<Status> writeUnnamed() {
        const int fd = openRetrying(system, folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
            return creationFailure(errno);
        }
        if (const int error = fill(fd); error != 0) {
            system.close(fd);
            return failureOf(error);
        }
        // Linking through /proc needs no privilege, unlike linking the descriptor itself.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        auto link = [&](const std::string& name) {
            return system.linkAt(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) ==
                   0;
        };
        // A new file takes its own name at once, and only if that name is still free.
        if (!old && link(leaf)) {
            keepOrClose(fd);
            return Status::success();
        }
        if (!old && errno != EEXIST) {
            system.close(fd);
            return std::nullopt;
        }
        // An old file is replaced by a rename, from a fresh name that exists only in between.
        std::string temporary;
        bool linked = false;
        for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
            temporary = temporaryName();
            linked = link(temporary);
            if (!linked && errno != EEXIST) break;
        }
        if (!linked) {
            system.close(fd);
            return std::nullopt;
        }
        keepOrClose(fd);
        return moveIntoPlace(temporary);
    }

    // Where there is no O_TMPFILE: a fresh name, created exclusively and readable by the owner
    // alone until it is complete.
    Status writeNamed() {
        std::string temporary;
        int fd = -1;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temporary = temporaryName();
            fd = openRetrying(system, folder, temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) return creationFailure(errno);
        int error = fill(fd);
        if (error == 0 && !folderReadable && (keptFile = ::dup(fd)) < 0) error = errno;
        if (system.close(fd) != 0 && error == 0) error = errno;
        if (error != 0) {
            system.unlinkAt(folder, temporary.c_str(), 0);
            return failureOf(error);
        }
        return moveIntoPlace(temporary);
    }
};

WriteResult replaceFile(PosixFileSystem& system, const std::filesystem::path& name,
                        const struct stat* old, ByteParts parts) {
    Replacement job{system,
                    parts,
                    name.has_parent_path() ? name.parent_path().string() : std::string("."),
                    -1,
                    name.filename().string(),
                    old ? std::optional<struct stat>(*old) : std::nullopt,
                    static_cast<mode_t>(0666 & ~currentUmask())};

    job.folder = openRetrying(system, AT_FDCWD, job.folderName.c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (job.folder < 0 && errno == EACCES) {
        // A folder that may be written but not listed still takes the file.
        job.folderReadable = false;
        job.folder = openRetrying(system, AT_FDCWD, job.folderName.c_str(),
                                  O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    }
    if (job.folder < 0) return WriteResult::of(job.creationFailure(errno));

    std::optional<Status> status = job.writeUnnamed();
    if (!status) status = job.writeNamed();
    // A save reported as done must survive a power cut.
    const WriteResult result = status->ok ? job.flushFolder() : WriteResult::of(*status);
    if (job.keptFile >= 0) system.close(job.keptFile);
    system.close(job.folder);
    return result;
}

}  // namespace

WriteResult writeFileSafely(PosixFileSystem& system, const std::filesystem::path& path,
                            ByteParts parts) {
    if (path.empty()) return WriteResult::notWritten(reasonOf(ENOENT));
    if (namesAFolder(path)) {
        // "x.ans/" where x.ans is a file names no folder at all: say so.
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 && errno == ENOTDIR) {
            return WriteResult::notWritten(reasonOf(ENOTDIR));
        }
        return WriteResult::notWritten(kIsAFolder);
    }

    // A symbolic link stays; the file it leads to is the one replaced or created. Nothing is
    // opened before every link on the way has been looked at.
    const Result<Destination> destination = followLinks(path);
    if (!destination.ok()) return WriteResult::notWritten(destination.message());
    // A descriptor that the shell opened (to append, perhaps) takes the bytes where it stands.
    if (const int descriptor = destination.value().descriptor; descriptor >= 0) {
        const int error = writeAll(system, descriptor, parts);
        return error == 0 ? WriteResult::written() : WriteResult::notWritten(reasonOf(error));
    }
    const std::filesystem::path& name = destination.value().name;

    struct stat info {};
    bool exists = false;
    if (::stat(name.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return WriteResult::notWritten(kIsAFolder);
        if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
            return WriteResult::of(writeStraight(system, name, parts));
        }
        if (!S_ISREG(info.st_mode)) return WriteResult::notWritten(kNotARegularFile);
        // Refused as the shell would refuse it: root may still replace a read-only file.
        if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) {
            return WriteResult::notWritten(reasonOf(errno));
        }
        exists = true;
    } else if (errno != ENOENT) {
        return WriteResult::notWritten(reasonOf(errno));
    }
    if (namesAFolder(name)) return WriteResult::notWritten(kIsAFolder);
    return replaceFile(system, name, exists ? &info : nullptr, parts);
}

WriteResult writeFileSafely(const std::filesystem::path& path, ByteParts parts) {
    PosixFileSystem system;
    return writeFileSafely(system, path, parts);
}

Status writeStandardOutput(ByteParts parts) {
    PosixFileSystem system;
    if (const int error = writeAll(system, STDOUT_FILENO, parts); error != 0)
        return failureOf(error);
    return Status::success();
}

namespace {

// Opens a file for reading; a folder is refused. For regular files only, the open does not
// wait (a named pipe with no writer would block it) and the type is checked on the opened
// file, so nothing can swap the name in between.
Result<int> openForReading(const std::filesystem::path& path, FileKinds kinds) {
    const int flags = O_RDONLY | O_CLOEXEC | (kinds == FileKinds::RegularOnly ? O_NONBLOCK : 0);
    int fd;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failureOf(errno);
    struct stat info {};
    std::string reason;
    if (::fstat(fd, &info) != 0) {
        reason = reasonOf(errno);
    } else if (kinds == FileKinds::RegularOnly && !S_ISREG(info.st_mode)) {
        reason = kNotARegularFile;
    } else if (S_ISDIR(info.st_mode)) {
        reason = reasonOf(EISDIR);
    }
    if (!reason.empty()) {
        ::close(fd);
        return Status::failure(reason);
    }
    return fd;
}

// The system's read call: up to into.size() bytes, retried when a signal interrupts it.
ReadUpTo readerOf(int fd) {
    return [fd](std::span<std::uint8_t> into) {
        for (;;) {
            const ssize_t n = ::read(fd, into.data(), into.size());
            if (n >= 0) return ReadCall{Status::success(), static_cast<std::size_t>(n)};
            if (errno != EINTR) return ReadCall{Status::failure(reasonOf(errno))};
        }
    };
}

}  // namespace

bool sameFile(const Input& input, const Output& output) {
    if (!input.standardInput && !output.standardOutput && input.path == output.path) return true;
    struct stat in {};
    struct stat out {};
    const int read =
        input.standardInput ? ::fstat(STDIN_FILENO, &in) : ::stat(input.path.c_str(), &in);
    const int written =
        output.standardOutput ? ::fstat(STDOUT_FILENO, &out) : ::stat(output.path.c_str(), &out);
    // A character device (a terminal, /dev/null) can be both without harm.
    return read == 0 && written == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino &&
           !S_ISCHR(out.st_mode);
}

// A regular file's size, which sizes the read's buffer at once; 0 for anything else.
std::size_t sizeHintOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return 0;
    return static_cast<std::size_t>(info.st_size);
}

Result<InputStart> readInput(const Input& input, std::size_t maxBytes) {
    if (input.standardInput) {
        return readStart(readerOf(STDIN_FILENO), maxBytes, sizeHintOf(STDIN_FILENO));
    }
    const Result<int> fd = openForReading(input.path, input.kinds);
    if (!fd.ok()) return fd.status();
    Result<InputStart> read = readStart(readerOf(fd.value()), maxBytes, sizeHintOf(fd.value()));
    ::close(fd.value());  // read-only: nothing is lost if closing fails
    return read;
}

}  // namespace telvar
