#include "formats/project_file.h"

#include <algorithm>
#include <bit>

#include "base/little_endian.h"
#include "formats/ansi_import.h"

namespace telvar {
namespace {

constexpr std::size_t kValuesPerRecord = 5;

// The value at offset; bytes past the end of the data count as 0, so a value cut short keeps
// the bytes that are there as its low bytes.
std::int32_t getValue(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset + 4 <= bytes.size()) return static_cast<std::int32_t>(getLe32(bytes, offset));
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i) {
        bits |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

}  // namespace

std::vector<std::uint8_t> encodeProject(const CellGrid& grid) {
    std::vector<std::uint8_t> bytes(kProjectFileSize);
    std::size_t at = 0;
    for (const Cell& cell : grid.cells) {
        for (const std::int32_t value : {cell.level, cell.c1, cell.c2, cell.c3, cell.c4}) {
            putLe32(bytes, at, static_cast<std::uint32_t>(value));
            at += 4;
        }
    }
    return bytes;
}

void decodeProject(std::span<const std::uint8_t> bytes, CellGrid& grid) {
    if (bytes.size() > kProjectFileSize) bytes = bytes.first(kProjectFileSize);
    std::size_t offset = 0;
    for (Cell& cell : grid.cells) {
        std::int32_t* fields[kValuesPerRecord] = {&cell.level, &cell.c1, &cell.c2, &cell.c3,
                                                  &cell.c4};
        for (std::int32_t* field : fields) {
            *field = getValue(bytes, offset);
            offset += 4;
        }
    }
}

WriteResult writeProject(const Output& output, const CellGrid& grid) {
    if constexpr (std::endian::native == std::endian::little) {
        // A cell is five packed 32-bit values in file order, so on a little-endian host the
        // grid's bytes are the file's bytes: write them as they are.
        static_assert(sizeof(Cell) == kProjectRecordSize && sizeof(grid.cells) == kProjectFileSize);
        return writeOutput(
            output,
            std::span(reinterpret_cast<const std::uint8_t*>(grid.cells.data()), kProjectFileSize));
    }
    return writeOutput(output, encodeProject(grid));
}

Result<ProjectRead> readProject(const Input& input) {
    // A project's worth of the start: all of a project, and enough to tell ANSI art.
    Result<InputStart> read = readInput(input, kProjectFileSize);
    if (!read.ok()) return read.status();
    ProjectRead project;
    project.size = std::move(read).value();
    if (!looksLikeAnsiArt(project.size)) {
        project.grid = makeCellGrid();
        decodeProject(project.size.bytes, *project.grid);
    }
    return project;
}

std::string ansiArtNotAProjectText(std::string_view name) {
    return std::string(name) + " is ANSI art, not a project";
}

}  // namespace telvar
