// The safe writer and the readers on the Win32 file API: replacing, files held open by another
// program, read-only files, UTF-16 names, folders and devices.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "model/file_io.h"
#include "model/utf8_path.h"
#include "support/temp_folder.h"

namespace telvar {
namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;
using Entries = std::vector<std::string>;

// Windows keeps long at 32 bits even on 64-bit systems, and every test of this build runs so:
// the project file's values at the int32 limits and every size must pass through no long.
static_assert(sizeof(long) == 4);

const std::vector<std::uint8_t> kOld{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'};
const std::vector<std::uint8_t> kNew{'n', 'e', 'w', 0x00, 0xFF, '\r', '\n', 0x1A};

Entries sortedEntries(const TempFolder& folder) {
    Entries entries = folder.entries();
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(WriteFileSafelyOnWindows, CreatesThenReplacesWithoutLeavingTemporaryFiles) {
    TempFolder folder;
    const auto target = folder / "work.ast";
    ASSERT_TRUE(writeFileSafely(target, kOld).ok);
    EXPECT_EQ(readBytes(target), kOld);
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));

    const FileStatus status = writeFileSafely(target, kNew);  // shorter: nothing old may remain
    ASSERT_TRUE(status.ok) << status.reason;
    EXPECT_EQ(readBytes(target), kNew);  // bytes as given: no text-mode line endings
    EXPECT_EQ(folder.entries(), Entries{"work.ast"});
    EXPECT_NE(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// Another program holding the file open without sharing its deletion, and a read-only file,
// both refuse the replace: the old contents stay and no temporary file is left.
TEST(WriteFileSafelyOnWindows, RefusedReplaceKeepsTheOldFile) {
    TempFolder folder;
    const auto target = folder / "art.ans";
    writeBytes(target, kOld);

    const HANDLE holder = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const FileStatus whileHeld = writeFileSafely(target, kNew);
    ::CloseHandle(holder);
    EXPECT_FALSE(whileHeld.ok);
    EXPECT_FALSE(whileHeld.reason.empty());
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(folder.entries(), Entries{"art.ans"});

    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    const FileStatus readOnly = writeFileSafely(target, kNew);
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(readOnly.ok);
    EXPECT_EQ(readOnly.reason, "Permission denied");
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(folder.entries(), Entries{"art.ans"});
}

TEST(WriteFileSafelyOnWindows, FailuresGiveTheReasonAndLeaveNoTrace) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "sub");
    writeBytes(folder / "sub" / "inside", kOld);
    struct Case {
        std::filesystem::path target;
        std::string reason;
    };
    const Case cases[] = {
        {folder / "missing" / "art.ans", "No such file or directory"},
        {folder / "sub", "is a folder"},
        {folder.path() / "sub" / "", "is a folder"},
        {folder.path() / "sub" / ".", "is a folder"},
        {folder.path() / "sub" / "..", "is a folder"},
        {folder / "sub" / "inside" / "art.ans", "Not a directory"},
        {"", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const FileStatus status = writeFileSafely(c.target, kNew);
        EXPECT_FALSE(status.ok) << c.target;
        EXPECT_EQ(status.reason, c.reason) << c.target;
    }
    EXPECT_EQ(sortedEntries(folder), Entries{"sub"});
    EXPECT_EQ(TempFolder::entriesOf(folder / "sub"), Entries{"inside"});
    EXPECT_EQ(readBytes(folder / "sub" / "inside"), kOld);
}

// A name given as UTF-8, as the requesters and messages carry it, names the same file for the
// system: written, listed and read back under its UTF-16 name.
TEST(WriteFileSafelyOnWindows, NamesOutsideAsciiReachTheSystemIntact) {
    TempFolder folder;
    const std::string name =
        "\xC3\xA9t\xC3\xA9 \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93 "
        "\xD1\x80\xD0\xB8\xD1\x81\xD1\x83\xD0\xBD\xD0\xBE\xD0\xBA.ast";
    const std::filesystem::path target = pathFromUtf8(utf8Of(folder.path()) + "\\" + name);

    const FileStatus status = writeFileSafely(target, kNew);
    ASSERT_TRUE(status.ok) << status.reason;

    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().native());
    }
    EXPECT_EQ(
        names,
        std::vector<std::wstring>{
            L"\u00E9t\u00E9 \u2591\u2592\u2593 \u0440\u0438\u0441\u0443\u043D\u043E\u043A.ast"});
    EXPECT_EQ(utf8Of(target.filename()), name);

    const FileRead read = readFileStart(target, 100);
    ASSERT_TRUE(read.status.ok) << read.status.reason;
    EXPECT_EQ(read.bytes, kNew);
    ASSERT_TRUE(writeFileSafely(target, kOld).ok);
    EXPECT_EQ(readBytes(target), kOld);
}

// What was read is what counts, and one byte more says that the file goes on.
TEST(ReadFileOnWindows, ReadsTheStartAndCountsWhatItRead) {
    TempFolder folder;
    const auto path = folder / "data";
    writeBytes(path, kOld);

    const FileRead whole = readFileStart(path, 1000);
    ASSERT_TRUE(whole.status.ok) << whole.status.reason;
    EXPECT_EQ(whole.bytes, kOld);
    EXPECT_EQ(whole.fileSize, kOld.size());

    const FileRead start = readFileStart(path, 3);
    ASSERT_TRUE(start.status.ok) << start.status.reason;
    EXPECT_EQ(start.bytes, (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(start.fileSize, 4u);

    std::vector<std::uint8_t> buffer(kOld.size());
    const FileReadInto exact = readFileInto(path, buffer);
    ASSERT_TRUE(exact.status.ok) << exact.status.reason;
    EXPECT_EQ(buffer, kOld);
    EXPECT_EQ(exact.fileSize, kOld.size());

    writeBytes(path, {});
    const FileRead empty = readFileStart(path, 1000);
    ASSERT_TRUE(empty.status.ok);
    EXPECT_TRUE(empty.bytes.empty());
    EXPECT_EQ(empty.fileSize, 0u);
}

// Only files on disk are read by the window; a folder or a device is refused at once, and the
// converter's wider reads still refuse a folder.
TEST(ReadFileOnWindows, RefusesWhatIsNotAFile) {
    TempFolder folder;
    struct Case {
        std::filesystem::path path;
        FileKinds kinds;
        std::string reason;
    };
    const Case cases[] = {
        {folder / "missing.ast", FileKinds::RegularOnly, "No such file or directory"},
        {folder.path(), FileKinds::RegularOnly, "is not a regular file"},
        {folder.path(), FileKinds::AnyReadable, "Is a directory"},
        {"NUL", FileKinds::RegularOnly, "is not a regular file"},
    };
    for (const Case& c : cases) {
        const FileRead read = readFileStart(c.path, 100, c.kinds);
        EXPECT_FALSE(read.status.ok) << c.path;
        EXPECT_EQ(read.status.reason, c.reason) << c.path;
        EXPECT_TRUE(read.bytes.empty());

        std::vector<std::uint8_t> buffer(8, 0xEE);
        const FileReadInto into = readFileInto(c.path, buffer, c.kinds);
        EXPECT_FALSE(into.opened) << c.path;
        EXPECT_EQ(into.status.reason, c.reason) << c.path;
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(8, 0xEE));
    }
}

}  // namespace
}  // namespace telvar
