#include "pixels/surface.h"

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <new>

namespace telvar {

namespace {

// Stored pixels keep bits 24-31 clear.
constexpr Colour kColourBits = 0xFFFFFF;

// A full redraw writes all 41 MB of the canvas; in 4 KB pages that is 10,000 page faults, a
// large share of its time. Large pages cut that to a few dozen. Only the 2 MB blocks wholly
// inside the buffer are advised; memory is still handed out only when first touched.
void adviseLargePages(void* memory, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kLargePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

}  // namespace

Surface makeSurface(std::int32_t width, std::int32_t height) {
    Surface surface;
    // calloc checks width * height * 4 for overflow and hands out zeroed pages lazily.
    auto* pixels = static_cast<Colour*>(std::calloc(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), sizeof(Colour)));
    if (pixels == nullptr) throw std::bad_alloc();
    surface.pixels.reset(pixels);
    surface.width = width;
    surface.height = height;
    adviseLargePages(pixels, surface.pixelCount() * sizeof(Colour));
    return surface;
}

void Drawing::fillRect(const Rect& area, Colour colour) {
    const Rect clipped = clipTo(area, target_.width, target_.height);
    if (clipped.empty() || !target_.pixels) return;
    const Colour stored = colour & kColourBits;
    for (std::int32_t y = clipped.y; y < clipped.y + clipped.height; ++y) {
        std::fill_n(target_.row(y) + clipped.x, clipped.width, stored);
    }
    markChanged(clipped);
}

void Drawing::drawImage(const Surface& image, std::int32_t x, std::int32_t y) {
    if (!image.pixels || !target_.pixels) return;
    const Rect clipped =
        clipTo(Rect{x, y, image.width, image.height}, target_.width, target_.height);
    if (clipped.empty()) return;
    // Where the visible part starts inside the image; both differences fit the image's size.
    const std::int64_t sourceX = std::int64_t{clipped.x} - x;
    const std::int64_t sourceY = std::int64_t{clipped.y} - y;
    for (std::int32_t row = 0; row < clipped.height; ++row) {
        const Colour* source = image.row(static_cast<std::int32_t>(sourceY + row)) + sourceX;
        // memmove: an image drawn onto itself may overlap.
        std::memmove(target_.row(clipped.y + row) + clipped.x, source,
                     static_cast<std::size_t>(clipped.width) * sizeof(Colour));
    }
    markChanged(clipped);
}

Colour Drawing::readPixel(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= target_.width || y >= target_.height || !target_.pixels) return 0;
    return target_.row(y)[x];
}

void Drawing::writePixel(std::int32_t x, std::int32_t y, Colour colour) {
    if (x < 0 || y < 0 || x >= target_.width || y >= target_.height || !target_.pixels) return;
    target_.row(y)[x] = colour & kColourBits;
    markChanged(Rect{x, y, 1, 1});
}

void Drawing::markChanged(const Rect& area) {
    changed_ = unite(changed_, clipTo(area, target_.width, target_.height));
}

void Drawing::end() {
    if (!open_) return;
    open_ = false;
    if (!changed_.empty() && target_.onChanged) target_.onChanged(changed_);
    changed_ = Rect{};
}

}  // namespace telvar
