#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "formats/picture_shading.h"
#include "model/lightness.h"

namespace telvar {
namespace {

// A picture whose every pixel the function gives as {R, G, B, A}.
Picture makePicture(std::int32_t width, std::int32_t height,
                    const std::function<std::array<std::uint8_t, 4>(int, int)>& pixel) {
    Picture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::array<std::uint8_t, 4> p = pixel(x, y);
            std::copy(p.begin(), p.end(), picture.rgba.begin() + (std::size_t(y) * width + x) * 4);
        }
    }
    return picture;
}

std::array<std::uint8_t, 4> rgbaOf(Colour colour, std::uint8_t alpha = 255) {
    return {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour >> 16), alpha};
}

Picture flatPicture(std::int32_t width, std::int32_t height, Colour colour) {
    return makePicture(width, height, [&](int, int) { return rgbaOf(colour); });
}

double srgbToLinear(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int linearToSrgb(double linear) {
    const double c =
        linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(c * 255));
}

Ramp rampOfIndices(std::array<int, 4> indices) {
    const Palette palette = buildPalette();
    return {palette[indices[0]], palette[indices[1]], palette[indices[2]], palette[indices[3]]};
}

// Black, dark grey, light grey, white: every level lighter than the one before.
const Ramp kGreyRamp = rampOfIndices({0, 8, 7, 15});

// The picture a grid of levels looks like on the canvas, cell for cell at 8 x 16 pixels: each
// cell's foreground on exactly its shade's quarter of the pixels, so that its linear mean is the
// level's colour.
Picture paintedPicture(const std::vector<ShadeLevel>& levels, std::int32_t rows, const Ramp& ramp) {
    return makePicture(kCanvasWidth, rows * kCellHeight, [&](int x, int y) {
        const ShadeLevel level =
            levels[std::size_t(y / kCellHeight) * kShownColumns + std::size_t(x / kCellWidth)];
        const CellLook look = cellLook(level, ramp, CellLook{});
        const int inside = (y % kCellHeight) * kCellWidth + x % kCellWidth;
        return rgbaOf(inside % 4 < look.shade ? look.foreground : look.background);
    });
}

// The levels of the picture's rows of the grid, row by row.
std::vector<ShadeLevel> shadedLevels(const PictureShading& shading) {
    std::vector<ShadeLevel> levels;
    for (std::int32_t row = 0; row < shading.rows; ++row) {
        for (std::int32_t column = 0; column < kShownColumns; ++column) {
            levels.push_back(shading.grid->at({column, row}).level);
        }
    }
    return levels;
}

constexpr std::array<Dithering, 3> kAllDitherings{Dithering::Ordered, Dithering::None,
                                                  Dithering::Diffusion};

TEST(PictureShading, DitheringNames) {
    for (Dithering dithering : kAllDitherings) {
        EXPECT_EQ(ditheringNamed(ditheringName(dithering)), dithering);
    }
    EXPECT_EQ(ditheringNamed("ordered"), Dithering::Ordered);
    EXPECT_EQ(ditheringNamed("none"), Dithering::None);
    EXPECT_EQ(ditheringNamed("diffusion"), Dithering::Diffusion);
    for (const char* other : {"", "Ordered", "ordered ", "floyd", "bayer"}) {
        EXPECT_EQ(ditheringNamed(other), std::nullopt) << other;
    }
}

TEST(PictureShading, ScaledSizes) {
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int32_t width, height;
        ScaledSize size;
    };
    const Case cases[] = {
        {640, 480, {480, 30, 0}},
        {1920, 1080, {360, 23, 0}},  // a last row of 8 scaled pixel rows
        {1000, 25, {16, 1, 0}},      // exactly one row
        {1280, 3, {2, 1, 0}},        // 1.5 rounds up
        {1280, 1, {1, 1, 0}},        // 0.5 rounds up
        {8000, 1, {1, 1, 0}},        // 0.08: never less than one pixel row
        {3, 2, {427, 27, 0}},        // 426.67, scaled up
        {640, 16000, {16000, 1000, 0}},
        {640, 16001, {16001, 1000, 1}},
        {100, 10000, {64000, 1000, 3000}},
        {1, 64'000'000, {40'960'000'000, 1000, kMost}},  // 2,560,000,000 rows: saturated
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scaledSize(c.width, c.height), c.size) << c.width << " x " << c.height;
    }
}

