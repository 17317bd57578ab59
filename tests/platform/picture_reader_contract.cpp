// The pixels every picture reader gives: the same for the same file, whatever the toolkit, and
// equal to the pixels the file was written with.
#include "picture_reader_contract.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/picture_png.h"

namespace telvar {

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

// Checks a picture reader against files built in memory. For PNGs one formula, sampleAt(), feeds
// both sides: imageOf() lays out the samples to encode, pictureOf() the RGBA bytes expected back,
// and the two must agree exactly. A small JPEG is compared with a tolerance instead, once plain
// and once with an Exif orientation that must have no effect. The last test feeds in bytes that
// have to be refused. The reader comes from the fixture, which makes a window system for each
// test.
constexpr std::int32_t kWidth = 7;  // odd, so that rows have no whole number of words
constexpr std::int32_t kHeight = 5;

// Sample c of pixel (x, y): values over the whole range of a byte.
std::uint8_t sampleAt(std::int32_t x, std::int32_t y, int c) {
    // Modulo 256, a step right adds 3, a step down 125 and the next channel 115, so shifted rows
    // or swapped channels change the values. Sample 1 of pixel (1, 2) is (37 + 182 + 53) * 7 =
    // 1904, which leaves 112. Arguments must not be negative, or the remainder could be too.
    return static_cast<std::uint8_t>((x * 37 + y * 91 + c * 53) * 7 % 256);
}

// One file to encode and the pixels it must decode to; the text names the case when a check fails.
struct PngCase {
    const char* what;
    PngImage image;
    Picture expected;
};

Picture pictureOf(
    const std::function<std::array<std::uint8_t, 4>(std::int32_t, std::int32_t)>& at) {
    // Four bytes a pixel, rows from the top, 140 in all: pixel (2, 1) starts at (1 * 7 + 2) * 4 =
    // 36.
    Picture picture{kWidth, kHeight, {}};
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            const std::array<std::uint8_t, 4> pixel = at(x, y);
            picture.rgba.insert(picture.rgba.end(), pixel.begin(), pixel.end());
        }
    }
    return picture;
}

PngImage imageOf(
    PngColour colour,
    const std::function<std::vector<std::uint16_t>(std::int32_t, std::int32_t)>& samples) {
    // Eight bits a sample, not interlaced, no extra chunks; callers change the rest afterwards.
    // The callback must return as many samples as the colour type has (one for grey or palette,
    // two for grey with alpha, three for RGB, four for RGBA), as nothing here checks it.
    PngImage image{kWidth, kHeight, colour, 8, false, {}, {}, {}, {}};
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            const std::vector<std::uint16_t> pixel = samples(x, y);
            image.samples.insert(image.samples.end(), pixel.begin(), pixel.end());
        }
    }
    return image;
}

// A palette of 12 entries, the first 5 with an alpha of their own (tRNS), the rest opaque.
constexpr int kPaletteSize = 12;
constexpr int kTransparentEntries = 5;
// Gives 0, 60, 120, 180 and 240, then 255. A sixth transparent entry would come to 300 and wrap to
// 44 in a byte.
std::uint8_t paletteAlpha(int entry) {
    return entry < kTransparentEntries ? static_cast<std::uint8_t>(entry * 60) : 255;
}

