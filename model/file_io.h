// Whole-file reads and safe whole-file writes, with the reason when they fail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace telvar {

struct FileStatus {
    bool ok = true;
    std::string reason;  // what went wrong, e.g. "No such file or directory"; empty when ok

    static FileStatus success() { return {}; }
    static FileStatus failure(std::string why) { return {false, std::move(why)}; }
};

// Writes the bytes to a temporary file in the target's folder, flushes it to disk and renames
// it over the target. On any failure the temporary file is removed, the target is left as it
// was and the reason is returned.
FileStatus writeFileSafely(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// What a read accepts. The window must never block on a name the user picked, so it takes
// regular files only and checks that without waiting; the converter, a filter, reads anything
// that can be read.
enum class FileKinds { RegularOnly, AnyReadable };

struct FileRead {
    FileStatus status;
    std::uintmax_t fileSize = 0;      // the whole file's size, even when fewer bytes were read
    std::vector<std::uint8_t> bytes;  // at most maxBytes of the file's start
};

// Reads up to maxBytes from the start of the file in as few system calls as it can.
FileRead readFileStart(const std::filesystem::path& path, std::size_t maxBytes,
                       FileKinds kinds = FileKinds::RegularOnly);

struct FileReadInto {
    FileStatus status;
    bool opened = false;          // the buffer was written to (a read may still have failed)
    std::uintmax_t fileSize = 0;  // the whole file's size
    std::size_t bytesRead = 0;    // bytes placed at the start of the buffer
};

// Reads the start of the file straight into the caller's buffer, until it is full or the file
// ends. The buffer is untouched when the file cannot be opened or is not of the kinds asked for.
FileReadInto readFileInto(const std::filesystem::path& path, std::span<std::uint8_t> buffer,
                          FileKinds kinds = FileKinds::RegularOnly);

}  // namespace telvar
