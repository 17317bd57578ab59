#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "bench/picture_quality.h"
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
    // Scaled up (a cell within one source pixel) and down (a cell of 16 x 32 source pixels).
    for (auto [width, height] : {std::pair{64, 32}, std::pair{1280, 960}}) {
        for (const Case& c : cases) {
            const Picture picture =
                makePicture(width, height, [&](int, int) { return rgbaOf(c.colour, c.alpha); });
            const std::vector<LinearColour> cells = pictureCellColours(picture);
            ASSERT_EQ(cells.size(), 80u * scaledSize(width, height).rows);
            for (std::size_t i : {std::size_t{0}, std::size_t{81}, cells.size() - 1}) {
                EXPECT_NEAR(cells[i].red, c.red, 1e-6) << c.colour << " " << int(c.alpha);
                EXPECT_NEAR(cells[i].green, c.green, 1e-6);
                EXPECT_NEAR(cells[i].blue, c.blue, 1e-6);
            }
        }
    }
    // The scaled picture too: half-transparent white is linear 0.5 and more, sRGB 188; white
    // on every other pixel, the rest transparent, is linear 0.5 (sRGB 188) after averaging.
    const Picture half = makePicture(640, 16, [](int, int) { return rgbaOf(0xFFFFFF, 128); });
    EXPECT_EQ(scaledPicture(half).pixels[0], 0xBCBCBCu);
    const Picture holes =
        makePicture(1280, 32, [](int x, int y) { return rgbaOf(0xFFFFFF, (x + y) % 2 ? 255 : 0); });
    EXPECT_EQ(scaledPicture(holes).pixels[0], 0xBCBCBCu);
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

TEST(PictureShading, DiffusionCarriesNoErrorOutOfColoursPastTheRampsEnds) {
    // White is lighter than level 11 of black, dark grey, light grey, white (3/4 white over
    // light grey): white cells take level 11 and the black cells beside them stay level 0, with
    // nothing of white's excess carried into them.
    const Picture halves = makePicture(
        640, 320, [](int x, int y) { return rgbaOf((x / 80 + y / 64) % 2 ? 0xFFFFFF : 0x000000); });
    const std::vector<ShadeLevel> levels =
        shadedLevels(shadePicture(halves, kGreyRamp, Dithering::Diffusion));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const bool white = (i % 80 / 10 + i / 80 / 4) % 2;
        ASSERT_EQ(levels[i], white ? kHighestLevel : 0) << i % 80 << ", " << i / 80;
    }
}

TEST(PictureShading, BestRampIsTheBestOfEveryRampOverEveryCell) {
    // Three rows of cells of random colours, each cell flat: the ramp found has the least mean
    // distance of all 65,536, counted plainly over the cells and each ramp's 12 level colours.
    constexpr std::size_t kCells = 240;
    std::vector<Colour> colours(kCells);
    std::uint32_t seed = 12345;
    for (Colour& colour : colours) {
        seed = seed * 1664525u + 1013904223u;
        colour = seed >> 8;
    }
    const Picture picture =
        makePicture(640, 48, [&](int x, int y) { return rgbaOf(colours[y / 16 * 80 + x / 8]); });
    const auto linearOf = [](Colour c, int shift) { return srgbToLinear(int(c >> shift & 0xFF)); };
    const auto lab = [](double r, double g, double b) {
        const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
        const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
        const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
        return std::array<double, 3>{0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
                                     1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
                                     0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
    };
    std::vector<std::array<double, 3>> cells;
    for (Colour c : colours) cells.push_back(lab(linearOf(c, 0), linearOf(c, 8), linearOf(c, 16)));
    const Palette palette = buildPalette();
    // Each ordered pair's four level colours.
    std::vector<std::array<std::array<double, 3>, 4>> pairs(256);
    for (int p = 0; p < 16; ++p) {
        for (int q = 0; q < 16; ++q) {
            for (int shade = 0; shade < 4; ++shade) {
                double mixed[3];
                for (int i = 0; i < 3; ++i) {
                    const double b = linearOf(palette[p], 8 * i);
                    mixed[i] = b + shade / 4.0 * (linearOf(palette[q], 8 * i) - b);
                }
                pairs[p * 16 + q][shade] = lab(mixed[0], mixed[1], mixed[2]);
            }
        }
    }
    // Each cell's distance to the nearest level of each pair; a ramp's nearest level is the
    // nearest of its three pairs'.
    std::vector<std::array<double, kCells>> nearestOfPair(256);
    for (std::size_t pair = 0; pair < 256; ++pair) {
        for (std::size_t c = 0; c < kCells; ++c) {
            double nearest = 1e9;
            for (const auto& level : pairs[pair]) {
                nearest =
                    std::min(nearest, std::hypot(cells[c][0] - level[0], cells[c][1] - level[1],
                                                 cells[c][2] - level[2]));
            }
            nearestOfPair[pair][c] = nearest;
        }
    }
    const auto meanDistance = [&](std::array<std::int32_t, 4> r) {
        double total = 0;
        for (std::size_t c = 0; c < kCells; ++c) {
            total += std::min({nearestOfPair[std::size_t(r[0] * 16 + r[1])][c],
                               nearestOfPair[std::size_t(r[1] * 16 + r[2])][c],
                               nearestOfPair[std::size_t(r[2] * 16 + r[3])][c]});
        }
        return total / kCells;
    };
    double least = 1e9;
    for (std::int32_t i = 0; i < 65536; ++i) {
        least = std::min(least, meanDistance({i >> 12, i >> 8 & 15, i >> 4 & 15, i & 15}));
    }
    EXPECT_NEAR(meanDistance(bestRamp(picture)), least, 1e-6);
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

TEST(PictureShading, ToneErrorComparesTheLightnessOfNeighbourhoods) {
    const std::vector<double> grey(80 * 6, 0.5);
    EXPECT_DOUBLE_EQ(quality::toneError(grey, grey), 0.0);
    EXPECT_NEAR(quality::toneError(grey, std::vector<double>(grey.size(), 0.6)), 0.1, 1e-12);
    // Alternate cells 0.4 and 0.6 look like 0.5 from a few cells away: a small error, far less
    // than the 0.1 of each cell.
    std::vector<double> pattern(grey.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = (i + i / 80) % 2 ? 0.4 : 0.6;
    EXPECT_LT(quality::toneError(grey, pattern), 0.025);
    EXPECT_GT(quality::toneError(grey, pattern), 0.0);
}

TEST(PictureShading, ToneErrorOfTheGreyPicturesStaysSmall) {
    // On black, dark grey, light grey, white, with the two dithered ways.
    for (const quality::NamedPicture& named : quality::greyPictures()) {
        const std::vector<double> wanted = quality::pictureLightness(named.picture);
        for (Dithering dithering : {Dithering::Ordered, Dithering::Diffusion}) {
            const PictureShading shading = shadePicture(named.picture, kGreyRamp, dithering);
            ASSERT_EQ(shading.rows, 30);
            const double error =
                quality::toneError(wanted, quality::gridLightness(*shading.grid, shading.rows));
            EXPECT_LE(error, 0.012) << named.name << " " << ditheringName(dithering);
        }
    }
}

}  // namespace
}  // namespace telvar
