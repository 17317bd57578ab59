// Whole-file reads and safe whole-file writes, with the reason when they fail (base/status.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace telvar {

// What to tell the user of a write that took its name but could not flush its folder (the
// status's warning, "FOLDER could not be flushed: REASON"), for the file as the user named it.
inline std::string unflushedMessage(std::string_view name, const Status& status) {
    return std::string(name) + " was written, but " + status.warning +
           "; the new content may not survive a power cut";
}

// Replaces or creates the file so that it holds the old contents or the new, whatever happens:
// the bytes go to a file in the target's folder that no one else can open, which gets the old
// file's mode, owner and group, is flushed to disk and then takes the target's name; the folder
// is flushed last. A symbolic link stays and the file it leads to is written; a character
// device or a named pipe is written straight. On a failure before the new file takes the name
// the target is left as it was and the reason is returned: "is a folder", "Permission denied"
// for a file the user may not write, "FOLDER: Permission denied" when the folder refuses the new
// file, or the system's reason. A failed folder flush after that is a success with the warning
// "FOLDER could not be flushed: REASON": the file holds the new contents, which may not survive
// a power cut.
Status writeFileSafely(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Writes all the bytes to standard output.
Status writeStandardOutput(std::span<const std::uint8_t> bytes);

// What a read accepts. The window must never block on a name the user picked, so it takes
// regular files only and checks that without waiting; the converter, a filter, reads anything
// that can be read.
enum class FileKinds { RegularOnly, AnyReadable };

struct FileRead {
    Status status;
    // The bytes read, and one more when the file goes on past maxBytes: what was counted, not
    // what the file claims (pipes and devices claim 0).
    std::uintmax_t fileSize = 0;
    std::vector<std::uint8_t> bytes;  // at most maxBytes of the file's start
};

// Reads up to maxBytes from the start of the file in as few system calls as it can, and then
// one byte more to tell whether the file goes on.
FileRead readFileStart(const std::filesystem::path& path, std::size_t maxBytes,
                       FileKinds kinds = FileKinds::RegularOnly);

struct FileReadInto {
    Status status;
    bool opened = false;          // the buffer was written to (a read may still have failed)
    std::uintmax_t fileSize = 0;  // bytesRead, plus one when the file goes on past the buffer
    std::size_t bytesRead = 0;    // bytes placed at the start of the buffer
};

// Reads the start of the file straight into the caller's buffer, until it is full or the file
// ends. The buffer is untouched when the file cannot be opened or is not of the kinds asked for.
FileReadInto readFileInto(const std::filesystem::path& path, std::span<std::uint8_t> buffer,
                          FileKinds kinds = FileKinds::RegularOnly);

// The same for standard input, which is read as it comes, waiting for data.
FileReadInto readStandardInputInto(std::span<std::uint8_t> buffer);

}  // namespace telvar
