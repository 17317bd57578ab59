// ANSI export: 80 x 1000 cells, each one SGR sequence and one code-page-437 byte (15 bytes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "formats/sauce.h"
#include "io/file_io.h"
#include "model/cell_grid.h"

namespace telvar {

inline constexpr std::size_t kAnsiRecordSize = 15;
inline constexpr std::size_t kAnsiFileSize = kShownColumns * kShownRows * kAnsiRecordSize;

// The exported bytes of the shown cells (columns 0-79, rows 0-999), each cell coloured by
// cellLook: a damaged level repeats the colours of the cell before it (black on black first).
// A kept cell's record is its grid cell's with the kept character in place of the shade's.
std::vector<std::uint8_t> encodeAnsi(const CellGrid& grid);

// The same into memory the caller keeps, for callers that export again and again.
void encodeAnsiInto(const CellGrid& grid, std::span<std::uint8_t, kAnsiFileSize> bytes);

// How an export is written: the exact file as it is (the window's export), or with a SAUCE
// record after it, or as text for terminals; trimmed to the rows that show anything, or whole.
struct ExportOptions {
    bool sauce = false;
    SauceText sauceText;
    SauceDate date;  // the SAUCE record's
    bool terminal = false;
    bool trim = false;
};

// The export's bytes.
std::vector<std::uint8_t> exportBytes(const CellGrid& grid, const ExportOptions& options);

// Writes the export to the output (a file, replaced safely, or standard output).
WriteResult writeExport(const Output& output, const CellGrid& grid,
                        const ExportOptions& options = {});

}  // namespace telvar
