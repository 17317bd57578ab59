// The safe writer and the readers on the Win32 file API: replacing, files held open by another
// program, read-only files, UTF-16 names, folders, links and devices, and a fault at each step.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <span>
#include <thread>

#include "base/utf.h"
#include "io/file_io.h"
#include "io/win32_file_system.h"
#include "support/temp_folder.h"
#include "write_faults.h"
#include "write_parts.h"

namespace telvar {
namespace {

using testing_support::expectEveryOutputGetsThePartsWhole;
using testing_support::filePartsOutputs;
using testing_support::PartsOutput;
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
    ASSERT_TRUE(writeFileSafely(target, kOld).complete());
    EXPECT_EQ(readBytes(target), kOld);
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));

    const WriteResult status = writeFileSafely(target, kNew);  // shorter: nothing old may remain
    ASSERT_TRUE(status.complete()) << status.reason;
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
    const WriteResult whileHeld = writeFileSafely(target, kNew);
    ::CloseHandle(holder);
    EXPECT_FALSE(whileHeld.complete());
    EXPECT_FALSE(whileHeld.reason.empty());
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(folder.entries(), Entries{"art.ans"});

    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    const WriteResult readOnly = writeFileSafely(target, kNew);
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(readOnly.complete());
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
        {folder.path() / "sub" / "inside" / "", "Not a directory"},
        {"", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const WriteResult status = writeFileSafely(c.target, kNew);
        EXPECT_FALSE(status.complete()) << c.target;
        EXPECT_EQ(status.reason, c.reason) << c.target;
    }
    EXPECT_EQ(sortedEntries(folder), Entries{"sub"});
    EXPECT_EQ(TempFolder::entriesOf(folder / "sub"), Entries{"inside"});
    EXPECT_EQ(readBytes(folder / "sub" / "inside"), kOld);
}

bool underWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll"), "wine_get_version") != nullptr;
}

// Runs a program of the system wine runs on in the folder, and waits until `done` holds,
// with a limit: such a process cannot be waited for from here.
bool runOnHost(const wchar_t* program, std::wstring commandLine,
               const std::filesystem::path& folder, const std::function<bool()>& done) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    for (int tries = 0; tries < 1000 && !done(); ++tries) ::Sleep(10);
    return done();
}

bool isPresent(const std::filesystem::path& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Makes a symbolic link to an existing file as Windows does where the user may; under wine,
// whose own call makes none, as the system it runs on does, with its ln. False when neither
// can.
bool makeSymbolicLink(const std::wstring& target, const std::filesystem::path& link) {
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (::CreateSymbolicLinkW(link.c_str(), target.c_str(), kUnprivileged) && isPresent(link)) {
        return true;
    }
    return underWine() &&
           runOnHost(L"Z:\\bin\\ln", L"/bin/ln -s " + target + L" " + link.filename().native(),
                     link.parent_path(), [&] { return isPresent(link); });
}

// Under wine, removing a link through Windows removes the file it leads to: the system's rm
// removes the link itself.
bool removeSymbolicLink(const std::filesystem::path& link) {
    if (!underWine()) return ::DeleteFileW(link.c_str());
    return runOnHost(L"Z:\\bin\\rm", L"/bin/rm " + link.filename().native(), link.parent_path(),
                     [&] { return !isPresent(link); });
}

// The name of the file the system reaches through a name, links followed.
std::wstring reachedName(const std::filesystem::path& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::wstring name(32768, L'\0');
    const DWORD length =
        ::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), 0);
    ::CloseHandle(file);
    name.resize(length < name.size() ? length : 0);
    return std::filesystem::path(name).filename().native();
}

// A symbolic link stays a link, and the file it leads to gets the new contents.
TEST(WriteFileSafelyOnWindows, WritesThroughASymbolicLinkAndKeepsIt) {
    TempFolder folder;
    writeBytes(folder / "real.ans", kOld);
    if (!makeSymbolicLink(L"real.ans", folder / "link.ans")) {
        GTEST_SKIP() << "this system lets the user make no symbolic link";
    }
    const WriteResult status = writeFileSafely(folder / "link.ans", kNew);
    ASSERT_TRUE(status.complete()) << status.reason;
    EXPECT_EQ(readBytes(folder / "real.ans"), kNew);
    EXPECT_EQ(reachedName(folder / "link.ans"), L"real.ans");
    EXPECT_EQ(sortedEntries(folder), (Entries{"link.ans", "real.ans"}));
    ASSERT_TRUE(removeSymbolicLink(folder / "link.ans"));
    EXPECT_EQ(sortedEntries(folder), Entries{"real.ans"});
}

// A device takes the bytes as they come: nothing is made beside it.
TEST(WriteFileSafelyOnWindows, WritesADeviceStraight) {
    TempFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    for (const wchar_t* device : {L"NUL", L"nul"}) {
        const WriteResult status = writeFileSafely(device, kNew);
        EXPECT_TRUE(status.complete()) << status.reason;
    }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(folder.empty());
}

