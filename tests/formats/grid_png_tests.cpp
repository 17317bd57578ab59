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
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> level(lowestLevel, highestLevel);
    std::uniform_int_distribution<std::size_t> pick(0, colours.size() - 1);
    Cell cell;
    for (Cell& c : grid->cells) {
        if (random() % 5 == 0) {
            cell = {0, colours[pick(random)], colours[pick(random)], colours[pick(random)],
                    colours[pick(random)]};
        }
        cell.level = level(random);
        c = cell;
    }
    return grid;
}

std::vector<std::int32_t> paletteColours(std::size_t count) {
    const Palette palette = buildPalette();
    return std::vector<std::int32_t>(palette.begin(), palette.begin() + count);
}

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
        int bitDepth;
        int colourType;
    };
    auto oneColour = makeCellGrid();
    auto damaged = randomGrid(3, INT_MIN / 2, INT_MAX / 2, paletteColours(16));
    damaged->at({0, 0}).level = -1;  // before any pair: black on black
    auto wideColours = randomGrid(4, 0, 15, {-1, INT_MIN, 0x7F123456, 0x00FFFFFF, 0x01000000});
    Case cases[] = {
        {"never painted", std::move(oneColour), 4, 3},
        {"painted from the palette", randomGrid(1, 0, 11, paletteColours(16)), 4, 3},
        {"eight colours", randomGrid(2, 0, 15, paletteColours(8)), 4, 3},
        {"damaged levels", std::move(damaged), 4, 3},
        {"colours outside 24 bits", std::move(wideColours), 4, 3},
        {"17 to 256 colours", randomGrid(5, 0, 11, manyColours(60)), 8, 3},
        {"more than 256 colours", randomGrid(6, 0, 11, manyColours(5000)), 8, 2},
    };
    Surface canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        redrawCanvas(*c.grid, canvas);
        const Result<std::vector<std::uint8_t>> png = encodeGridPng(*c.grid);
        ASSERT_TRUE(png.ok()) << png.message();
        const testing::DecodedPng decoded = testing::decodePng(png.value());
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.width, 640u);
        ASSERT_EQ(decoded.height, 16000u);
        EXPECT_EQ(decoded.bitDepth, c.bitDepth);
        EXPECT_EQ(decoded.colourType, c.colourType);
        EXPECT_TRUE(std::equal(decoded.pixels.begin(), decoded.pixels.end(), canvas.pixels.get()));
    }
}

TEST(GridPng, TheFirstRowsAlone) {
    const auto grid = randomGrid(7, -3, 17, paletteColours(16));
    Surface canvas = makeSurface(kCanvasWidth, 3 * kCellHeight);
    redrawCanvas(*grid, canvas);
    const Result<std::vector<std::uint8_t>> png = encodeGridPng(*grid, 3);
    ASSERT_TRUE(png.ok()) << png.message();
    const testing::DecodedPng decoded = testing::decodePng(png.value());
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.height, 48u);
    EXPECT_TRUE(std::equal(decoded.pixels.begin(), decoded.pixels.end(), canvas.pixels.get()));
}

}  // namespace
}  // namespace telvar
