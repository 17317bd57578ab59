// The brush of a stroke: the square of cells it covers around the cell under the pointer, the
// cells a move of the pointer steps with it, and a record of the cells a stroke has stepped.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/cell_grid.h"

namespace telvar {

// The brush sizes the artist can pick: a brush of size n covers n x n cells.
inline constexpr std::array<int, 6> kBrushSizes{1, 2, 3, 5, 7, 9};

// A rectangle of cells: columns `column` to `column + columns - 1`, rows `row` to
// `row + rows - 1`. Empty when either count is 0 or less.
struct CellRect {
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    bool empty() const { return columns <= 0 || rows <= 0; }
    bool contains(CellPosition position) const {
        return position.column >= column && position.column < column + columns &&
               position.row >= row && position.row < row + rows;
    }
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The cells a brush of `size` covers with the pointer over `centre`, limited to the grid
// (insideGrid): size x size cells with `centre` in the middle; for an even size `centre` is the
// top-left cell of the middle four (size 2 covers the cell, its right, lower and lower-right
// neighbours). Any size from 1 up follows that rule; a size below 1 covers nothing. A centre
// outside the grid still covers the cells of its square that lie inside it.
CellRect brushCells(CellPosition centre, int size);

// The cells a stroke steps when its pointer moves from the cell of its last event (`previous`;
// none for the press, or after the pointer came back into the grid) to `next`, with a brush of
// `size`. Each cell at most once, all inside the grid:
// - no previous cell, or the same cell again: every cell of the brush at `next`, so that a
//   pointer moving within one cell steps the brush there again, as a size-1 stroke steps its
//   cell again;
// - any other move: the cells the brush sweeps along lineCells(previous, next) without its
//   first cell (no holes, however fast the move): the whole brush at the line's second cell,
//   then what each further cell adds. Every cell under the brush is stepped once by the event,
//   as a size-1 stroke steps the cell under the pointer once a move event.
// The order: along the line from `previous`, and for each of its cells the cells new there, row
// by row, left to right. For size 1 this is exactly the stroke's rule of one cell: {next} when
// next is previous or one of its neighbours, else the line without its first cell.
std::vector<CellPosition> brushCellsOfMove(std::optional<CellPosition> previous, CellPosition next,
                                           int size);

// The cells one stroke has stepped, for the "each cell once a stroke" way of painting: clear it
// at the press, and pass each event's cells through keepNew before stepping them.
struct SteppedCells {
    std::bitset<kCellCount> stepped;

    void clear() { stepped.reset(); }
    // True the first time the stroke meets the cell, and notes it as stepped; false after
    // that, and for a position outside the grid.
    bool firstStep(CellPosition position);
    // Keeps, in their order, the cells the stroke has not stepped before, and notes them.
    void keepNew(std::vector<CellPosition>& cells);
};

}  // namespace telvar
