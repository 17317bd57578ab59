/*
 * Steps across the grid and spreads shade levels over a cell count, both in whole numbers, so no
 * floating-point rounding is involved.
 */
#include "model/line.h"

#include <cstdlib>

namespace telvar {

std::vector<CellPosition> lineCells(CellPosition from, CellPosition to) {
    std::vector<CellPosition> cells{from};
    const std::int32_t dx = std::abs(to.column - from.column);
    const std::int32_t dy = -std::abs(to.row - from.row);
    const std::int32_t stepX = from.column < to.column ? 1 : -1;
    const std::int32_t stepY = from.row < to.row ? 1 : -1;
    std::int32_t error = dx + dy;
    CellPosition at = from;
    while (!(at == to)) {
        const std::int32_t twice = 2 * error;
        // Both tests use the same `twice`, so one pass can step diagonally. From column 0, row 0
        // to column 2, row 1, the error starts at 1: the first pass moves both ways, the second
        // only the column.
        if (twice >= dy) {
            error += dy;
            at.column += stepX;
        }
        if (twice <= dx) {
            error += dx;
            at.row += stepY;
        }
        cells.push_back(at);
    }
    return cells;
}

std::vector<ShadeLevel> lineLevels(std::size_t cells, bool rising) {
    // A single cell would make `last` zero and the division below fail.
    if (cells <= 1) return {static_cast<ShadeLevel>(rising ? kHighestLevel : 0)};
    std::vector<ShadeLevel> levels;
    const std::size_t last = cells - 1;
    for (std::size_t i = 0; i < cells; ++i) {
        // round(11 * i / last), halves up, in whole numbers.
        const auto level = static_cast<ShadeLevel>((2 * kHighestLevel * i + last) / (2 * last));
        // Three cells give 0, 6, 11 rising and 11, 5, 0 falling.
        levels.push_back(rising ? level : static_cast<ShadeLevel>(kHighestLevel - level));
    }
    return levels;
}

}  // namespace telvar