TEST(PictureShading, ShadingAndScalingFollowTheScaledSize) {
    for (auto [width, height] : {std::pair{1920, 1080}, {3, 2}, {100, 10000}, {8000, 1}}) {
        const Picture picture = flatPicture(width, height, 0xFFFFFF);
        const ScaledSize size = scaledSize(width, height);
        const PictureShading shading = shadePicture(picture, kGreyRamp, Dithering::Ordered);
        EXPECT_EQ(shading.rows, size.rows);
        EXPECT_EQ(shading.rowsLeftOut, size.rowsLeftOut);
        const Surface scaled = scaledPicture(picture);
        EXPECT_EQ(scaled.width, 640);
        EXPECT_EQ(scaled.height, std::min<std::int64_t>(size.height, 16000));
        EXPECT_EQ(pictureCellColours(picture).size(), std::size_t(size.rows) * 80);
    }
}

TEST(PictureShading, CellsBelowThePictureStayNew) {
    // 40 scaled rows: two whole rows of cells and a last row of 8 pixel rows.
    const Picture picture = flatPicture(640, 40, 0xFFFFFF);
    const PictureShading shading = shadePicture(picture, kGreyRamp, Dithering::Ordered);
    ASSERT_EQ(shading.rows, 3);
    for (std::int32_t row = 0; row < kGridRows; ++row) {
        for (std::int32_t column = 0; column < kGridColumns; ++column) {
            const Cell expected =
                row < 3 && column < kShownColumns ? makeCell(kHighestLevel, kGreyRamp) : Cell{};
            ASSERT_EQ(shading.grid->at({column, row}), expected) << column << ", " << row;
        }
    }
    EXPECT_EQ(keptCellCount(*shading.grid), 0);
}

TEST(PictureShading, APartialLastRowAveragesThePixelsItHas) {
    // Black above, white in the last 8 scaled rows: the last cells are white, not half grey.
    const Picture picture =
        makePicture(640, 40, [](int, int y) { return rgbaOf(y < 32 ? 0x000000 : 0xFFFFFF); });
    const std::vector<LinearColour> cells = pictureCellColours(picture);
    ASSERT_EQ(cells.size(), 240u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const double expected = i < 160 ? 0.0 : 1.0;
        ASSERT_NEAR(cells[i].red, expected, 1e-6) << i;
        ASSERT_NEAR(cells[i].green, expected, 1e-6) << i;
        ASSERT_NEAR(cells[i].blue, expected, 1e-6) << i;
    }
}

TEST(PictureShading, AveragesInLinearLight) {
    // A pixel checkerboard of black and white at twice the scaled size: every scaled pixel and
    // every cell is linear 0.5 (sRGB 188), not sRGB 128.
    const Picture checkerboard = makePicture(
        1280, 64, [](int x, int y) { return rgbaOf((x + y) % 2 ? 0xFFFFFF : 0x000000); });
    const Surface scaled = scaledPicture(checkerboard);
    ASSERT_EQ(scaled.height, 32);
    for (std::size_t i = 0; i < scaled.pixelCount(); ++i) {
        ASSERT_EQ(scaled.pixels[i], 0xBCBCBCu) << i;  // 188
    }
    for (const LinearColour& cell : pictureCellColours(checkerboard)) {
        ASSERT_NEAR(cell.red, 0.5, 1e-6);
        ASSERT_NEAR(cell.green, 0.5, 1e-6);
        ASSERT_NEAR(cell.blue, 0.5, 1e-6);
    }
}

