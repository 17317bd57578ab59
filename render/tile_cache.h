// The ramp preview strip and the twelve pre-rendered tiles used while painting.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "model/cell_grid.h"
#include "pixels/image_store.h"

namespace telvar {

inline constexpr std::int32_t kPreviewStripImage = 11;
inline constexpr std::int32_t kPreviewStripWidth = kLevelCount * kCellWidth;  // 96

struct TileCache {
    std::array<std::int32_t, kLevelCount> tiles{};  // image numbers, index = level
    Ramp ramp{};                                    // the ramp the tiles were built from
    bool built = false;
};

// Creates the black 96 x 16 strip image (number 11).
void createPreviewStrip(ImageStore& store);

// Draws the twelve levels of the ramp into the strip (level L at x = 8L), replaces the twelve
// tiles by fresh copies of the strip's blocks (releasing the old tiles) and records the ramp.
// The glyph images must be loaded. The caller shows the strip again afterwards.
void rebuildPreviewAndTiles(ImageStore& store, TileCache& cache, const Ramp& ramp);

// Draws tile `level` onto the canvas over the cell's 8 x 16 pixels. A level outside 0-11 has
// no tile and draws nothing.
void drawTile(Surface& canvas, const ImageStore& store, const TileCache& cache,
              CellPosition position, ShadeLevel level);

// A cell and the tile it shows.
struct TileAt {
    CellPosition position;
    ShadeLevel level = 0;
};

// Draws the tiles of many cells in one drawing, reported as one changed rectangle around them
// all: for cells that lie close together (a box), one repaint instead of one a cell. Levels
// outside 0-11 draw nothing, as for drawTile.
void drawTiles(Surface& canvas, const ImageStore& store, const TileCache& cache,
               std::span<const TileAt> tiles);

}  // namespace telvar
