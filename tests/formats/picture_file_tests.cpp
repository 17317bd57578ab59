// Picture files decoded for the converter: every kind of PNG to the RGBA its samples stand for,
// JPEGs made here with libjpeg back within JPEG's tolerance, and damaged, cut-short, oversized
// and foreign files refused with a reason that names the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formats/picture_file.h"
#include "support/picture_jpeg.h"
#include "support/picture_png.h"

namespace telvar {
namespace {

using testing_support::appendPngChunk;
using testing_support::encodeJpeg;
using testing_support::encodePng;
using testing_support::JpegMaking;
using testing_support::PngColour;
using testing_support::pngHeaderData;
using testing_support::PngImage;
using testing_support::pngSignature;

using Bytes = std::vector<std::uint8_t>;

std::string describe(const Result<Picture>& read) {
    return read.ok() ? "decoded " + std::to_string(read.value().width) + " x " +
                           std::to_string(read.value().height)
                     : read.message();
}

struct PngCase {
    const char* what;
    PngImage image;
    Bytes rgba;  // what the decoder must give
};

PngImage png(std::int32_t width, std::int32_t height, PngColour colour, int bitDepth,
             std::vector<std::uint16_t> samples) {
    return {width, height, colour, bitDepth, false, std::move(samples), {}, {}, {}};
}

PngImage withPalette(PngImage image, Bytes palette, Bytes transparency = {}) {
    image.palette = std::move(palette);
    image.transparency = std::move(transparency);
    return image;
}

PngImage withTransparency(PngImage image, Bytes transparency) {
    image.transparency = std::move(transparency);
    return image;
}

PngImage withChunks(PngImage image, std::vector<testing_support::PngChunk> chunks) {
    image.chunksBeforeData = std::move(chunks);
    return image;
}

// Five pixels a row, so that samples below 8 bits leave a part of the row's last byte over.
std::vector<PngCase> pngCases() {
    const Bytes palette = {10, 20, 30, 40, 50, 60, 70, 80, 90, 200, 210, 220};
    return {
        {"RGBA",
         png(2, 2, PngColour::Rgba, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"RGB: opaque",
         png(2, 1, PngColour::Rgb, 8, {1, 2, 3, 250, 251, 252}),
         {1, 2, 3, 255, 250, 251, 252, 255}},
        {"grey",
         png(3, 1, PngColour::Grey, 8, {0, 77, 255}),
         {0, 0, 0, 255, 77, 77, 77, 255, 255, 255, 255, 255}},
        {"grey and alpha",
         png(2, 1, PngColour::GreyAlpha, 8, {77, 0, 200, 128}),
         {77, 77, 77, 0, 200, 200, 200, 128}},
        {"grey, 1 bit",
         png(5, 1, PngColour::Grey, 1, {1, 0, 1, 1, 0}),
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}},
        {"grey, 2 bits",
         png(5, 1, PngColour::Grey, 2, {0, 1, 2, 3, 1}),
         {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255, 85, 85, 85, 255}},
        {"grey, 4 bits",
         png(5, 1, PngColour::Grey, 4, {0, 1, 8, 15, 14}),
         {0,   0,   0,   255, 17,  17,  17,  255, 136, 136,
          136, 255, 255, 255, 255, 255, 238, 238, 238, 255}},
        {"grey with a transparent level",
         withTransparency(png(3, 1, PngColour::Grey, 8, {5, 9, 5}), {0, 9}),
         {5, 5, 5, 255, 9, 9, 9, 0, 5, 5, 5, 255}},
        {"RGB with a transparent colour",
         withTransparency(png(2, 1, PngColour::Rgb, 8, {1, 2, 3, 1, 2, 4}), {0, 1, 0, 2, 0, 3}),
         {1, 2, 3, 0, 1, 2, 4, 255}},
        {"palette",
         withPalette(png(4, 1, PngColour::Palette, 8, {3, 0, 2, 1}), palette),
         {200, 210, 220, 255, 10, 20, 30, 255, 70, 80, 90, 255, 40, 50, 60, 255}},
        // Entries past the end of tRNS are opaque.
        {"palette with transparency, 2 bits",
         withPalette(png(5, 1, PngColour::Palette, 2, {0, 1, 2, 3, 1}), palette, {0, 128}),
         {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255, 200, 210, 220, 255, 40, 50, 60, 128}},
        {"palette, 1 bit",
         withPalette(png(5, 1, PngColour::Palette, 1, {1, 0, 0, 1, 1}), palette),
         {40, 50, 60, 255, 10, 20, 30, 255, 10, 20, 30, 255, 40, 50, 60, 255, 40, 50, 60, 255}},
        {"palette, 4 bits",
         withPalette(png(5, 1, PngColour::Palette, 4, {3, 2, 1, 0, 3}), palette),
         {200, 210, 220, 255, 70, 80,  90,  255, 40,  50,
          60,  255, 10,  20,  30, 255, 200, 210, 220, 255}},
        // 16 bits: the nearest 8-bit value, v / 257 rounded, which the high byte alone is not:
        // 0x00FF is 0.99, 0x01FF 1.99, 0xFE01 253.0, 0x7FFF 127.49, 0x807F 127.99.
        {"RGBA, 16 bits",
         png(2, 1, PngColour::Rgba, 16,
             {0x00FF, 0x01FF, 0xFE01, 0xFFFF, 0x7FFF, 0x0000, 0x8000, 0x807F}),
         {1, 2, 253, 255, 127, 0, 128, 128}},
        {"RGB, 16 bits",
         png(1, 1, PngColour::Rgb, 16, {0xFFFF, 0x00FF, 0x1234}),
         {255, 1, 18, 255}},
        {"grey, 16 bits, with a transparent level",
         withTransparency(png(2, 1, PngColour::Grey, 16, {0x01FF, 0x4000}), {0x40, 0x00}),
         {2, 2, 2, 255, 64, 64, 64, 0}},
        {"grey and alpha, 16 bits",
         png(1, 1, PngColour::GreyAlpha, 16, {0x00FF, 0x01FF}),
         {1, 1, 1, 2}},
        // No gamma is applied, whatever the file says: the samples are those the window's
        // readers give.
        {"with gamma and chromaticities",
         withChunks(png(2, 1, PngColour::Rgb, 8, {64, 128, 192, 10, 20, 30}),
                    {{"gAMA", {0x00, 0x00, 0x55, 0xF0}},  // 0.22
                     {"cHRM", Bytes(32, 0x10)}}),
         {64, 128, 192, 255, 10, 20, 30, 255}},
        {"with sRGB",
         withChunks(png(1, 1, PngColour::Rgb, 8, {1, 100, 250}), {{"sRGB", {0}}}),
         {1, 100, 250, 255}},
    };
}

TEST(PictureFile, EveryKindOfPngGivesItsSamplesAsRgba) {
    for (const PngCase& c : pngCases()) {
        SCOPED_TRACE(c.what);
        const Result<Picture> read = decodePicture(encodePng(c.image), "case.png");
        ASSERT_TRUE(read.ok()) << read.message();
        EXPECT_EQ(read.value().width, c.image.width);
        EXPECT_EQ(read.value().height, c.image.height);
        EXPECT_EQ(read.value().rgba, c.rgba);
    }
}

// An interlaced picture's seven passes come back as one picture, at every size from one pixel
// (where six passes are empty) to sizes whose passes are all of different widths.
TEST(PictureFile, InterlacedPngsComeWholeAtEverySize) {
    for (const PngColour colour : {PngColour::Rgb, PngColour::Palette}) {
        for (const auto& [width, height] :
             std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {9, 10}, {17, 5}}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            PngImage image = png(width, height, colour, colour == PngColour::Palette ? 2 : 8, {});
            Bytes expected;
            for (int i = 0; i < width * height; ++i) {
                if (colour == PngColour::Rgb) {
                    for (int c = 0; c < 3; ++c) {
                        image.samples.push_back(static_cast<std::uint16_t>((i * 7 + c * 50) % 256));
                        expected.push_back(static_cast<std::uint8_t>((i * 7 + c * 50) % 256));
                    }
                } else {
                    image.samples.push_back(static_cast<std::uint16_t>(i % 4));
                    for (int c = 0; c < 3; ++c) {
                        expected.push_back(static_cast<std::uint8_t>(i % 4 * 60 + c));
                    }
                }
                expected.push_back(255);
            }
            if (colour == PngColour::Palette) {
                image.palette = {0, 1, 2, 60, 61, 62, 120, 121, 122, 180, 181, 182};
            }
            image.interlaced = true;
            const Result<Picture> read = decodePicture(encodePng(image), "interlaced.png");
            ASSERT_TRUE(read.ok()) << read.message();
            EXPECT_EQ(read.value().rgba, expected);
        }
    }
}

// --- JPEG, made with libjpeg ---

// A smooth picture: red across, green down, blue fixed.
constexpr int kGradientWidth = 64, kGradientHeight = 48;
Bytes gradientRgb() {
    Bytes rgb;
    for (int y = 0; y < kGradientHeight; ++y) {
        for (int x = 0; x < kGradientWidth; ++x) {
            rgb.insert(rgb.end(),
                       {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5), 128});
        }
    }
    return rgb;
}

