// The PNG encoded straight from the grid against the canvas the redraw paints: the same pixels,
// in the smallest kind of image that holds them, for every sort of project.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "formats/grid_png.h"
#include "render/canvas_redraw.h"
#include "support/png_reader.h"

namespace telvar {
namespace {

// Random cells: levels from `levels` and colours from `colours`, changing ramp every few cells.
std::unique_ptr<CellGrid> randomGrid(unsigned seed, std::int32_t lowestLevel,
                                     std::int32_t highestLevel,
                                     const std::vector<std::int32_t>& colours) {
    auto grid = makeCellGrid();
    // The engine starts from the caller's seed, so a case that fails gives the same cells again on
    // the next run.
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> level(lowestLevel, highestLevel);
    std::uniform_int_distribution<std::size_t> pick(0, colours.size() - 1);
    Cell cell;
    for (Cell& c : grid->cells) {
        // True for about one cell in five, so a set of colours runs on for five cells on average,
        // across row ends too.
        if (random() % 5 == 0) {
            cell = {0, colours[pick(random)], colours[pick(random)], colours[pick(random)],
                    colours[pick(random)]};
        }
        // Drawn for each cell, so levels vary inside a run of equal colours.
        cell.level = level(random);
        c = cell;
    }
    return grid;
}

// Kept characters of every kind in about a third of the rows, a cell in four of those kept.
std::unique_ptr<CellGrid> withKept(std::unique_ptr<CellGrid> grid, unsigned seed) {
    std::mt19937 random(seed);
    for (int row = 0; row < kShownRows; ++row) {
        if (random() % 3 != 0) continue;
        for (int column = 0; column < kShownColumns; ++column) {
            // Drawn before the test below, so each cell of a chosen row uses two random numbers
            // whether or not it is kept.
            const auto character = static_cast<std::uint8_t>(random());
            if (random() % 4 == 0 && needsKeeping(character)) {
                grid->kept[CellGrid::keptIndex({column, row})] = character;
            }
        }
    }
    // Only the kept characters were touched: levels and colours are as they came in.
    return grid;
}

// The first `count` palette entries; `count` must not exceed the palette's size, or the range runs
// past its end.
std::vector<std::int32_t> paletteColours(std::size_t count) {
    const Palette palette = buildPalette();
    return std::vector<std::int32_t>(palette.begin(), palette.begin() + count);
}

// The step is odd, so the low 24 bits differ for all the counts used here. From i = 242 the
// product (16,790,686) needs more than 24 bits, and at i = 4999 (346,845,617) it still fits an
// int32.
std::vector<std::int32_t> manyColours(std::size_t count) {
    std::vector<std::int32_t> colours;
    for (std::size_t i = 0; i < count; ++i)
        colours.push_back(static_cast<std::int32_t>(i * 0x010F07));
    return colours;
}

TEST(GridPng, SamePixelsAsTheRedrawForEveryKindOfProject) {
    struct Case {
        const char* name;
        std::unique_ptr<CellGrid> grid;
        // What the PNG header must say: colour type 3 is a palette, 4 bits deep for up to 16
        // colours and 8 for up to 256; type 2 is plain RGB.
        int bitDepth;
        int colourType;
    };
    auto oneColour = makeCellGrid();
    auto damaged = randomGrid(3, INT_MIN / 2, INT_MAX / 2, paletteColours(16));
    damaged->at({0, 0}).level = -1;  // before any pair: black on black
    // Two pairs differ only above bit 23: -1 and 0x00FFFFFF, INT_MIN and 0x01000000.
    auto wideColours = randomGrid(4, 0, 15, {-1, INT_MIN, 0x7F123456, 0x00FFFFFF, 0x01000000});
    // Blanks, whose foreground only their kept characters show.
    auto keptOverBlanks = randomGrid(8, 0, 0, paletteColours(16));
    keptOverBlanks->at({0, 0}) = makeCell(0, {0, 0xFFFFFF, 0, 0});
    keptOverBlanks->kept[0] = 0xDF;
    // Seeds 1, 5 and 6 come twice, so those cases have the same cells with and without kept
    // characters.
    Case cases[] = {
        {"never painted", std::move(oneColour), 4, 3},
        {"never painted, kept characters", withKept(makeCellGrid(), 11), 4, 3},
        {"painted from the palette", randomGrid(1, 0, 11, paletteColours(16)), 4, 3},
        {"painted, kept characters", withKept(randomGrid(1, 0, 11, paletteColours(16)), 12), 4, 3},
        {"blanks, kept characters", withKept(std::move(keptOverBlanks), 13), 4, 3},
        {"eight colours", randomGrid(2, 0, 15, paletteColours(8)), 4, 3},
        {"damaged levels, kept characters", withKept(std::move(damaged), 14), 4, 3},
        {"colours outside 24 bits", std::move(wideColours), 4, 3},
        {"17 to 256 colours", randomGrid(5, 0, 11, manyColours(60)), 8, 3},
        {"17 to 256 colours, kept characters", withKept(randomGrid(5, 0, 11, manyColours(60)), 15),
         8, 3},
        {"more than 256 colours", randomGrid(6, 0, 11, manyColours(5000)), 8, 2},
        {"more than 256 colours, kept characters",
         withKept(randomGrid(6, 0, 11, manyColours(5000)), 16), 8, 2},
    };
    // One canvas serves all the cases, so each redraw has to cover what the last one painted.
    Surface canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        redrawCanvas(*c.grid, canvas);
        const Result<std::vector<std::uint8_t>> png = encodeGridPng(*c.grid);
        ASSERT_TRUE(png.ok()) << png.message();
        const testing::DecodedPng decoded = testing::decodePng(png.value());
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.width, 640u);
        // Asserted because the comparison below takes its length from the decoded pixels: a taller
        // picture would read past the canvas.
        ASSERT_EQ(decoded.height, 16000u);
        EXPECT_EQ(decoded.bitDepth, c.bitDepth);
        EXPECT_EQ(decoded.colourType, c.colourType);
        EXPECT_TRUE(std::equal(decoded.pixels.begin(), decoded.pixels.end(), canvas.pixels.get()));
    }
}

TEST(GridPng, TheFirstRowsAlone) {
    // Levels from -3 to 17 go beyond the 0 to 15 used above at both ends.
    const auto grid = withKept(randomGrid(7, -3, 17, paletteColours(16)), 17);
    // Set by hand so that the three encoded rows hold a kept character whichever rows the seed
    // chose.
    grid->kept[CellGrid::keptIndex({5, 1})] = 0xC9;
    Surface canvas = makeSurface(kCanvasWidth, 3 * kCellHeight);
    redrawCanvas(*grid, canvas);
    // Three rows of cells, 16 pixels high each, make the 48 expected below.
    const Result<std::vector<std::uint8_t>> png = encodeGridPng(*grid, 3);
    ASSERT_TRUE(png.ok()) << png.message();
    const testing::DecodedPng decoded = testing::decodePng(png.value());
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.height, 48u);
    EXPECT_TRUE(std::equal(decoded.pixels.begin(), decoded.pixels.end(), canvas.pixels.get()));
}

}  // namespace
}  // namespace telvar
