/*
 * The four shade glyphs exist as bit masks, as embedded BMP files and as images loaded into a
 * store, and these tests tie the three forms together. The masks are checked first for density and
 * pattern. They then serve as the reference for the stored pixel rows, which run from the bottom
 * up, and for the loaded images, which run from the top down.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "render/glyphs.h"

namespace telvar {
namespace {

// BMP numbers are little-endian. The top byte is widened to unsigned before the shift, because a
// byte promotes to int and a value of 0x80 or more would reach the sign bit.
std::uint32_t u32At(const GlyphBmp& bmp, std::size_t at) {
    return bmp[at] | (bmp[at + 1] << 8) | (bmp[at + 2] << 16) |
           (static_cast<std::uint32_t>(bmp[at + 3]) << 24);
}

std::uint16_t u16At(const GlyphBmp& bmp, std::size_t at) {
    return static_cast<std::uint16_t>(bmp[at] | (bmp[at + 1] << 8));
}

// x counts from the left, so x = 0 tests the highest bit of the row.
bool maskBit(const GlyphMask& mask, int x, int y) { return (mask[y] & (0x80 >> x)) != 0; }

TEST(Glyphs, MasksHaveTheirShadeDensity) {
    const int setPerRow[] = {0, 2, 4, 6};
    for (int glyph = 0; glyph < 4; ++glyph) {
        for (int y = 0; y < 16; ++y) {
            EXPECT_EQ(std::popcount(kGlyphMasks[glyph][y]), setPerRow[glyph]);
            // Each pattern repeats every two rows, so rows 0 and 1 define the whole glyph.
            EXPECT_EQ(kGlyphMasks[glyph][y], kGlyphMasks[glyph][y % 2]);
        }
    }
    EXPECT_FALSE(maskBit(kGlyphMasks[2], 0, 0));  // the checkerboard starts clear
    // In its top row the dark shade is the exact inverse of the light one: 2 set pixels against 6.
    EXPECT_EQ(kGlyphMasks[3][0], static_cast<std::uint8_t>(~kGlyphMasks[1][0]));
}

TEST(Glyphs, EmbeddedImagesHaveTheFixedBmpHeader) {
    for (int glyph = 0; glyph < 4; ++glyph) {
        SCOPED_TRACE(glyph);
        const GlyphBmp& bmp = kGlyphBmps[glyph];
        EXPECT_EQ(bmp[0], 0x42);
        EXPECT_EQ(bmp[1], 0x4D);
        // 54 header bytes, 16 rows of 24 bytes and 2 trailing bytes make 440.
        EXPECT_EQ(u32At(bmp, 2), 440u);   // file size
        EXPECT_EQ(u16At(bmp, 6), 0u);     // reserved
        EXPECT_EQ(u16At(bmp, 8), 0u);     // reserved
        EXPECT_EQ(u32At(bmp, 10), 54u);   // pixel rows offset
        EXPECT_EQ(u32At(bmp, 14), 40u);   // information header size
        EXPECT_EQ(u32At(bmp, 18), 8u);    // width
        EXPECT_EQ(u32At(bmp, 22), 16u);   // height, positive: bottom-up
        EXPECT_EQ(u16At(bmp, 26), 1u);    // planes
        EXPECT_EQ(u16At(bmp, 28), 24u);   // bits per pixel
        EXPECT_EQ(u32At(bmp, 30), 0u);    // compression
        EXPECT_EQ(u32At(bmp, 34), 386u);  // image size: rows plus the two trailing bytes
        EXPECT_EQ(u32At(bmp, 38), 2834u);
        EXPECT_EQ(u32At(bmp, 42), 2834u);
        EXPECT_EQ(u32At(bmp, 46), 0u);  // colours used
        EXPECT_EQ(u32At(bmp, 50), 0u);  // important colours
        EXPECT_EQ(bmp[438], 0);
        EXPECT_EQ(bmp[439], 0);
    }
}

TEST(Glyphs, EmbeddedPixelRowsAreTheMasksFromTheBottomUp) {
    for (int glyph = 0; glyph < 4; ++glyph) {
        for (int stored = 0; stored < 16; ++stored) {
            const int y = 15 - stored;
            for (int x = 0; x < 8; ++x) {
                // A row is 8 pixels of 3 bytes, which is already a multiple of four, so BMP needs
                // no padding between rows.
                const std::size_t at = 54 + stored * 24 + x * 3;
                const std::uint8_t expected = maskBit(kGlyphMasks[glyph], x, y) ? 0xFF : 0x00;
                for (int channel = 0; channel < 3; ++channel) {
                    ASSERT_EQ(kGlyphBmps[glyph][at + channel], expected)
                        << "glyph " << glyph << " pixel " << x << ", " << y;
                }
            }
        }
    }
    // The light shade's top row is 22 and its bottom row 88: the first stored row is the bottom.
    EXPECT_EQ(kGlyphBmps[1][54 + 0 * 3], 0xFF);            // bottom row 88: x = 0 set
    EXPECT_EQ(kGlyphBmps[1][54 + 2 * 3], 0x00);            // bottom row 88: x = 2 clear
    // Stored row 15 is the top of the picture, since 15 - 15 = 0.
    EXPECT_EQ(kGlyphBmps[1][54 + 15 * 24 + 2 * 3], 0xFF);  // top row 22: x = 2 set
}

TEST(Glyphs, LoadedImagesShowTheMasks) {
    ImageStore store;
    ASSERT_TRUE(loadGlyphImages(store).ok);
    EXPECT_EQ(store.images.size(), 4u);
    for (int glyph = 0; glyph < 4; ++glyph) {
        SCOPED_TRACE(glyph);
        const Surface* image = findImage(store, kFirstGlyphImage + glyph);
        // A missing image has to end the test here, before the pointer is used below.
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width, 8);
        ASSERT_EQ(image->height, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                const Colour expected = maskBit(kGlyphMasks[glyph], x, y) ? 0xFFFFFF : 0;
                ASSERT_EQ(image->row(y)[x], expected) << "pixel " << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace telvar
