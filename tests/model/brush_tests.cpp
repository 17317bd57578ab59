#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "model/brush.h"
#include "model/line.h"

namespace telvar {
namespace {

using Cells = std::vector<CellPosition>;

testing::Message describe(CellPosition cell) {
    return testing::Message() << cell.column << "," << cell.row;
}

TEST(BrushCells, SquaresAroundTheCellLimitedToTheGrid) {
    const struct {
        CellPosition centre;
        int size;
        CellRect cells;
    } cases[] = {
        {{40, 500}, 1, {40, 500, 1, 1}},
        {{40, 500}, 2, {40, 500, 2, 2}},  // the cell, right, below, below right
        {{40, 500}, 3, {39, 499, 3, 3}},
        {{40, 500}, 5, {38, 498, 5, 5}},
        {{40, 500}, 7, {37, 497, 7, 7}},
        {{40, 500}, 9, {36, 496, 9, 9}},
        {{0, 0}, 2, {0, 0, 2, 2}},
        {{0, 0}, 9, {0, 0, 5, 5}},
        {{80, 1000}, 2, {80, 1000, 1, 1}},  // the stored column and row are the grid's last
        {{79, 999}, 2, {79, 999, 2, 2}},
        {{80, 1000}, 9, {76, 996, 5, 5}},
        {{2, 1000}, 5, {0, 998, 5, 3}},
        {{-1, 5}, 3, {0, 4, 1, 3}},  // a centre beside the grid still reaches into it
        {{-3, 5}, 3, {}},
        {{40, 500}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.centre) << " size " << c.size);
        EXPECT_EQ(brushCells(c.centre, c.size), c.cells);
    }
}

// Size 1 is the stroke's one-cell rule: the cell itself for a press, the same cell or a
// neighbour, and otherwise the line there without the cell of the event before.
TEST(BrushCellsOfMove, SizeOneStepsWhatAOneCellStrokeSteps) {
    const struct {
        std::optional<CellPosition> previous;
        CellPosition next;
        Cells cells;
    } cases[] = {
        {std::nullopt, {7, 7}, {{7, 7}}},
        {CellPosition{7, 7}, {7, 7}, {{7, 7}}},
        {CellPosition{3, 3}, {2, 4}, {{2, 4}}},
        {CellPosition{3, 3}, {4, 2}, {{4, 2}}},
        {CellPosition{3, 3}, {3, 2}, {{3, 2}}},
        {CellPosition{3, 3}, {2, 3}, {{2, 3}}},
        {CellPosition{0, 0}, {0, 3}, {{0, 1}, {0, 2}, {0, 3}}},
        {CellPosition{5, 2}, {1, 2}, {{4, 2}, {3, 2}, {2, 2}, {1, 2}}},
        {CellPosition{0, 0}, {2, 4}, {{1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {CellPosition{10, 10}, {8, 8}, {{9, 9}, {8, 8}}},
        {CellPosition{80, 1000}, {79, 998}, {{79, 999}, {79, 998}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.previous ? describe(*c.previous) : testing::Message() << "press")
                     << " to " << describe(c.next));
        EXPECT_EQ(brushCellsOfMove(c.previous, c.next, 1), c.cells);
    }
    // Across the whole grid: the line's 1,000 cells after its first, in its order.
    Cells across = lineCells({80, 1000}, {0, 0});
    across.erase(across.begin());
    EXPECT_EQ(brushCellsOfMove(CellPosition{80, 1000}, {0, 0}, 1), across);
}

TEST(BrushCellsOfMove, NewCellsAlongTheLineRowByRow) {
    const struct {
        std::optional<CellPosition> previous;
        CellPosition next;
        int size;
        Cells cells;
    } cases[] = {
        // A press and a move within the cell: the whole brush, row by row.
        {std::nullopt,
         {5, 5},
         3,
         {{4, 4}, {5, 4}, {6, 4}, {4, 5}, {5, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}}},
        {CellPosition{5, 5}, {5, 5}, 2, {{5, 5}, {6, 5}, {5, 6}, {6, 6}}},
        // To a neighbour: the whole brush there, as the event steps every cell under it.
        {CellPosition{5, 5},
         {6, 5},
         3,
         {{5, 4}, {6, 4}, {7, 4}, {5, 5}, {6, 5}, {7, 5}, {5, 6}, {6, 6}, {7, 6}}},
        {CellPosition{5, 5},
         {6, 6},
         3,
         {{5, 5}, {6, 5}, {7, 5}, {5, 6}, {6, 6}, {7, 6}, {5, 7}, {6, 7}, {7, 7}}},
        {CellPosition{5, 5}, {4, 4}, 2, {{4, 4}, {5, 4}, {4, 5}, {5, 5}}},
        // Two cells on: the brush at the first new point, then the column the next one adds.
        {CellPosition{5, 5}, {7, 5}, 2, {{6, 5}, {7, 5}, {6, 6}, {7, 6}, {8, 5}, {8, 6}}},
        {CellPosition{5, 5}, {3, 5}, 2, {{4, 5}, {5, 5}, {4, 6}, {5, 6}, {3, 5}, {3, 6}}},
        // At the grid's edge only the cells inside it.
        {CellPosition{80, 0},
         {80, 2},
         3,
         {{79, 0}, {80, 0}, {79, 1}, {80, 1}, {79, 2}, {80, 2}, {79, 3}, {80, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.previous ? describe(*c.previous) : testing::Message() << "press")
                     << " to " << describe(c.next) << " size " << c.size);
        EXPECT_EQ(brushCellsOfMove(c.previous, c.next, c.size), c.cells);
    }
}

// Fast moves of every size against the plain reading: all the squares along the line but the one
// at the cell before, each cell once and inside the grid.
TEST(BrushCellsOfMove, FastMovesSweepTheLineWithoutHolesOrRepeats) {
    const std::pair<CellPosition, CellPosition> moves[] = {
        {{40, 500}, {60, 500}}, {{40, 500}, {55, 520}}, {{70, 3}, {80, 0}},   {{3, 997}, {0, 1000}},
        {{10, 10}, {2, 40}},    {{0, 0}, {80, 1000}},   {{20, 20}, {22, 21}},
    };
    for (int size : kBrushSizes) {
        for (const auto& [from, to] : moves) {
            SCOPED_TRACE(describe(from) << " to " << describe(to) << " size " << size);
            const auto square = [size](CellPosition centre) {
                std::set<std::pair<int, int>> cells;
                const int low = -(size - 1) / 2;
                for (int row = low; row < low + size; ++row) {
                    for (int column = low; column < low + size; ++column) {
                        const CellPosition cell{centre.column + column, centre.row + row};
                        if (insideGrid(cell)) cells.insert({cell.column, cell.row});
                    }
                }
                return cells;
            };
            std::set<std::pair<int, int>> expected;
            const Cells line = lineCells(from, to);
            for (std::size_t i = 1; i < line.size(); ++i) expected.merge(square(line[i]));

            const Cells cells = brushCellsOfMove(from, to, size);
            std::set<std::pair<int, int>> got;
            for (const CellPosition& cell : cells) got.insert({cell.column, cell.row});
            EXPECT_EQ(got.size(), cells.size()) << "a cell came twice";
            EXPECT_EQ(got, expected);
        }
    }
}

TEST(SteppedCells, EachCellOnceAStrokeUntilCleared) {
    SteppedCells stroke;
    Cells press = brushCellsOfMove(std::nullopt, {5, 5}, 3);
    stroke.keepNew(press);
    EXPECT_EQ(press.size(), 9u);

    // Back and forth over the same cells: only the column not stepped before.
    Cells right = brushCellsOfMove(CellPosition{5, 5}, {6, 5}, 3);
    stroke.keepNew(right);
    EXPECT_EQ(right, (Cells{{7, 4}, {7, 5}, {7, 6}}));
    Cells back = brushCellsOfMove(CellPosition{6, 5}, {5, 5}, 3);
    stroke.keepNew(back);
    EXPECT_TRUE(back.empty());
    Cells again = brushCellsOfMove(CellPosition{5, 5}, {5, 5}, 3);
    stroke.keepNew(again);
    EXPECT_TRUE(again.empty());

    // A list with a cell twice and one outside the grid keeps the first of each, in order.
    Cells mixed{{9, 9}, {-1, 0}, {8, 9}, {9, 9}, {81, 0}, {5, 5}, {80, 1000}};
    stroke.keepNew(mixed);
    EXPECT_EQ(mixed, (Cells{{9, 9}, {8, 9}, {80, 1000}}));
    EXPECT_FALSE(stroke.firstStep({80, 1000}));

    stroke.clear();
    EXPECT_TRUE(stroke.firstStep({5, 5}));
    EXPECT_TRUE(stroke.firstStep({80, 1000}));
    EXPECT_FALSE(stroke.firstStep({5, 5}));
}

}  // namespace
}  // namespace telvar