// The writer's calls, one of which fails as the test says.
class FaultyWin32FileSystem : public Win32FileSystem {
  public:
    testing_support::WriteStep failing = testing_support::WriteStep::Create;
    DWORD failingError = ERROR_SUCCESS;
    // Writes that go through before a failing write fails (so that it strikes in the middle of
    // content in parts), and the bytes written in all.
    int writesBeforeFault = 0;
    std::size_t bytesWritten = 0;

    bool failsNow(testing_support::WriteStep step) const {
        if (step != failing) return false;
        ::SetLastError(failingError);
        return true;
    }
    HANDLE createFile(const wchar_t* name, DWORD access, DWORD share, DWORD disposition,
                      DWORD flags) override {
        if (disposition == CREATE_NEW && failsNow(testing_support::WriteStep::Create)) {
            return INVALID_HANDLE_VALUE;
        }
        return Win32FileSystem::createFile(name, access, share, disposition, flags);
    }
    BOOL writeFile(HANDLE file, const void* data, DWORD size, DWORD* written) override {
        if (writesBeforeFault > 0) {
            --writesBeforeFault;
        } else if (failsNow(testing_support::WriteStep::Write)) {
            return FALSE;
        }
        const BOOL wrote = Win32FileSystem::writeFile(file, data, size, written);
        if (wrote) bytesWritten += *written;
        return wrote;
    }
    BOOL flushFileBuffers(HANDLE file) override {
        if (failsNow(testing_support::WriteStep::FlushFile)) return FALSE;
        return Win32FileSystem::flushFileBuffers(file);
    }
    BOOL closeHandle(HANDLE file) override {
        const BOOL closed = Win32FileSystem::closeHandle(file);
        return failsNow(testing_support::WriteStep::Close) ? FALSE : closed;
    }
    BOOL setFileAttributes(const wchar_t* name, DWORD attributes) override {
        if (failsNow(testing_support::WriteStep::Attributes)) return FALSE;
        return Win32FileSystem::setFileAttributes(name, attributes);
    }
    BOOL moveFileEx(const wchar_t* from, const wchar_t* to, DWORD flags) override {
        if (failsNow(testing_support::WriteStep::Name)) return FALSE;
        return Win32FileSystem::moveFileEx(from, to, flags);
    }
};

// Every fault of the table shared with the POSIX tests, at the steps this writer takes (it has
// no owner or mode to keep, and its rename reaches the disk before it returns): what the save
// leaves and says, for content of one part and of three (where a failing write strikes after
// the first part went, in the middle of the file). A folder that refuses the new file is named,
// as only a fault can show here: the tests run as root under wine, which lets root create files
// in any folder.
TEST(WriteFileSafelyOnWindows, FaultsAtEveryStepLeaveWhatTheTableSays) {
    using testing_support::Fault;
    using testing_support::Left;
    using testing_support::WriteStep;
    const std::span<const std::uint8_t> whole(kNew);
    const std::vector<std::span<const std::uint8_t>> oneAndThree[] = {
        {whole}, {whole.first(3), whole.subspan(3, 1), whole.subspan(4)}};
    for (const std::vector<std::span<const std::uint8_t>>& parts : oneAndThree) {
        for (const testing_support::WriteFaultCase& c : testing_support::kWriteFaultCases) {
            if (c.step == WriteStep::Owner || c.step == WriteStep::Mode ||
                c.step == WriteStep::FlushFolder) {
                continue;
            }
            FaultyWin32FileSystem system;
            system.writesBeforeFault = parts.size() > 1 ? 1 : 0;
            system.failing = c.step;
            system.failingError = c.fault == Fault::NoSpace       ? ERROR_DISK_FULL
                                  : c.fault == Fault::DeviceError ? ERROR_IO_DEVICE
                                                                  : ERROR_ACCESS_DENIED;
            SCOPED_TRACE(testing::Message()
                         << parts.size() << " parts, step " << static_cast<int>(c.step)
                         << ", error " << system.failingError);
            TempFolder folder;
            const auto target = folder / "art.ans";
            writeBytes(target, kOld);
            ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));

            const WriteResult status = writeFileSafely(system, target, ByteParts(parts));
            if (c.step == WriteStep::Write && parts.size() > 1) {
                EXPECT_EQ(system.bytesWritten, parts[0].size());  // the first part went
            }
            EXPECT_EQ(status.complete(), c.left == Left::NewFile);
            EXPECT_EQ(status.reason, reasonIn(c, utf8Of(folder.path())));
            EXPECT_EQ(readBytes(target), c.left == Left::OldFile ? kOld : kNew);
            EXPECT_EQ(folder.entries(), Entries{"art.ans"});
        }
    }
}

