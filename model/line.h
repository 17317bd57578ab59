// Straight lines over the grid's cells and the levels of a gradient along them: the pure part
// of the canvas tools (the stroke's fast drags and the gradient line).
#pragma once

#include <cstddef>
#include <vector>

#include "model/cell_grid.h"
#include "model/palette.h"

namespace telvar {

// The cells of the straight line from `from` to `to` (Bresenham over cell coordinates), both
// included, from `from`: each cell is one of the eight neighbours of the one before it.
std::vector<CellPosition> lineCells(CellPosition from, CellPosition to);

// The levels along a line of `cells` cells from its first cell: the i-th of n is
// round(11 * i / (n - 1)) when rising, 11 minus that when falling. One cell: 11 rising, 0
// falling.
std::vector<ShadeLevel> lineLevels(std::size_t cells, bool rising);

}  // namespace telvar
