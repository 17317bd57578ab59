/*
 * Checks the numbered image store and the 24-bit BMP decoder that fills it. The tests build a
 * small valid file in memory, decode it as it stands or after damaging it, and compare pixels or
 * the exact failure text. imageFromBmp joins the two halves: a decoded image goes into the store
 * under the given number, and a failed decode must leave the store's image as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pixels/image_store.h"

namespace telvar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes little-endian, whatever the byte order of the host. The buffer must already hold at + 2
// bytes, since nothing here grows it.
void putU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 2 x 2 24-bit BMP: each 6-byte row padded to 8. Stored bottom-up unless height is negative.
// Pixels, top row first: red, green / blue, 0x123456.
Bytes twoByTwoBmp(bool topDown) {
    // 54 bytes of headers (14 + 40) and two rows of 8. Fields not written below stay zero, among
    // them the compression field at offset 30.
    Bytes b(54 + 16, 0);
    b[0] = 'B';
    b[1] = 'M';
    putU32(b, 2, static_cast<std::uint32_t>(b.size()));
    putU32(b, 10, 54);
    putU32(b, 14, 40);
    putU32(b, 18, 2);
    // A height of -2 is stored as its two's complement, 0xFFFFFFFE, which marks the rows as
    // top-down.
    putU32(b, 22, static_cast<std::uint32_t>(topDown ? -2 : 2));
    putU16(b, 26, 1);
    putU16(b, 28, 24);
    putU32(b, 34, 16);
    // Blue, green, red per pixel; the last two bytes of each row are padding.
    const Bytes top = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xEE, 0xEE};
    // The bytes 12 34 56 are blue, green and red, and decode to 0x123456 with blue highest. The
    // padding is 0xEE, not zero, so a decoder that took it for pixels would give visibly wrong
    // colours.
    const Bytes bottom = {0xFF, 0x00, 0x00, 0x12, 0x34, 0x56, 0xEE, 0xEE};
    const Bytes& first = topDown ? top : bottom;
    const Bytes& second = topDown ? bottom : top;
    std::copy(first.begin(), first.end(), b.begin() + 54);
    std::copy(second.begin(), second.end(), b.begin() + 62);
    return b;
}

TEST(ImageStore, CreatedImagesAreBlackAndNumbered) {
    ImageStore store;
    EXPECT_EQ(createImage(store, 11, 96, 16), 11);
    createImage(store, 1000, 4, 4);  // a caller's number where the store would start
    const std::int32_t a = createImage(store, kNewImage, 8, 16);
    const std::int32_t b = createImage(store, kNewImage, 8, 16);
    // The store has to skip 1000, which the caller has taken; handing it out again would replace
    // the 4 x 4 image, whose width is checked below.
    EXPECT_GE(a, 1000);
    EXPECT_NE(a, 1000);
    EXPECT_NE(a, b);
    EXPECT_EQ(findImage(store, 1000)->width, 4);
    const Surface* image = findImage(store, a);
    ASSERT_NE(image, nullptr);
    for (std::size_t i = 0; i < image->pixelCount(); ++i) EXPECT_EQ(image->pixels[i], 0u);

    // A number in use is replaced by a new black image of the new size.
    findImage(store, 11)->pixels[0] = 0xFFFFFF;
    createImage(store, 11, 8, 8);
    EXPECT_EQ(findImage(store, 11)->width, 8);
    EXPECT_EQ(findImage(store, 11)->pixels[0], 0u);

    releaseImage(store, a);
    EXPECT_EQ(findImage(store, a), nullptr);
    // Releasing one image leaves the other in place, and the const and non-const lookups must give
    // the same address.
    EXPECT_EQ(findImage(std::as_const(store), b), findImage(store, b));
}

TEST(ImageStore, DecodesBottomUpAndTopDownRows) {
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        const Result<Surface> decoded = decodeBmp24(twoByTwoBmp(topDown));
        ASSERT_TRUE(decoded.ok()) << decoded.message();
        const Surface& image = decoded.value();
        // The size is asserted before the rows are read, because row(1)[1] would lie outside a
        // smaller image.
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 2);
        EXPECT_EQ(image.row(0)[0], 0x0000FFu);  // red
        EXPECT_EQ(image.row(0)[1], 0x00FF00u);  // green
        EXPECT_EQ(image.row(1)[0], 0xFF0000u);  // blue
        EXPECT_EQ(image.row(1)[1], 0x123456u);
    }
}

TEST(ImageStore, ImageFromBmpStoresTheImageUnderItsNumber) {
    ImageStore store;
    EXPECT_TRUE(imageFromBmp(store, 7, twoByTwoBmp(false)).ok);
    ASSERT_NE(findImage(store, 7), nullptr);
    EXPECT_EQ(findImage(store, 7)->row(1)[1], 0x123456u);
}

// Each case breaks one thing in a valid file and names the message it must bring, which also fixes
// the order of the checks: a huge height is reported as a bad size, not as missing pixel data.
TEST(ImageStore, RejectsMalformedBmps) {
    struct Case {
        std::string name;
        std::function<void(Bytes&)> damage;
        std::string reason;
    };
    const std::string notBmp = "not a BMP file";
    const std::string not24 = "not an uncompressed 24-bit BMP";
    const std::string size = "image size outside 1 to 16384 pixels";
    const std::string outside = "pixel data outside the file";
    // The intact file is 70 bytes with pixels from 54. Three rows need 24 bytes where 16 exist; an
    // offset of 56 would end at 72. An offset of 20 would fit but points into the headers. The
    // last row needs its padding too, so 69 bytes fail. Height 0x80000000 has no positive
    // counterpart in 32 bits and must be refused as a size.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, notBmp},
        {"headers cut short", [](Bytes& b) { b.resize(40); }, notBmp},
        {"last padding byte missing", [](Bytes& b) { b.pop_back(); }, outside},
        {"signature", [](Bytes& b) { b[1] = 'A'; }, notBmp},
        {"info header too small", [](Bytes& b) { putU32(b, 14, 12); }, notBmp},
        {"info header past the end", [](Bytes& b) { putU32(b, 14, 0xFFFFFFF0); }, notBmp},
        {"32 bits per pixel", [](Bytes& b) { putU16(b, 28, 32); }, not24},
        {"8 bits per pixel", [](Bytes& b) { putU16(b, 28, 8); }, not24},
        {"two planes", [](Bytes& b) { putU16(b, 26, 2); }, not24},
        {"run-length compression", [](Bytes& b) { putU32(b, 30, 1); }, not24},
        {"bit-field compression", [](Bytes& b) { putU32(b, 30, 3); }, not24},
        {"zero width", [](Bytes& b) { putU32(b, 18, 0); }, size},
        {"negative width", [](Bytes& b) { putU32(b, 18, static_cast<std::uint32_t>(-2)); }, size},
        {"zero height", [](Bytes& b) { putU32(b, 22, 0); }, size},
        {"huge width", [](Bytes& b) { putU32(b, 18, 100000); }, size},
        {"huge height", [](Bytes& b) { putU32(b, 22, 0x7FFFFFFF); }, size},
        {"most negative height", [](Bytes& b) { putU32(b, 22, 0x80000000); }, size},
        {"rows larger than the file", [](Bytes& b) { putU32(b, 22, 3); }, outside},
        {"pixel offset past the end", [](Bytes& b) { putU32(b, 10, 0xFFFFFFFF); }, outside},
        {"pixel offset inside the headers", [](Bytes& b) { putU32(b, 10, 20); }, outside},
        {"pixel offset pushes rows out", [](Bytes& b) { putU32(b, 10, 56); }, outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bmp = twoByTwoBmp(false);
        c.damage(bmp);
        const Result<Surface> decoded = decodeBmp24(bmp);
        EXPECT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.message(), c.reason);

        // A failed decode leaves the image already under that number alone, and says why.
        ImageStore store;
        // The stored image is 5 wide and the BMP 2 wide, so a width of 5 afterwards shows that no
        // replacement took place.
        createImage(store, 3, 5, 5);
        const Status stored = imageFromBmp(store, 3, bmp);
        EXPECT_FALSE(stored.ok);
        EXPECT_EQ(stored.message, c.reason);
        ASSERT_NE(findImage(store, 3), nullptr);
        EXPECT_EQ(findImage(store, 3)->width, 5);
    }
}

TEST(ImageStore, EveryTruncationIsRejected) {
    const Bytes bmp = twoByTwoBmp(true);
    // Sizes 0 to 69, each a view of the first bytes of an intact file whose header still declares
    // 70.
    for (std::size_t size = 0; size < bmp.size(); ++size) {
        EXPECT_FALSE(decodeBmp24(std::span(bmp.data(), size)).ok()) << size << " bytes";
    }
}

}  // namespace
}  // namespace telvar
