// The Windows side of model/file_io.h: the same reads and the same safe write, on the Win32 file
// API. Names reach Win32 as the UTF-16 the path holds, so names with any letters work.
#include <algorithm>
#include <optional>
#include <random>
#include <string_view>

#include "base/utf.h"
#include "io/file_io.h"
#include "io/file_read.h"
#include "io/win32_file_system.h"

namespace telvar {

constexpr const char* kNotAFolder = "Not a directory";

std::string windowsErrorReason(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return "No such file or directory";
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return "Permission denied";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "No space left on device";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return "File exists";
        case ERROR_IO_DEVICE:
        case ERROR_CRC:
            return "Input/output error";
        case ERROR_FILENAME_EXCED_RANGE:
            return "File name too long";
        case ERROR_DIRECTORY:
            return kIsAFolder;
        default:
            break;
    }
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = text != nullptr ? utf8FromWide(std::wstring_view(text, length)) : "";
    if (text != nullptr) ::LocalFree(text);
    // The system's texts end in a full stop and a line break; a message adds its own ending.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == '.' || reason.back() == ' ')) {
        reason.pop_back();
    }
    if (reason.empty()) reason = "Windows error " + std::to_string(error);
    return reason;
}

namespace {

Status lastFailure() { return Status::failure(windowsErrorReason(::GetLastError())); }

// A file system or the user's rights may refuse to carry the old file's marks over: the save
// goes on without them.
bool isRefusal(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION;
}

// Creates a new file named like `prefix` plus a random suffix; an existing name is never reused
// (CREATE_NEW), and no other program may open it while it is written.
HANDLE createUniqueFile(Win32FileSystem& system, const std::wstring& prefix,
                        std::wstring& nameOut) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = prefix;
        for (int i = 0; i < 8; ++i) name.push_back(kDigits[entropy() % 36]);
        const HANDLE file =
            system.createFile(name.c_str(), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) {
            nameOut = std::move(name);
            return file;
        }
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

bool writeAll(Win32FileSystem& system, HANDLE file, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, std::size_t{1} << 30));
        DWORD written = 0;
        if (!system.writeFile(file, data, chunk, &written)) return false;
        if (written == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Writes every byte of every part, in order.
bool writeAll(Win32FileSystem& system, HANDLE file, ByteParts parts) {
    return std::all_of(parts.begin(), parts.end(), [&](std::span<const std::uint8_t> part) {
        return writeAll(system, file, part);
    });
}

// Renames the written temporary file over the target in one step that reaches the disk before
// it returns. A replaced file's hidden, system and archive marks carry over to the new one, as
// the other builds keep a replaced file's permissions; a read-only file is refused. Returns
// ERROR_SUCCESS or the error.
DWORD moveIntoPlace(Win32FileSystem& system, const std::wstring& tempName,
                    const std::wstring& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ERROR_DIRECTORY;  // "is a folder"
        // Said here rather than left to the rename, which not every file system refuses.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return ERROR_ACCESS_DENIED;
        constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if ((attributes & kKept) != 0 &&
            !system.setFileAttributes(tempName.c_str(), attributes & kKept) &&
            !isRefusal(::GetLastError())) {
            return ::GetLastError();
        }
    }
    if (!system.moveFileEx(tempName.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return ::GetLastError();
    }
    return ERROR_SUCCESS;
}

// A name in the device space (NUL, CON, COM1, \\.\pipe\NAME: the system's full form of each
// starts with \\.\) that is no file on disk takes the bytes as they come: there is nothing to
// replace. Nothing when the name is not such a device.
std::optional<Status> writeToDevice(Win32FileSystem& system, const std::filesystem::path& path,
                                    ByteParts parts) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length);
        length =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (length == 0 || length >= full.size() || full.rfind(L"\\\\.\\", 0) != 0) {
        return std::nullopt;
    }
    const HANDLE device = system.createFile(path.c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
    if (device == INVALID_HANDLE_VALUE) return lastFailure();
    if (::GetFileType(device) == FILE_TYPE_DISK) {  // a file on disk named the long way
        system.closeHandle(device);
        return std::nullopt;
    }
    DWORD error = writeAll(system, device, parts) ? ERROR_SUCCESS : ::GetLastError();
    if (!system.closeHandle(device) && error == ERROR_SUCCESS) error = ::GetLastError();
    return error == ERROR_SUCCESS ? Status::success() : Status::failure(windowsErrorReason(error));
}

