/*
 * Preview and tile painting are tested here: a colour ramp is turned into a strip showing twelve
 * shade levels side by side and into one ready-made image per level. The fixture loads the glyph
 * images and creates the strip; a rebuild then recolours the strip and refills the cache with tile
 * image identifiers. Drawing a tile looks its image up in the store through the cache, so the
 * store and the cache have to be used together, after a rebuild. The results are compared with
 * pictures made from the glyph masks and with the full canvas redraw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "cell_pixels.h"
#include "render/canvas_redraw.h"
#include "render/glyphs.h"
#include "render/tile_cache.h"

namespace telvar {
namespace {

using testing_support::blockAt;
using testing_support::CellPixels;
using testing_support::picture;
using testing_support::solid;

constexpr Colour kDarkGrey = 0x575757;
constexpr Colour kLightGrey = 0xABABAB;
constexpr Colour kWhite = 0xFFFFFF;
constexpr Ramp kInitialRamp{0x000000, kDarkGrey, kLightGrey, kWhite};

// A new fixture object is made for each test, so no images or tiles carry over from one test to
// the next.
class TileCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the helpers below are not
        // reached without their images.
        ASSERT_TRUE(loadGlyphImages(store).ok);
        createPreviewStrip(store);
    }

    const Surface& strip() { return *findImage(store, kPreviewStripImage); }
    // The cache holds image identifiers, not pixels. The lookup is dereferenced directly, so this
    // needs a level from 0 to 11 and a finished rebuild.
    CellPixels tile(int level) { return blockAt(*findImage(store, cache.tiles[level]), 0, 0); }

    ImageStore store;
    TileCache cache;
};

TEST_F(TileCacheTest, NewStripIsBlack) {
    ASSERT_EQ(strip().width, 96);
    ASSERT_EQ(strip().height, 16);
    // Twelve tiles of 8 pixels make the width of 96.
    EXPECT_EQ(std::count(strip().pixels.get(), strip().pixels.get() + strip().pixelCount(), 0u),
              96 * 16);
}

TEST_F(TileCacheTest, StripOfTheInitialRamp) {
    rebuildPreviewAndTiles(store, cache, kInitialRamp);
    const Surface& s = strip();
    EXPECT_EQ(blockAt(s, 0, 0), solid(0));
    // Level 4 starts at x = 32 and level 8 at x = 64. Both use the blank glyph, so they show the
    // background of pairs 1 and 2.
    EXPECT_EQ(blockAt(s, 32, 0), solid(kDarkGrey));
    EXPECT_EQ(blockAt(s, 64, 0), solid(kLightGrey));
    for (int x = 8; x < 16; ++x) {
        // Level 1 covers x = 8 to 15, and the light shade sets pixels 2 and 6 of its top row,
        // hence 10 and 14.
        EXPECT_EQ(s.row(0)[x], (x == 10 || x == 14) ? kDarkGrey : 0u) << "x = " << x;
    }
    for (int x = 88; x < 96; ++x) {
        // Level 11 is the dark shade in the last pair. Its top row leaves pixels 2 and 6 clear, so
        // light grey shows at 90 and 94 and white elsewhere.
        EXPECT_EQ(s.row(0)[x], (x == 90 || x == 94) ? kLightGrey : kWhite) << "x = " << x;
    }
    EXPECT_TRUE(cache.built);
    EXPECT_EQ(cache.ramp, kInitialRamp);
}

TEST_F(TileCacheTest, EveryLevelIsItsCellPictureInStripAndTile) {
    const Ramp ramp{0x0000AB, 0x00AB00, 0xAB0000, 0x57FFFF};
    rebuildPreviewAndTiles(store, cache, ramp);
    for (int level = 0; level < kLevelCount; ++level) {
        SCOPED_TRACE(level);
        // The highest level, 11, gives pair 2, so pair + 1 stays within the four colours of the
        // ramp.
        const int pair = level / 4;
        const CellPixels expected = picture(level % 4, ramp[pair], ramp[pair + 1]);
        EXPECT_EQ(blockAt(strip(), level * 8, 0), expected);
        EXPECT_EQ(tile(level), expected);
    }
}

TEST_F(TileCacheTest, EqualColourRampGivesOneColour) {
    const Colour colour = 0xFF57FF;
    rebuildPreviewAndTiles(store, cache, Ramp{colour, colour, colour, colour});
    EXPECT_EQ(std::count(strip().pixels.get(), strip().pixels.get() + strip().pixelCount(), colour),
              96 * 16);
    for (int level = 0; level < kLevelCount; ++level) EXPECT_EQ(tile(level), solid(colour));
}

TEST_F(TileCacheTest, RebuildReplacesTilesWithoutLeaking) {
    rebuildPreviewAndTiles(store, cache, kInitialRamp);
    const auto firstTiles = cache.tiles;
    std::vector<CellPixels> firstPixels;
    for (int level = 0; level < kLevelCount; ++level) firstPixels.push_back(tile(level));
    const std::size_t images = store.images.size();
    // Four glyphs, one strip and twelve tiles. The total must stay the same however often the
    // tiles are rebuilt.
    EXPECT_EQ(images, 4u + 1u + 12u);

    const Ramp other{0x0000AB, 0x00AB00, 0xAB0000, 0x57FFFF};
    rebuildPreviewAndTiles(store, cache, other);
    EXPECT_EQ(cache.ramp, other);
    for (int i = 0; i < 5; ++i) rebuildPreviewAndTiles(store, cache, kInitialRamp);
    EXPECT_EQ(store.images.size(), images);
    for (int level = 0; level < kLevelCount; ++level) {
        // The first tiles must be gone from the store, and the next line checks that none of their
        // identifiers has been given to a current tile.
        EXPECT_EQ(findImage(store, firstTiles[level]), nullptr);
        EXPECT_EQ(std::count(firstTiles.begin(), firstTiles.end(), cache.tiles[level]), 0);
        EXPECT_EQ(tile(level), firstPixels[level]);
    }
    EXPECT_EQ(cache.ramp, kInitialRamp);
}

TEST_F(TileCacheTest, PaintedCellMatchesRedrawnCell) {
    const Ramp ramp{0x0057AB, 0xABAB00, 0xFF5757, 0xFFFFFF};
    rebuildPreviewAndTiles(store, cache, ramp);
    const CellPosition position{79, 999};
    auto grid = std::make_unique<CellGrid>();
    Surface redrawn = makeSurface(kCanvasWidth, kCanvasHeight);
    Surface painted = makeSurface(kCanvasWidth, kCanvasHeight);
    for (ShadeLevel level = 0; level < kLevelCount; ++level) {
        SCOPED_TRACE(level);
        // The same last shown cell is reused for all levels, so each picture must completely cover
        // the one before it on both canvases.
        grid->at(position) = makeCell(level, ramp);
        redrawCanvas(*grid, redrawn);
        drawTile(painted, store, cache, position, level);
        // Both canvases are black outside the cell, so the whole canvases must agree.
        EXPECT_TRUE(std::equal(painted.pixels.get(), painted.pixels.get() + painted.pixelCount(),
                               redrawn.pixels.get()));
    }
}

TEST_F(TileCacheTest, DrawTileTouchesOnlyItsCell) {
    rebuildPreviewAndTiles(store, cache, Ramp{kWhite, kWhite, kWhite, kWhite});
    Surface canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    std::vector<Rect> changes;
    canvas.onChanged = [&changes](const Rect& r) { changes.push_back(r); };
    drawTile(canvas, store, cache, {3, 5}, 4);
    // Column 3 times 8 is 24 and row 5 times 16 is 80; the report covers this one cell.
    EXPECT_EQ(changes, (std::vector<Rect>{{24, 80, 8, 16}}));
    EXPECT_EQ(std::count(canvas.pixels.get(), canvas.pixels.get() + canvas.pixelCount(), kWhite),
              8 * 16);
    EXPECT_EQ(blockAt(canvas, 24, 80), solid(kWhite));
}

TEST_F(TileCacheTest, DrawTileOutsideTheCanvasOrWithoutTileDrawsNothing) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        CellPosition position;
        ShadeLevel level;
    };
    // The first five positions lie outside the shown cells and the last four levels have no tile.
    // For kMax, multiplying by the cell size would overflow 32 bits, so such a position has to be
    // rejected before pixel coordinates are computed.
    const Case cases[] = {
        {{80, 0}, 5}, {{80, 999}, 11}, {{0, 1000}, 3}, {{kMax, kMax}, 1}, {{kMin, kMin}, 1},
        {{0, 0}, -1}, {{0, 0}, 12},    {{0, 0}, kMin}, {{0, 0}, kMax},
    };
    // With an all-white ramp each tile is solid white, so a single stray pixel would upset the
    // count of black ones at the end.
    rebuildPreviewAndTiles(store, cache, Ramp{kWhite, kWhite, kWhite, kWhite});
    Surface canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    bool changed = false;
    canvas.onChanged = [&changed](const Rect&) { changed = true; };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.position.column << ", " << c.position.row << " level " << c.level);
        drawTile(canvas, store, cache, c.position, c.level);
        EXPECT_FALSE(changed);
    }
    EXPECT_EQ(std::count(canvas.pixels.get(), canvas.pixels.get() + canvas.pixelCount(), 0u),
              static_cast<std::ptrdiff_t>(canvas.pixelCount()));
}

// Many tiles in one drawing: the same pixels as drawing them one by one, one changed rectangle
// around them all, and the cells without a tile (not shown, or no level) left out.
TEST_F(TileCacheTest, DrawTilesDrawsThemAllAsOneChange) {
    rebuildPreviewAndTiles(store, cache, kInitialRamp);
    const std::vector<TileAt> tiles{{{2, 3}, 5}, {{3, 3}, 11}, {{2, 4}, 0},
                                    {{3, 4}, 7}, {{80, 4}, 3}, {{4, 4}, 12}};
    Surface together = makeSurface(kCanvasWidth, kCanvasHeight);
    std::vector<Rect> changes;
    together.onChanged = [&changes](const Rect& r) { changes.push_back(r); };
    drawTiles(together, store, cache, tiles);
    // Columns 2 and 3 span x = 16 to 32, rows 3 and 4 span y = 48 to 80. Had the skipped entries
    // at column 80 or column 4 been counted, the rectangle would be wider.
    EXPECT_EQ(changes, (std::vector<Rect>{{16, 48, 16, 32}}));

    Surface oneByOne = makeSurface(kCanvasWidth, kCanvasHeight);
    for (const TileAt& at : tiles) drawTile(oneByOne, store, cache, at.position, at.level);
    EXPECT_TRUE(std::equal(together.pixels.get(), together.pixels.get() + together.pixelCount(),
                           oneByOne.pixels.get()));
}

}  // namespace
}  // namespace telvar
