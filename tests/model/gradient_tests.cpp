/*
 * Checks how a gradient gives shade levels to a run of cells and to a box. A ramp of four colours
 * yields a lightness for each level; gradientLevels then spreads levels over a number of steps,
 * evenly by level or by lightness, and gradientBox lays such steps over the cells between two
 * corners. The tests follow that order, and the box tests take lineCells, gradientBoxCells and
 * gradientLevels as their reference. When several tests fail, the earliest is therefore the one to
 * look at first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/gradient.h"
#include "model/lightness.h"
#include "model/line.h"

namespace telvar {
namespace {

// Colours by their PC numbers.
Ramp rampOf(int c1, int c2, int c3, int c4) {
    // The numbers index the palette unchecked, and the tests use 0 to 15. kGreyRamp is set through
    // this function before main, so buildPalette must not depend on a global of another source
    // file, which may not be set yet.
    const Palette palette = buildPalette();
    return {palette[static_cast<std::size_t>(c1)], palette[static_cast<std::size_t>(c2)],
            palette[static_cast<std::size_t>(c3)], palette[static_cast<std::size_t>(c4)]};
}

// The pickers' first ramp: black, dark grey, light grey, white.
const Ramp kGreyRamp = rampOf(0, 8, 7, 15);

// The largest distance between a cell's lightness and the straight line from the first cell's
// lightness to the last's.
double largestDeparture(const std::vector<ShadeLevel>& levels, const Ramp& ramp) {
    const std::array<double, kLevelCount> lightness = levelLightness(ramp);
    const auto lightnessOf = [&](ShadeLevel level) {
        return lightness[static_cast<std::size_t>(level)];
    };
    const double first = lightnessOf(levels.front());
    const double last = lightnessOf(levels.back());
    double largest = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // The list needs at least two levels, as one would make this 0 / 0. With five cells, the
        // one at i = 2 has t = 0.5 and is held against the lightness half way between the ends.
        const double t = static_cast<double>(i) / static_cast<double>(levels.size() - 1);
        largest =
            std::max(largest, std::abs(lightnessOf(levels[i]) - (first + t * (last - first))));
    }
    return largest;
}

TEST(GradientLevels, EvenLevelsAreTheLinesLevels) {
    // The second ramp does not get steadily lighter, yet the levels must be the same: this spacing
    // ignores the colours. Counts up to 60 cover runs both shorter and longer than the twelve
    // levels.
    for (const Ramp& ramp : {kGreyRamp, rampOf(0, 14, 1, 15)}) {
        for (std::size_t count = 1; count <= 60; ++count) {
            for (bool rising : {true, false}) {
                SCOPED_TRACE(testing::Message() << count << (rising ? " rising" : " falling"));
                EXPECT_EQ(gradientLevels(count, rising, GradientSpacing::EvenLevels, ramp),
                          lineLevels(count, rising));
            }
        }
    }
}

// Both spacings are measured by the same yardstick, and even lightness must be strictly better. A
// ramp added here therefore needs uneven lightness: with a single colour both departures would be
// 0 and the comparison would fail.
TEST(GradientLevels, EvenLightnessStaysNearerTheStraightLine) {
    const struct {
        const char* name;
        Ramp ramp;
    } ramps[] = {
        {"grey", kGreyRamp},
        {"blue", rampOf(0, 1, 9, 15)},
        {"red to yellow", rampOf(4, 6, 12, 14)},
        {"blue twice", rampOf(1, 1, 11, 15)},  // levels 0-4 are all plain blue
    };
    for (const auto& r : ramps) {
        for (std::size_t count : {12, 20, 40}) {
            for (bool rising : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << r.name << ", " << count << (rising ? " rising" : " falling"));
                const std::vector<ShadeLevel> even =
                    gradientLevels(count, rising, GradientSpacing::EvenLevels, r.ramp);
                const std::vector<ShadeLevel> light =
                    gradientLevels(count, rising, GradientSpacing::EvenLightness, r.ramp);
                ASSERT_EQ(light.size(), count);
                // The ends are fixed by level, not just by lightness: in the "blue twice" ramp
                // levels 0 to 4 look alike, but a rising gradient must still start at 0.
                EXPECT_EQ(light.front(), rising ? 0 : kHighestLevel);
                EXPECT_EQ(light.back(), rising ? kHighestLevel : 0);
                EXPECT_LT(largestDeparture(light, r.ramp), largestDeparture(even, r.ramp));
            }
        }
    }
}

// Black, yellow, blue, white: yellow is lighter than most of the levels above it, which an
// even-lightness gradient leaves out, so that it only ever gets lighter (or darker).
TEST(GradientLevels, EvenLightnessUsesOnlyLevelsInOrder) {
    // The second ramp is the first one reversed, so it gets darker as the levels rise and tests
    // the opposite direction of lightness.
    for (const Ramp& ramp : {rampOf(0, 14, 1, 15), rampOf(15, 1, 14, 0), kGreyRamp}) {
        const std::array<double, kLevelCount> lightness = levelLightness(ramp);
        const std::vector<ShadeLevel> kept = evenLightnessLevels(lightness);
        for (std::size_t count : {2, 3, 7, 12, 40, 200}) {
            for (bool rising : {true, false}) {
                SCOPED_TRACE(testing::Message() << count << (rising ? " rising" : " falling"));
                const std::vector<ShadeLevel> levels =
                    gradientLevels(count, rising, GradientSpacing::EvenLightness, ramp);
                ASSERT_EQ(levels.size(), count);
                // Only the sign matters: positive when the gradient should get lighter, negative
                // when darker. A rising gradient on the white to black ramp has a negative way and
                // negative steps, so the products are positive; falling flips both signs. Repeated
                // levels give 0, which is allowed.
                const double way = (lightness[11] - lightness[0]) * (rising ? 1 : -1);
                for (std::size_t i = 0; i < count; ++i) {
                    EXPECT_NE(std::find(kept.begin(), kept.end(), levels[i]), kept.end())
                        << levels[i];
                    if (i > 0) {
                        EXPECT_GE(way * (lightness[static_cast<std::size_t>(levels[i])] -
                                         lightness[static_cast<std::size_t>(levels[i - 1])]),
                                  0)
                            << i;
                    }
                }
                EXPECT_EQ(levels.front(), rising ? 0 : kHighestLevel);
                EXPECT_EQ(levels.back(), rising ? kHighestLevel : 0);
            }
        }
    }
    // Levels 4 and 6 to 10 drop out, so no cell of such a gradient, however long, takes a level
    // between 5 and 11.
    EXPECT_EQ(evenLightnessLevels(levelLightness(rampOf(0, 14, 1, 15))),
              (std::vector<ShadeLevel>{0, 1, 2, 3, 5, 11}));
}

TEST(GradientLevels, EvenLightnessShortGradientsAndFlatRamps) {
    const auto light = [](std::size_t count, bool rising, const Ramp& ramp) {
        return gradientLevels(count, rising, GradientSpacing::EvenLightness, ramp);
    };
    // A single cell takes the level the gradient ends on, not the one it starts from.
    EXPECT_EQ(light(1, true, kGreyRamp), (std::vector<ShadeLevel>{11}));
    EXPECT_EQ(light(1, false, kGreyRamp), (std::vector<ShadeLevel>{0}));
    EXPECT_EQ(light(2, true, kGreyRamp), (std::vector<ShadeLevel>{0, 11}));
    // Half way from 0 to 0.948 is 0.474: level 4 (dark grey, 0.457) against 5 (0.558).
    EXPECT_EQ(light(3, true, kGreyRamp), (std::vector<ShadeLevel>{0, 4, 11}));
    // Falling has the same middle, 0.474, which is 0.017 from level 4 and 0.084 from level 5, so
    // level 4 wins again.
    EXPECT_EQ(light(3, false, kGreyRamp), (std::vector<ShadeLevel>{11, 4, 0}));
    // One colour, or ends equally light (black, white, black, black: level 11 is black over
    // black): the even levels.
    for (const Ramp& flat : {rampOf(9, 9, 9, 9), rampOf(0, 15, 0, 0)}) {
        // With equally light ends there is no lightness range to divide, even where the levels
        // between them are lighter, as in the second ramp.
        EXPECT_EQ(light(7, true, flat), lineLevels(7, true));
        EXPECT_EQ(light(7, false, flat), lineLevels(7, false));
    }
}

TEST(GradientBoxCells, TheRectangleBetweenTheTwoCornersInTheGrid) {
    // Both corner cells belong to the box: columns 3 to 10 make 8 and rows 4 to 6 make 3,
    // whichever corner was pressed. Parts beside the grid are cut off, so columns -3 to 2 leave 0
    // to 2.
    const struct {
        CellPosition pressed, pointer;
        CellRect box;
    } cases[] = {
        {{3, 4}, {3, 4}, {3, 4, 1, 1}},         {{3, 4}, {10, 6}, {3, 4, 8, 3}},
        {{10, 6}, {3, 4}, {3, 4, 8, 3}},        {{10, 4}, {3, 6}, {3, 4, 8, 3}},
        {{0, 0}, {80, 1000}, {0, 0, 81, 1001}}, {{-3, -2}, {2, 1}, {0, 0, 3, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gradientBoxCells(c.pressed, c.pointer), c.box)
            << c.pressed.column << "," << c.pressed.row << " " << c.pointer.column << ","
            << c.pointer.row;
    }
}

using Levels = std::vector<std::vector<ShadeLevel>>;  // [row][column] from the box's top left

// The box's levels as rows, checking that its cells come row by row over exactly the box.
Levels boxLevels(CellPosition pressed, CellPosition pointer, GradientDirection direction,
                 bool rising, GradientSpacing spacing = GradientSpacing::EvenLevels,
                 const Ramp& ramp = kGreyRamp) {
    const CellRect box = gradientBoxCells(pressed, pointer);
    const std::vector<GradientCell> cells =
        gradientBox(pressed, pointer, direction, rising, spacing, ramp);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. The
    // test goes on after a wrong count, so the loop below also stops when the cells run out.
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(box.columns * box.rows));
    Levels levels(static_cast<std::size_t>(box.rows));
    std::size_t i = 0;
    for (std::int32_t row = 0; row < box.rows; ++row) {
        for (std::int32_t column = 0; column < box.columns && i < cells.size(); ++column, ++i) {
            EXPECT_EQ(cells[i].position, (CellPosition{box.column + column, box.row + row}));
            levels[static_cast<std::size_t>(row)].push_back(cells[i].level);
        }
    }
    return levels;
}

TEST(GradientBox, RowsAndColumnsFromThePressedSide) {
    // The expected rows are written from the top down whatever the drag, so an upward rising drag
    // shows 11 first. Over four steps the levels are 0, 3.67, 7.33 and 11, rounded to 0, 4, 7 and
    // 11. A single row split by rows is one step and takes the end level.
    const struct {
        const char* what;
        CellPosition pressed, pointer;
        GradientDirection direction;
        bool rising;
        Levels levels;
    } cases[] = {
        {"down",
         {2, 1},
         {4, 4},
         GradientDirection::Vertical,
         true,
         {{0, 0, 0}, {4, 4, 4}, {7, 7, 7}, {11, 11, 11}}},
        {"up",
         {2, 4},
         {4, 1},
         GradientDirection::Vertical,
         true,
         {{11, 11, 11}, {7, 7, 7}, {4, 4, 4}, {0, 0, 0}}},
        {"up, falling",
         {4, 4},
         {2, 1},
         GradientDirection::Vertical,
         false,
         {{0, 0, 0}, {4, 4, 4}, {7, 7, 7}, {11, 11, 11}}},
        {"right",
         {0, 0},
         {3, 1},
         GradientDirection::Horizontal,
         true,
         {{0, 4, 7, 11}, {0, 4, 7, 11}}},
        {"left, falling",
         {3, 1},
         {0, 0},
         GradientDirection::Horizontal,
         false,
         {{0, 4, 7, 11}, {0, 4, 7, 11}}},
        {"left",
         {3, 0},
         {0, 1},
         GradientDirection::Horizontal,
         true,
         {{11, 7, 4, 0}, {11, 7, 4, 0}}},
        {"one row by rows", {0, 5}, {2, 5}, GradientDirection::Vertical, true, {{11, 11, 11}}},
        {"one cell", {5, 5}, {5, 5}, GradientDirection::Vertical, true, {{11}}},
        {"one cell falling", {5, 5}, {5, 5}, GradientDirection::Horizontal, false, {{0}}},
        {"one cell along", {5, 5}, {5, 5}, GradientDirection::AlongDrag, true, {{11}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(boxLevels(c.pressed, c.pointer, c.direction, c.rising), c.levels);
    }
}

// A box one cell across is the gradient line down it, whichever way the box runs along it.
TEST(GradientBox, OneCellAcrossIsALine) {
    // Each direction here runs along the box's long side. Vertical on a one-row box would be a
    // single step instead of a line.
    const struct {
        CellPosition pressed, pointer;
        GradientDirection direction;
    } cases[] = {
        {{5, 0}, {5, 11}, GradientDirection::Vertical},
        {{5, 30}, {5, 8}, GradientDirection::Vertical},
        {{5, 0}, {5, 11}, GradientDirection::AlongDrag},
        {{5, 30}, {5, 8}, GradientDirection::AlongDrag},
        {{0, 3}, {79, 3}, GradientDirection::Horizontal},
        {{79, 3}, {0, 3}, GradientDirection::AlongDrag},
        {{4, 3}, {40, 3}, GradientDirection::AlongDrag},
    };
    for (const auto& c : cases) {
        for (GradientSpacing spacing :
             {GradientSpacing::EvenLevels, GradientSpacing::EvenLightness}) {
            for (bool rising : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << c.pressed.column << "," << c.pressed.row << " to "
                             << c.pointer.column << "," << c.pointer.row
                             << (spacing == GradientSpacing::EvenLightness ? " lightness" : "")
                             << (rising ? " rising" : " falling"));
                const std::vector<CellPosition> line = lineCells(c.pressed, c.pointer);
                const std::vector<ShadeLevel> levels =
                    gradientLevels(line.size(), rising, spacing, kGreyRamp);
                const std::vector<GradientCell> box =
                    gradientBox(c.pressed, c.pointer, c.direction, rising, spacing, kGreyRamp);
                ASSERT_EQ(box.size(), line.size());
                for (std::size_t i = 0; i < line.size(); ++i) {
                    // The line runs from the pressed cell to the pointer, but the box lists its
                    // cells from the top left. Dragging from row 30 to row 8 reverses the order,
                    // so cells are matched by position and not by index.
                    const auto cell =
                        std::find_if(box.begin(), box.end(),
                                     [&](const GradientCell& b) { return b.position == line[i]; });
                    ASSERT_NE(cell, box.end());
                    EXPECT_EQ(cell->level, levels[i]) << i;
                }
            }
        }
    }
}

// Along the drag the levels run across the box as the canvas shows it: a cell is 8 x 16 pixels,
// so in a box 5 columns by 3 rows (40 x 48 pixels) the cells a row down count for more than a
// column across.
TEST(GradientBox, AlongTheDragInCanvasPixels) {
    // From (0,0) to (4,2): 32 x 32 pixels between the centres, so (4,0) and (0,2) lie half way
    // (11 x 16 / 32 = 5.5, rounded up as a line rounds): level 6.
    EXPECT_EQ(boxLevels({0, 0}, {4, 2}, GradientDirection::AlongDrag, true),
              (Levels{{0, 1, 3, 4, 6}, {3, 4, 6, 7, 8}, {6, 7, 8, 10, 11}}));
    // The same box dragged from its bottom left, falling.
    EXPECT_EQ(boxLevels({0, 2}, {4, 0}, GradientDirection::AlongDrag, false),
              (Levels{{5, 4, 3, 1, 0}, {8, 7, 5, 4, 3}, {11, 10, 8, 7, 5}}));
}

// Along any drag the levels never go back: along each row and column they step the drag's way.
TEST(GradientBox, AlongTheDragLevelsRunOneWay) {
    // The first four drags go towards each of the four corners; the last two are extreme shapes, 2
    // columns by 24 rows and 61 columns by 2 rows.
    const struct {
        CellPosition pressed, pointer;
    } cases[] = {
        {{0, 0}, {79, 49}},  {{79, 49}, {0, 0}}, {{10, 40}, {30, 2}},
        {{30, 2}, {10, 40}}, {{7, 7}, {8, 30}},  {{60, 500}, {0, 499}},
    };
    for (const auto& c : cases) {
        for (GradientSpacing spacing :
             {GradientSpacing::EvenLevels, GradientSpacing::EvenLightness}) {
            SCOPED_TRACE(testing::Message() << c.pressed.column << "," << c.pressed.row << " to "
                                            << c.pointer.column << "," << c.pointer.row);
            const Levels levels =
                boxLevels(c.pressed, c.pointer, GradientDirection::AlongDrag, true, spacing);
            // These signs turn each difference towards the drag. Dragging left, levels fall from
            // left to right, and -1 makes that fall count as a step forward; equal neighbours give
            // 0 and pass.
            const int across = c.pointer.column >= c.pressed.column ? 1 : -1;
            const int down = c.pointer.row >= c.pressed.row ? 1 : -1;
            for (std::size_t row = 0; row < levels.size(); ++row) {
                for (std::size_t column = 0; column < levels[row].size(); ++column) {
                    if (column > 0) {
                        EXPECT_GE(across * (levels[row][column] - levels[row][column - 1]), 0);
                    }
                    if (row > 0) {
                        EXPECT_GE(down * (levels[row][column] - levels[row - 1][column]), 0);
                    }
                }
            }
            const CellRect box = gradientBoxCells(c.pressed, c.pointer);
            // Turns a grid position into an index within the box. For the drag from (30,2) to
            // (10,40) the box starts at (10,2), so the pressed cell is row 0, column 20.
            const auto at = [&](CellPosition p) {
                return levels[static_cast<std::size_t>(p.row - box.row)]
                             [static_cast<std::size_t>(p.column - box.column)];
            };
            EXPECT_EQ(at(c.pressed), 0);
            EXPECT_EQ(at(c.pointer), kHighestLevel);
        }
    }
}

TEST(GradientBox, EvenLightnessRowsTakeTheLightnessLevels) {
    const Ramp ramp = rampOf(0, 1, 9, 15);
    const std::vector<ShadeLevel> rows =
        gradientLevels(20, false, GradientSpacing::EvenLightness, ramp);
    // The drag goes up from row 29 to row 10, so the gradient's first step lies in the bottom row
    // and the top row takes step 19. Each of the 20 rows repeats its level over the 4 columns from
    // 3 to 6.
    const Levels levels = boxLevels({3, 29}, {6, 10}, GradientDirection::Vertical, false,
                                    GradientSpacing::EvenLightness, ramp);
    ASSERT_EQ(levels.size(), 20u);
    for (std::size_t row = 0; row < 20; ++row) {
        EXPECT_EQ(levels[row], std::vector<ShadeLevel>(4, rows[19 - row])) << row;
    }
}

}  // namespace
}  // namespace telvar