// The path the system reaches through the name, links followed, in its plain form (no \\?\);
// empty when it cannot be opened.
std::wstring finalPathOf(const std::filesystem::path& path) {
    const HANDLE file =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                               FILE_NAME_NORMALIZED);
    if (length >= name.size()) {
        name.resize(length);
        length = ::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                             FILE_NAME_NORMALIZED);
    }
    ::CloseHandle(file);
    if (length == 0 || length >= name.size()) return {};
    name.resize(length);
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + name.substr(7);
    if (name.rfind(L"\\\\?\\", 0) == 0) return name.substr(4);
    return name;
}

// A symbolic link stays and the file it leads to is replaced. The system says where a name
// leads: a file whose own path is not its folder's path and its name was reached through a
// link. (Wine shows the links of the system it runs on only this way.)
std::filesystem::path followLinks(const std::filesystem::path& path,
                                  const std::filesystem::path& folder) {
    const std::wstring file = finalPathOf(path);
    std::wstring reached = finalPathOf(folder);
    if (file.empty() || reached.empty()) return path;
    if (reached.back() != L'\\') reached.push_back(L'\\');
    reached.append(path.filename().native());
    const bool same =
        ::CompareStringOrdinal(file.c_str(), static_cast<int>(file.size()), reached.c_str(),
                               static_cast<int>(reached.size()), TRUE) == CSTR_EQUAL;
    return same ? path : std::filesystem::path(file);
}

bool isAFile(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

HANDLE Win32FileSystem::createFile(const wchar_t* name, DWORD access, DWORD share,
                                   DWORD disposition, DWORD flags) {
    return ::CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
}
BOOL Win32FileSystem::writeFile(HANDLE file, const void* data, DWORD size, DWORD* written) {
    return ::WriteFile(file, data, size, written, nullptr);
}
BOOL Win32FileSystem::flushFileBuffers(HANDLE file) { return ::FlushFileBuffers(file); }
BOOL Win32FileSystem::closeHandle(HANDLE file) { return ::CloseHandle(file); }
BOOL Win32FileSystem::setFileAttributes(const wchar_t* name, DWORD attributes) {
    return ::SetFileAttributesW(name, attributes);
}
BOOL Win32FileSystem::moveFileEx(const wchar_t* from, const wchar_t* to, DWORD flags) {
    return ::MoveFileExW(from, to, flags);
}
BOOL Win32FileSystem::deleteFile(const wchar_t* name) { return ::DeleteFileW(name); }

namespace {

Status replaceSafely(Win32FileSystem& system, const std::filesystem::path& path, ByteParts parts) {
    if (path.empty()) return Status::failure(windowsErrorReason(ERROR_FILE_NOT_FOUND));
    // "." and ".." and a name ending in a separator all name a folder, whatever is there; but
    // "x.ans\" where x.ans is a file names no folder at all.
    const std::filesystem::path leaf = path.filename();
    if (leaf.empty() || leaf == L"." || leaf == L"..") {
        return Status::failure(isAFile(path.parent_path()) ? kNotAFolder : kIsAFolder);
    }
    if (std::optional<Status> status = writeToDevice(system, path, parts)) return *status;

    const std::filesystem::path givenFolder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(L".");
    const std::filesystem::path target = followLinks(path, givenFolder);
    const std::filesystem::path name = target.filename();
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(L".");

    // The temporary file sits in the target's folder so that the rename stays on one volume.
    // The name is shortened so that a target name near the length limit still gets one.
    std::wstring tempLeaf = L".";
    tempLeaf.append(name.native().substr(0, 200)).append(L".");
    std::wstring tempName;
    const HANDLE file = createUniqueFile(system, (folder / tempLeaf).native(), tempName);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Windows says "path not found" also when the folder named is a file; say which.
        if (error == ERROR_PATH_NOT_FOUND && isAFile(folder)) {
            return Status::failure(kNotAFolder);
        }
        // A file that cannot be created there is the folder's doing: say which folder.
        if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
            return Status::failure(utf8Of(folder) + ": " + windowsErrorReason(error));
        }
        return Status::failure(windowsErrorReason(error));
    }

    auto fail = [&](DWORD error, bool open) {
        if (open) system.closeHandle(file);
        system.deleteFile(tempName.c_str());
        return Status::failure(windowsErrorReason(error));
    };

    if (!writeAll(system, file, parts)) return fail(::GetLastError(), true);
    if (!system.flushFileBuffers(file)) return fail(::GetLastError(), true);
    if (!system.closeHandle(file)) return fail(::GetLastError(), false);
    if (const DWORD error = moveIntoPlace(system, tempName, target.native());
        error != ERROR_SUCCESS) {
        return fail(error, false);
    }
    return Status::success();
}

}  // namespace