TEST(PictureShading, ScaledPixelsWeighTheSourcePixelsByTheirShareOfTheArea) {
    // Three columns, black, white, black, scaled to 640 x 427: the edges fall at 213 1/3 and
    // 426 2/3 scaled pixels. Scaled column 213 covers the source from 639/640 to 642/640: a
    // third of its area black, two thirds white.
    const Picture picture =
        makePicture(3, 2, [](int x, int) { return rgbaOf(x == 1 ? 0xFFFFFF : 0x000000); });
    const Surface scaled = scaledPicture(picture);
    ASSERT_EQ(scaled.width, 640);
    ASSERT_EQ(scaled.height, 427);
    const auto grey = [](double linear) {
        const auto v = static_cast<Colour>(linearToSrgb(linear));
        return v | v << 8 | v << 16;
    };
    for (std::int32_t y : {0, 200, 426}) {
        const Colour* row = scaled.row(y);
        EXPECT_EQ(row[212], 0x000000u);
        EXPECT_EQ(row[213], grey(2.0 / 3.0));
        EXPECT_EQ(row[214], 0xFFFFFFu);
        EXPECT_EQ(row[425], 0xFFFFFFu);
        EXPECT_EQ(row[426], grey(2.0 / 3.0));  // 426/640 to 429/640: two thirds white
        EXPECT_EQ(row[427], 0x000000u);
    }
    // A cell spans 8 scaled columns: cell 26 (208-215) is 5 1/3 of 8 black.
    const std::vector<LinearColour> cells = pictureCellColours(picture);
    EXPECT_NEAR(cells[26].red, (8 - 5 - 1.0 / 3) / 8, 1e-6);
    EXPECT_NEAR(cells[27].red, 1.0, 1e-6);
}

TEST(PictureShading, TransparentPixelsLieOverBlack) {
    struct Case {
        Colour colour;
        std::uint8_t alpha;
        double red, green, blue;
    };
    const Case cases[] = {
        {0xFFFFFF, 0, 0, 0, 0},
        {0xFFFFFF, 255, 1, 1, 1},
        {0xFFFFFF, 51, 0.2, 0.2, 0.2},
        {0x0080FF, 128, 128 / 255.0, srgbToLinear(0x80) * 128 / 255, 0},
    };
    for (const Case& c : cases) {
        const Picture picture =
            makePicture(64, 32, [&](int, int) { return rgbaOf(c.colour, c.alpha); });
        const std::vector<LinearColour> cells = pictureCellColours(picture);
        ASSERT_EQ(cells.size(), 80u * 20);
        EXPECT_NEAR(cells[0].red, c.red, 1e-6) << c.colour << " " << int(c.alpha);
        EXPECT_NEAR(cells[0].green, c.green, 1e-6);
        EXPECT_NEAR(cells[0].blue, c.blue, 1e-6);
    }
    // The scaled picture too: half-transparent white is linear 0.5 and more, sRGB 188.
    const Picture half = makePicture(640, 16, [](int, int) { return rgbaOf(0xFFFFFF, 128); });
    EXPECT_EQ(scaledPicture(half).pixels[0], 0xBCBCBCu);
}

