// The levels of gradients: along a line of cells, and over a box dragged from the pressed cell to
// the cell under the pointer.
#pragma once

#include <cstddef>
#include <vector>

#include "model/brush.h"
#include "model/cell_grid.h"
#include "model/palette.h"

namespace telvar {

// How a gradient spreads its levels over its cells.
enum class GradientSpacing {
    // Evenly in levels: exactly lineLevels (model/line.h).
    EvenLevels,
    // Evenly in lightness: each cell takes, of the ramp's evenLightnessLevels (model/lightness.h),
    // the level whose lightness lies nearest the straight line from the first level's lightness
    // to the last's (the nearer to the first on a tie). The ends stay 0 and 11. A ramp whose
    // levels 0 and 11 are equally light has no lightness to spread: it gets the even levels.
    EvenLightness,
};

// The levels along `count` cells from the first: from 0 to 11 when rising, 11 to 0 when
// falling; cell i of n at i / (n - 1) of the way. One cell: 11 rising, 0 falling, as lineLevels.
std::vector<ShadeLevel> gradientLevels(std::size_t count, bool rising, GradientSpacing spacing,
                                       const Ramp& ramp);

// Which way a gradient box runs, from the pressed cell's side to the pointer's.
enum class GradientDirection {
    // "Top to bottom": every cell of a row at one level, the rows from the pressed cell's to
    // the pointer's taking the levels of a gradient line that long.
    Vertical,
    // "Left to right": the same by columns.
    Horizontal,
    // Along the drag: each cell at the level of where its centre lies along the line from the
    // pressed cell's centre to the pointer cell's centre, in canvas pixels (a cell is 8 x 16),
    // projected onto that line. A box one column or one row across equals a line down it.
    AlongDrag,
};

struct GradientCell {
    CellPosition position;
    ShadeLevel level = 0;
    friend bool operator==(const GradientCell&, const GradientCell&) = default;
};

// The box with `pressed` and `pointer` at opposite corners, limited to the grid.
CellRect gradientBoxCells(CellPosition pressed, CellPosition pointer);

// Every cell of gradientBoxCells with its level, row by row from the top, left to right: from
// level 0 on the pressed cell's side to 11 on the pointer's when rising, 11 to 0 when falling.
// A box of one cell is a line of one cell: 11 rising, 0 falling.
std::vector<GradientCell> gradientBox(CellPosition pressed, CellPosition pointer,
                                      GradientDirection direction, bool rising,
                                      GradientSpacing spacing, const Ramp& ramp);

}  // namespace telvar
