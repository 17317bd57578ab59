// The recovery folder and the slot lock on Linux: the XDG state folder and flock on a lock file.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/recovery.h"

namespace telvar {

namespace {

constexpr std::int32_t kMostSlots = 1000;

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string homeFolder(const char* home) {
    if (absolute(home)) return home;
    // No usable HOME: the account's home folder, as the shell would find it.
    if (const passwd* account = getpwuid(getuid()); account && absolute(account->pw_dir)) {
        return account->pw_dir;
    }
    return {};
}

// Each missing level of the folder, made 0700 as the XDG rules ask.
Status makeFolders(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        struct stat info {};
        if (::stat(made.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            return Status::failure(made.string() + ": " + std::strerror(errno));
        }
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return Status::failure(folder.string() + ": " + std::strerror(errno));
    }
    if (!S_ISDIR(info.st_mode)) return Status::failure(folder.string() + ": Not a directory");
    return Status::success();
}

}  // namespace

std::filesystem::path recoveryFolderFor(const char* xdgStateHome, const char* home) {
    if (absolute(xdgStateHome)) return std::filesystem::path(xdgStateHome) / "telvar";
    const std::string homePath = homeFolder(home);
    if (homePath.empty()) return {};
    return std::filesystem::path(homePath) / ".local" / "state" / "telvar";
}

std::filesystem::path recoveryFolder() {
    return recoveryFolderFor(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

RecoveryClaim::~RecoveryClaim() {
    if (lock_ >= 0) ::close(static_cast<int>(lock_));  // closing drops the lock
}

Result<RecoveryClaim> claimRecoveryFile(const std::filesystem::path& folder) {
    if (folder.empty()) return Status::failure("no home folder");
    if (Status made = makeFolders(folder); !made.ok) return made;
    for (std::int32_t slot = 1; slot <= kMostSlots; ++slot) {
        std::filesystem::path lockName = recoveryFileName(slot);
        lockName.replace_extension(".lock");
        const std::filesystem::path lockPath = folder / lockName;
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            return Status::failure(lockPath.string() + ": " + std::strerror(errno));
        }
        // flock locks belong to the open file, so a second claim in the same process is
        // refused as well, and the lock goes when the program ends however it ends.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return RecoveryClaim(folder / recoveryFileName(slot), fd);
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) {
            return Status::failure(lockPath.string() + ": " + std::strerror(error));
        }
    }
    return Status::failure(folder.string() + ": every recovery file is in use");
}

LocalTime localTimeOf(std::time_t seconds) {
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

RenameResult renameWithoutReplacing(const std::filesystem::path& from,
                                    const std::filesystem::path& to) {
    // One step that fails when the new name exists. A file system that cannot do that gets a
    // second name first and loses the old one after: a crash between the two leaves both
    // names, and the work under each.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {true, false, {}};
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) == 0) return {true, false, {}};
            error = errno;
            ::unlink(to.c_str());
        } else {
            error = errno;
        }
    }
    if (error == EEXIST) return {false, true, std::strerror(error)};
    return {false, false, std::strerror(error)};
}

}  // namespace telvar
