/*
 * Encodes the top cell rows of a grid directly as PNG bytes, with no full pixel image in between.
 * Each cell is first reduced to a look (a shade and two colours), and the looks decide between
 * palette and RGB pixels. Glyph bits then expand those looks into packed lines, one cell row at a
 * time, which IdatWriter compresses. The chunk helpers and IdatWriter append to the same output
 * vector, so the order of the calls is the order of the chunks: IHDR, PLTE if there is a palette,
 * IDAT, IEND.
 */
#include "cli/grid_png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "render/grid_row.h"

namespace telvar {
namespace {

// A palette index must fit one byte, and PNG allows no more entries than this.
constexpr std::size_t kMaxPaletteColours = 256;
constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int kColourTypeRgb = 2;
constexpr int kColourTypePalette = 3;
constexpr std::size_t kIdatSize = 1 << 16;

// The looks of the first `rows` cell rows in pixel colours, in reading order.
std::vector<CellLook> cellLooks(const CellGrid& grid, int rows) {
    std::vector<CellLook> looks(static_cast<std::size_t>(rows) * kShownColumns);
    // One carry object goes through the calls for all rows, top row first, so the rows must not be
    // taken out of order or given a fresh carry each.
    CellLook carry{};
    for (int row = 0; row < rows; ++row) {
        rowLooks(grid, row, carry,
                 std::span<CellLook, kShownColumns>(
                     looks.data() + static_cast<std::size_t>(row) * kShownColumns, kShownColumns));
    }
    return looks;
}

// Palette indices of the colours the cells show, or false past 256 colours. The blank glyph
// shows only its background; the others show both colours.
bool buildPalette(const std::vector<CellLook>& looks, std::vector<Colour>& palette,
                  std::vector<std::array<std::uint8_t, 2>>& indices) {
    std::unordered_map<Colour, std::uint8_t> indexOf;
    // Finds the colour's index or appends it to the palette. The new index is the size before the
    // append, so the first colour gets 0 and the 256th gets 255.
    auto index = [&](Colour colour, std::uint8_t& out) {
        const auto found = indexOf.find(colour);
        if (found != indexOf.end()) {
            out = found->second;
            return true;
        }
        // Tested only after the search, so a full palette still serves the colours it holds; only
        // a 257th colour fails.
        if (palette.size() == kMaxPaletteColours) return false;
        out = static_cast<std::uint8_t>(palette.size());
        indexOf.emplace(colour, out);
        palette.push_back(colour);
        return true;
    };
    indices.resize(looks.size());
    // All bits set lies outside the 24-bit colours, so the first cell always does a real lookup.
    Colour lastBackground = ~Colour{0};
    Colour lastForeground = ~Colour{0};
    std::array<std::uint8_t, 2> last{};
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const CellLook& look = looks[i];
        // Neighbouring cells mostly share colours: skip the lookup then.
        if (look.background != lastBackground) {
            if (!index(look.background, last[0])) return false;
            lastBackground = look.background;
        }
        // A blank cell's foreground is never seen, so it takes no palette entry and cannot push
        // the image to RGB. It also leaves lastForeground and last[1] as a matching pair.
        if (look.shade != 0 && look.foreground != lastForeground) {
            if (!index(look.foreground, last[1])) return false;
            lastForeground = look.foreground;
        }
        // A blank cell stores its background index twice, so the second index is valid even before
        // any foreground has been met.
        indices[i] = {last[0], look.shade != 0 ? last[1] : last[0]};
    }
    return true;
}

// For each glyph row's bits, the packed pixels of one cell with every set pixel all ones: a
// cell's line is then background ^ ((background ^ foreground) & mask), with the index repeated
// in every pixel of background and foreground. Byte order does not matter: every byte of those
// two words is the same.
template <typename Word, int kBitsPerPixel>
constexpr std::array<Word, 256> pixelMasks() {
    std::array<Word, 256> masks{};
    constexpr int kPixelsPerByte = 8 / kBitsPerPixel;
    for (unsigned bits = 0; bits < 256; ++bits) {
        std::array<std::uint8_t, sizeof(Word)> bytes{};
        for (int x = 0; x < 8; ++x) {
            if ((bits & (0x80u >> x)) == 0) continue;
            // With 4 bits a pixel, x = 0 gives shift 4 and x = 1 gives shift 0, both in byte 0:
            // glyph bits 0xC0 become the bytes FF 00 00 00. With 8 bits the shift is always 0 and
            // each pixel has its own byte.
            const int shift = 8 - kBitsPerPixel * (1 + x % kPixelsPerByte);  // leftmost highest
            bytes[static_cast<std::size_t>(x / kPixelsPerByte)] |=
                static_cast<std::uint8_t>(((1u << kBitsPerPixel) - 1) << shift);
        }
        masks[bits] = std::bit_cast<Word>(bytes);
    }
    return masks;
}

// The word must hold exactly eight pixels: 8 x 4 bits fill 32, 8 x 8 bits fill 64.
constexpr auto kMasks4 = pixelMasks<std::uint32_t, 4>();
constexpr auto kMasks8 = pixelMasks<std::uint64_t, 8>();

struct Image {
    int rows = 0;  // cell rows
    // Bits per palette index, or per channel when rgb is set.
    int bitDepth = 8;
    bool rgb = false;
    std::size_t lineBytes = 0;  // packed pixels of one line, without the filter byte
};

// One pixel line of a cell row, glyph row y of every cell, after its filter byte (none).
void packLine(const Image& image, const CellLook* looks, const std::array<std::uint8_t, 2>* indices,
              int y, std::uint8_t* out) {
    // The indices are not read here: buildPalette gave up partway, so they are incomplete.
    if (image.rgb) {
        for (int column = 0; column < kShownColumns; ++column, out += 3 * kCellWidth) {
            const CellLook& look = looks[column];
            const std::uint8_t bits = kGlyphMasks[static_cast<std::size_t>(look.shade)][y];
            for (int x = 0; x < kCellWidth; ++x) {
                const Colour c = (bits & (0x80 >> x)) ? look.foreground : look.background;
                // Red is the low byte of a colour: 0x00332211 is written as 11 22 33.
                out[3 * x] = static_cast<std::uint8_t>(c);
                out[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
                out[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
            }
        }
        return;
    }
    for (int column = 0; column < kShownColumns; ++column) {
        const std::uint8_t bits = kGlyphMasks[static_cast<std::size_t>(looks[column].shade)][y];
        const auto [background, foreground] = indices[column];
        if (image.bitDepth == 4) {
            // Copies the index into all eight nibbles, which needs an index of at most 15.
            // Background 5 and foreground 2 give 0x55555555 and 0x22222222; glyph bits 0xC0 then
            // make the bytes 22 55 55 55.
            const std::uint32_t b = background * 0x11111111u;
            const std::uint32_t f = foreground * 0x11111111u;
            const std::uint32_t word = b ^ ((b ^ f) & kMasks4[bits]);
            // The filter byte shifts the pixels by one, so out need not be aligned for a word;
            // memcpy allows that.
            std::memcpy(out + 4 * column, &word, sizeof word);
        } else {
            const std::uint64_t b = background * 0x0101010101010101ull;
            const std::uint64_t f = foreground * 0x0101010101010101ull;
            const std::uint64_t word = b ^ ((b ^ f) & kMasks8[bits]);
            std::memcpy(out + 8 * column, &word, sizeof word);
        }
    }
}

// PNG stores its integers with the highest byte first: 0x01020304 goes out as 01 02 03 04.
void putBe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, while the CRC covers type and data. The data must not lie
// inside out, which may reallocate while it grows.
void putChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
              std::size_t size) {
    putBe32(out, static_cast<std::uint32_t>(size));
    // An offset rather than a pointer, since the inserts below can move the vector's storage.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(size + 4));
    putBe32(out, static_cast<std::uint32_t>(crc));
}

// Deflates the filtered lines into IDAT chunks of the PNG as the output buffer fills.
class IdatWriter {
  public:
    // Keeps a reference: the vector must outlive the writer, and nothing else may append to it
    // until the last add has returned.
    explicit IdatWriter(std::vector<std::uint8_t>& png) : png_(png), buffer_(kIdatSize) {}
    ~IdatWriter() {
        if (started_) deflateEnd(&stream_);
    }
    // A copy would share zlib's state, and both destructors would then end it.
    IdatWriter(const IdatWriter&) = delete;
    IdatWriter& operator=(const IdatWriter&) = delete;

    // Must succeed before add is called. The zeroed stream_ selects zlib's own allocator, and
    // window bits of 15 give the zlib wrapper that PNG requires.
    bool start() {
        started_ = deflateInit2(&stream_, kPngDeflateLevel, Z_DEFLATED, 15, kPngDeflateMemLevel,
                                Z_DEFAULT_STRATEGY) == Z_OK;
        stream_.next_out = buffer_.data();
        stream_.avail_out = static_cast<uInt>(buffer_.size());
        return started_;
    }

    // Takes in all of the data before it returns, so the caller may reuse its buffer. The final
    // call, and only that one, passes last.
    bool add(const std::uint8_t* data, std::size_t size, bool last) {
        stream_.next_in = const_cast<std::uint8_t*>(data);
        stream_.avail_in = static_cast<uInt>(size);
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            const int result = deflate(&stream_, flush);
            if (result == Z_STREAM_ERROR) return false;
            if (stream_.avail_out == 0) emit();
            // Before the end, consumed input is enough, as zlib may hold output back. When
            // finishing, output can still be pending after the input is used up, so only
            // Z_STREAM_END ends the loop.
            if (last ? result == Z_STREAM_END : stream_.avail_in == 0) break;
        }
        // Writes the partly filled buffer; if it was emptied just before, emit adds no chunk.
        if (last) emit();
        return true;
    }

  private:
    void emit() {
        const std::size_t size = buffer_.size() - stream_.avail_out;
        if (size > 0) putChunk(png_, "IDAT", buffer_.data(), size);
        stream_.next_out = buffer_.data();
        stream_.avail_out = static_cast<uInt>(buffer_.size());
    }

    std::vector<std::uint8_t>& png_;
    std::vector<std::uint8_t> buffer_;
    z_stream stream_{};
    bool started_ = false;
};

}  // namespace

