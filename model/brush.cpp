#include "model/brush.h"

#include <algorithm>
#include <cstdlib>

#include "model/line.h"

namespace telvar {

namespace {

// The part of `rect` inside the grid.
CellRect clipToGrid(const CellRect& rect) {
    const std::int32_t left = std::max(rect.column, 0);
    const std::int32_t top = std::max(rect.row, 0);
    const std::int32_t right = std::min(rect.column + rect.columns, kGridColumns);
    const std::int32_t bottom = std::min(rect.row + rect.rows, kGridRows);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// Appends the cells of `rect` (inside the grid) that `before` does not hold, row by row.
void appendNewCells(const CellRect& rect, const CellRect& before,
                    std::vector<CellPosition>& cells) {
    const std::int32_t end = rect.column + rect.columns;
    for (std::int32_t row = rect.row; row < rect.row + rect.rows; ++row) {
        const bool rowCovered =
            !before.empty() && row >= before.row && row < before.row + before.rows;
        if (!rowCovered) {
            for (std::int32_t column = rect.column; column < end; ++column) {
                cells.push_back({column, row});
            }
            continue;
        }
        // The row's cells left of `before`, then those right of it.
        const std::int32_t leftEnd = std::min(end, before.column);
        for (std::int32_t column = rect.column; column < leftEnd; ++column) {
            cells.push_back({column, row});
        }
        const std::int32_t rightStart = std::max(rect.column, before.column + before.columns);
        for (std::int32_t column = rightStart; column < end; ++column) {
            cells.push_back({column, row});
        }
    }
}

}  // namespace

CellRect brushCells(CellPosition centre, int size) {
    if (size < 1) return {};
    const std::int32_t before = (size - 1) / 2;
    return clipToGrid({centre.column - before, centre.row - before, size, size});
}

std::vector<CellPosition> brushCellsOfMove(std::optional<CellPosition> previous, CellPosition next,
                                           int size) {
    std::vector<CellPosition> cells;
    if (!previous || *previous == next) {
        const CellRect brush = brushCells(next, size);
        cells.reserve(static_cast<std::size_t>(brush.columns * brush.rows));
        appendNewCells(brush, CellRect{}, cells);
        return cells;
    }
    // Along a line each coordinate only ever moves one way, so a cell the brush covered at an
    // earlier point of it and covers again is covered at every point between: the cells new at
    // a point are those the brush did not cover at the point just before.
    const std::vector<CellPosition> line = lineCells(*previous, next);
    // A step to a neighbour newly covers at most a row and a column of the brush.
    if (size >= 1) {
        cells.reserve(static_cast<std::size_t>(size * size) +
                      (line.size() - 2) * static_cast<std::size_t>(2 * size - 1));
    }
    // The event steps the whole brush at its first new point, and then what each further point
    // adds: every cell under the brush once, as the stroke's rule of one step a move event asks.
    CellRect before{};
    for (std::size_t i = 1; i < line.size(); ++i) {
        const CellRect here = brushCells(line[i], size);
        appendNewCells(here, before, cells);
        before = here;
    }
    return cells;
}

bool SteppedCells::firstStep(CellPosition position) {
    if (!insideGrid(position)) return false;
    const std::size_t index = CellGrid::index(position);
    if (stepped.test(index)) return false;
    stepped.set(index);
    return true;
}

void SteppedCells::keepNew(std::vector<CellPosition>& cells) {
    std::erase_if(cells, [this](CellPosition position) { return !firstStep(position); });
}

}  // namespace telvar