std::vector<PngCase> pngCases() {
    std::vector<PngCase> cases;
    // Alpha 0 and low alphas over bright colours: a reader that premultiplies loses them.
    cases.push_back({"RGBA",
                     imageOf(PngColour::Rgba,
                             [](std::int32_t x, std::int32_t y) {
                                 // Alpha runs from 0 at (0, 0) to 6 * 40 + 4 = 244, so it fits a
                                 // byte. At (0, 1) it is 1 and red is 125: premultiplied, that red
                                 // rounds to 0 and cannot be recovered.
                                 return std::vector<std::uint16_t>{
                                     sampleAt(x, y, 0), sampleAt(x, y, 1), sampleAt(x, y, 2),
                                     static_cast<std::uint16_t>(x * 40 + y)};
                             }),
                     pictureOf([](std::int32_t x, std::int32_t y) {
                         return std::array<std::uint8_t, 4>{sampleAt(x, y, 0), sampleAt(x, y, 1),
                                                            sampleAt(x, y, 2),
                                                            static_cast<std::uint8_t>(x * 40 + y)};
                     })});
    const auto rgb = [](std::int32_t x, std::int32_t y) {
        return std::vector<std::uint16_t>{sampleAt(x, y, 0), sampleAt(x, y, 1), sampleAt(x, y, 2)};
    };
    const Picture opaque = pictureOf([](std::int32_t x, std::int32_t y) {
        return std::array<std::uint8_t, 4>{sampleAt(x, y, 0), sampleAt(x, y, 1), sampleAt(x, y, 2),
                                           255};
    });
    cases.push_back({"RGB", imageOf(PngColour::Rgb, rgb), opaque});
    PngImage interlaced = imageOf(PngColour::Rgb, rgb);
    // Only the order of the pixels in the file changes, so the expected picture is the same. At 7
    // x 5 none of the seven Adam7 passes is empty: the second starts at column 4 and the third at
    // row 4.
    interlaced.interlaced = true;
    cases.push_back({"RGB interlaced", interlaced, opaque});
    // A gamma of 1.0 stated in the file: the pixels are taken as they are, not corrected.
    PngImage withGamma = imageOf(PngColour::Rgb, rgb);
    // The chunk holds the gamma times 100000 as a big-endian number, and PNG wants it ahead of the
    // pixel data.
    withGamma.chunksBeforeData.push_back({"gAMA", {0x00, 0x01, 0x86, 0xA0}});
    cases.push_back({"RGB with a gamma of 1.0", withGamma, opaque});
    cases.push_back({"grey",
                     imageOf(PngColour::Grey,
                             [](std::int32_t x, std::int32_t y) {
                                 return std::vector<std::uint16_t>{sampleAt(x, y, 0)};
                             }),
                     pictureOf([](std::int32_t x, std::int32_t y) {
                         const std::uint8_t v = sampleAt(x, y, 0);
                         return std::array<std::uint8_t, 4>{v, v, v, 255};
                     })});
    cases.push_back(
        {"grey with alpha",
         imageOf(PngColour::GreyAlpha,
                 [](std::int32_t x, std::int32_t y) {
                     return std::vector<std::uint16_t>{sampleAt(x, y, 0), sampleAt(x, y, 3)};
                 }),
         pictureOf([](std::int32_t x, std::int32_t y) {
             const std::uint8_t v = sampleAt(x, y, 0);
             return std::array<std::uint8_t, 4>{v, v, v, sampleAt(x, y, 3)};
         })});
    const auto entryAt = [](std::int32_t x, std::int32_t y) {
        // Numbers the 35 pixels in reading order and wraps at 12, so every palette entry appears
        // at least twice, the transparent ones included.
        return (x + y * kWidth) % kPaletteSize;
    };
    PngImage palette = imageOf(PngColour::Palette, [&](std::int32_t x, std::int32_t y) {
        return std::vector<std::uint16_t>{static_cast<std::uint16_t>(entryAt(x, y))};
    });
    for (int entry = 0; entry < kPaletteSize; ++entry) {
        // Row 7 lies outside the picture and serves only as a source of colours. The reds run 107,
        // 110 and so on to 140, all different, so a wrong index shows.
        for (int c = 0; c < 3; ++c) palette.palette.push_back(sampleAt(entry, 7, c));
    }
    for (int entry = 0; entry < kTransparentEntries; ++entry) {
        // Five alphas for twelve colours: PNG lets this table be shorter than the palette, and the
        // reader must take the remaining entries as opaque.
        palette.transparency.push_back(paletteAlpha(entry));
    }
    cases.push_back(
        {"palette with transparency", palette, pictureOf([&](std::int32_t x, std::int32_t y) {
             const int entry = entryAt(x, y);
             return std::array<std::uint8_t, 4>{sampleAt(entry, 7, 0), sampleAt(entry, 7, 1),
                                                sampleAt(entry, 7, 2), paletteAlpha(entry)};
         })});
    return cases;
}

// 16 x 8 pixels: the left half red (208, 32, 16), the right half blue (16, 64, 192), written by
// ImageMagick at quality 95 without chroma subsampling.
const Bytes kRedBlueJpeg = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
    0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02,
    0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04, 0x03, 0x02, 0x02, 0x02, 0x02, 0x05, 0x04,
    0x04, 0x03, 0x04, 0x06, 0x05, 0x06, 0x06, 0x06, 0x05, 0x06, 0x06, 0x06, 0x07, 0x09, 0x08, 0x06,
    0x07, 0x09, 0x07, 0x06, 0x06, 0x08, 0x0b, 0x08, 0x09, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x06, 0x08,
    0x0b, 0x0c, 0x0b, 0x0a, 0x0c, 0x09, 0x0a, 0x0a, 0x0a, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x05, 0x03, 0x03, 0x05, 0x0a, 0x07, 0x06, 0x07, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0xff, 0xc0,
    0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x10, 0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
    0x01, 0xff, 0xc4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x08, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xc4,
    0x00, 0x15, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x09, 0x08, 0xff, 0xc4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xda, 0x00, 0x0c, 0x03,
    0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0x92, 0xd3, 0x39, 0x64, 0x19, 0x9b, 0x80,
    0x26, 0xff, 0xd9};

// The JPEG with an Exif block that says the picture is to be turned a quarter to the right
// (orientation 6), right after its start marker.
Bytes withOrientationSix(const Bytes& jpeg) {
    // The length counts its own two bytes but not the marker, so 34 stands for 36 bytes in all.
    // The offset 8 is counted from "MM", and the short value sits at the front of its four-byte
    // field.
    const Bytes exif = {0xFF, 0xE1, 0x00, 0x22,  // APP1, 34 bytes
                        'E',  'x',  'i',  'f',  0x00, 0x00, 'M',  'M',
                        0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,              // big-endian TIFF
                        0x00, 0x01,                                      // one entry
                        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,  // orientation, a short
                        0x00, 0x06, 0x00, 0x00,                          // 6
                        0x00, 0x00, 0x00, 0x00};                         // no next directory
    // The first two bytes are the start marker, which must stay first; the Exif block goes between
    // it and the rest.
    Bytes bytes(jpeg.begin(), jpeg.begin() + 2);
    bytes.insert(bytes.end(), exif.begin(), exif.end());
    bytes.insert(bytes.end(), jpeg.begin() + 2, jpeg.end());
    return bytes;
}