// The largest difference of a channel between the decoded RGBA and the samples (RGB or grey);
// alpha must be 255.
int largestDifference(const Picture& picture, const Bytes& samples, int channels) {
    int largest = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(picture.width) * picture.height; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int expected = samples[i * channels + (channels == 1 ? 0 : c)];
            largest = std::max(largest, std::abs(picture.rgba[i * 4 + c] - expected));
        }
        if (picture.rgba[i * 4 + 3] != 255) return 1000;
    }
    return largest;
}

TEST(PictureFile, JpegsComeBackWithinTheirTolerance) {
    const Bytes flat = [] {
        Bytes rgb;
        for (int i = 0; i < 40 * 24; ++i) rgb.insert(rgb.end(), {200, 100, 50});
        return rgb;
    }();
    const Bytes gradient = gradientRgb();
    const Bytes grey = [] {
        Bytes samples;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 50; ++x) samples.push_back(static_cast<std::uint8_t>(x * 5));
        }
        return samples;
    }();
    struct Case {
        const char* what;
        int width, height;
        const Bytes& samples;
        JpegMaking making;
        int tolerance;
    };
    const Case cases[] = {
        {"flat colour", 40, 24, flat, {}, 3},
        {"gradient", kGradientWidth, kGradientHeight, gradient, {}, 8},
        {"progressive gradient", kGradientWidth, kGradientHeight, gradient, {JCS_RGB, true}, 8},
        {"greyscale", 50, 30, grey, {JCS_GRAYSCALE}, 4},
        {"progressive greyscale", 50, 30, grey, {JCS_GRAYSCALE, true}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<Picture> read =
            decodePicture(encodeJpeg(c.width, c.height, c.samples, c.making), "photo.jpg");
        ASSERT_TRUE(read.ok()) << read.message();
        ASSERT_EQ(read.value().width, c.width);
        ASSERT_EQ(read.value().height, c.height);
        EXPECT_LE(
            largestDifference(read.value(), c.samples, c.making.input == JCS_GRAYSCALE ? 1 : 3),
            c.tolerance);
    }
}

