#include "formats/project_file.h"

#include <algorithm>
#include <bit>

#include "base/little_endian.h"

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

Status saveProject(const std::filesystem::path& path, const CellGrid& grid) {
    if constexpr (std::endian::native == std::endian::little) {
        // The grid's bytes are the file's bytes (see loadProject): write them as they are.
        return writeFileSafely(
            path,
            std::span(reinterpret_cast<const std::uint8_t*>(grid.cells.data()), kProjectFileSize));
    }
    return writeFileSafely(path, encodeProject(grid));
}

namespace {

// Reads the project through readInto, which fills a buffer from the file and counts what it
// read (one more byte than a project when the file goes on).
template <typename ReadInto>
ProjectLoad loadWith(CellGrid& grid, ReadInto readInto) {
    ProjectLoad load;
    if constexpr (std::endian::native == std::endian::little) {
        // A cell is five packed 32-bit values in file order, so on a little-endian host the
        // file's bytes are the grid's bytes: read them straight in, with no second copy.
        static_assert(sizeof(Cell) == kProjectRecordSize && sizeof(CellGrid) == kProjectFileSize);
        const std::span<std::uint8_t> storage(reinterpret_cast<std::uint8_t*>(grid.cells.data()),
                                              kProjectFileSize);
        const FileReadInto read = readInto(storage);
        load.status = read.status;
        load.opened = read.opened;
        load.fileSize = read.fileSize;
        if (read.opened) {
            // Short file: every value past the end reads as 0, and a value cut short keeps
            // the bytes present as its low bytes, which is where they already landed.
            std::fill(storage.begin() + static_cast<std::ptrdiff_t>(read.bytesRead), storage.end(),
                      std::uint8_t{0});
        }
    } else {
        std::vector<std::uint8_t> bytes(kProjectFileSize);
        const FileReadInto read = readInto(std::span(bytes));
        load.status = read.status;
        load.opened = read.opened;
        load.fileSize = read.fileSize;
        if (read.opened) decodeProject(std::span(bytes).first(read.bytesRead), grid);
    }
    return load;
}

std::string withThousands(std::uintmax_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

}  // namespace

ProjectLoad loadProject(const std::filesystem::path& path, CellGrid& grid, FileKinds kinds) {
    return loadWith(
        grid, [&](std::span<std::uint8_t> buffer) { return readFileInto(path, buffer, kinds); });
}

ProjectLoad loadProjectFromStandardInput(CellGrid& grid) {
    return loadWith(grid,
                    [](std::span<std::uint8_t> buffer) { return readStandardInputInto(buffer); });
}

std::string projectSizeText(std::uintmax_t fileSize) {
    if (fileSize > kProjectFileSize)
        return "more than " + withThousands(kProjectFileSize) + " bytes";
    return withThousands(fileSize) + (fileSize == 1 ? " byte" : " bytes");
}

}  // namespace telvar
