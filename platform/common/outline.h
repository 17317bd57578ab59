// The outline the canvas shows on top of its pixels (setCanvasOutline), the same on every
// backend: a rectangle of canvas pixels drawn as a white line along its edge with a black line
// within it, each one screen pixel wide at every zoom, so that it shows on any colour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/colour.h"
#include "base/rect.h"

namespace telvar {

inline constexpr Colour kOutlineOuterColour = 0xFFFFFF;
inline constexpr Colour kOutlineInnerColour = 0x000000;

// The outline's rectangle in screen pixels of the canvas at `zoom` (each canvas pixel a square
// of zoom x zoom).
Rect zoomedOutline(const Rect& outline, std::int32_t zoom);

// The lines of an outline whose rectangle in screen pixels is `zoomed`: the white line's top,
// bottom, left and right parts, then the black line's, none overlapping; a part that does not
// fit (a rectangle less than three pixels high or wide) is empty.
struct OutlineLines {
    std::array<Rect, 4> outer;
    std::array<Rect, 4> inner;
};
OutlineLines outlineLines(const Rect& zoomed);

// The screen pixels the outline covers, as four strips two pixels thick (they may overlap at
// the corners): what a change of outline repaints, for the old outline and the new.
std::array<Rect, 4> outlineStrips(const Rect& zoomed);

// The colour the outline shows at (x, y) in screen pixels of the canvas; none where it leaves
// the canvas's own pixel showing.
std::optional<Colour> outlineColourAt(const Rect& zoomed, std::int32_t x, std::int32_t y);

}  // namespace telvar
