// Whole-file reads of files and standard input, and safe whole-file writes, with the reason
// when they fail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "io/file_read.h"

namespace telvar {

// The reasons the file code gives of its own, beside the system's.
inline constexpr const char* kIsAFolder = "is a folder";
inline constexpr const char* kNotARegularFile = "is not a regular file";

// What a safe write did: the target holds the new content, or it holds it but its folder could
// not be flushed (so the new content may not survive a power cut), or nothing was written and
// the target is as it was.
struct [[nodiscard]] WriteResult {
    enum class Outcome { kWritten, kWrittenFolderNotFlushed, kNotWritten };
    Outcome outcome = Outcome::kWritten;
    // Why the write failed ("Permission denied"), or why the folder could not be flushed
    // ("FOLDER could not be flushed: REASON"); empty for a complete write.
    std::string reason;

    static WriteResult written() { return {}; }
    static WriteResult notWritten(std::string reason) {
        return {Outcome::kNotWritten, std::move(reason)};
    }
    static WriteResult folderNotFlushed(std::string reason) {
        return {Outcome::kWrittenFolderNotFlushed, std::move(reason)};
    }
    // A failed step before the new content took the name.
    static WriteResult of(const Status& status) {
        return status.ok ? written() : notWritten(status.message);
    }
    bool complete() const { return outcome == Outcome::kWritten; }
    bool holdsNewContent() const { return outcome != Outcome::kNotWritten; }
};

// What to tell the user of a write that took its name but could not flush its folder, for the
// file as the user named it; reason is the write's ("FOLDER could not be flushed: REASON").
inline std::string unflushedMessage(std::string_view name, std::string_view reason) {
    return std::string(name) + " was written, but " + std::string(reason) +
           "; the new content may not survive a power cut";
}

// A file's content in parts, written one after the other as one run of bytes: a project's grid
// goes straight from the grid's memory and its trailer from a buffer of its own, never joined
// into one copy of the whole file. The parts (and what they view) must outlive the write.
using ByteParts = std::span<const std::span<const std::uint8_t>>;

// Replaces or creates the file so that it holds the old contents or the new, whatever happens:
// the bytes go to a file in the target's folder that no one else can open, which gets the old
// file's mode, owner and group, is flushed to disk and then takes the target's name; the folder
// is flushed last. A symbolic link stays and the file it leads to is written; a character
// device or a named pipe is written straight. On a failure before the new file takes the name
// the target is left as it was and the reason is returned: "is a folder", "Permission denied"
// for a file the user may not write, "FOLDER: Permission denied" when the folder refuses the new
// file, or the system's reason.
// The content is written from its parts, one after the other, as if they were one run of bytes.
WriteResult writeFileSafely(const std::filesystem::path& path, ByteParts parts);
// A file of one part.
WriteResult writeFileSafely(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Writes all the bytes to standard output, part after part.
Status writeStandardOutput(ByteParts parts);
Status writeStandardOutput(std::span<const std::uint8_t> bytes);

// Writes a whole file from its parts, as writeFileSafely does.
using FileWriter = std::function<WriteResult(const std::filesystem::path&, ByteParts)>;

// Where a write goes: a file, replaced safely, or standard output.
struct Output {
    std::filesystem::path path;  // when not standard output
    bool standardOutput = false;
    // Writes the file: writeFileSafely, unless a test puts a writer with a failing step in its
    // place.
    FileWriter writeFile;

    static Output file(std::filesystem::path path, FileWriter writer = {}) {
        return {std::move(path), false, std::move(writer)};
    }
    static Output standardOutputStream() { return {{}, true, {}}; }
};

// Writes the parts, one after the other, to where the output goes.
WriteResult writeOutput(const Output& output, ByteParts parts);
WriteResult writeOutput(const Output& output, std::span<const std::uint8_t> bytes);

// What a read accepts. The window must never block on a name the user picked, so it takes
// regular files only and checks that without waiting; the converter, a filter, reads anything
// that can be read.
enum class FileKinds { RegularOnly, AnyReadable };

// Where a read comes from: a file, or standard input, which is read as it comes, waiting for
// data.
struct Input {
    std::filesystem::path path;  // when not standard input
    bool standardInput = false;
    FileKinds kinds = FileKinds::RegularOnly;

    static Input file(std::filesystem::path path, FileKinds kinds = FileKinds::RegularOnly) {
        return {std::move(path), false, kinds};
    }
    static Input standardInputStream() { return {{}, true, FileKinds::AnyReadable}; }
};

// Whether writing the output would overwrite the input: the same name, or the same file under
// another name, a link or a descriptor (standard input and output included). A character device
// (a terminal, /dev/null) can be both without harm.
bool sameFile(const Input& input, const Output& output);

// Reads up to maxBytes from the start of the input, and one byte more to tell whether it goes
// on. A file that is not of the kinds asked for is refused ("is not a regular file"); so is a
// folder.
Result<InputStart> readInput(const Input& input, std::size_t maxBytes);

// The size of the regular file the name leads to; nothing for a new name, a folder, a device or
// a pipe (which are looked at, never opened).
std::optional<std::uintmax_t> regularFileSize(const std::filesystem::path& path);

// A count of bytes for messages: "1 byte", "22 bytes", "1,621,620 bytes".
std::string byteCountText(std::uintmax_t count);

// The size of what a read found: its byte count, or "more than N bytes" when the input goes on
// past the N bytes read.
std::string readSizeText(const InputStart& start);

}  // namespace telvar