// A failed ASSERT returns from this function only, not from the calling test, so the second JPEG
// is still tried after the first fails.
void expectRedAndBlue(const Result<Picture>& read) {
    ASSERT_TRUE(read.ok()) << read.message();
    const Picture& picture = read.value();
    ASSERT_EQ(picture.width, 16) << "the stored pixels, not turned";
    ASSERT_EQ(picture.height, 8);
    // Has to come before the samples below, which index the raw data without a bounds check.
    ASSERT_EQ(picture.rgba.size(), std::size_t{16 * 8 * 4});
    const auto expectNear = [&](std::int32_t x, std::int32_t y, std::array<int, 3> colour) {
        const std::uint8_t* pixel =
            picture.rgba.data() + (static_cast<std::size_t>(y) * 16 + x) * 4;
        // JPEG is lossy, so a channel may be off by 6: a red of 208 passes from 202 to 214. Alpha
        // is not stored in the file and must be exactly 255.
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(pixel[c] - colour[static_cast<std::size_t>(c)]), 6)
                << x << ", " << y << " channel " << c;
        EXPECT_EQ(pixel[3], 255);
    };
    // Columns 1 and 5 lie in the red half (0 to 7), 10 and 15 in the blue one; the columns where
    // the halves meet are left out.
    for (std::int32_t y : {0, 3, 7}) {
        expectNear(1, y, {208, 32, 16});
        expectNear(5, y, {208, 32, 16});
        expectNear(10, y, {16, 64, 192});
        expectNear(15, y, {16, 64, 192});
    }
}

}  // namespace

TEST_P(PictureReaderContract, PngsOfEveryColourTypeGiveTheWrittenPixels) {
    for (const PngCase& png : pngCases()) {
        SCOPED_TRACE(png.what);
        const Result<Picture> read = reader().read(encodePng(png.image));
        ASSERT_TRUE(read.ok()) << read.message();
        EXPECT_EQ(read.value().width, kWidth);
        EXPECT_EQ(read.value().height, kHeight);
        // Compared byte for byte, since PNG is lossless; this also catches a wrong number of
        // bytes.
        EXPECT_EQ(read.value().rgba, png.expected.rgba);
    }
}

TEST_P(PictureReaderContract, AJpegGivesItsColoursAsStoredWhateverItsExifSays) {
    {
        SCOPED_TRACE("as written");
        expectRedAndBlue(reader().read(kRedBlueJpeg));
    }
    {
        SCOPED_TRACE("orientation 6");
        expectRedAndBlue(reader().read(withOrientationSix(kRedBlueJpeg)));
    }
}

// A file that is no picture, a picture cut short, and one larger than the largest taken in are
// refused with a reason; the last for its size, which no reader takes in.
TEST_P(PictureReaderContract, WhatIsNoPictureOrTooLargeIsRefusedWithAReason) {
    const Bytes png = encodePng(pngCases().front().image);
    // A whole picture, one bit a pixel, all black: 8 MB of rows.
    Bytes tooLarge = pngSignature();
    // 8001 x 8000 is 64,008,000 pixels, one column more than 64 million.
    appendPngChunk(tooLarge, "IHDR", pngHeaderData(8001, 8000, 1, PngColour::Grey, false));
    // Each row is a filter byte and 8001 bits rounded up to 1001 bytes, so 8000 * 1002 = 8,016,000
    // bytes. The data is complete, which leaves the size as the reason to refuse. The parentheses
    // matter: braces would make a list of two bytes.
    const Bytes rows(std::size_t{8000} * (1 + (8001 + 7) / 8), 0);  // filter bytes included
    appendPngChunk(tooLarge, "IDAT", storedZlib(rows));
    appendPngChunk(tooLarge, "IEND", {});
    const struct {
        const char* what;
        Bytes bytes;
        std::string reasonHolds;
    } cases[] = {
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, ""},
        {"empty", Bytes{}, ""},
        {"a PNG cut short",
         Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)), ""},
        {"a JPEG cut before its pixels", Bytes(kRedBlueJpeg.begin(), kRedBlueJpeg.begin() + 120),
         ""},
        {"8001 x 8000 pixels", tooLarge, "64 megapixels"},
    };
    for (const auto& [what, bytes, reasonHolds] : cases) {
        SCOPED_TRACE(what);
        const Result<Picture> read = reader().read(bytes);
        // Ends the test at the first input that is wrongly accepted, so message() is asked only of
        // a refusal.
        ASSERT_FALSE(read.ok());
        EXPECT_FALSE(read.message().empty());
        EXPECT_NE(read.message().find(reasonHolds), std::string::npos) << read.message();
    }
}

}  // namespace telvar
