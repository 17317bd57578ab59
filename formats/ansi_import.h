// Reading ANSI art into a grid: the export read backwards, and the art the scene's editors write
// (colours, cursor moves, erases, line ends, a SAUCE record).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/status.h"
#include "io/file_io.h"
#include "model/cell_grid.h"

namespace telvar {

// ANSI art of any size up to this is read whole; a larger file is read as far as this.
inline constexpr std::size_t kLargestAnsiArt = std::size_t{64} << 20;
inline constexpr const char* kLargestAnsiArtText = "64 MiB";

struct AnsiImport {
    // The shown cells that keep the art's character (CellGrid::kept): half blocks (0xDC-0xDF,
    // over a medium shade) and the other characters the grid cannot express (over a blank).
    std::int32_t keptHalfBlocks = 0;
    std::int32_t keptOther = 0;
    // The furthest column and row (from 0) that a character was written to, the grid's or
    // beyond it; -1 when the art wrote none.
    std::int64_t lastColumn = -1;
    std::int64_t lastRow = -1;
    // One line for the kept cells and one per thing the grid could not hold, each "NAME: ..."
    // and a line feed; empty when the art fitted with nothing kept.
    std::string warnings;
};

// Reads the art into the grid, which starts over as a new one (level 0, black, no kept
// characters): the cells the art writes take its characters and colours as the export would
// write them, a character the grid cannot express (needsKeeping) is kept in its cell over the
// level the grid alone reads it as (a medium shade for a half block, a blank for the rest), and
// whatever lies beyond column 80 or row 1000 is left out. Never fails: any bytes read as
// something. The name only goes into the warnings.
AnsiImport importAnsi(std::span<const std::uint8_t> bytes, std::string_view name, CellGrid& grid);

// A file that is ANSI art rather than a project: not a project's size, and either "ESC [" in its
// first 4 KiB or a SAUCE record at its end. start is what was read from the file's beginning;
// the end is only looked at when start holds the whole file.
bool looksLikeAnsiArt(const InputStart& start);

// ANSI art as it was read from a file or standard input.
struct AnsiArtRead {
    // The grid the art fills; null when the input is a project's size (1,621,620 bytes), which is
    // not read as art: arguments swapped by mistake must never replace the art.
    std::unique_ptr<CellGrid> grid;
    AnsiImport import;
    bool cutShort = false;  // the input holds more than kLargestAnsiArt: only that much was read
};

// Reads the art from the input into a new grid. Fails only when the input cannot be read. The
// name goes into the import's warnings.
Result<AnsiArtRead> readAnsiArt(const Input& input, std::string_view name);

// The same from the input's start as readInput gave it, read up to kLargestAnsiArt: for a reader
// that looked at the bytes first (the converter's import, which takes pictures too).
AnsiArtRead ansiArtOf(const InputStart& start, std::string_view name);

}  // namespace telvar
