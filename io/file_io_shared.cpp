// What the file code of both systems shares: where a write goes, content of one part as the
// content of several, and the texts of sizes.
#include <string>
#include <system_error>

#include "io/file_io.h"

namespace telvar {

WriteResult writeOutput(const Output& output, ByteParts parts) {
    if (output.standardOutput) return WriteResult::of(writeStandardOutput(parts));
    return output.writeFile ? output.writeFile(output.path, parts)
                            : writeFileSafely(output.path, parts);
}

// One run of bytes is content of one part.
WriteResult writeOutput(const Output& output, std::span<const std::uint8_t> bytes) {
    return writeOutput(output, ByteParts(&bytes, 1));
}
WriteResult writeFileSafely(const std::filesystem::path& path,
                            std::span<const std::uint8_t> bytes) {
    return writeFileSafely(path, ByteParts(&bytes, 1));
}
Status writeStandardOutput(std::span<const std::uint8_t> bytes) {
    return writeStandardOutput(ByteParts(&bytes, 1));
}

std::optional<std::uintmax_t> regularFileSize(const std::filesystem::path& path) {
    std::error_code failed;
    if (!std::filesystem::is_regular_file(path, failed) || failed) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    if (failed) return std::nullopt;
    return size;
}

std::string byteCountText(std::uintmax_t count) {
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return grouped + (count == 1 ? " byte" : " bytes");
}

std::string readSizeText(const InputStart& start) {
    const std::string size = byteCountText(start.bytes.size());
    return start.goesOn ? "more than " + size : size;
}

}  // namespace telvar
