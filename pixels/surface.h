// Pixel surfaces: the canvas and the images, as plain 32-bit Colour buffers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include "base/colour.h"
#include "base/rect.h"

namespace telvar {

struct FreeDeleter {
    void operator()(Colour* p) const { std::free(p); }
};

// width x height Colours, row-major, no padding between rows. The buffer comes zeroed from
// the system (calloc), so a new surface is black without touching its memory: a fresh
// 640 x 16000 canvas costs nothing until it is drawn on. Bits 24-31 of every pixel stay 0;
// a window backend converts the pixels into its own format as it shows them.
struct Surface {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::unique_ptr<Colour[], FreeDeleter> pixels;
    // Called when a drawing on this surface ends, with the rectangle it changed. The window
    // backend sets it on the canvas to repaint just that part.
    std::function<void(const Rect&)> onChanged;

    Colour* row(std::int32_t y) { return pixels.get() + static_cast<std::size_t>(y) * width; }
    const Colour* row(std::int32_t y) const {
        return pixels.get() + static_cast<std::size_t>(y) * width;
    }
    std::size_t pixelCount() const { return static_cast<std::size_t>(width) * height; }
};

// A black surface. Width and height must be positive: the program's surfaces all have sizes of
// its own (the canvas, swatches, tiles, the glyph images, whose sizes are checked as they are
// decoded). Throws std::bad_alloc when out of memory, as any allocation does.
Surface makeSurface(std::int32_t width, std::int32_t height);

// An open drawing on one surface: fill, copy images, read and write pixels. Ending it (the
// destructor, or end()) reports the changed rectangle through the surface's onChanged.
// Only one drawing is open at a time.
class Drawing {
  public:
    explicit Drawing(Surface& target) : target_(target) {}
    ~Drawing() { end(); }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // Opaque fill, clipped to the surface.
    void fillRect(const Rect& area, Colour colour);
    // Opaque copy of all of the image's pixels with its top-left at (x, y), clipped.
    void drawImage(const Surface& image, std::int32_t x, std::int32_t y);
    // Outside the surface a read gives 0 and a write does nothing.
    Colour readPixel(std::int32_t x, std::int32_t y) const;
    void writePixel(std::int32_t x, std::int32_t y, Colour colour);
    // Marks a rectangle as changed by direct writes to the surface's pixels.
    void markChanged(const Rect& area);

    // Reports the change once; a second call (or one with nothing changed) does nothing.
    void end();

  private:
    Surface& target_;
    Rect changed_{};
    bool open_ = true;
};

}  // namespace telvar