// A least width lets a wide JPEG be decoded at the smallest of 1/2, 1/4 and 1/8 that keeps it;
// a narrower one, or none, keeps the picture's own size.
TEST(PictureFile, AJpegIsDecodedSmallerOnlyDownToTheLeastWidth) {
    const Bytes jpeg = encodeJpeg(kGradientWidth, kGradientHeight, gradientRgb());
    struct Case {
        std::int32_t leastWidth;
        std::int32_t width, height;
    };
    for (const Case c :
         {Case{0, 64, 48}, Case{1000, 64, 48}, Case{64, 64, 48}, Case{33, 64, 48}, Case{32, 32, 24},
          Case{17, 32, 24}, Case{16, 16, 12}, Case{9, 16, 12}, Case{8, 8, 6}, Case{1, 8, 6}}) {
        SCOPED_TRACE(c.leastWidth);
        const Result<Picture> read = decodePicture(jpeg, "photo.jpg", {c.leastWidth});
        ASSERT_TRUE(read.ok()) << read.message();
        EXPECT_EQ(read.value().width, c.width);
        EXPECT_EQ(read.value().height, c.height);
    }
    // PNGs are always read whole.
    const Result<Picture> png = decodePicture(
        encodePng(PngImage{
            64, 1, PngColour::Grey, 8, false, std::vector<std::uint16_t>(64, 9), {}, {}, {}}),
        "wide.png", {8});
    ASSERT_TRUE(png.ok()) << png.message();
    EXPECT_EQ(png.value().width, 64);
}

