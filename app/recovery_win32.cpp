// The recovery folder and the slot lock on Windows: %LOCALAPPDATA%\telvar and a lock file held
// open with no sharing.
#include <windows.h>

#include <ctime>
#include <cwchar>

#include "app/recovery.h"
#include "base/utf.h"
#include "io/win32_file_system.h"

namespace telvar {

namespace {

// Bounds the search in claimRecoveryFile: slots 1 to 1000 are tried, then the claim fails.
constexpr std::int32_t kMostSlots = 1000;

}  // namespace

std::filesystem::path recoveryFolder() {
    const wchar_t* localAppData = _wgetenv(L"LOCALAPPDATA");
    // An unset and an empty variable both give an empty path, which claimRecoveryFile reports as a
    // failure.
    if (localAppData == nullptr || localAppData[0] == L'\0') return {};
    return std::filesystem::path(localAppData) / L"telvar";
}

RecoveryClaim::~RecoveryClaim() {
    // A lock_ of -1 stands for no handle. Closing a real one lets another run open the slot's lock
    // file.
    if (lock_ != -1) CloseHandle(reinterpret_cast<HANDLE>(lock_));
}

Result<RecoveryClaim> claimRecoveryFile(const std::filesystem::path& folder) {
    if (folder.empty()) return Status::failure("LOCALAPPDATA is not set");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Status::failure(utf8Of(folder) + ": " + error.message());
    // The lowest free slot wins: with slots 1 and 2 held by other runs, this one gets slot 3.
    for (std::int32_t slot = 1; slot <= kMostSlots; ++slot) {
        std::filesystem::path lockName = recoveryFileName(slot);
        lockName.replace_extension(".lock");
        const std::filesystem::path lockPath = folder / lockName;
        // No sharing: while this program runs, no other can open the lock file.
        const HANDLE lock = CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        // OPEN_ALWAYS also opens a lock file left on disk, so a slot is taken while a handle is
        // open, not because the file exists. The claim now owns the handle.
        if (lock != INVALID_HANDLE_VALUE) {
            return RecoveryClaim(folder / recoveryFileName(slot),
                                 reinterpret_cast<std::intptr_t>(lock));
        }
        // Read before any other system call can overwrite it.
        const DWORD why = GetLastError();
        // A sharing violation means another holder, so the next slot is tried. Any other error
        // ends the search with its reason.
        if (why != ERROR_SHARING_VIOLATION) {
            return Status::failure(utf8Of(lockPath) + ": " + windowsErrorReason(why));
        }
    }
    return Status::failure(utf8Of(folder) + ": every recovery file is in use");
}

LocalTime localTimeOf(std::time_t seconds) {
    std::tm local{};
    localtime_s(&local, &seconds);
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

RenameResult renameWithoutReplacing(const std::filesystem::path& from,
                                    const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the new name exists.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return {true, false, {}};
    const DWORD why = GetLastError();
    // The second field tells a name already taken from other failures.
    return {false, why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS,
            windowsErrorReason(why)};
}

}  // namespace telvar
