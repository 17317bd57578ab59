#include "render/glyphs.h"

#include <span>

namespace telvar {

namespace {

constexpr std::size_t kGlyphWidth = 8;
constexpr std::size_t kGlyphHeight = std::tuple_size_v<GlyphMask>;
constexpr std::size_t kPixelOffset = 54;
constexpr std::size_t kRowBytes = kGlyphWidth * 3;                   // 24: already a multiple of 4
constexpr std::uint32_t kPixelBytes = kRowBytes * kGlyphHeight + 2;  // rows, two trailing zeros
constexpr std::uint32_t kPixelsPerMetre = 2834;                      // 72 dpi

constexpr void putU16(GlyphBmp& bmp, std::size_t at, std::uint16_t value) {
    bmp[at] = static_cast<std::uint8_t>(value & 0xFF);
    bmp[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr void putU32(GlyphBmp& bmp, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A 24-bit bottom-up BMP of the mask: set bits white, clear bits black.
constexpr GlyphBmp makeGlyphBmp(const GlyphMask& mask) {
    GlyphBmp bmp{};
    bmp[0] = 'B';
    bmp[1] = 'M';
    putU32(bmp, 2, kGlyphBmpSize);
    putU32(bmp, 10, kPixelOffset);
    putU32(bmp, 14, 40);
    putU32(bmp, 18, kGlyphWidth);
    putU32(bmp, 22, kGlyphHeight);
    putU16(bmp, 26, 1);
    putU16(bmp, 28, 24);
    putU32(bmp, 34, kPixelBytes);
    putU32(bmp, 38, kPixelsPerMetre);
    putU32(bmp, 42, kPixelsPerMetre);
    for (std::size_t stored = 0; stored < kGlyphHeight; ++stored) {
        const std::uint8_t bits = mask[kGlyphHeight - 1 - stored];  // lowest row first
        for (std::size_t x = 0; x < kGlyphWidth; ++x) {
            const std::uint8_t value = (bits & (0x80 >> x)) != 0 ? 0xFF : 0x00;
            const std::size_t at = kPixelOffset + stored * kRowBytes + x * 3;
            bmp[at] = bmp[at + 1] = bmp[at + 2] = value;
        }
    }
    return bmp;
}

constexpr std::array<GlyphBmp, 4> makeGlyphBmps() {
    std::array<GlyphBmp, 4> bmps{};
    for (std::size_t n = 0; n < bmps.size(); ++n) bmps[n] = makeGlyphBmp(kGlyphMasks[n]);
    return bmps;
}

static_assert(kPixelOffset + kPixelBytes == kGlyphBmpSize);

}  // namespace

constexpr std::array<GlyphBmp, 4> kGlyphBmps = makeGlyphBmps();

void loadGlyphImages(ImageStore& store) {
    for (std::size_t n = 0; n < kGlyphBmps.size(); ++n) {
        imageFromBmp(store, kFirstGlyphImage + static_cast<std::int32_t>(n), kGlyphBmps[n]);
    }
}

}  // namespace telvar
