#include "formats/project_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "formats/ansi_import.h"

namespace telvar {
namespace {

constexpr std::size_t kValuesPerRecord = 5;
constexpr std::array<std::uint8_t, 4> kKeptMagic = {'T', 'L', 'V', 'K'};
constexpr std::uint32_t kKeptVersion = 1;

// A cell is five packed 32-bit values in file order, so on a little-endian host the grid's
// bytes are the file's bytes.
constexpr bool kGridIsFileOrder = std::endian::native == std::endian::little;
static_assert(sizeof(Cell) == kProjectRecordSize && sizeof(CellGrid::cells) == kProjectFileSize);

std::span<const std::uint8_t> gridBytes(const CellGrid& grid) {
    return std::span(reinterpret_cast<const std::uint8_t*>(grid.cells.data()), kProjectFileSize);
}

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

// Appends the trailer for the grid's kept characters, `count` of them (keptCellCount), to the
// file's bytes; nothing when no cell keeps one.
void appendKeptTrailer(const CellGrid& grid, std::size_t count, std::vector<std::uint8_t>& bytes) {
    if (count == 0) return;
    const std::size_t start = bytes.size();
    bytes.resize(start + kKeptTrailerHeadSize + kKeptEntrySize * count + kKeptTrailerCheckSize);
    std::copy(kKeptMagic.begin(), kKeptMagic.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(start));
    putLe32(bytes, start + 4, kKeptVersion);
    putLe32(bytes, start + 8, static_cast<std::uint32_t>(count));
    std::size_t at = start + kKeptTrailerHeadSize;
    for (std::size_t index = 0; index < grid.kept.size(); ++index) {
        if (grid.kept[index] == 0) continue;
        putLe32(bytes, at, static_cast<std::uint32_t>(index));
        bytes[at + 4] = grid.kept[index];
        at += kKeptEntrySize;
    }
    putLe32(bytes, at, crc32(std::span(bytes).subspan(start, at - start)));
}

// Sets the kept characters from a trailer (the bytes after the grid, which start with "TLVK")
// when it is well-formed; otherwise leaves them all 0 and says so.
bool readKeptTrailer(std::span<const std::uint8_t> trailer,
                     std::array<std::uint8_t, kShownCellCount>& kept) {
    if (trailer.size() < kKeptTrailerHeadSize + kKeptTrailerCheckSize) return false;
    if (getLe32(trailer, 4) != kKeptVersion) return false;
    const std::uint32_t count = getLe32(trailer, 8);
    if (count < 1 || count > kShownCellCount) return false;
    const std::size_t entriesEnd = kKeptTrailerHeadSize + kKeptEntrySize * count;
    if (trailer.size() != entriesEnd + kKeptTrailerCheckSize) return false;
    if (getLe32(trailer, entriesEnd) != crc32(trailer.first(entriesEnd))) return false;
    std::int64_t previous = -1;
    for (std::size_t at = kKeptTrailerHeadSize; at < entriesEnd; at += kKeptEntrySize) {
        const std::uint32_t index = getLe32(trailer, at);
        const std::uint8_t character = trailer[at + 4];
        if (index >= kShownCellCount || index <= previous || !needsKeeping(character)) {
            kept.fill(0);
            return false;
        }
        kept[index] = character;
        previous = index;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodeProject(const CellGrid& grid) {
    // One buffer of the file's size: a project is megabytes, copied once.
    const auto count = static_cast<std::size_t>(keptCellCount(grid));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(
        kProjectFileSize +
        (count == 0 ? 0 : kKeptTrailerHeadSize + kKeptEntrySize * count + kKeptTrailerCheckSize));
    bytes.resize(kProjectFileSize);
    if constexpr (kGridIsFileOrder) {
        std::memcpy(bytes.data(), grid.cells.data(), kProjectFileSize);
    } else {
        std::size_t at = 0;
        for (const Cell& cell : grid.cells) {
            for (const std::int32_t value : {cell.level, cell.c1, cell.c2, cell.c3, cell.c4}) {
                putLe32(bytes, at, static_cast<std::uint32_t>(value));
                at += 4;
            }
        }
    }
    appendKeptTrailer(grid, count, bytes);
    return bytes;
}

bool hasKeptTrailer(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kProjectFileSize + kKeptMagic.size() &&
           std::equal(kKeptMagic.begin(), kKeptMagic.end(), bytes.begin() + kProjectFileSize);
}

KeptTrailer decodeProject(std::span<const std::uint8_t> bytes, CellGrid& grid) {
    const std::span<const std::uint8_t> cells =
        bytes.first(std::min(bytes.size(), kProjectFileSize));
    std::size_t offset = 0;
    for (Cell& cell : grid.cells) {
        std::int32_t* fields[kValuesPerRecord] = {&cell.level, &cell.c1, &cell.c2, &cell.c3,
                                                  &cell.c4};
        for (std::int32_t* field : fields) {
            *field = getValue(cells, offset);
            offset += 4;
        }
    }
    grid.kept.fill(0);
    if (!hasKeptTrailer(bytes)) return KeptTrailer::kNone;
    return readKeptTrailer(bytes.subspan(kProjectFileSize), grid.kept) ? KeptTrailer::kRead
                                                                       : KeptTrailer::kDamaged;
}

WriteResult writeProject(const Output& output, const CellGrid& grid) {
    if constexpr (kGridIsFileOrder) {
        // The file is the grid's bytes, written as they are, then the trailer of kept
        // characters (if any) from a buffer of its own: the megabytes of the grid are never
        // copied.
        std::vector<std::uint8_t> trailer;
        appendKeptTrailer(grid, static_cast<std::size_t>(keptCellCount(grid)), trailer);
        const std::array<std::span<const std::uint8_t>, 2> parts = {gridBytes(grid), trailer};
        return writeOutput(output, ByteParts(parts));
    } else {
        return writeOutput(output, encodeProject(grid));
    }
}

Result<ProjectRead> readProject(const Input& input) {
    // All of the largest project, and enough to tell ANSI art.
    Result<InputStart> read = readInput(input, kLargestProjectFileSize);
    if (!read.ok()) return read.status();
    ProjectRead project;
    project.size = std::move(read).value();
    InputStart& start = project.size;
    // A project with a trailer, whatever its cells hold: never ANSI art.
    if (hasKeptTrailer(start.bytes)) {
        project.grid = makeCellGrid();
        if (start.goesOn) {
            // Longer than any project: no trailer is well-formed, whatever the bytes read say.
            decodeProject(std::span(start.bytes).first(kProjectFileSize), *project.grid);
            project.trailer = KeptTrailer::kDamaged;
        } else {
            project.trailer = decodeProject(start.bytes, *project.grid);
        }
        return project;
    }
    // Anything else is read as a project of 1,621,620 bytes is: the bytes past the grid only
    // tell that the file goes on.
    if (start.bytes.size() > kProjectFileSize) {
        start.bytes.resize(kProjectFileSize);
        start.goesOn = true;
    }
    if (!looksLikeAnsiArt(start)) {
        project.grid = makeCellGrid();
        decodeProject(start.bytes, *project.grid);
    }
    return project;
}

std::string ansiArtNotAProjectText(std::string_view name) {
    return std::string(name) + " is ANSI art, not a project";
}

std::string keptCharactersDamagedText(std::string_view name) {
    return std::string(name) + ": its kept characters are damaged and were left out";
}

}  // namespace telvar