TEST(PictureShading, PicturesNotConvertibleGiveEmptyResults) {
    Picture wrongSize = flatPicture(4, 4, 0xFFFFFF);
    wrongSize.rgba.pop_back();
    for (const Picture& picture : {Picture{}, Picture{0, 5, {}}, Picture{5, 0, {}}, wrongSize}) {
        EXPECT_FALSE(isConvertible(picture));
        const PictureShading shading = shadePicture(picture, kGreyRamp, Dithering::Ordered);
        ASSERT_NE(shading.grid, nullptr);
        EXPECT_EQ(shading.rows, 0);
        EXPECT_EQ(shading.rowsLeftOut, 0);
        EXPECT_EQ(shading.grid->at({0, 0}), Cell{});
        const Surface scaled = scaledPicture(picture);
        EXPECT_EQ(scaled.width, 0);
        EXPECT_EQ(scaled.pixels, nullptr);
        EXPECT_TRUE(pictureCellColours(picture).empty());
        EXPECT_EQ(bestRamp(picture), (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    }
    EXPECT_TRUE(isConvertible(flatPicture(4, 4, 0)));
}

TEST(PictureShading, AFlatColourAtALevelsLightnessGivesThatLevelEverywhere) {
    struct Case {
        std::array<int, 4> ramp;
        Colour colour;
        ShadeLevel level;
    };
    const Case cases[] = {
        {{0, 8, 7, 15}, 0x000000, 0},
        {{0, 8, 7, 15}, 0x575757, 4},
        {{0, 8, 7, 15}, 0xABABAB, 8},
        {{0, 8, 7, 15}, 0xFFFFFF, 11},  // lighter than level 11: the end
        // A ramp that darkens from c1 to c4.
        {{15, 7, 8, 0}, 0xFFFFFF, 0},
        {{15, 7, 8, 0}, 0xABABAB, 4},
        {{15, 7, 8, 0}, 0x575757, 8},
        {{15, 7, 8, 0}, 0x000000, 11},
        {{1, 9, 11, 15}, 0xFF5757, 4},  // light blue
    };
    for (const Case& c : cases) {
        const Ramp ramp = rampOfIndices(c.ramp);
        const Picture picture = flatPicture(640, 160, c.colour);
        for (Dithering dithering : kAllDitherings) {
            const PictureShading shading = shadePicture(picture, ramp, dithering);
            ASSERT_EQ(shading.rows, 10);
            for (std::int32_t row = 0; row < 10; ++row) {
                for (std::int32_t column = 0; column < kShownColumns; ++column) {
                    ASSERT_EQ(shading.grid->at({column, row}), makeCell(c.level, ramp))
                        << ditheringName(dithering) << " " << std::hex << c.colour << std::dec
                        << " at " << column << ", " << row;
                }
            }
        }
    }
}

TEST(PictureShading, APictureOfLevelsShadesBackToThoseLevels) {
    // Every level in every position of the Bayer matrix: each cell's colour is exactly its
    // level's. On ramps whose lightness runs one way through all 12 levels every dithering gives
    // them back; on black, white, blue, yellow (lighter, then darker, then lighter again) only the
    // nearest colour can, since levels of different colours share a lightness there.
    const std::int32_t rows = 12;
    std::vector<ShadeLevel> levels(std::size_t(rows) * kShownColumns);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        levels[i] = static_cast<ShadeLevel>((i * 7 + i / 80) % kLevelCount);
    }
    for (const std::array<int, 4> indices : {std::array{0, 8, 7, 15}, std::array{1, 9, 11, 15},
                                             std::array{0, 4, 12, 14}, std::array{0, 15, 1, 14}}) {
        const Ramp ramp = rampOfIndices(indices);
        const Picture picture = paintedPicture(levels, rows, ramp);
        EXPECT_EQ(shadedLevels(shadePicture(picture, ramp, Dithering::None)), levels);
        const std::array<double, kLevelCount> lightness = levelLightness(ramp);
        if (evenLightnessLevels(lightness).size() == kLevelCount) {
            EXPECT_EQ(shadedLevels(shadePicture(picture, ramp, Dithering::Ordered)), levels);
            EXPECT_EQ(shadedLevels(shadePicture(picture, ramp, Dithering::Diffusion)), levels);
        }
    }
}

TEST(PictureShading, OrderedGivesAStablePatternThatOneCellCannotDisturb) {
    // A flat grey between two levels: the same 4 x 4 tile everywhere, with both levels in it,
    // as light on average as the grey within a sixteenth of the step.
    const Colour grey = 0x808080;
    const Picture picture = flatPicture(640, 640, grey);  // 40 rows
    const PictureShading shading = shadePicture(picture, kGreyRamp, Dithering::Ordered);
    const std::array<double, kLevelCount> lightness = levelLightness(kGreyRamp);
    const std::vector<ShadeLevel> levels = shadedLevels(shading);
    const auto levelAt = [&](int column, int row) {
        return levels[std::size_t(row) * 80 + column];
    };
    ShadeLevel low = kHighestLevel;
    ShadeLevel high = 0;
    double sum = 0;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            low = std::min(low, levelAt(column, row));
            high = std::max(high, levelAt(column, row));
            sum += lightness[std::size_t(levelAt(column, row))];
        }
    }
    EXPECT_EQ(high, low + 1);
    const double greyLightness = oklabLightness(grey);
    EXPECT_NEAR(sum / 16, greyLightness, (lightness[high] - lightness[low]) / 16);
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 80; ++column) {
            ASSERT_EQ(levelAt(column, row), levelAt(column % 4, row % 4)) << column << ", " << row;
        }
    }

    // One cell's pixels made black: that cell alone changes.
    Picture changed = picture;
    for (int y = 5 * 16; y < 6 * 16; ++y) {
        for (int x = 10 * 8; x < 11 * 8; ++x) {
            std::fill_n(changed.rgba.begin() + (std::size_t(y) * 640 + x) * 4, 3, std::uint8_t{0});
        }
    }
    std::vector<ShadeLevel> expected = levels;
    expected[5 * 80 + 10] = 0;
    EXPECT_EQ(shadedLevels(shadePicture(changed, kGreyRamp, Dithering::Ordered)), expected);
}

