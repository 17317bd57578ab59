#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "model/cell_grid.h"

namespace telvar {
namespace {

TEST(CellGrid, StartsAllZero) {
    const auto grid = makeCellGrid();
    for (const Cell& cell : grid->cells) ASSERT_EQ(cell, Cell{});
}

TEST(CellUnderPoint, MapsCanvasPointsToCells) {
    struct Case {
        std::int32_t x, y;
        std::optional<CellPosition> cell;
    };
    const Case cases[] = {
        {0, 0, CellPosition{0, 0}},
        {7, 15, CellPosition{0, 0}},
        {8, 16, CellPosition{1, 1}},
        {639, 0, CellPosition{79, 0}},
        {640, 0, CellPosition{80, 0}},
        {647, 0, CellPosition{80, 0}},
        {1000, 0, CellPosition{80, 0}},  // columns beyond 80 are limited to 80
        {INT_MAX, 5, CellPosition{80, 0}},
        {0, 15999, CellPosition{0, 999}},  // last pixel row of the canvas
        {0, 16000, CellPosition{0, 1000}},
        {640, 16015, CellPosition{80, 1000}},
        // Outside the grid: left of or above the canvas, or below row 1000. Without the sign
        // check -7..-1 would truncate into column or row 0.
        {0, 16016, std::nullopt},
        {0, INT_MAX, std::nullopt},
        {-1, 0, std::nullopt},
        {-7, 20, std::nullopt},
        {-8, 0, std::nullopt},
        {0, -1, std::nullopt},
        {5, -15, std::nullopt},
        {INT_MIN, INT_MIN, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellUnderPoint(c.x, c.y), c.cell) << "x " << c.x << " y " << c.y;
    }
}

TEST(Stepping, LimitsToZeroAndElevenWithoutOverflow) {
    struct Case {
        ShadeLevel level, up, down;
    };
    const Case cases[] = {
        {0, 1, 0},
        {1, 2, 0},
        {10, 11, 9},
        {11, 11, 10},
        {12, 11, 11},
        {-1, 0, 0},
        {INT_MAX, 11, INT_MAX - 1},
        {INT_MIN, INT_MIN + 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stepUp(c.level), c.up) << "level " << c.level;
        EXPECT_EQ(stepDown(c.level), c.down) << "level " << c.level;
    }
}

const Ramp kGreyRamp{0x000000, 0x575757, 0xABABAB, 0xFFFFFF};
const Ramp kWarmRamp{0x0000AB, 0x57FFFF, 0xFFFFFF, 0xFFFFFF};  // red, yellow, white, white

TEST(PaintCell, StepsUpToElevenAndStaysThere) {
    auto grid = makeCellGrid();
    const CellPosition at{3, 4};
    for (ShadeLevel expected = 1; expected <= 11; ++expected) {
        ASSERT_EQ(paintCell(*grid, at, StepDirection::Up, kGreyRamp), expected);
    }
    EXPECT_EQ(paintCell(*grid, at, StepDirection::Up, kGreyRamp), 11);
    EXPECT_EQ(grid->at(at).level, 11);
}

TEST(PaintCell, ReplacesColoursEvenWhenTheLevelIsAtItsLimit) {
    auto grid = makeCellGrid();
    const CellPosition top{0, 0}, bottom{1, 0};
    grid->at(top) = makeCell(11, kGreyRamp);
    grid->at(bottom) = makeCell(0, kGreyRamp);

    EXPECT_EQ(paintCell(*grid, top, StepDirection::Up, kWarmRamp), 11);
    EXPECT_EQ(paintCell(*grid, bottom, StepDirection::Down, kWarmRamp), 0);
    EXPECT_EQ(grid->at(top), makeCell(11, kWarmRamp));
    EXPECT_EQ(grid->at(bottom), makeCell(0, kWarmRamp));
}

TEST(PaintCell, TouchesOnlyItsCellAndKeepsItsRampAfterwards) {
    auto grid = makeCellGrid();
    // The stored-only corner cell is the last one of the grid.
    const CellPosition painted[] = {{80, 1000}, {80, 0}, {40, 500}};
    for (CellPosition at : painted)
        EXPECT_EQ(paintCell(*grid, at, StepDirection::Up, kWarmRamp), 1);
    // A later stroke, another ramp.
    EXPECT_EQ(paintCell(*grid, {0, 0}, StepDirection::Down, kGreyRamp), 0);

    for (CellPosition at : painted) {
        EXPECT_EQ(grid->at(at), makeCell(1, kWarmRamp));
        EXPECT_EQ(rampOf(grid->at(at)), kWarmRamp);
    }
    int changed = 0;
    for (const Cell& cell : grid->cells) changed += cell != Cell{} ? 1 : 0;
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(grid->at({0, 0}), makeCell(0, kGreyRamp));
}

TEST(MakeCell, StampsTheRampIntoC1ToC4AndRampOfReadsItBackBitForBit) {
    const Ramp ramp{0xFFFFFFFFu, 0x80000000u, 0x00ABABu, 0u};
    const Cell cell = makeCell(5, ramp);
    EXPECT_EQ(cell, (Cell{5, -1, INT_MIN, 0x00ABAB, 0}));
    EXPECT_EQ(rampOf(cell), ramp);
}

}  // namespace
// Only characters the grid cannot express are kept; the grid's own and the ones ANSI art reads
// as line ends, sequences and its end are not.
TEST(NeedsKeeping, KeepsEveryCharacterButTheGridsOwnAndTheControls) {
    for (int character = 0; character < 256; ++character) {
        const bool own = character == 0x00 || character == 0x20 || character == 0xFF ||
                         (character >= 0xB0 && character <= 0xB2) || character == 0xDB;
        const bool control =
            character == '\r' || character == '\n' || character == 0x1A || character == 0x1B;
        EXPECT_EQ(needsKeeping(static_cast<std::uint8_t>(character)), !own && !control)
            << character;
    }
}

// Painting a kept cell makes it ordinary, stepped from the level beneath; column 80 and row
// 1000 keep nothing, and the count sees only the shown cells that keep a character.
TEST(PaintCell, MakesAKeptCellOrdinary) {
    auto grid = makeCellGrid();
    grid->at({79, 999}) = {2, 1, 4, 4, 4};
    grid->kept[CellGrid::keptIndex({79, 999})] = 0xDC;
    grid->kept[CellGrid::keptIndex({0, 0})] = 0xC4;
    EXPECT_EQ(keptCellCount(*grid), 2);
    EXPECT_EQ(grid->keptAt({80, 999}), 0);
    EXPECT_EQ(grid->keptAt({79, 1000}), 0);
    EXPECT_EQ(paintCell(*grid, {79, 999}, StepDirection::Down, {9, 9, 9, 9}), 1);
    EXPECT_EQ(grid->keptAt({79, 999}), 0);
    EXPECT_EQ(grid->keptAt({0, 0}), 0xC4);
    EXPECT_EQ(keptCellCount(*grid), 1);
}

}  // namespace telvar