TEST(PictureFile, CmykJpegsAreRefusedWithTheReason) {
    const Bytes cmyk(16 * 8 * 4, 100);
    const Result<Picture> read = decodePicture(encodeJpeg(16, 8, cmyk, {JCS_CMYK}), "print.jpg");
    EXPECT_EQ(describe(read),
              "print.jpg: the JPEG's colours are CMYK, for print, which telvar does not read; save "
              "it as RGB");
}

// --- Refusals ---

Bytes smallPng() {
    PngImage image = png(6, 4, PngColour::Rgb, 8, {});
    for (int i = 0; i < 6 * 4 * 3; ++i) image.samples.push_back(static_cast<std::uint16_t>(i));
    return encodePng(image);
}

// Every cut of a whole file, from the first byte that tells its kind to one byte short of the
// end, is refused as cut short: never a picture in part, never anything else.
TEST(PictureFile, EveryCutOfAFileIsRefusedAsCutShort) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t signature;
        const char* reason;
    };
    const Case cases[] = {
        {"small.png", smallPng(), 8, "small.png: the PNG is cut short"},
        {"small.jpg",
         encodeJpeg(kGradientWidth, kGradientHeight, gradientRgb(), {JCS_RGB, false, 50}), 3,
         "small.jpg: the JPEG is cut short"},
        {"progressive.jpg",
         encodeJpeg(kGradientWidth, kGradientHeight, gradientRgb(), {JCS_RGB, true, 50}), 3,
         "progressive.jpg: the JPEG is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(decodePicture(c.bytes, c.name).ok());
        for (std::size_t size = c.signature; size < c.bytes.size(); ++size) {
            const Bytes cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(size));
            ASSERT_EQ(describe(decodePicture(cut, c.name)), c.reason) << "cut to " << size;
        }
    }
}

// A header that claims more pixels than are ever taken in is refused from the header alone:
// with the few image data after it, reading on would find them missing.
TEST(PictureFile, OversizedPicturesAreRefusedFromTheirHeader) {
    auto pngClaiming = [](std::uint32_t width, std::uint32_t height) {
        Bytes bytes = pngSignature();
        appendPngChunk(bytes, "IHDR", pngHeaderData(width, height, 8, PngColour::Rgba, false));
        appendPngChunk(bytes, "IDAT", testing_support::storedZlib(Bytes{0, 1, 2, 3, 4}));
        appendPngChunk(bytes, "IEND", {});
        return bytes;
    };
    // The JPEG's SOF0 holds its height and width at bytes 5-8 after the marker.
    auto jpegClaiming = [](std::uint16_t width, std::uint16_t height) {
        Bytes bytes = encodeJpeg(16, 8, Bytes(16 * 8 * 3, 50));
        for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
                bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
                bytes[i + 6] = static_cast<std::uint8_t>(height);
                bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
                bytes[i + 8] = static_cast<std::uint8_t>(width);
                break;
            }
        }
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"huge.png", pngClaiming(9000, 9000),
         "huge.png: the picture is 9000 x 9000 pixels; at most 64 megapixels are read"},
        {"strip.png", pngClaiming(2'000'000, 40),
         "strip.png: the picture is 2000000 x 40 pixels; at most 64 megapixels are read"},
        {"widest.png", pngClaiming(0x7FFFFFFF, 0x7FFFFFFF),
         "widest.png: the picture is 2147483647 x 2147483647 pixels; at most 64 megapixels are "
         "read"},
        {"huge.jpg", jpegClaiming(9000, 9000),
         "huge.jpg: the picture is 9000 x 9000 pixels; at most 64 megapixels are read"},
        {"just-over.jpg", jpegClaiming(8000, 8001),
         "just-over.jpg: the picture is 8000 x 8001 pixels; at most 64 megapixels are read"},
        // Just within: read on, until the claimed rows are found missing.
        {"just-within.png", pngClaiming(8000, 8000),
         "just-within.png: the PNG is damaged (Not enough image data)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(decodePicture(c.bytes, c.name)), c.reason);
    }
}

