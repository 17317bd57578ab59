// The document: a fixed grid of character cells and the lighten/darken stepping.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "model/palette.h"

namespace telvar {

// Shown (and exported) area, and the stored area with its extra column 80 and row 1000.
inline constexpr int kShownColumns = 80;
inline constexpr int kShownRows = 1000;
inline constexpr int kGridColumns = 81;
inline constexpr int kGridRows = 1001;
inline constexpr int kCellCount = kGridColumns * kGridRows;         // 81,081
inline constexpr int kShownCellCount = kShownColumns * kShownRows;  // 80,000
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kCanvasWidth = kShownColumns * kCellWidth;  // 640
inline constexpr int kCanvasHeight = kShownRows * kCellHeight;   // 16000

// Five signed 32-bit values, exactly as the project file holds them.
struct Cell {
    std::int32_t level = 0;
    std::int32_t c1 = 0;
    std::int32_t c2 = 0;
    std::int32_t c3 = 0;
    std::int32_t c4 = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct CellPosition {
    std::int32_t column = 0;
    std::int32_t row = 0;
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// Whether the position names a cell that is shown and exported: column 0-79, row 0-999.
constexpr bool isShown(CellPosition position) {
    return position.column >= 0 && position.column < kShownColumns && position.row >= 0 &&
           position.row < kShownRows;
}

// Whether a code-page-437 character of imported art is kept as it is, over a grid cell that
// only approximates it. Blank (0x00, 0x20, 0xFF), the three shades and the full block are the
// grid's own characters; CR, LF, ESC and SUB are what ANSI art reads as line ends, sequences and
// its end, so they never stand in a cell. Every other character is kept.
constexpr bool needsKeeping(std::uint8_t character) {
    switch (character) {
        case 0x00:
        case 0x20:
        case 0xFF:
        case 0xB0:
        case 0xB1:
        case 0xB2:
        case 0xDB:
        case 0x0A:
        case 0x0D:
        case 0x1A:
        case 0x1B:
            return false;
        default:
            return true;
    }
}

// Row-major: index = row * 81 + column. 1.6 MB, so hold it on the heap (makeCellGrid).
struct CellGrid {
    std::array<Cell, kCellCount> cells{};
    // Kept characters of the shown cells (index = row * 80 + column; 0 where the cell keeps
    // none). A kept cell shows and exports its own character in the colours of the cell beneath,
    // whose level and ramp are what a reader of the grid alone sees.
    std::array<std::uint8_t, kShownCellCount> kept{};

    Cell& at(CellPosition position) { return cells[index(position)]; }
    const Cell& at(CellPosition position) const { return cells[index(position)]; }
    static std::size_t index(CellPosition position) {
        return static_cast<std::size_t>(position.row) * kGridColumns +
               static_cast<std::size_t>(position.column);
    }

    // The kept character of a cell; 0 for none and for cells that are not shown.
    std::uint8_t keptAt(CellPosition position) const {
        return isShown(position) ? kept[keptIndex(position)] : 0;
    }
    static std::size_t keptIndex(CellPosition position) {
        return static_cast<std::size_t>(position.row) * kShownColumns +
               static_cast<std::size_t>(position.column);
    }
};

// A cell's whole content: the grid cell and the character it keeps (0 for none).
struct CellContent {
    Cell cell;
    std::uint8_t kept = 0;
    friend bool operator==(const CellContent&, const CellContent&) = default;
};

CellContent contentAt(const CellGrid& grid, CellPosition position);
// Writes the cell and its kept character; a cell that is not shown keeps none. The position must
// lie inside the grid (insideGrid).
void setContent(CellGrid& grid, CellPosition position, const CellContent& content);

// How many shown cells keep a character.
std::int32_t keptCellCount(const CellGrid& grid);

// A zeroed grid: every cell level 0 with four black colours.
std::unique_ptr<CellGrid> makeCellGrid();

// A cell at the level with the ramp stamped into c1-c4.
Cell makeCell(ShadeLevel level, const Ramp& ramp);

// The ramp a cell was painted with, its colours bit for bit.
constexpr Ramp rampOf(const Cell& cell) {
    return {static_cast<Colour>(cell.c1), static_cast<Colour>(cell.c2),
            static_cast<Colour>(cell.c3), static_cast<Colour>(cell.c4)};
}

// The look of a cell of the grid after a cell that looks like `previous` (palette.h).
constexpr CellLook cellLook(const Cell& cell, const CellLook& previous) {
    return cellLook(cell.level, rampOf(cell), previous);
}

// Cell under a canvas point: column = x / 8 limited to at most 80, row = y / 16.
// Points left of or above the canvas, or below row 1000, lie outside the grid: no cell.
std::optional<CellPosition> cellUnderPoint(std::int32_t x, std::int32_t y);

enum class StepDirection { Up, Down };

// level + 1 limited to 11; level - 1 limited to at least 0. Never overflows.
ShadeLevel stepUp(ShadeLevel level);
ShadeLevel stepDown(ShadeLevel level);

// Whether the position names a stored cell: column 0-80, row 0-1000 (the shown cells and the
// stored column and row beyond them).
constexpr bool insideGrid(CellPosition position) {
    return position.column >= 0 && position.column < kGridColumns && position.row >= 0 &&
           position.row < kGridRows;
}

// Steps the cell's level, stamps the ramp into c1-c4 (even when the level did not move),
// and returns the stored level. A kept cell becomes an ordinary one, stepped from the level
// beneath its character. The position must lie inside the grid (insideGrid), as for
// CellGrid::at.
ShadeLevel paintCell(CellGrid& grid, CellPosition position, StepDirection direction,
                     const Ramp& ramp);

}  // namespace telvar
