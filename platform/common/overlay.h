// The picture shown over the canvas (setCanvasOverlay), blended the same on every backend.
#pragma once

#include <cstdint>

namespace telvar {

// Each byte of a pixel halfway between the canvas's and the overlay's, rounded down: (a + b) / 2
// per channel, without one channel's carry reaching the next. The channels may lie in any order,
// the same in both, so a backend blends in its own pixel format.
constexpr std::uint32_t canvasOverlayBlend(std::uint32_t canvas, std::uint32_t overlay) {
    return (canvas & overlay) + (((canvas ^ overlay) & 0xFEFEFEFEu) >> 1);
}

}  // namespace telvar
