// The project file: a raw little-endian dump of the whole grid, 81,081 records of 20 bytes, and,
// when cells keep characters, a trailer that lists them.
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

// The trailer of kept characters after the grid: "TLVK", version 1, the count N (each a 32-bit
// little-endian value), N entries of the kept cell's index (row * 80 + column, 32-bit
// little-endian) and its character, in increasing order of index, then the CRC-32 of every byte
// of the trailer before it.
inline constexpr std::size_t kKeptTrailerHeadSize = 12;
inline constexpr std::size_t kKeptEntrySize = 5;
inline constexpr std::size_t kKeptTrailerCheckSize = 4;
inline constexpr std::size_t kLargestProjectFileSize = kProjectFileSize + kKeptTrailerHeadSize +
                                                       kKeptEntrySize * kShownCellCount +
                                                       kKeptTrailerCheckSize;  // 2,021,636

// What followed the grid: nothing the trailer's (no bytes, or bytes that do not start with
// "TLVK"), a well-formed trailer, whose kept characters the grid now holds, or a damaged one,
// which was left out.
enum class KeptTrailer { kNone, kRead, kDamaged };

// The file's bytes for a grid, whatever the host's byte order: the grid and, when cells keep
// characters, the trailer (1,621,620 bytes exactly for a grid without).
std::vector<std::uint8_t> encodeProject(const CellGrid& grid);

// Whether the bytes are a whole grid followed by something that starts with "TLVK": a project
// with a trailer of kept characters, well-formed or not, which is never ANSI art.
bool hasKeptTrailer(std::span<const std::uint8_t> bytes);

// Overwrites every cell from the bytes by the reader's rules: values wholly past the end are 0,
// a value cut short keeps the bytes present as its low bytes. The bytes past 1,621,620 set the
// kept characters when they are a well-formed trailer, and are ignored otherwise; the grid keeps
// no characters but the trailer's. The bytes are the whole file.
KeptTrailer decodeProject(std::span<const std::uint8_t> bytes, CellGrid& grid);

// Writes the grid's file to the output (a file, replaced safely, or standard output).
WriteResult writeProject(const Output& output, const CellGrid& grid);

// A project as it was read.
struct ProjectRead {
    // The grid, decoded by the reader's rules; null when the input is ANSI art rather than a
    // project (looksLikeAnsiArt), which is not decoded.
    std::unique_ptr<CellGrid> grid;
    // The size found: a project's, or another (missing values read as zero, extra bytes are
    // ignored), as at most 1,621,620 bytes and whether the file goes on past them;
    // readSizeText gives it for messages. With a trailer, every byte read, up to the largest
    // project (kLargestProjectFileSize) and whether the file goes on past that.
    InputStart size;
    // What followed the grid. A damaged trailer's kept characters were left out: tell the user
    // (keptCharactersDamagedText); the grid is read as it is.
    KeptTrailer trailer = KeptTrailer::kNone;
    // Whether the grid was all there: a project's size, or the grid and a trailer, well-formed
    // or damaged.
    bool complete() const {
        return trailer != KeptTrailer::kNone ||
               (size.bytes.size() == kProjectFileSize && !size.goesOn);
    }
};

// Reads a project from a file or standard input. Fails only when the input cannot be read.
Result<ProjectRead> readProject(const Input& input);

// What the user hears of ANSI art given where a project was expected: "NAME is ANSI art, not a
// project".
std::string ansiArtNotAProjectText(std::string_view name);

// What the user hears of a damaged trailer (KeptTrailer::kDamaged): "NAME: its kept characters
// are damaged and were left out".
std::string keptCharactersDamagedText(std::string_view name);

}  // namespace telvar
