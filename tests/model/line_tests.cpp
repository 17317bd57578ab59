#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/line.h"

namespace telvar {
namespace {

TEST(LineLevels, RiseAndFallEvenlyFromTheFirstCell) {
    const struct {
        std::size_t cells;
        std::vector<ShadeLevel> rising;
    } cases[] = {
        {1, {11}},
        {2, {0, 11}},
        {3, {0, 6, 11}},  // 5.5 rounds up
        {4, {0, 4, 7, 11}},
        {12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {23, {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cells);
        EXPECT_EQ(lineLevels(c.cells, true), c.rising);
        std::vector<ShadeLevel> falling;
        for (ShadeLevel level : c.rising) falling.push_back(kHighestLevel - level);
        EXPECT_EQ(lineLevels(c.cells, false), falling);
    }
}

TEST(LineCells, RunFromTheFirstCellToTheLast) {
    EXPECT_EQ(lineCells({3, 3}, {3, 3}), (std::vector<CellPosition>{{3, 3}}));
    EXPECT_EQ(lineCells({3, 3}, {4, 4}), (std::vector<CellPosition>{{3, 3}, {4, 4}}));
    EXPECT_EQ(lineCells({5, 2}, {1, 2}),
              (std::vector<CellPosition>{{5, 2}, {4, 2}, {3, 2}, {2, 2}, {1, 2}}));
    EXPECT_EQ(lineCells({0, 0}, {2, 4}),
              (std::vector<CellPosition>{{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}));
}

// Across the whole grid and back, in every direction: one cell for each step along the longer
// side, each a neighbour of the one before, and never further than half a cell from the line.
TEST(LineCells, StepToANeighbourEachTimeAndStayOnTheLine) {
    const struct {
        CellPosition from, to;
    } cases[] = {
        {{80, 1000}, {0, 0}}, {{0, 0}, {80, 1000}}, {{0, 1000}, {80, 0}},
        {{80, 0}, {0, 1000}}, {{0, 7}, {80, 2}},    {{40, 500}, {41, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.column << "," << c.from.row << " to "
                                        << c.to.column << "," << c.to.row);
        const std::vector<CellPosition> cells = lineCells(c.from, c.to);
        const std::int64_t dx = c.to.column - c.from.column;
        const std::int64_t dy = c.to.row - c.from.row;
        const std::int64_t longer = std::max(std::abs(dx), std::abs(dy));
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(longer + 1));
        EXPECT_EQ(cells.front(), c.from);
        EXPECT_EQ(cells.back(), c.to);
        for (std::size_t i = 1; i < cells.size(); ++i) {
            EXPECT_LE(std::abs(cells[i].column - cells[i - 1].column), 1);
            EXPECT_LE(std::abs(cells[i].row - cells[i - 1].row), 1);
        }
        // Off the exact line by at most half a cell across its longer side: the cross product
        // with the line is that offset times the longer side's length.
        for (const CellPosition& at : cells) {
            const std::int64_t cross =
                (at.column - c.from.column) * dy - (at.row - c.from.row) * dx;
            EXPECT_LE(2 * std::abs(cross), longer) << at.column << "," << at.row;
        }
    }
}

}  // namespace
}  // namespace telvar
