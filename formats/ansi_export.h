// ANSI export: 80 x 1000 cells, each one SGR sequence and one code-page-437 byte (15 bytes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "io/file_io.h"
#include "model/cell_grid.h"

namespace telvar {

inline constexpr std::size_t kAnsiRecordSize = 15;
inline constexpr std::size_t kAnsiFileSize = kShownColumns * kShownRows * kAnsiRecordSize;

// The exported bytes of the shown cells (columns 0-79, rows 0-999), each cell coloured by
// cellLook: a damaged level repeats the colours of the cell before it (black on black first).
std::vector<std::uint8_t> encodeAnsi(const CellGrid& grid);

// The same into memory the caller keeps, for callers that export again and again.
void encodeAnsiInto(const CellGrid& grid, std::span<std::uint8_t, kAnsiFileSize> bytes);

// Writes the ANSI file safely (temporary file, flush, rename). The name is used unchanged.
Status exportAnsi(const std::filesystem::path& path, const CellGrid& grid);

}  // namespace telvar
