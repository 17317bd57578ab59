/*
 * Works out, in screen pixels, where a canvas outline lies and which colour it shows.
 * zoomedOutline scales the rectangle first and the other functions take the scaled one, which
 * keeps the lines one screen pixel wide. outlineColourAt tests its point against the parts from
 * outlineLines.
 */
#include "platform/common/outline.h"

#include <algorithm>

namespace telvar {

namespace {

// The four sides of the frame one pixel thick along the edge of `r`: top and bottom across
// the whole width, left and right between them.
std::array<Rect, 4> frameOf(const Rect& r) {
    if (r.empty()) return {};
    // Top and bottom already cover the corner rows: a rectangle 4 high gets sides 2 high, one 2
    // high gets sides of height 0.
    const std::int32_t sideHeight = std::max(0, r.height - 2);
    return {Rect{r.x, r.y, r.width, 1},
            r.height > 1 ? Rect{r.x, r.y + r.height - 1, r.width, 1} : Rect{},
            Rect{r.x, r.y + 1, 1, sideHeight},
            r.width > 1 ? Rect{r.x + r.width - 1, r.y + 1, 1, sideHeight} : Rect{}};
}

Rect shrunk(const Rect& r) { return {r.x + 1, r.y + 1, r.width - 2, r.height - 2}; }

}  // namespace

Rect zoomedOutline(const Rect& outline, std::int32_t zoom) {
    if (outline.empty()) return {};
    return {outline.x * zoom, outline.y * zoom, outline.width * zoom, outline.height * zoom};
}

OutlineLines outlineLines(const Rect& zoomed) { return {frameOf(zoomed), frameOf(shrunk(zoomed))}; }

std::array<Rect, 4> outlineStrips(const Rect& zoomed) {
    if (zoomed.empty()) return {};
    // In a rectangle one pixel high the strips are one thick, so they stay inside it and the
    // bottom one coincides with the top one.
    const std::int32_t across = std::min(2, zoomed.height);
    const std::int32_t down = std::min(2, zoomed.width);
    return {Rect{zoomed.x, zoomed.y, zoomed.width, across},
            Rect{zoomed.x, zoomed.y + zoomed.height - across, zoomed.width, across},
            Rect{zoomed.x, zoomed.y, down, zoomed.height},
            Rect{zoomed.x + zoomed.width - down, zoomed.y, down, zoomed.height}};
}

std::optional<Colour> outlineColourAt(const Rect& zoomed, std::int32_t x, std::int32_t y) {
    const OutlineLines lines = outlineLines(zoomed);
    for (const Rect& part : lines.outer)
        if (contains(part, x, y)) return kOutlineOuterColour;
    for (const Rect& part : lines.inner)
        if (contains(part, x, y)) return kOutlineInnerColour;
    return std::nullopt;
}

}  // namespace telvar