// On failure ok stays false and reason is set, but bytes may already hold the first chunks, so ok
// has to be tested first.
PngEncoding encodeGridPng(const CellGrid& grid, int rows) {
    PngEncoding result;
    Image image;
    // Zero or negative rows become one, so the loop below always reaches a last row and finishes
    // the stream.
    image.rows = std::clamp(rows, 1, kShownRows);
    const std::vector<CellLook> looks = cellLooks(grid, image.rows);
    std::vector<Colour> palette;
    std::vector<std::array<std::uint8_t, 2>> indices;
    image.rgb = !buildPalette(looks, palette, indices);
    // 16 colours still fit 4 bits; 17 need 8.
    image.bitDepth = !image.rgb && palette.size() <= 16 ? 4 : 8;
    image.lineBytes = image.rgb ? kCanvasWidth * 3u : kCanvasWidth * image.bitDepth / 8u;

    std::vector<std::uint8_t>& png = result.bytes;
    png.reserve(static_cast<std::size_t>(image.rows) * 1024);
    png.insert(png.end(), kSignature.begin(), kSignature.end());
    std::vector<std::uint8_t> header;
    putBe32(header, kCanvasWidth);
    putBe32(header, static_cast<std::uint32_t>(image.rows * kCellHeight));
    header.insert(header.end(),
                  {static_cast<std::uint8_t>(image.bitDepth),
                   static_cast<std::uint8_t>(image.rgb ? kColourTypeRgb : kColourTypePalette), 0, 0,
                   0});  // deflate, adaptive filtering, no interlace
    putChunk(png, "IHDR", header.data(), header.size());
    if (!image.rgb) {
        std::vector<std::uint8_t> entries;
        for (const Colour c : palette) {
            entries.insert(entries.end(),
                           {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                            static_cast<std::uint8_t>(c >> 16)});
        }
        putChunk(png, "PLTE", entries.data(), entries.size());
    }

    IdatWriter idat(png);
    if (!idat.start()) {
        result.reason = "cannot start the PNG encoder (out of memory)";
        return result;
    }
    // One cell row at a time: its distinct lines, each after a filter byte 0 (none), repeated
    // into the 16 lines of the row.
    const std::size_t stride = 1 + image.lineBytes;
    // packLine writes from the second byte of each stride, so the zeros set here remain the filter
    // bytes for every row.
    std::vector<std::uint8_t> distinct(static_cast<std::size_t>(kLinePlan.distinctCount) * stride,
                                       0);
    std::vector<std::uint8_t> block(kCellHeight * stride);
    for (int row = 0; row < image.rows; ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * kShownColumns;
        for (int d = 0; d < kLinePlan.distinctCount; ++d) {
            packLine(image, looks.data() + first, indices.data() + first, kLinePlan.glyphRow[d],
                     distinct.data() + static_cast<std::size_t>(d) * stride + 1);
        }
        for (int y = 0; y < kCellHeight; ++y) {
            // Many lines of a cell row can share one packed line; the copy brings its filter byte
            // along.
            std::memcpy(block.data() + static_cast<std::size_t>(y) * stride,
                        distinct.data() + static_cast<std::size_t>(kLinePlan.distinct[y]) * stride,
                        stride);
        }
        if (!idat.add(block.data(), block.size(), row + 1 == image.rows)) {
            result.reason = "PNG encoding failed: deflate refused the data";
            return result;
        }
    }
    putChunk(png, "IEND", nullptr, 0);
    result.ok = true;
    return result;
}

}  // namespace telvar
