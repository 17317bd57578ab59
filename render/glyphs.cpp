/*
 * Turns the shade masks into BMP files at compile time and decodes them into the image store at
 * run time. The images are derived from kGlyphMasks, so changing a mask changes its image too.
 * Loading goes in glyph order and stops at the first image that fails.
 */
#include "render/glyphs.h"

#include <span>
#include <string>

#include "base/little_endian.h"

namespace telvar {

namespace {

constexpr std::size_t kGlyphWidth = 8;
constexpr std::size_t kGlyphHeight = std::tuple_size_v<GlyphMask>;
constexpr std::size_t kPixelOffset = 54;
constexpr std::size_t kRowBytes = kGlyphWidth * 3;                   // 24: already a multiple of 4
// 24 * 16 + 2 = 386, which with the 54 bytes before the pixels gives the file's 440.
constexpr std::uint32_t kPixelBytes = kRowBytes * kGlyphHeight + 2;  // rows, two trailing zeros
constexpr std::uint32_t kPixelsPerMetre = 2834;                      // 72 dpi

// A 24-bit bottom-up BMP of the mask: set bits white, clear bits black.
constexpr GlyphBmp makeGlyphBmp(const GlyphMask& mask) {
    // Fields not written below stay zero, among them the compression field, where zero means
    // uncompressed, and the two trailing bytes.
    GlyphBmp bmp{};
    bmp[0] = 'B';
    bmp[1] = 'M';
    putLe32(bmp, 2, kGlyphBmpSize);
    putLe32(bmp, 10, kPixelOffset);
    putLe32(bmp, 14, 40);
    putLe32(bmp, 18, kGlyphWidth);
    // A positive height tells readers that the rows run bottom-up, as the loop below stores them.
    putLe32(bmp, 22, kGlyphHeight);
    putLe16(bmp, 26, 1);
    putLe16(bmp, 28, 24);
    putLe32(bmp, 34, kPixelBytes);
    putLe32(bmp, 38, kPixelsPerMetre);
    putLe32(bmp, 42, kPixelsPerMetre);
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

// The extern declaration in the header gives this external linkage, which constexpr alone would
// not.
constexpr std::array<GlyphBmp, 4> kGlyphBmps = makeGlyphBmps();

Status loadGlyphImages(ImageStore& store) {
    for (std::size_t n = 0; n < kGlyphBmps.size(); ++n) {
        const Status decoded =
            imageFromBmp(store, kFirstGlyphImage + static_cast<std::int32_t>(n), kGlyphBmps[n]);
        if (!decoded.ok) {
            return Status::failure("glyph image " + std::to_string(n) + ": " + decoded.message);
        }
    }
    return Status::success();
}

}  // namespace telvar
