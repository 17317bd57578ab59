// The project file: a raw little-endian dump of the whole grid, 81,081 records of 20 bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_io.h"
#include "model/cell_grid.h"

namespace telvar {

inline constexpr std::size_t kProjectRecordSize = 20;
inline constexpr std::size_t kProjectFileSize = kCellCount * kProjectRecordSize;  // 1,621,620

// The file's bytes for a grid, whatever the host's byte order.
std::vector<std::uint8_t> encodeProject(const CellGrid& grid);

// Overwrites every cell from the bytes by the reader's rules: values wholly past the end are 0,
// a value cut short keeps the bytes present as its low bytes, bytes past 1,621,620 are ignored.
void decodeProject(std::span<const std::uint8_t> bytes, CellGrid& grid);

// Writes the grid's file to the output (a file, replaced safely, or standard output).
WriteResult writeProject(const Output& output, const CellGrid& grid);

// A project as it was read.
struct ProjectRead {
    // The grid, decoded by the reader's rules; null when the input is ANSI art rather than a
    // project (looksLikeAnsiArt), which is not decoded.
    std::unique_ptr<CellGrid> grid;
    // The size found: a project's, or another (missing values read as zero, extra bytes are
    // ignored). readSizeText gives it for messages.
    InputStart size;
    bool complete() const { return size.bytes.size() == kProjectFileSize && !size.goesOn; }
};

// Reads a project from a file or standard input. Fails only when the input cannot be read.
Result<ProjectRead> readProject(const Input& input);

// What the user hears of ANSI art given where a project was expected: "NAME is ANSI art, not a
// project".
std::string ansiArtNotAProjectText(std::string_view name);

}  // namespace telvar
