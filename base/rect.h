// A rectangle of pixels: the canvas's changed and visible parts, the parts a drawing covers.
#pragma once

#include <cstdint>

namespace telvar {

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Smallest rectangle holding both; an empty rectangle adds nothing.
Rect unite(const Rect& a, const Rect& b);
// The part both cover; empty when they do not meet.
Rect intersect(const Rect& a, const Rect& b);
// The part of r inside a surface of the given size.
Rect clipTo(const Rect& r, std::int32_t width, std::int32_t height);
// Whether the pixel lies inside r.
bool contains(const Rect& r, std::int32_t x, std::int32_t y);

}  // namespace telvar
