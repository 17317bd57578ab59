#include "render/tile_cache.h"

#include <limits>

#include "render/glyphs.h"

namespace telvar {

namespace {

using TilePixels = std::array<Colour, kCellWidth * kCellHeight>;

// Draws the look's glyph at x in the strip and turns its black pixels into the background and
// its white ones into the foreground, as a cell of that look is drawn on the canvas.
void drawStripBlock(Surface& strip, const ImageStore& store, const CellLook& look, std::int32_t x) {
    Drawing drawing(strip);
    if (const Surface* image = findImage(store, kFirstGlyphImage + look.shade)) {
        drawing.drawImage(*image, x, 0);
    }
    for (std::int32_t y = 0; y < kCellHeight; ++y) {
        for (std::int32_t dx = 0; dx < kCellWidth; ++dx) {
            const Colour glyphPixel = drawing.readPixel(x + dx, y);
            drawing.writePixel(x + dx, y, glyphPixel == 0 ? look.background : look.foreground);
        }
    }
}

}  // namespace

void createPreviewStrip(ImageStore& store) {
    createImage(store, kPreviewStripImage, kPreviewStripWidth, kCellHeight);
}

void rebuildPreviewAndTiles(ImageStore& store, TileCache& cache, const Ramp& ramp) {
    if (findImage(store, kPreviewStripImage) == nullptr) createPreviewStrip(store);
    // Map nodes stay put while other images come and go, so this pointer stays valid.
    Surface& strip = *findImage(store, kPreviewStripImage);

    // Painted levels always have colours of their own: no cell before them matters.
    for (ShadeLevel level = 0; level < kLevelCount; ++level) {
        drawStripBlock(strip, store, cellLook(level, ramp, CellLook{}), level * kCellWidth);
    }

    for (int level = 0; level < kLevelCount; ++level) {
        const std::int32_t tile = createImage(store, kNewImage, kCellWidth, kCellHeight);
        // The strip is read in one drawing and the tile written in the next.
        TilePixels scratch{};
        {
            Drawing reading(strip);
            for (std::int32_t y = 0; y < kCellHeight; ++y) {
                for (std::int32_t x = 0; x < kCellWidth; ++x) {
                    scratch[y * kCellWidth + x] = reading.readPixel(level * kCellWidth + x, y);
                }
            }
        }
        {
            Drawing writing(*findImage(store, tile));
            for (std::int32_t y = 0; y < kCellHeight; ++y) {
                for (std::int32_t x = 0; x < kCellWidth; ++x) {
                    writing.writePixel(x, y, scratch[y * kCellWidth + x]);
                }
            }
        }
        // The old tile is nobody else's: release it so picker changes do not pile up images.
        if (cache.built && cache.tiles[level] != tile) releaseImage(store, cache.tiles[level]);
        cache.tiles[level] = tile;
    }
    cache.ramp = ramp;
    cache.built = true;
}

void drawTile(Surface& canvas, const ImageStore& store, const TileCache& cache,
              CellPosition position, ShadeLevel level) {
    if (!cache.built || level < 0 || level >= kLevelCount) return;
    const Surface* tile = findImage(store, cache.tiles[level]);
    if (tile == nullptr) return;
    // A position far outside the grid may not fit in 32 bits once scaled; it lies off the
    // canvas anyway.
    const std::int64_t x = std::int64_t{position.column} * kCellWidth;
    const std::int64_t y = std::int64_t{position.row} * kCellHeight;
    constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
    if (x < kLow || x > kHigh || y < kLow || y > kHigh) return;
    Drawing drawing(canvas);
    drawing.drawImage(*tile, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

void drawTiles(Surface& canvas, const ImageStore& store, const TileCache& cache,
               std::span<const TileAt> tiles) {
    if (!cache.built) return;
    Drawing drawing(canvas);
    for (const TileAt& at : tiles) {
        if (at.level < 0 || at.level >= kLevelCount || !isShown(at.position)) continue;
        const Surface* tile = findImage(store, cache.tiles[at.level]);
        if (tile == nullptr) continue;
        drawing.drawImage(*tile, at.position.column * kCellWidth, at.position.row * kCellHeight);
    }
}

}  // namespace telvar
