/*
 * Encodes generated surfaces as PNG, decodes them again, and checks that the number of distinct
 * colours decides colour type and bit depth while the pixels survive unchanged.
 */
#include <gtest/gtest.h>

#include "cli/png_writer.h"
#include "png_reader.h"

namespace telvar {
namespace {

constexpr int kPaletteColourType = 3;
constexpr int kRgbColourType = 2;

// Fills a surface with `distinct` different colours, cycling, so each shows up.
Surface surfaceWithColours(int width, int height, int distinct) {
    Surface surface = makeSurface(width, height);
    for (std::size_t i = 0; i < surface.pixelCount(); ++i) {
        const auto k = static_cast<Colour>(i % static_cast<std::size_t>(distinct));
        // Multiplying by an odd number modulo 2^24 keeps different k different, so the count of
        // colours is exact; k = 256 gives 0x01030700, masked to 0x030700.
        surface.pixels[i] = (k * 0x010307u) & 0xFFFFFFu;
    }
    return surface;
}

TEST(PngWriter, PicksTheSmallestExactFormatAndDecodesToTheSameColours) {
    // The counts straddle the palette limits: 16 colours fit 4-bit indices, 17 need 8 bits, and
    // 257 no longer fit a palette.
    struct Case {
        int width;
        int distinctColours;
        int colourType;
        int bitDepth;
    };
    // Odd widths check the packing of the last half byte of a 4-bit row.
    for (const Case c : {Case{7, 1, kPaletteColourType, 4}, Case{9, 16, kPaletteColourType, 4},
                         Case{33, 17, kPaletteColourType, 8}, Case{40, 256, kPaletteColourType, 8},
                         Case{41, 257, kRgbColourType, 8}}) {
        SCOPED_TRACE(c.distinctColours);
        const Surface surface = surfaceWithColours(c.width, 13, c.distinctColours);
        const PngEncoding png = encodePng(surface);
        ASSERT_TRUE(png.ok) << png.reason;
        const testing::DecodedPng decoded = testing::decodePng(png.bytes);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.colourType, c.colourType);
        EXPECT_EQ(decoded.bitDepth, c.bitDepth);
        // A wrong size must stop here, since std::equal below takes its length from the decoded
        // pixels alone.
        ASSERT_EQ(decoded.width, static_cast<std::uint32_t>(c.width));
        ASSERT_EQ(decoded.height, 13u);
        EXPECT_TRUE(std::equal(decoded.pixels.begin(), decoded.pixels.end(), surface.pixels.get()));
    }
}

}  // namespace
}  // namespace telvar
