// The project file: a raw little-endian dump of the whole grid, 81,081 records of 20 bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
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

// Writes the grid safely (temporary file, flush, rename). The name is used unchanged.
Status saveProject(const std::filesystem::path& path, const CellGrid& grid);

struct ProjectLoad {
    Status status;        // failed when the file could not be opened or read
    bool opened = false;  // the grid was overwritten
    // The bytes read: the file's size, or 1,621,621 when it holds more than a project. What
    // was read counts, not what the file claims (a pipe or a device claims 0).
    std::uintmax_t fileSize = 0;
    bool complete() const { return status.ok && fileSize == kProjectFileSize; }
};

// Reads the project into the grid by the reader's rules. The grid is only overwritten when the
// file was opened; a read error after that (a failing disk) leaves what was read, zeros after.
// By default only a regular file is read ("is not a regular file" otherwise), without waiting.
ProjectLoad loadProject(const std::filesystem::path& path, CellGrid& grid,
                        FileKinds kinds = FileKinds::RegularOnly);

// The same from standard input, waiting for data like any filter.
ProjectLoad loadProjectFromStandardInput(CellGrid& grid);

// A project load's size for messages: "22 bytes", "1,621,620 bytes", or "more than 1,621,620
// bytes" for a file longer than a project.
std::string projectSizeText(std::uintmax_t fileSize);

}  // namespace telvar