// Content in parts lands as the one run of bytes they make, wherever it goes: a new file, a
// file replaced, a file through the writer seam of the output (which sees the parts as they
// were given), a named pipe and standard output. Empty parts, and no parts at all, add nothing.
TEST(WriteOutputOnWindows, WritesThePartsOneAfterTheOtherToEveryKindOfOutput) {
    using Bytes = std::vector<std::uint8_t>;
    // Each writes the parts in a folder of its own and gives back the bytes that arrived.
    std::vector<PartsOutput> outputs = filePartsOutputs();
    outputs.insert(
        outputs.end(),
        {
            {"a file replaced",
             [](const TempFolder& folder, ByteParts parts) {
                 writeBytes(folder / "art.ast", Bytes(400'000, 'o'));  // longer: nothing may stay
                 const WriteResult status = writeOutput(Output::file(folder / "art.ast"), parts);
                 EXPECT_TRUE(status.complete()) << status.reason;
                 EXPECT_EQ(folder.entries(), Entries{"art.ast"});
                 return readBytes(folder / "art.ast");
             }},
            {"a named pipe",
             [](const TempFolder&, ByteParts parts) {
                 const std::wstring name =
                     L"\\\\.\\pipe\\telvar-parts-" + std::to_wstring(::GetCurrentProcessId());
                 const HANDLE server =
                     ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                        PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 1 << 16, 0, nullptr);
                 EXPECT_NE(server, INVALID_HANDLE_VALUE);
                 Bytes received;
                 std::thread reader([&] {
                     // The writer may have come, written and gone before this waits for it
                     // (ERROR_PIPE_CONNECTED, ERROR_NO_DATA): what it wrote is read all the same.
                     ::ConnectNamedPipe(server, nullptr);
                     std::uint8_t buffer[4096];
                     DWORD n = 0;
                     while (::ReadFile(server, buffer, sizeof buffer, &n, nullptr) && n > 0) {
                         received.insert(received.end(), buffer, buffer + n);
                     }
                 });
                 const WriteResult status = writeOutput(Output::file(name), parts);
                 reader.join();
                 ::CloseHandle(server);
                 EXPECT_TRUE(status.complete()) << status.reason;
                 return received;
             }},
            {"standard output",
             [](const TempFolder& folder, ByteParts parts) {
                 const std::filesystem::path caught = folder / "caught";
                 const HANDLE file =
                     ::CreateFileW(caught.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
                 EXPECT_NE(file, INVALID_HANDLE_VALUE);
                 std::fflush(stdout);
                 const HANDLE saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
                 ::SetStdHandle(STD_OUTPUT_HANDLE, file);
                 const WriteResult status = writeOutput(Output::standardOutputStream(), parts);
                 ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
                 ::CloseHandle(file);
                 EXPECT_TRUE(status.complete()) << status.reason;
                 return readBytes(caught);
             }},
        });
    expectEveryOutputGetsThePartsWhole(outputs, kNew);
}

// A name given as UTF-8, as the requesters and messages carry it, names the same file for the
// system: written, listed and read back under its UTF-16 name.
TEST(WriteFileSafelyOnWindows, NamesOutsideAsciiReachTheSystemIntact) {
    TempFolder folder;
    const std::string name =
        "\xC3\xA9t\xC3\xA9 \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93 "
        "\xD1\x80\xD0\xB8\xD1\x81\xD1\x83\xD0\xBD\xD0\xBE\xD0\xBA.ast";
    const std::filesystem::path target = pathFromUtf8(utf8Of(folder.path()) + "\\" + name);

    const WriteResult status = writeFileSafely(target, kNew);
    ASSERT_TRUE(status.complete()) << status.reason;

    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().native());
    }
    EXPECT_EQ(
        names,
        std::vector<std::wstring>{
            L"\u00E9t\u00E9 \u2591\u2592\u2593 \u0440\u0438\u0441\u0443\u043D\u043E\u043A.ast"});
    EXPECT_EQ(utf8Of(target.filename()), name);

    const Result<InputStart> read = readInput(Input::file(target), 100);
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(read.value().bytes, kNew);
    ASSERT_TRUE(writeFileSafely(target, kOld).complete());
    EXPECT_EQ(readBytes(target), kOld);
}

// What was read is what counts, and one byte more says that the file goes on.
TEST(ReadFileOnWindows, ReadsTheStartAndCountsWhatItRead) {
    TempFolder folder;
    const auto path = folder / "data";
    writeBytes(path, kOld);

    const Result<InputStart> whole = readInput(Input::file(path), 1000);
    ASSERT_TRUE(whole.ok()) << whole.message();
    EXPECT_EQ(whole.value().bytes, kOld);
    EXPECT_FALSE(whole.value().goesOn);

    const Result<InputStart> start = readInput(Input::file(path), 3);
    ASSERT_TRUE(start.ok()) << start.message();
    EXPECT_EQ(start.value().bytes, (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_TRUE(start.value().goesOn);

    const Result<InputStart> exact = readInput(Input::file(path), kOld.size());
    ASSERT_TRUE(exact.ok()) << exact.message();
    EXPECT_EQ(exact.value().bytes, kOld);
    EXPECT_FALSE(exact.value().goesOn);

    writeBytes(path, {});
    const Result<InputStart> empty = readInput(Input::file(path), 1000);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value().bytes.empty());
    EXPECT_FALSE(empty.value().goesOn);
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
        const Result<InputStart> read = readInput(Input::file(c.path, c.kinds), 100);
        EXPECT_FALSE(read.ok()) << c.path;
        EXPECT_EQ(read.message(), c.reason) << c.path;
    }
}

}  // namespace
}  // namespace telvar
