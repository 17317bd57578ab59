/*
 * Checks writeFileSafely and readFileStart on a real POSIX file system, each test in a TempFolder
 * of its own. The writing tests compare the returned status, the bytes read back by a separate
 * helper, and the folder's entries, where a leftover temporary file would show up as an extra
 * name. Failures are compared by the system's own error text, so those tests depend on its English
 * wording.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "model/file_io.h"
#include "support/temp_folder.h"

namespace telvar {
namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;
using Entries = std::vector<std::string>;

// The mask drops the file type bits, so the result compares directly with a value such as 0640. If
// stat fails, the zeroed struct gives 0.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

mode_t currentUmask() {
    // POSIX reads the mask only by setting it, so it becomes 0 and is put back at once. It belongs
    // to the whole process: a file another thread made in between would get no mask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

const std::vector<std::uint8_t> kOld{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'};
// Five bytes against the twelve of kOld, so leftovers would show; 0x00 and 0xFF would expose any
// handling as text.
const std::vector<std::uint8_t> kNew{'n', 'e', 'w', 0x00, 0xFF};

TEST(WriteFileSafely, CreatesTheFileWithOrdinaryPermissions) {
    TempFolder folder;
    const auto target = folder / "art.ans";
    const FileStatus status = writeFileSafely(target, kNew);
    ASSERT_TRUE(status.ok) << status.reason;
    EXPECT_TRUE(status.reason.empty());
    EXPECT_EQ(readBytes(target), kNew);
    // With a umask of 022 this is 0644; a file left with mkstemp's private 0600 would fail.
    EXPECT_EQ(modeOf(target), 0666 & ~currentUmask());
    EXPECT_EQ(folder.entries(), Entries{"art.ans"});
}

TEST(WriteFileSafely, ReplacesAnExistingFileAndKeepsItsPermissions) {
    TempFolder folder;
    const auto target = folder / "work.ast";
    writeBytes(target, kOld);  // longer than the new contents: nothing of it may remain
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    const FileStatus status = writeFileSafely(target, kNew);
    ASSERT_TRUE(status.ok) << status.reason;
    EXPECT_EQ(readBytes(target), kNew);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(folder.entries(), Entries{"work.ast"});
}

TEST(WriteFileSafely, WritesAnEmptyFile) {
    TempFolder folder;
    const auto target = folder / "empty";
    writeBytes(target, kOld);
    ASSERT_TRUE(writeFileSafely(target, {}).ok);
    EXPECT_TRUE(readBytes(target).empty());
    EXPECT_EQ(std::filesystem::file_size(target), 0u);
}

TEST(WriteFileSafely, AcceptsTheLongestFileName) {
    TempFolder folder;
    // 255 bytes is the usual limit for one name on Linux, so a temporary name made by adding to
    // this one could not be created.
    const std::string name(255, 'n');
    const FileStatus status = writeFileSafely(folder / name, kNew);
    ASSERT_TRUE(status.ok) << status.reason;
    EXPECT_EQ(readBytes(folder / name), kNew);
    EXPECT_EQ(folder.entries(), Entries{name});
}

TEST(WriteFileSafely, WorksWithANameWithoutFolder) {
    TempFolder folder;
    const auto previous = std::filesystem::current_path();
    // The target has no parent path, so the current folder must serve. It belongs to the process
    // and is put back before the ASSERT, which could leave the test early.
    std::filesystem::current_path(folder.path());
    const FileStatus status = writeFileSafely("plain-name.ans", kNew);
    std::filesystem::current_path(previous);
    ASSERT_TRUE(status.ok) << status.reason;
    EXPECT_EQ(readBytes(folder / "plain-name.ans"), kNew);
    EXPECT_EQ(folder.entries(), Entries{"plain-name.ans"});
}

TEST(WriteFileSafely, FailuresGiveTheReasonAndLeaveNoTrace) {
    TempFolder folder;
    const auto keep = folder / "keep.ast";
    writeBytes(keep, kOld);
    std::filesystem::create_directory(folder / "sub");
    writeBytes(folder / "sub" / "inside", kOld);

    struct Case {
        std::filesystem::path target;
        std::string reason;
    };
    const Case cases[] = {
        {folder / "missing" / "art.ans", "No such file or directory"},
        {folder / "sub", "Is a directory"},  // fails only at the rename, after writing
        {keep / "art.ans", "Not a directory"},
        {folder.path() / "sub" / "", "Is a directory"},
        {"", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const FileStatus status = writeFileSafely(c.target, kNew);
        EXPECT_FALSE(status.ok) << c.target;
        EXPECT_EQ(status.reason, c.reason) << c.target;
    }
    EXPECT_EQ(readBytes(keep), kOld);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "sub"));
    EXPECT_EQ(readBytes(folder / "sub" / "inside"), kOld);
    Entries entries = folder.entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (Entries{"keep.ast", "sub"}));
    EXPECT_EQ(TempFolder::entriesOf(folder / "sub"), Entries{"inside"});
}

TEST(WriteFileSafely, ReadOnlyFolderFailsAndKeepsTheOldFile) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: folder permissions do not stop root from writing";
    }
    TempFolder folder;
    const auto target = folder / "art.ans";
    writeBytes(target, kOld);
    // 0555 forbids new names in the folder but leaves the file itself writable: a writer that
    // overwrote it in place would succeed and lose the old contents.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);

    const FileStatus status = writeFileSafely(target, kNew);
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.reason, "Permission denied");
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(folder.entries(), Entries{"art.ans"});
}

TEST(ReadFileStart, ReadsTheWholeFileOrItsStart) {
    TempFolder folder;
    const auto path = folder / "data";
    writeBytes(path, kOld);

    const FileRead whole = readFileStart(path, 1000);
    ASSERT_TRUE(whole.status.ok) << whole.status.reason;
    EXPECT_EQ(whole.fileSize, kOld.size());
    EXPECT_EQ(whole.bytes, kOld);

    const FileRead start = readFileStart(path, 3);
    ASSERT_TRUE(start.status.ok);
    // The size is the whole file's 12 bytes though only 3 were asked for; the Windows test expects
    // 4 here.
    EXPECT_EQ(start.fileSize, kOld.size());
    EXPECT_EQ(start.bytes, (std::vector<std::uint8_t>{'o', 'l', 'd'}));

    writeBytes(path, {});
    const FileRead empty = readFileStart(path, 1000);
    ASSERT_TRUE(empty.status.ok);
    EXPECT_EQ(empty.fileSize, 0u);
    EXPECT_TRUE(empty.bytes.empty());
}

TEST(ReadFileStart, ReadsALargeFileCompletely) {
    TempFolder folder;
    const auto path = folder / "large";
    // One system read may return fewer bytes than asked for, so a reader making a single call
    // could stop short.
    std::vector<std::uint8_t> bytes(3'000'000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    writeBytes(path, bytes);
    const FileRead read = readFileStart(path, bytes.size());
    ASSERT_TRUE(read.status.ok);
    EXPECT_EQ(read.bytes, bytes);
}

TEST(ReadFileStart, FailuresGiveTheReason) {
    TempFolder folder;
    const FileRead missing = readFileStart(folder / "missing", 100);
    EXPECT_FALSE(missing.status.ok);
    EXPECT_EQ(missing.status.reason, "No such file or directory");
    EXPECT_TRUE(missing.bytes.empty());

    // On Linux a folder opens for reading and only the read itself fails, so this reaches an error
    // after a successful open.
    const FileRead directory = readFileStart(folder.path(), 100, FileKinds::AnyReadable);
    EXPECT_FALSE(directory.status.ok);
    EXPECT_EQ(directory.status.reason, "Is a directory");
    EXPECT_TRUE(directory.bytes.empty());
}

}  // namespace
}  // namespace telvar
