/*
 * Reads, writes and steps single cells of a CellGrid, whose cells and kept characters lie in two
 * arrays with different row widths. Painting goes through setContent, so both arrays change
 * together. Apart from the point lookup, the position passed in must already lie inside the grid.
 */
#include "model/cell_grid.h"

#include <algorithm>

namespace telvar {

std::unique_ptr<CellGrid> makeCellGrid() { return std::make_unique<CellGrid>(); }

CellContent contentAt(const CellGrid& grid, CellPosition position) {
    return {grid.at(position), grid.keptAt(position)};
}

void setContent(CellGrid& grid, CellPosition position, const CellContent& content) {
    grid.at(position) = content.cell;
    // Without this check, column 80 of row 0 would give kept index 80, which belongs to column 0
    // of row 1.
    if (isShown(position)) grid.kept[CellGrid::keptIndex(position)] = content.kept;
}

std::int32_t keptCellCount(const CellGrid& grid) {
    return static_cast<std::int32_t>(
        std::count_if(grid.kept.begin(), grid.kept.end(), [](std::uint8_t c) { return c != 0; }));
}

std::optional<CellPosition> cellUnderPoint(std::int32_t x, std::int32_t y) {
    // Checked before dividing: truncation would put -7..-1 into column or row 0.
    if (x < 0 || y < 0) return std::nullopt;
    const std::int32_t row = y / kCellHeight;
    if (row > kGridRows - 1) return std::nullopt;
    // Too far right is limited, too far down is refused: x = 700 gives 87 and so column 80, but y
    // = 16016 gives row 1001 and no cell.
    const std::int32_t column = std::min(x / kCellWidth, kGridColumns - 1);
    return CellPosition{column, row};
}

// Compared before adding so that damaged levels at the int32 extremes cannot overflow.
ShadeLevel stepUp(ShadeLevel level) { return level >= kHighestLevel ? kHighestLevel : level + 1; }

ShadeLevel stepDown(ShadeLevel level) { return level <= 0 ? 0 : level - 1; }

ShadeLevel paintCell(CellGrid& grid, CellPosition position, StepDirection direction,
                     const Ramp& ramp) {
    const ShadeLevel level = grid.at(position).level;
    const ShadeLevel stepped = direction == StepDirection::Up ? stepUp(level) : stepDown(level);
    // The 0 drops the kept character, which would otherwise still hide the new shade.
    setContent(grid, position, {makeCell(stepped, ramp), 0});
    return stepped;
}

Cell makeCell(ShadeLevel level, const Ramp& ramp) {
    return {level, static_cast<std::int32_t>(ramp[0]), static_cast<std::int32_t>(ramp[1]),
            static_cast<std::int32_t>(ramp[2]), static_cast<std::int32_t>(ramp[3])};
}

}  // namespace telvar