TEST(PictureShading, DiffusionKeepsTheMeanLightness) {
    const std::array<double, kLevelCount> lightness = levelLightness(kGreyRamp);
    const Picture gradient = makePicture(640, 480, [](int x, int y) {
        const auto v = static_cast<std::uint8_t>((x * 255 / 639 + y * 255 / 479) / 2);
        return std::array<std::uint8_t, 4>{v, v, v, 255};
    });
    for (const Picture& picture :
         {gradient, flatPicture(640, 480, 0x808080), flatPicture(640, 480, 0x303030)}) {
        const std::vector<LinearColour> cells = pictureCellColours(picture);
        const std::vector<ShadeLevel> levels =
            shadedLevels(shadePicture(picture, kGreyRamp, Dithering::Diffusion));
        ASSERT_EQ(levels.size(), cells.size());
        double pictureSum = 0;
        double shadedSum = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            pictureSum += oklabLightness(cells[i].red, cells[i].green, cells[i].blue);
            shadedSum += lightness[std::size_t(levels[i])];
        }
        const double n = static_cast<double>(cells.size());
        EXPECT_NEAR(shadedSum / n, pictureSum / n, 0.002);
    }
}

TEST(PictureShading, BestRampFindsTheRampOfAPictureOfItsLevels) {
    std::vector<ShadeLevel> levels(std::size_t(12) * kShownColumns);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        levels[i] = static_cast<ShadeLevel>((i / 3 + i / 80) % kLevelCount);
    }
    for (const std::array<std::int32_t, 4> indices :
         {std::array{0, 8, 7, 15}, std::array{1, 9, 11, 15}, std::array{4, 12, 14, 15},
          std::array{15, 11, 3, 0}}) {
        const Ramp ramp = rampOfIndices({indices[0], indices[1], indices[2], indices[3]});
        EXPECT_EQ(bestRamp(paintedPicture(levels, 12, ramp)), indices);
    }
    // Light grey on half of black's pixels is level 2 of (black, light grey), level 6 of
    // (black, black, light grey) and level 10 of (black, black, black, light grey), the first.
    const Picture halfGrey = makePicture(
        640, 320, [](int x, int y) { return rgbaOf((x + y) % 2 ? 0xABABAB : 0x000000); });
    EXPECT_EQ(bestRamp(halfGrey), (std::array<std::int32_t, 4>{0, 0, 0, 7}));
    // Black fits every ramp with a black colour equally well: the first such ramp wins.
    EXPECT_EQ(bestRamp(flatPicture(640, 320, 0x000000)), (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    // Yellow alone: a ramp fits it when yellow (14) is c1, c2 or c3 (c4 shows only mixed over
    // c3); the first of them is black, black, yellow, black.
    EXPECT_EQ(bestRamp(flatPicture(640, 320, 0x57FFFF)),
              (std::array<std::int32_t, 4>{0, 0, 14, 0}));
}

}  // namespace
}  // namespace telvar
