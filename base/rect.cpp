#include "base/rect.h"

#include <algorithm>

namespace telvar {

Rect unite(const Rect& a, const Rect& b) {
    if (a.empty()) return b.empty() ? Rect{} : b;
    if (b.empty()) return a;
    // Edges in 64 bits: x + width may pass the int32 range for rectangles far off a surface.
    const std::int64_t left = std::min<std::int64_t>(a.x, b.x);
    const std::int64_t top = std::min<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::max(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t bottom =
        std::max(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    constexpr std::int64_t kMax = INT32_MAX;
    return Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(std::min(right - left, kMax)),
                static_cast<std::int32_t>(std::min(bottom - top, kMax))};
}

Rect clipTo(const Rect& r, std::int32_t width, std::int32_t height) {
    if (r.empty() || width <= 0 || height <= 0) return Rect{};
    const std::int64_t left = std::max<std::int64_t>(r.x, 0);
    const std::int64_t top = std::max<std::int64_t>(r.y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{r.x} + r.width, width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{r.y} + r.height, height);
    if (right <= left || bottom <= top) return Rect{};
    return Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

}  // namespace telvar
