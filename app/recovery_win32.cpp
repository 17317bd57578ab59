// The recovery folder and the slot lock on Windows: %LOCALAPPDATA%\telvar and a lock file held
// open with no sharing.
#include <windows.h>

#include <cwchar>

#include "app/recovery.h"
#include "base/utf.h"
#include "io/win32_file_system.h"

namespace telvar {

namespace {

constexpr std::int32_t kMostSlots = 1000;

}  // namespace

std::filesystem::path recoveryFolder() {
    const wchar_t* localAppData = _wgetenv(L"LOCALAPPDATA");
    if (localAppData == nullptr || localAppData[0] == L'\0') return {};
    return std::filesystem::path(localAppData) / L"telvar";
}

RecoveryClaim::~RecoveryClaim() {
    if (lock_ != -1) CloseHandle(reinterpret_cast<HANDLE>(lock_));
}

Result<RecoveryClaim> claimRecoveryFile(const std::filesystem::path& folder) {
    if (folder.empty()) return Status::failure("LOCALAPPDATA is not set");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Status::failure(utf8Of(folder) + ": " + error.message());
    for (std::int32_t slot = 1; slot <= kMostSlots; ++slot) {
        std::filesystem::path lockName = recoveryFileName(slot);
        lockName.replace_extension(".lock");
        const std::filesystem::path lockPath = folder / lockName;
        // No sharing: while this program runs, no other can open the lock file.
        const HANDLE lock = CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (lock != INVALID_HANDLE_VALUE) {
            return RecoveryClaim(folder / recoveryFileName(slot),
                                 reinterpret_cast<std::intptr_t>(lock));
        }
        const DWORD why = GetLastError();
        if (why != ERROR_SHARING_VIOLATION) {
            return Status::failure(utf8Of(lockPath) + ": " + windowsErrorReason(why));
        }
    }
    return Status::failure(utf8Of(folder) + ": every recovery file is in use");
}

}  // namespace telvar
