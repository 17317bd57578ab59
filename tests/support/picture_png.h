// Test helper: a small PNG writer with no zlib, so that the tests of every build (the Windows one
// too) can make the pictures they read. The image data go in stored deflate blocks, unfiltered;
// the chunks carry their CRC-32 (base/crc32.h) and the zlib stream its Adler-32. Any colour type
// at any bit depth PNG allows, a palette with transparency, a transparent colour, Adam7
// interlacing, and extra chunks placed before the image data (gAMA, sRGB, ...). Header only,
// standard C++.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/crc32.h"

namespace telvar::testing_support {

// PNG's colour types.
enum class PngColour : std::uint8_t {
    Grey = 0,
    Rgb = 2,
    Palette = 3,
    GreyAlpha = 4,
    Rgba = 6,
};

inline constexpr int pngChannels(PngColour colour) {
    switch (colour) {
        case PngColour::Grey:
        case PngColour::Palette:
            return 1;
        case PngColour::GreyAlpha:
            return 2;
        case PngColour::Rgb:
            return 3;
        case PngColour::Rgba:
            return 4;
    }
    return 0;
}

struct PngChunk {
    std::string type;  // four letters, e.g. "gAMA"
    std::vector<std::uint8_t> data;
};

struct PngImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    PngColour colour = PngColour::Rgba;
    int bitDepth = 8;  // 1, 2, 4, 8 or 16, as PNG allows for the colour type
    bool interlaced = false;
    // width x height x channels sample values, row-major, each below 2^bitDepth; palette
    // indices for a palette image.
    std::vector<std::uint16_t> samples;
    std::vector<std::uint8_t> palette;       // R, G, B of each entry (PLTE)
    std::vector<std::uint8_t> transparency;  // the tRNS chunk's data as PNG stores it
    std::vector<PngChunk> chunksBeforeData;  // written after IHDR (and PLTE, tRNS)
};

inline void appendBigEndian32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A chunk: length, type, data and the CRC-32 of type and data.
inline void appendPngChunk(std::vector<std::uint8_t>& bytes, const std::string& type,
                           std::span<const std::uint8_t> data) {
    appendBigEndian32(bytes, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = bytes.size();
    bytes.insert(bytes.end(), type.begin(), type.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    appendBigEndian32(bytes, telvar::crc32(std::span<const std::uint8_t>(bytes).subspan(typeAt)));
}

inline std::vector<std::uint8_t> pngSignature() {
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

// IHDR's 13 bytes.
inline std::vector<std::uint8_t> pngHeaderData(std::uint32_t width, std::uint32_t height,
                                               int bitDepth, PngColour colour, bool interlaced) {
    std::vector<std::uint8_t> data;
    appendBigEndian32(data, width);
    appendBigEndian32(data, height);
    data.push_back(static_cast<std::uint8_t>(bitDepth));
    data.push_back(static_cast<std::uint8_t>(colour));
    data.push_back(0);  // deflate
    data.push_back(0);  // adaptive filtering
    data.push_back(interlaced ? 1 : 0);
    return data;
}

// The bytes as a zlib stream of stored blocks.
inline std::vector<std::uint8_t> storedZlib(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> stream{0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t size = std::min<std::size_t>(bytes.size() - at, 65535);
        const bool last = at + size == bytes.size();
        stream.push_back(last ? 1 : 0);
        stream.push_back(static_cast<std::uint8_t>(size));
        stream.push_back(static_cast<std::uint8_t>(size >> 8));
        stream.push_back(static_cast<std::uint8_t>(~size));
        stream.push_back(static_cast<std::uint8_t>(~size >> 8));
        stream.insert(stream.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    } while (at < bytes.size());
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    appendBigEndian32(stream, b << 16 | a);
    return stream;
}

// The filtered (filter type 0) rows of the pixels in columns x0, x0 + dx, ... and rows
// y0, y0 + dy, ...: the whole image, or one pass of Adam7.
inline void appendPngRows(std::vector<std::uint8_t>& rows, const PngImage& image, int x0, int y0,
                          int dx, int dy) {
    const int channels = pngChannels(image.colour);
    if (x0 >= image.width || y0 >= image.height) return;  // an empty pass has no rows
    for (int y = y0; y < image.height; y += dy) {
        rows.push_back(0);
        int bits = 0;
        std::uint8_t pending = 0;
        for (int x = x0; x < image.width; x += dx) {
            for (int c = 0; c < channels; ++c) {
                const std::uint16_t sample =
                    image.samples[(static_cast<std::size_t>(y) * image.width + x) * channels + c];
                if (image.bitDepth == 16) {
                    rows.push_back(static_cast<std::uint8_t>(sample >> 8));
                    rows.push_back(static_cast<std::uint8_t>(sample));
                } else if (image.bitDepth == 8) {
                    rows.push_back(static_cast<std::uint8_t>(sample));
                } else {
                    pending = static_cast<std::uint8_t>(pending << image.bitDepth | sample);
                    bits += image.bitDepth;
                    if (bits == 8) {
                        rows.push_back(pending);
                        pending = 0;
                        bits = 0;
                    }
                }
            }
        }
        if (bits > 0) rows.push_back(static_cast<std::uint8_t>(pending << (8 - bits)));
    }
}

// The image's raw (decompressed) data: its rows, or its seven Adam7 passes one after the other.
inline std::vector<std::uint8_t> pngImageData(const PngImage& image) {
    std::vector<std::uint8_t> rows;
    if (!image.interlaced) {
        appendPngRows(rows, image, 0, 0, 1, 1);
        return rows;
    }
    static constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& pass : kPasses) appendPngRows(rows, image, pass[0], pass[1], pass[2], pass[3]);
    return rows;
}

inline std::vector<std::uint8_t> encodePng(const PngImage& image) {
    std::vector<std::uint8_t> bytes = pngSignature();
    appendPngChunk(bytes, "IHDR",
                   pngHeaderData(static_cast<std::uint32_t>(image.width),
                                 static_cast<std::uint32_t>(image.height), image.bitDepth,
                                 image.colour, image.interlaced));
    if (!image.palette.empty()) appendPngChunk(bytes, "PLTE", image.palette);
    if (!image.transparency.empty()) appendPngChunk(bytes, "tRNS", image.transparency);
    for (const PngChunk& chunk : image.chunksBeforeData) {
        appendPngChunk(bytes, chunk.type, chunk.data);
    }
    appendPngChunk(bytes, "IDAT", storedZlib(pngImageData(image)));
    appendPngChunk(bytes, "IEND", {});
    return bytes;
}

// An 8-bit RGBA PNG of the pixels (R, G, B, A bytes, row-major).
inline std::vector<std::uint8_t> encodeRgbaPng(std::int32_t width, std::int32_t height,
                                               std::span<const std::uint8_t> rgba) {
    PngImage image{width, height, PngColour::Rgba, 8, false, {}, {}, {}, {}};
    image.samples.assign(rgba.begin(), rgba.end());
    return encodePng(image);
}

}  // namespace telvar::testing_support