// A rename with write-through is on disk when it returns: there is no folder left to flush.
WriteResult writeFileSafely(Win32FileSystem& system, const std::filesystem::path& path,
                            ByteParts parts) {
    return WriteResult::of(replaceSafely(system, path, parts));
}

WriteResult writeFileSafely(const std::filesystem::path& path, ByteParts parts) {
    Win32FileSystem system;
    return writeFileSafely(system, path, parts);
}

namespace {

// Opens a file for reading. Folders open too (backup semantics), so that they are refused with
// a reason rather than a bare "Permission denied"; only files on disk are regular, so a console
// or pipe name is refused before anything could wait on it.
Result<HANDLE> openForReading(const std::filesystem::path& path, FileKinds kinds) {
    const HANDLE file = ::CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastFailure();
    std::string reason;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool onDisk = ::GetFileType(file) == FILE_TYPE_DISK;
    if (onDisk && !::GetFileInformationByHandle(file, &info)) {
        reason = windowsErrorReason(::GetLastError());
    } else if (kinds == FileKinds::RegularOnly &&
               (!onDisk || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
        reason = kNotARegularFile;
    } else if (onDisk && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = "Is a directory";
    }
    if (!reason.empty()) {
        ::CloseHandle(file);
        return Status::failure(reason);
    }
    return file;
}

// The system's read call: up to into.size() bytes, at most 1 GiB in one call.
ReadUpTo readerOf(HANDLE file) {
    return [file](std::span<std::uint8_t> into) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(into.size(), std::size_t{1} << 30));
        DWORD n = 0;
        if (!::ReadFile(file, into.data(), chunk, &n, nullptr)) {
            // A pipe whose writer has gone has simply ended.
            if (::GetLastError() == ERROR_BROKEN_PIPE) return ReadCall{};
            return ReadCall{Status::failure(windowsErrorReason(::GetLastError()))};
        }
        return ReadCall{Status::success(), n};
    };
}

}  // namespace

bool sameFile(const Input& input, const Output& output) {
    if (output.standardOutput) return false;  // the shell has opened it already
    if (!input.standardInput && input.path == output.path) return true;
    if (input.standardInput) return false;
    std::error_code failed;
    return std::filesystem::equivalent(input.path, output.path, failed) && !failed;
}

// A file on disk's size, which sizes the read's buffer at once; 0 for anything else.
std::size_t sizeHintOf(HANDLE file) {
    LARGE_INTEGER size{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size) ||
        size.QuadPart <= 0) {
        return 0;
    }
    return static_cast<std::size_t>(size.QuadPart);
}

Result<InputStart> readInput(const Input& input, std::size_t maxBytes) {
    if (input.standardInput) {
        const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
        return readStart(readerOf(in), maxBytes, sizeHintOf(in));
    }
    const Result<HANDLE> file = openForReading(input.path, input.kinds);
    if (!file.ok()) return file.status();
    Result<InputStart> read = readStart(readerOf(file.value()), maxBytes, sizeHintOf(file.value()));
    ::CloseHandle(file.value());  // read-only: nothing is lost if closing fails
    return read;
}

Status writeStandardOutput(ByteParts parts) {
    Win32FileSystem system;
    if (!writeAll(system, ::GetStdHandle(STD_OUTPUT_HANDLE), parts)) return lastFailure();
    return Status::success();
}

}  // namespace telvar
