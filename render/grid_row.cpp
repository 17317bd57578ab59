/*
 * Fills a caller's buffer with one row's looks, resolved left to right.
 */
#include "render/grid_row.h"

namespace telvar {

void rowLooks(const CellGrid& grid, int row, CellLook& carry,
              std::span<CellLook, kShownColumns> looks) {
    const Cell* cell = &grid.cells[CellGrid::index({0, row})];
    for (int column = 0; column < kShownColumns; ++column) {
        carry = cellLook(cell[column], carry);
        // Only the stored copy is cut to 24 bits; carry goes on unmasked.
        looks[static_cast<std::size_t>(column)] = pixelLook(carry);
    }
}

}  // namespace telvar
