#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <span>
#include <thread>

#include "io/file_io.h"
#include "io/posix_file_system.h"
#include "support/temp_folder.h"
#include "write_faults.h"
#include "write_parts.h"

namespace telvar {
namespace {

namespace fs = std::filesystem;
using testing_support::expectEveryOutputGetsThePartsWhole;
using testing_support::filePartsOutputs;
using testing_support::PartsOutput;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;
using Bytes = std::vector<std::uint8_t>;
using Entries = std::vector<std::string>;

struct stat statOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

mode_t modeOf(const fs::path& path) { return statOf(path).st_mode & 07777; }

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

Entries sortedEntries(const fs::path& folder) {
    Entries entries = TempFolder::entriesOf(folder);
    std::sort(entries.begin(), entries.end());
    return entries;
}

const Bytes kOld{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'};
const Bytes kNew{'n', 'e', 'w', 0x00, 0xFF};

TEST(WriteFileSafely, CreatesTheFileWithOrdinaryPermissions) {
    TempFolder folder;
    const auto target = folder / "art.ans";
    const WriteResult status = writeFileSafely(target, kNew);
    ASSERT_TRUE(status.complete()) << status.reason;
    EXPECT_TRUE(status.reason.empty());
    EXPECT_EQ(readBytes(target), kNew);
    EXPECT_EQ(modeOf(target), 0666 & ~currentUmask());
    EXPECT_EQ(folder.entries(), Entries{"art.ans"});
}

TEST(WriteFileSafely, ReplacesAnExistingFileAndKeepsItsPermissions) {
    TempFolder folder;
    const auto target = folder / "work.ast";
    writeBytes(target, kOld);  // longer than the new contents: nothing of it may remain
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    const WriteResult status = writeFileSafely(target, kNew);
    ASSERT_TRUE(status.complete()) << status.reason;
    EXPECT_EQ(readBytes(target), kNew);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(folder.entries(), Entries{"work.ast"});
}

TEST(WriteFileSafely, WritesAnEmptyFile) {
    TempFolder folder;
    const auto target = folder / "empty";
    writeBytes(target, kOld);
    ASSERT_TRUE(writeFileSafely(target, Bytes{}).complete());
    EXPECT_TRUE(readBytes(target).empty());
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST(WriteFileSafely, AcceptsTheLongestFileName) {
    TempFolder folder;
    const std::string name(255, 'n');
    writeBytes(folder / name, kOld);  // replaced through a temporary name of its own
    const WriteResult status = writeFileSafely(folder / name, kNew);
    ASSERT_TRUE(status.complete()) << status.reason;
    EXPECT_EQ(readBytes(folder / name), kNew);
    EXPECT_EQ(folder.entries(), Entries{name});
}

TEST(WriteFileSafely, WorksWithANameWithoutFolder) {
    TempFolder folder;
    const auto previous = fs::current_path();
    fs::current_path(folder.path());
    const WriteResult status = writeFileSafely("plain-name.ans", kNew);
    const WriteResult dot = writeFileSafely(".", kNew);
    fs::current_path(previous);
    ASSERT_TRUE(status.complete()) << status.reason;
    EXPECT_EQ(readBytes(folder / "plain-name.ans"), kNew);
    EXPECT_EQ(dot.reason, "is a folder");
    EXPECT_EQ(folder.entries(), Entries{"plain-name.ans"});
}

// Symbolic links, devices, pipes and folders as targets, each in a real folder.
TEST(WriteFileSafely, TargetsOfEveryKind) {
    TempFolder folder;
    const fs::path dir = folder.path();
    fs::create_directory(dir / "sub");
    writeBytes(dir / "sub" / "inside", kOld);
    writeBytes(dir / "real.ans", kOld);
    ASSERT_EQ(::chmod((dir / "real.ans").c_str(), 0604), 0);
    fs::create_symlink("real.ans", dir / "link.ans");
    fs::create_symlink("link.ans", dir / "link-to-link.ans");
    fs::create_symlink("sub/made.ans", dir / "dangling.ans");
    fs::create_symlink("/dev/null", dir / "null-link");

    struct Case {
        fs::path target;
        std::string reason;  // empty: written
        fs::path landsIn;    // the file that must then hold the new bytes
    };
    const Case cases[] = {
        {dir / "link.ans", "", dir / "real.ans"},
        {dir / "link-to-link.ans", "", dir / "real.ans"},
        {dir / "dangling.ans", "", dir / "sub" / "made.ans"},
        {"/dev/null", "", {}},
        {dir / "null-link", "", {}},
        {dir / "sub", "is a folder", {}},
        {dir / "sub" / "", "is a folder", {}},
        {dir / "sub" / ".", "is a folder", {}},
        {dir / "sub" / "..", "is a folder", {}},
        {dir / "missing" / "art.ans", "No such file or directory", {}},
        {dir / "real.ans" / "art.ans", "Not a directory", {}},
        {dir / "real.ans" / "", "Not a directory", {}},
        {dir / "real.ans" / ".", "Not a directory", {}},
        {dir / "missing" / "", "is a folder", {}},
        {"", "No such file or directory", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        writeBytes(dir / "real.ans", kOld);
        const WriteResult status = writeFileSafely(c.target, kNew);
        EXPECT_EQ(status.complete(), c.reason.empty());
        EXPECT_EQ(status.reason, c.reason);
        if (!c.landsIn.empty()) {
            EXPECT_EQ(readBytes(c.landsIn), kNew);
        }
    }
    // The links are still links, the device still a device, the file keeps its mode, and no
    // temporary file is left anywhere.
    EXPECT_TRUE(fs::is_symlink(dir / "link.ans"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.ans"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(modeOf(dir / "real.ans"), 0604u);
    EXPECT_EQ(sortedEntries(dir), (Entries{"dangling.ans", "link-to-link.ans", "link.ans",
                                           "null-link", "real.ans", "sub"}));
    EXPECT_EQ(sortedEntries(dir / "sub"), (Entries{"inside", "made.ans"}));
    EXPECT_EQ(readBytes(dir / "sub" / "inside"), kOld);
}

TEST(WriteFileSafely, WritesANamedPipeStraight) {
    TempFolder folder;
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Bytes received;
    std::thread reader([&] { received = readBytes(pipe); });
    const WriteResult status = writeFileSafely(pipe, kNew);
    reader.join();
    ASSERT_TRUE(status.complete()) << status.reason;
    EXPECT_EQ(received, kNew);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(folder.entries(), Entries{"pipe"});
}

// Runs the write in a child process as user "nobody" when the tests run as root (as in CI),
// so that permissions apply; as any other user, runs it right here.
Status writeAsUnprivilegedUser(const fs::path& target, const Bytes& bytes) {
    if (::geteuid() != 0) {
        const WriteResult written = writeFileSafely(target, bytes);
        return written.complete() ? Status::success() : Status::failure(written.reason);
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return Status::failure("no user nobody");
    int channel[2];
    if (::pipe(channel) != 0) return Status::failure("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        Status status = Status::failure("cannot become nobody");
        if (::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
            ::setuid(nobody->pw_uid) == 0) {
            const WriteResult written = writeFileSafely(target, bytes);
            status = written.complete() ? Status::success() : Status::failure(written.reason);
        }
        const std::string message = (status.ok ? "1" : "0") + status.message;
        [[maybe_unused]] const ssize_t sent = ::write(channel[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
    ::close(channel[0]);
    int childStatus = 0;
    ::waitpid(child, &childStatus, 0);
    if (message.empty()) return Status::failure("the child said nothing");
    return message[0] == '1' ? Status::success() : Status::failure(message.substr(1));
}

// A folder and file that belong to the user the unprivileged writes run as.
void handOver(const fs::path& path) {
    if (::geteuid() != 0) return;
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
}

// Whether other users may pass through every folder above the path.
bool othersCanReach(const fs::path& path) {
    for (fs::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if ((statOf(folder).st_mode & S_IXOTH) == 0) return false;
        if (folder == folder.root_path()) break;
    }
    return true;
}

TEST(WriteFileSafely, PermissionsAreThoseTheShellWouldApply) {
    TempFolder folder;
    if (::geteuid() == 0 && !othersCanReach(folder.path())) {
        GTEST_SKIP() << "the temporary folder " << folder.path() << " is closed to other users";
    }
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const fs::path own = folder / "own";  // the user's folder, holding a read-only file
    fs::create_directory(own);
    handOver(own);
    const fs::path readOnly = own / "read-only.ans";
    writeBytes(readOnly, kOld);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    handOver(readOnly);
    const fs::path fixed = folder / "fixed";  // the user's file in a folder they cannot write
    fs::create_directory(fixed);
    const fs::path writable = fixed / "writable.ans";
    writeBytes(writable, kOld);
    handOver(writable);
    // Root's folder, which the user may enter but not write; as any other user, one of theirs
    // made read-only.
    ASSERT_EQ(::chmod(fixed.c_str(), ::geteuid() == 0 ? 0755 : 0555), 0);

    const Status denied = writeAsUnprivilegedUser(readOnly, kNew);
    EXPECT_FALSE(denied.ok);
    EXPECT_EQ(denied.message, "Permission denied");
    EXPECT_EQ(readBytes(readOnly), kOld);
    EXPECT_EQ(sortedEntries(own), Entries{"read-only.ans"});

    const Status folderDenied = writeAsUnprivilegedUser(writable, kNew);
    EXPECT_FALSE(folderDenied.ok);
    EXPECT_EQ(folderDenied.message, fixed.string() + ": Permission denied");
    EXPECT_EQ(readBytes(writable), kOld);
    EXPECT_EQ(sortedEntries(fixed), Entries{"writable.ans"});

    // A folder the user may write but not list still takes a new file.
    ASSERT_EQ(::chmod(own.c_str(), 0333), 0);
    const Status unlisted = writeAsUnprivilegedUser(own / "new.ans", kNew);
    ASSERT_EQ(::chmod(own.c_str(), 0755), 0);
    EXPECT_TRUE(unlisted.ok) << unlisted.message;
    EXPECT_EQ(readBytes(own / "new.ans"), kNew);

    // Root may replace a read-only file, as the shell lets it; the mode stays.
    if (::geteuid() == 0) {
        const WriteResult root = writeFileSafely(readOnly, kNew);
        ASSERT_TRUE(root.complete()) << root.reason;
        EXPECT_EQ(readBytes(readOnly), kNew);
        EXPECT_EQ(modeOf(readOnly), 0444u);
    }
    ::chmod(fixed.c_str(), 0755);
}

// In a sticky folder, as /tmp is, a user may write another user's world-writable file but not
// replace it: the old file stays and the message names the folder's rule.
TEST(WriteFileSafely, AStickyFolderLetsOnlyTheOwnerReplace) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user to replace";
    TempFolder folder;
    if (!othersCanReach(folder.path())) {
        GTEST_SKIP() << "the temporary folder " << folder.path() << " is closed to other users";
    }
    const fs::path sticky = folder / "shared";
    fs::create_directory(sticky);
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const fs::path target = sticky / "root's.ans";
    writeBytes(target, kOld);
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);

    const Status status = writeAsUnprivilegedUser(target, kNew);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.message, sticky.string() + ": the folder lets only a file's owner replace it");
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(TempFolder::entriesOf(sticky), Entries{"root's.ans"});

    // The user's own file there is replaced as anywhere.
    const fs::path own = sticky / "own.ans";
    writeBytes(own, kOld);
    handOver(own);
    const Status ownStatus = writeAsUnprivilegedUser(own, kNew);
    EXPECT_TRUE(ownStatus.ok) << ownStatus.message;
    EXPECT_EQ(readBytes(own), kNew);
}

// A link that another user planted in a shared sticky folder (/tmp) is not followed: written
// through, it would replace whatever file the planter chose. A link of the user's own, or of the
// folder's owner, is followed as anywhere. Two real users, as the kernel's protection of such
// links has it.
TEST(WriteFileSafely, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link of another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    TempFolder folder;
    if (!othersCanReach(folder.path())) {
        GTEST_SKIP() << "the temporary folder " << folder.path() << " is closed to other users";
    }
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const fs::path shared = folder / "shared";  // root's, as /tmp is
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const fs::path victim = folder / "victim.ans";  // a file of root's
    const auto plant = [&](const fs::path& link, const fs::path& to, uid_t owner) {
        fs::create_symlink(to, link);
        ASSERT_EQ(::lchown(link.c_str(), owner, owner == 0 ? 0 : nobody->pw_gid), 0);
    };
    const std::string refused = "a link in a shared folder that another user owns; not followed";

    writeBytes(victim, kOld);
    plant(shared / "report.ans", victim, nobody->pw_uid);
    const WriteResult planted = writeFileSafely(shared / "report.ans", kNew);
    EXPECT_EQ(planted.outcome, WriteResult::Outcome::kNotWritten);
    EXPECT_EQ(planted.reason, refused);
    EXPECT_EQ(readBytes(victim), kOld);
    EXPECT_TRUE(fs::is_symlink(shared / "report.ans"));

    // Further down a chain of links, the refused one is named.
    plant(folder / "mine.ans", shared / "report.ans", 0);
    const WriteResult chained = writeFileSafely(folder / "mine.ans", kNew);
    EXPECT_EQ(chained.reason, (shared / "report.ans").string() + ": " + refused);
    EXPECT_EQ(readBytes(victim), kOld);

    // A dangling link would create the file the planter chose: refused too.
    plant(shared / "new.ans", folder / "created.ans", nobody->pw_uid);
    EXPECT_EQ(writeFileSafely(shared / "new.ans", kNew).reason, refused);
    EXPECT_FALSE(fs::exists(folder / "created.ans"));

    // Root's own link in its folder is followed, and stays a link.
    plant(shared / "own.ans", victim, 0);
    ASSERT_TRUE(writeFileSafely(shared / "own.ans", kNew).complete());
    EXPECT_EQ(readBytes(victim), kNew);
    EXPECT_TRUE(fs::is_symlink(shared / "own.ans"));

    // Another user's link in that user's own sticky folder is followed: the folder is theirs.
    const fs::path theirs = folder / "theirs";
    fs::create_directory(theirs);
    ASSERT_EQ(::chmod(theirs.c_str(), 01777), 0);
    ASSERT_EQ(::chown(theirs.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    plant(theirs / "report.ans", victim, nobody->pw_uid);
    ASSERT_TRUE(writeFileSafely(theirs / "report.ans", kOld).complete());
    EXPECT_EQ(readBytes(victim), kOld);

    // The planter's own link is theirs to follow: as that user, the write goes to a file of
    // theirs.
    const fs::path open = folder / "open";
    fs::create_directory(open);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    plant(shared / "nobody's.ans", open / "nobody's target.ans", nobody->pw_uid);
    const Status asPlanter = writeAsUnprivilegedUser(shared / "nobody's.ans", kNew);
    EXPECT_TRUE(asPlanter.ok) << asPlanter.message;
    EXPECT_EQ(readBytes(open / "nobody's target.ans"), kNew);
}

TEST(WriteFileSafely, KeepsOwnerGroupAndSetUserBit) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user to replace";
    TempFolder folder;
    const fs::path target = folder / "tool";
    writeBytes(target, kOld);
    handOver(target);
    ASSERT_EQ(::chmod(target.c_str(), 04750), 0);
    const struct stat before = statOf(target);

    const WriteResult status = writeFileSafely(target, kNew);
    ASSERT_TRUE(status.complete()) << status.reason;
    const struct stat after = statOf(target);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 04750u);
    EXPECT_EQ(readBytes(target), kNew);
}

// A file system whose chosen call fails, and which can refuse unnamed files to force the
// named way. It also watches what others could see while the new contents are written.
class FaultyFileSystem : public PosixFileSystem {
  public:
    bool unnamedFiles = true;
    bool folderUnreadable = false;  // as a folder the user may write but not list
    fs::path folder;
    Entries entriesWhileWriting;
    mode_t modeWhileWriting = 0;
    std::vector<std::string> calls;
    // One more call that fails, by name, and the error it gives.
    std::string failing;
    int failingError = 0;
    // Writes that go through before a failing write fails (so that it strikes in the middle of
    // content in parts), and the bytes written in all.
    int writesBeforeFault = 0;
    std::size_t bytesWritten = 0;

    bool failsNow(const char* call) {
        if (failing != call) return false;
        errno = failingError;
        return true;
    }
    int fchown(int fd, uid_t owner, gid_t group) override {
        return failsNow("fchown") ? -1 : PosixFileSystem::fchown(fd, owner, group);
    }
    int fchmod(int fd, mode_t mode) override {
        return failsNow("fchmod") ? -1 : PosixFileSystem::fchmod(fd, mode);
    }
    ssize_t listXattr(const char* path, char* names, std::size_t size) override {
        return failsNow("listxattr") ? -1 : PosixFileSystem::listXattr(path, names, size);
    }
    ssize_t getXattr(const char* path, const char* name, void* value, std::size_t size) override {
        return failsNow("getxattr") ? -1 : PosixFileSystem::getXattr(path, name, value, size);
    }
    int setXattr(int fd, const char* name, const void* value, std::size_t size) override {
        return failsNow("setxattr") ? -1 : PosixFileSystem::setXattr(fd, name, value, size);
    }

    int openAt(int at, const char* name, int flags, mode_t mode) override {
        if ((flags & O_TMPFILE) == O_TMPFILE && !unnamedFiles) {
            errno = EOPNOTSUPP;
            return -1;
        }
        const bool creates = (flags & O_TMPFILE) == O_TMPFILE || (flags & O_CREAT) != 0;
        if (creates && failsNow("create")) return -1;
        const bool opensFolder = (flags & O_TMPFILE) == O_DIRECTORY;  // O_TMPFILE has that bit
        if (folderUnreadable && opensFolder && (flags & O_PATH) == 0) {
            errno = EACCES;
            return -1;
        }
        return PosixFileSystem::openAt(at, name, flags, mode);
    }
    ssize_t write(int fd, const void* data, std::size_t size) override {
        entriesWhileWriting = sortedEntries(folder);
        struct stat info {};
        ::fstat(fd, &info);
        modeWhileWriting = info.st_mode & 07777;
        if (failing == "write" && writesBeforeFault > 0) {
            --writesBeforeFault;
            return counted(PosixFileSystem::write(fd, data, size));
        }
        if (failing == "write" && failingError == ENOSPC) {
            // A disk that fills up: part of the data goes, then no more.
            if (size > 1) return counted(PosixFileSystem::write(fd, data, size / 2));
        }
        if (failsNow("write")) return -1;
        return counted(PosixFileSystem::write(fd, data, size));
    }
    ssize_t counted(ssize_t written) {
        if (written > 0) bytesWritten += static_cast<std::size_t>(written);
        return written;
    }
    int fsync(int fd) override {
        struct stat info {};
        ::fstat(fd, &info);
        calls.push_back(S_ISDIR(info.st_mode) ? "fsync folder" : "fsync file");
        if (failsNow(S_ISDIR(info.st_mode) ? "fsync folder" : "fsync file")) return -1;
        return PosixFileSystem::fsync(fd);
    }
    int close(int fd) override {
        struct stat info {};
        ::fstat(fd, &info);
        const int result = PosixFileSystem::close(fd);
        return S_ISREG(info.st_mode) && failsNow("close file") ? -1 : result;
    }
    int syncfs(int fd) override {
        calls.push_back("syncfs");
        if (failsNow("syncfs")) return -1;
        return PosixFileSystem::syncfs(fd);
    }
    int linkAt(int from, const char* fromName, int to, const char* toName, int flags) override {
        calls.push_back("link");
        if (failsNow("link")) return -1;
        return PosixFileSystem::linkAt(from, fromName, to, toName, flags);
    }
    int renameAt(int from, const char* fromName, int to, const char* toName) override {
        calls.push_back("rename");
        if (failsNow("rename")) return -1;
        return PosixFileSystem::renameAt(from, fromName, to, toName);
    }
};

// Every fault of the shared table at the step where this writer meets it, both ways of
// writing the new file, for content of one part and of three (where a failing write strikes
// after the first part went, in the middle of the file): what the save leaves and says.
TEST(WriteFileSafely, FaultsAtEveryStepLeaveWhatTheTableSays) {
    using testing_support::Fault;
    using testing_support::Left;
    using testing_support::WriteStep;
    const bool root = ::geteuid() == 0;
    Bytes big(100'000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 13);
    const std::span<const std::uint8_t> whole(big);
    const std::vector<std::span<const std::uint8_t>> oneAndThree[] = {
        {whole}, {whole.first(40'000), whole.subspan(40'000, 1), whole.subspan(40'001)}};
    for (const std::vector<std::span<const std::uint8_t>>& parts : oneAndThree) {
        for (const bool unnamed : {true, false}) {
            for (const testing_support::WriteFaultCase& c : testing_support::kWriteFaultCases) {
                // An owner is only given back where root made the old file another user's; an
                // unnamed file is closed once it has its name, where nothing rides on the close.
                if ((c.step == WriteStep::Owner && !root) ||
                    (c.step == WriteStep::Close && unnamed)) {
                    continue;
                }
                const char* calls[] = {"create",     "write",  "fchown",
                                       "setxattr",   "fchmod", "fsync file",
                                       "close file", "rename", "fsync folder"};
                const char* call = calls[static_cast<int>(c.step)];
                int error = c.fault == Fault::NoSpace ? ENOSPC : EIO;
                if (c.fault == Fault::Refused) {
                    error = c.step == WriteStep::Attributes                           ? EOPNOTSUPP
                            : c.step == WriteStep::Owner || c.step == WriteStep::Mode ? EPERM
                                                                                      : EACCES;
                }
                SCOPED_TRACE(testing::Message()
                             << parts.size() << " parts, " << (unnamed ? "unnamed, " : "named, ")
                             << call << ", " << std::strerror(error));
                TempFolder folder;
                const fs::path target = folder / "art.ans";
                writeBytes(target, kOld);
                const Bytes note{'d', 'a', 'w', 'n'};
                ::setxattr(target.c_str(), "user.telvar.note", note.data(), note.size(), 0);
                if (root) handOver(target);
                FaultyFileSystem system;
                system.unnamedFiles = unnamed;
                system.folder = folder.path();
                system.failing = call;
                system.failingError = error;
                system.writesBeforeFault = parts.size() > 1 ? 1 : 0;

                const WriteResult status = writeFileSafely(system, target, ByteParts(parts));
                if (c.step == WriteStep::Write && parts.size() > 1) {
                    EXPECT_GE(system.bytesWritten, parts[0].size());  // the first part went
                }
                // A new file whose folder could not be flushed is written, and says so.
                const std::string reason = reasonIn(c, folder.path().string());
                EXPECT_EQ(status.outcome, c.left == Left::OldFile
                                              ? WriteResult::Outcome::kNotWritten
                                          : c.left == Left::NewFileUnflushed
                                              ? WriteResult::Outcome::kWrittenFolderNotFlushed
                                              : WriteResult::Outcome::kWritten);
                EXPECT_EQ(status.reason,
                          c.left == Left::OldFile ? reason
                          : c.left == Left::NewFileUnflushed
                              ? folder.path().string() + " could not be flushed: " + reason
                              : "");
                EXPECT_EQ(readBytes(target), c.left == Left::OldFile ? kOld : big);
                EXPECT_EQ(folder.entries(), Entries{"art.ans"});
            }
        }
    }
}

// Content in parts lands as the one run of bytes they make, wherever it goes: a new file, a
// file replaced either way of writing the new one, a file through the writer seam of the
// output (which sees the parts as they were given), a named pipe, a descriptor of the process
// and standard output. Empty parts, and no parts at all, add nothing.
TEST(WriteOutput, WritesThePartsOneAfterTheOtherToEveryKindOfOutput) {
    // Each writes the parts in a folder of its own and gives back the bytes that arrived.
    using Write = std::function<Bytes(const TempFolder&, ByteParts)>;
    const auto replaced = [](bool unnamed) -> Write {
        return [unnamed](const TempFolder& folder, ByteParts parts) {
            writeBytes(folder / "art.ast", Bytes(400'000, 'o'));  // longer: nothing of it may stay
            FaultyFileSystem system;
            system.unnamedFiles = unnamed;
            system.folder = folder.path();
            const WriteResult status = writeFileSafely(system, folder / "art.ast", parts);
            EXPECT_TRUE(status.complete()) << status.reason;
            EXPECT_EQ(folder.entries(), Entries{"art.ast"});
            return readBytes(folder / "art.ast");
        };
    };
    std::vector<PartsOutput> outputs = filePartsOutputs();
    outputs.insert(
        outputs.end(),
        {
            {"a file replaced, unnamed", replaced(true)},
            {"a file replaced, named", replaced(false)},
            {"a named pipe",
             [](const TempFolder& folder, ByteParts parts) {
                 const fs::path pipe = folder / "pipe";
                 EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
                 Bytes received;
                 std::thread reader([&] { received = readBytes(pipe); });
                 const WriteResult status = writeOutput(Output::file(pipe), parts);
                 reader.join();
                 EXPECT_TRUE(status.complete()) << status.reason;
                 EXPECT_EQ(folder.entries(), Entries{"pipe"});
                 return received;
             }},
            {"a descriptor",
             [](const TempFolder& folder, ByteParts parts) {
                 const fs::path held = folder / "held";
                 const int fd =
                     ::open(held.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                 EXPECT_GE(fd, 0);
                 const WriteResult status =
                     writeOutput(Output::file("/proc/self/fd/" + std::to_string(fd)), parts);
                 ::close(fd);
                 EXPECT_TRUE(status.complete()) << status.reason;
                 return readBytes(held);
             }},
            {"standard output",
             [](const TempFolder& folder, ByteParts parts) {
                 const fs::path caught = folder / "caught";
                 std::fflush(stdout);
                 const int saved = ::dup(STDOUT_FILENO);
                 const int fd =
                     ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                 ::dup2(fd, STDOUT_FILENO);
                 ::close(fd);
                 const WriteResult status = writeOutput(Output::standardOutputStream(), parts);
                 ::dup2(saved, STDOUT_FILENO);
                 ::close(saved);
                 EXPECT_TRUE(status.complete()) << status.reason;
                 return readBytes(caught);
             }},
        });
    expectEveryOutputGetsThePartsWhole(outputs, kNew);
}

// The old file's extended attributes and access control list, as the system stores it.
using Attributes = std::map<std::string, Bytes>;

Attributes attributesOf(const fs::path& path) {
    Attributes attributes;
    std::vector<char> names(::listxattr(path.c_str(), nullptr, 0));
    names.resize(std::max<ssize_t>(::listxattr(path.c_str(), names.data(), names.size()), 0));
    for (std::size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
        Bytes value(std::max<ssize_t>(::getxattr(path.c_str(), &names[at], nullptr, 0), 0));
        const ssize_t got = ::getxattr(path.c_str(), &names[at], value.data(), value.size());
        value.resize(std::max<ssize_t>(got, 0));
        attributes[&names[at]] = value;
    }
    return attributes;
}

// An access control list in the system's form: owner rw, nobody r, group r, mask r, others -.
Bytes aclGrantingNobodyRead() {
    const passwd* nobody = ::getpwnam("nobody");
    const std::uint32_t nobodyId = nobody != nullptr ? nobody->pw_uid : 65534;
    Bytes acl{2, 0, 0, 0};  // version 2
    auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        for (int i = 0; i < 2; ++i) acl.push_back(static_cast<std::uint8_t>(tag >> (8 * i)));
        for (int i = 0; i < 2; ++i) acl.push_back(static_cast<std::uint8_t>(perm >> (8 * i)));
        for (int i = 0; i < 4; ++i) acl.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    };
    entry(0x01, 6, 0xFFFFFFFF);  // the owner
    entry(0x02, 4, nobodyId);    // one more user
    entry(0x04, 4, 0xFFFFFFFF);  // the group
    entry(0x10, 4, 0xFFFFFFFF);  // the mask
    entry(0x20, 0, 0xFFFFFFFF);  // others
    return acl;
}

TEST(WriteFileSafely, KeepsExtendedAttributesAndTheAccessControlList) {
    TempFolder folder;
    const fs::path target = folder / "art.ans";
    writeBytes(target, kOld);
    const Bytes note{'d', 'a', 'w', 'n'};
    const Bytes acl = aclGrantingNobodyRead();
    if (::setxattr(target.c_str(), "user.telvar.note", note.data(), note.size(), 0) != 0 ||
        ::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
        GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes or "
                        "access control lists: "
                     << std::strerror(errno);
    }
    const Attributes before = attributesOf(target);
    ASSERT_EQ(before.at("user.telvar.note"), note);
    ASSERT_EQ(modeOf(target), 0640u);  // the mask is the group's part of the mode
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        FaultyFileSystem system;
        system.unnamedFiles = unnamed;
        system.folder = folder.path();
        const WriteResult status = writeFileSafely(system, target, kNew);
        ASSERT_TRUE(status.complete()) << status.reason;
        EXPECT_EQ(readBytes(target), kNew);
        EXPECT_EQ(attributesOf(target), before);
        EXPECT_EQ(modeOf(target), 0640u);
    }
}

// Where the file system or the user's rights refuse a piece of the old file's metadata, the
// save goes on with the rest; any other failure there keeps the old file.
TEST(WriteFileSafely, RefusedMetadataDoesNotStopTheSave) {
    const bool root = ::geteuid() == 0;
    struct Call {
        const char* name;
        mode_t expectedMode;  // what the new file then has
    };
    // fchown is only called for a file of another owner, which only root can make.
    std::vector<Call> calls = {
        {"fchmod", 0600}, {"listxattr", 0640}, {"getxattr", 0640}, {"setxattr", 0640}};
    if (root) calls.push_back({"fchown", 0640});
    for (const Call& call : calls) {
        for (const int error : {EPERM, EACCES, EOPNOTSUPP, EINVAL, ENOSYS, EIO}) {
            SCOPED_TRACE(testing::Message() << call.name << ", " << std::strerror(error));
            TempFolder folder;
            const fs::path target = folder / "art.ans";
            writeBytes(target, kOld);
            ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
            const Bytes note{'d', 'a', 'w', 'n'};
            ::setxattr(target.c_str(), "user.telvar.note", note.data(), note.size(), 0);
            if (root) handOver(target);
            FaultyFileSystem system;
            system.folder = folder.path();
            system.failing = call.name;
            system.failingError = error;
            const WriteResult status = writeFileSafely(system, target, kNew);
            if (error == EIO) {
                EXPECT_EQ(status.reason, "Input/output error");
                EXPECT_EQ(readBytes(target), kOld);
            } else {
                ASSERT_TRUE(status.complete()) << status.reason;
                EXPECT_EQ(readBytes(target), kNew);
                EXPECT_EQ(modeOf(target), call.expectedMode);
            }
            EXPECT_EQ(folder.entries(), Entries{"art.ans"});
        }
    }
}

// A FAT file system in a file, mounted through FUSE for the test's life: it keeps no owner,
// mode or extended attributes and refuses to set them. Needs root, /dev/fuse, dosfstools and
// fusefat; `unavailable` says which is missing.
class FatFileSystem {
  public:
    FatFileSystem(const fs::path& image, const fs::path& mountPoint) : mountPoint_(mountPoint) {
        if (::geteuid() != 0) {
            unavailable = "only root may mount a file system";
        } else if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            unavailable = "there is no /dev/fuse";
        } else if (std::system("command -v mkfs.vfat fusefat > /dev/null 2>&1") != 0) {
            unavailable = "mkfs.vfat (dosfstools) or fusefat is not installed";
        }
        if (!unavailable.empty()) return;
        fs::create_directory(mountPoint);
        writeBytes(image, {});
        fs::resize_file(image, 16 << 20);
        const std::string quiet = " > /dev/null 2>&1";
        if (std::system(("mkfs.vfat '" + image.string() + "'" + quiet).c_str()) != 0 ||
            std::system(
                ("fusefat -o rw+ '" + image.string() + "' '" + mountPoint.string() + "'" + quiet)
                    .c_str()) != 0) {
            unavailable = "the FAT file system could not be made or mounted";
            return;
        }
        mounted_ = true;
        // Mounted once the folder is on a device of its own; a limit, not a guess.
        for (int tries = 0;
             tries < 1000 && statOf(mountPoint).st_dev == statOf(mountPoint.parent_path()).st_dev;
             ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (statOf(mountPoint).st_dev == statOf(mountPoint.parent_path()).st_dev) {
            unavailable = "the FAT file system did not appear";
        }
    }
    ~FatFileSystem() {
        if (mounted_) std::system(("umount '" + mountPoint_.string() + "'").c_str());
    }
    FatFileSystem(const FatFileSystem&) = delete;
    FatFileSystem& operator=(const FatFileSystem&) = delete;

    std::string unavailable;

  private:
    fs::path mountPoint_;
    bool mounted_ = false;
};

TEST(WriteFileSafely, SavesOnAFatFileSystem) {
    TempFolder folder;
    const fs::path mounted = folder / "fat";
    const FatFileSystem fat(folder / "fat.img", mounted);
    if (!fat.unavailable.empty()) GTEST_SKIP() << fat.unavailable;
    const fs::path target = mounted / "ART.ANS";
    WriteResult status = writeFileSafely(target, kOld);
    ASSERT_TRUE(status.complete()) << status.reason;
    status = writeFileSafely(target, kNew);
    ASSERT_TRUE(status.complete()) << status.reason;
    EXPECT_EQ(readBytes(target), kNew);
    EXPECT_EQ(TempFolder::entriesOf(mounted), Entries{"ART.ANS"});
}

TEST(WriteFileSafely, NoOneElseCanOpenTheNewContentsBeforeTheyAreInPlace) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        TempFolder folder;
        const fs::path target = folder / "secret.ast";
        writeBytes(target, kOld);
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        FaultyFileSystem system;
        system.unnamedFiles = unnamed;
        system.folder = folder.path();
        ASSERT_TRUE(writeFileSafely(system, target, kNew).complete());
        if (unnamed) {
            EXPECT_EQ(system.entriesWhileWriting, Entries{"secret.ast"});  // no name at all
        } else {
            EXPECT_EQ(system.entriesWhileWriting.size(), 2u);
        }
        EXPECT_EQ(system.modeWhileWriting, 0600u);
        EXPECT_EQ(modeOf(target), 0644u);
        // Flushed before it takes the name, and the folder after, so a power cut keeps it.
        ASSERT_GE(system.calls.size(), 3u);
        EXPECT_EQ(system.calls[0], "fsync file");
        EXPECT_EQ(system.calls.back(), "fsync folder");
        EXPECT_EQ(system.calls[system.calls.size() - 2], "rename");
        EXPECT_EQ(readBytes(target), kNew);
        EXPECT_EQ(folder.entries(), Entries{"secret.ast"});
    }
}

// Once the new file has the name, a failed folder flush cannot bring the old file back: that
// is said, naming the folder, and the file holds the new contents. A folder that cannot be
// opened for reading is flushed with the whole file system.
TEST(WriteFileSafely, AFailedFolderFlushIsSaidAndTheNewFileStays) {
    for (const bool unnamed : {true, false}) {
        for (const bool existing : {true, false}) {
            for (const bool unreadable : {false, true}) {
                SCOPED_TRACE(testing::Message() << "unnamed " << unnamed << ", existing "
                                                << existing << ", unreadable " << unreadable);
                TempFolder folder;
                const fs::path target = folder / "art.ans";
                FaultyFileSystem system;
                system.unnamedFiles = unnamed;
                system.folderUnreadable = unreadable;
                system.folder = folder.path();
                ASSERT_TRUE(writeFileSafely(system, target, kOld).complete());  // without a fault
                EXPECT_EQ(system.calls.back(), unreadable ? "syncfs" : "fsync folder");
                if (!existing) fs::remove(target);

                system.failing = unreadable ? "syncfs" : "fsync folder";
                system.failingError = EIO;
                const WriteResult status = writeFileSafely(system, target, kNew);
                EXPECT_EQ(status.outcome, WriteResult::Outcome::kWrittenFolderNotFlushed);
                EXPECT_EQ(status.reason,
                          folder.path().string() + " could not be flushed: Input/output error");
                EXPECT_EQ(unflushedMessage("art.ans", status.reason),
                          "art.ans was written, but " + folder.path().string() +
                              " could not be flushed: Input/output error; the new content may "
                              "not survive a power cut");
                EXPECT_EQ(readBytes(target), kNew);
                EXPECT_EQ(folder.entries(), Entries{"art.ans"});
            }
        }
    }
}

TEST(WriteFileSafely, ANewFileTakesItsNameWithoutATemporaryOne) {
    TempFolder folder;
    FaultyFileSystem system;
    system.folder = folder.path();
    ASSERT_TRUE(writeFileSafely(system, folder / "new.ans", kNew).complete());
    EXPECT_EQ(system.calls, (std::vector<std::string>{"fsync file", "link", "fsync folder"}));
    EXPECT_EQ(readBytes(folder / "new.ans"), kNew);
}

TEST(WriteFileSafely, FallsBackToANamedFileWhenLinkingFails) {
    TempFolder folder;
    writeBytes(folder / "art.ans", kOld);
    FaultyFileSystem system;
    system.failing = "link";
    system.failingError = EMLINK;
    system.folder = folder.path();
    const WriteResult status = writeFileSafely(system, folder / "art.ans", kNew);
    ASSERT_TRUE(status.complete()) << status.reason;
    EXPECT_EQ(readBytes(folder / "art.ans"), kNew);
    EXPECT_EQ(folder.entries(), Entries{"art.ans"});
}

TEST(ReadInput, ReadsTheWholeFileOrItsStart) {
    TempFolder folder;
    const auto path = folder / "data";
    writeBytes(path, kOld);

    const Result<InputStart> whole = readInput(Input::file(path), 1000);
    ASSERT_TRUE(whole.ok()) << whole.message();
    EXPECT_EQ(whole.value().bytes, kOld);
    EXPECT_FALSE(whole.value().goesOn);

    // One byte more than asked for is read, to tell that the file goes on.
    const Result<InputStart> start = readInput(Input::file(path), 3);
    ASSERT_TRUE(start.ok());
    EXPECT_EQ(start.value().bytes, (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(start.value().goesOn);
    EXPECT_EQ(readSizeText(start.value()), "more than 3 bytes");

    const Result<InputStart> exact = readInput(Input::file(path), kOld.size());
    ASSERT_TRUE(exact.ok());
    EXPECT_FALSE(exact.value().goesOn);

    writeBytes(path, {});
    const Result<InputStart> empty = readInput(Input::file(path), 1000);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value().bytes.empty());
    EXPECT_EQ(readSizeText(empty.value()), "0 bytes");
}

TEST(ReadInput, ReadsALargeFileCompletely) {
    TempFolder folder;
    const auto path = folder / "large";
    Bytes bytes(3'000'000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    writeBytes(path, bytes);
    const Result<InputStart> read = readInput(Input::file(path), bytes.size());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().bytes, bytes);
}

// The window reads regular files only, without waiting; the converter reads anything readable.
TEST(ReadInput, FailuresGiveTheReason) {
    TempFolder folder;
    const Result<InputStart> missing = readInput(Input::file(folder / "missing"), 100);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.message(), "No such file or directory");

    const Result<InputStart> directory =
        readInput(Input::file(folder.path(), FileKinds::AnyReadable), 100);
    EXPECT_FALSE(directory.ok());
    EXPECT_EQ(directory.message(), "Is a directory");

    const Result<InputStart> device = readInput(Input::file("/dev/zero"), 100);
    EXPECT_FALSE(device.ok());
    EXPECT_EQ(device.message(), "is not a regular file");
    const Result<InputStart> zeros =
        readInput(Input::file("/dev/zero", FileKinds::AnyReadable), 100);
    ASSERT_TRUE(zeros.ok());
    EXPECT_EQ(zeros.value().bytes, Bytes(100, 0));
    EXPECT_TRUE(zeros.value().goesOn);
}

TEST(ByteCountText, GroupsThousands) {
    const std::pair<std::uintmax_t, const char*> cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {22, "22 bytes"},
        {999, "999 bytes"},
        {1000, "1,000 bytes"},
        {1621620, "1,621,620 bytes"},
        {12345678901, "12,345,678,901 bytes"},
    };
    for (const auto& [count, text] : cases) EXPECT_EQ(byteCountText(count), text);
}

}  // namespace
}  // namespace telvar