TEST(PictureFile, DamagedAndForeignFilesAreRefusedWithTheDecodersReason) {
    const Bytes good = smallPng();
    // IHDR's CRC is bytes 29-32.
    Bytes badCrc = good;
    badCrc[30] ^= 0x40;
    // The stored block's NLEN (after IDAT's length, type and the two zlib header bytes, and
    // the block's own header byte and LEN) no longer matches LEN.
    Bytes badBlock = smallPng();
    std::size_t idat = 0;
    for (std::size_t i = 8; i + 4 < badBlock.size(); ++i) {
        if (std::string(badBlock.begin() + static_cast<std::ptrdiff_t>(i),
                        badBlock.begin() + static_cast<std::ptrdiff_t>(i + 4)) == "IDAT") {
            idat = i + 4;
            break;
        }
    }
    ASSERT_NE(idat, 0u);
    badBlock[idat + 5] ^= 0x01;
    // Fix the chunk's CRC so that the damage is found in the data, not in the chunk.
    {
        const std::uint32_t length = static_cast<std::uint32_t>(badBlock[idat - 8]) << 24 |
                                     badBlock[idat - 7] << 16 | badBlock[idat - 6] << 8 |
                                     badBlock[idat - 5];
        const std::uint32_t crc =
            crc32(std::span<const std::uint8_t>(badBlock).subspan(idat - 4, length + 4));
        for (int i = 0; i < 4; ++i) {
            badBlock[idat + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        }
    }
    // A marker in the middle of the entropy-coded data ends the scan early.
    const Bytes jpeg = encodeJpeg(kGradientWidth, kGradientHeight, gradientRgb());
    Bytes markerInData = jpeg;
    std::size_t scan = 0;
    for (std::size_t i = 0; i + 1 < markerInData.size(); ++i) {
        if (markerInData[i] == 0xFF && markerInData[i + 1] == 0xDA) scan = i;
    }
    ASSERT_NE(scan, 0u);
    const std::size_t middle = scan + (markerInData.size() - scan) / 2;
    markerInData[middle] = 0xFF;
    markerInData[middle + 1] = 0xC4;
    // 12-bit samples, which this libjpeg does not decode.
    Bytes twelveBits = jpeg;
    for (std::size_t i = 0; i + 4 < twelveBits.size(); ++i) {
        if (twelveBits[i] == 0xFF && twelveBits[i + 1] == 0xC0) {
            twelveBits[i + 4] = 12;
            break;
        }
    }
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"crc.png", badCrc, "crc.png: the PNG is damaged (IHDR: CRC error)"},
        {"block.png", badBlock,
         "block.png: the PNG is damaged (IDAT: invalid stored block lengths)"},
        {"marker.jpg", markerInData,
         "marker.jpg: the JPEG is damaged (Corrupt JPEG data: premature end of data segment)"},
        {"deep.jpg", twelveBits,
         "deep.jpg: the JPEG is damaged (Unsupported JPEG data precision 12)"},
        {"notes.txt", Bytes{'h', 'e', 'l', 'l', 'o'}, "notes.txt: it is not a PNG or JPEG picture"},
        {"empty", Bytes{}, "empty: it is not a PNG or JPEG picture"},
        {"signature.png", pngSignature(), "signature.png: the PNG is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(decodePicture(c.bytes, c.name)), c.reason);
    }
}

}  // namespace
}  // namespace telvar
