// The four shade glyphs, as bit masks and as the 440-byte BMP images the program carries.
#pragma once

#include <array>
#include <cstdint>

#include "pixels/image_store.h"

namespace telvar {

// One byte per row from the top, leftmost pixel in the top bit: mask[y] & (0x80 >> x).
using GlyphMask = std::array<std::uint8_t, 16>;

inline constexpr std::array<GlyphMask, 4> kGlyphMasks{{
    {},                                                                      // blank
    {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88,
     0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88},                        // light shade
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA,
     0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},                        // medium shade
    {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77,
     0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77},                        // dark shade
}};

inline constexpr std::size_t kGlyphBmpSize = 440;
using GlyphBmp = std::array<std::uint8_t, kGlyphBmpSize>;

// The four glyph images as 24-bit BMP files (white set bits, black clear bits), in glyph order.
extern const std::array<GlyphBmp, 4> kGlyphBmps;

// Glyph n is image 2 + n.
inline constexpr std::int32_t kFirstGlyphImage = 2;

// Decodes the four embedded images into images 2-5. They always decode (a test sees to it);
// should one not, it and the ones after it are left out, and the failure says which.
Status loadGlyphImages(ImageStore& store);

}  // namespace telvar
