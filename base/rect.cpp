/*
 * Joins, cuts and tests rectangles whose right and bottom edges lie just outside them. Edges are
 * summed in 64 bits and sizes narrowed back at the end, and a rectangle without positive width and
 * height counts as empty throughout.
 */
#include "base/rect.h"

#include <algorithm>

namespace telvar {

Rect unite(const Rect& a, const Rect& b) {
    // Two empty inputs give the zero Rect, not whichever odd position or negative size came in.
    if (a.empty()) return b.empty() ? Rect{} : b;
    if (b.empty()) return a;
    // Edges in 64 bits: x + width may pass the int32 range for rectangles far off a surface.
    const std::int64_t left = std::min<std::int64_t>(a.x, b.x);
    const std::int64_t top = std::min<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::max(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t bottom =
        std::max(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    // The union of two far-apart rectangles can be wider than an int32 holds, so its size stops at
    // this limit.
    constexpr std::int64_t kMax = INT32_MAX;
    return Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(std::min(right - left, kMax)),
                static_cast<std::int32_t>(std::min(bottom - top, kMax))};
}

Rect intersect(const Rect& a, const Rect& b) {
    if (a.empty() || b.empty()) return Rect{};
    const std::int64_t left = std::max<std::int64_t>(a.x, b.x);
    const std::int64_t top = std::max<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::min(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t bottom =
        std::min(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    // Rectangles that merely touch share no pixel: x 0 width 10 and x 10 give left = right = 10.
    // Past this test the size needs no cap, being no larger than either input's.
    if (right <= left || bottom <= top) return Rect{};
    return Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

Rect clipTo(const Rect& r, std::int32_t width, std::int32_t height) {
    return intersect(r, Rect{0, 0, width, height});
}

bool contains(const Rect& r, std::int32_t x, std::int32_t y) {
    // With x 0 and width 10, column 9 is inside and 10 is not.
    return x >= r.x && y >= r.y && std::int64_t{x} < std::int64_t{r.x} + r.width &&
           std::int64_t{y} < std::int64_t{r.y} + r.height;
}

}  // namespace telvar
