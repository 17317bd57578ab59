// Pixel helpers for the render tests: one 8 x 16 cell as 128 colours, row by row.
#pragma once

#include <array>
#include <cstdint>

#include "model/cell_grid.h"
#include "pixels/surface.h"
#include "render/glyphs.h"

namespace telvar::testing_support {

using CellPixels = std::array<Colour, kCellWidth * kCellHeight>;

// The 8 x 16 block of a surface with its top-left at (left, top).
inline CellPixels blockAt(const Surface& surface, std::int32_t left, std::int32_t top) {
    CellPixels out{};
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x)
            out[y * kCellWidth + x] = surface.row(top + y)[left + x];
    }
    return out;
}

inline CellPixels cellOf(const Surface& canvas, std::int32_t column, std::int32_t row) {
    return blockAt(canvas, column * kCellWidth, row * kCellHeight);
}

// A glyph mask in the foreground colour over the background colour.
inline CellPixels picture(const GlyphMask& mask, Colour background, Colour foreground) {
    CellPixels out{};
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            const bool set = (mask[y] & (0x80 >> x)) != 0;
            out[y * kCellWidth + x] = set ? foreground : background;
        }
    }
    return out;
}

// A shade glyph (0-3) in the foreground colour over the background colour.
inline CellPixels picture(int glyph, Colour background, Colour foreground) {
    return picture(kGlyphMasks[glyph], background, foreground);
}

inline CellPixels solid(Colour colour) {
    CellPixels out{};
    out.fill(colour);
    return out;
}

}  // namespace telvar::testing_support
