#include "formats/grid_png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/grid_row.h"

namespace telvar {
namespace {

constexpr std::size_t kMaxPaletteColours = 256;
constexpr std::size_t kIdatSize = 1 << 16;  // deflated bytes per IDAT chunk

// The looks of the first `rows` cell rows in pixel colours, in reading order.
std::vector<CellLook> cellLooks(const CellGrid& grid, int rows) {
    std::vector<CellLook> looks(static_cast<std::size_t>(rows) * kShownColumns);
    CellLook carry{};
    for (int row = 0; row < rows; ++row) {
        CellLook* rowLooks = looks.data() + static_cast<std::size_t>(row) * kShownColumns;
        forEachLook(grid, row, carry,
                    [rowLooks](int column, const CellLook& look) { rowLooks[column] = look; });
    }
    return looks;
}

// The PNG's palette: the colours the cells show, in order of first appearance, and each cell's
// background and foreground indices; false past 256 colours. The blank glyph shows only its
// background; the other shades and every kept character show both colours. `kept` is the
// grid's, which is in the same reading order as `looks`.
bool indexColours(const std::vector<CellLook>& looks, const std::uint8_t* kept,
                  std::vector<Colour>& palette, std::vector<std::array<std::uint8_t, 2>>& indices) {
    std::unordered_map<Colour, std::uint8_t> indexOf;
    auto index = [&](Colour colour, std::uint8_t& out) {
        const auto found = indexOf.find(colour);
        if (found != indexOf.end()) {
            out = found->second;
            return true;
        }
        if (palette.size() == kMaxPaletteColours) return false;
        out = static_cast<std::uint8_t>(palette.size());
        indexOf.emplace(colour, out);
        palette.push_back(colour);
        return true;
    };
    indices.resize(looks.size());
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
        const bool showsForeground = look.shade != 0 || kept[i] != 0;
        if (showsForeground && look.foreground != lastForeground) {
            if (!index(look.foreground, last[1])) return false;
            lastForeground = look.foreground;
        }
        indices[i] = {last[0], showsForeground ? last[1] : last[0]};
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
            const int shift = 8 - kBitsPerPixel * (1 + x % kPixelsPerByte);  // leftmost highest
            bytes[static_cast<std::size_t>(x / kPixelsPerByte)] |=
                static_cast<std::uint8_t>(((1u << kBitsPerPixel) - 1) << shift);
        }
        masks[bits] = std::bit_cast<Word>(bytes);
    }
    return masks;
}

constexpr auto kMasks4 = pixelMasks<std::uint32_t, 4>();
constexpr auto kMasks8 = pixelMasks<std::uint64_t, 8>();

// The kind of PNG the grid becomes.
struct PngLayout {
    int rows = 0;  // cell rows
    int bitDepth = 8;
    bool rgb = false;
    std::size_t lineBytes = 0;  // packed pixels of one line
};

// One pixel line of a cell row: glyph row y of every cell, a kept character's or the shade's.
void packLine(const PngLayout& layout, const CellLook* looks, const std::uint8_t* kept,
              const std::array<std::uint8_t, 2>* indices, int y, std::uint8_t* out) {
    if (layout.rgb) {
        for (int column = 0; column < kShownColumns; ++column, out += 3 * kCellWidth) {
            const CellLook& look = looks[column];
            const std::uint8_t bits = shownGlyph(look, kept[column])[y];
            for (int x = 0; x < kCellWidth; ++x) {
                const Colour c = (bits & (0x80 >> x)) ? look.foreground : look.background;
                out[3 * x] = static_cast<std::uint8_t>(c);
                out[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
                out[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
            }
        }
        return;
    }
    for (int column = 0; column < kShownColumns; ++column) {
        const std::uint8_t bits = shownGlyph(looks[column], kept[column])[y];
        const auto [background, foreground] = indices[column];
        if (layout.bitDepth == 4) {
            const std::uint32_t b = background * 0x11111111u;
            const std::uint32_t f = foreground * 0x11111111u;
            const std::uint32_t word = b ^ ((b ^ f) & kMasks4[bits]);
            std::memcpy(out + 4 * column, &word, sizeof word);
        } else {
            const std::uint64_t b = background * 0x0101010101010101ull;
            const std::uint64_t f = foreground * 0x0101010101010101ull;
            const std::uint64_t word = b ^ ((b ^ f) & kMasks8[bits]);
            std::memcpy(out + 8 * column, &word, sizeof word);
        }
    }
}

void appendToBuffer(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

void recordError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Everything the encoding touches lives here, so that the function holding setjmp has no object
// with a destructor of its own between setjmp and a longjmp.
struct PngJob {
    const CellGrid* grid = nullptr;
    PngLayout layout;
    std::vector<CellLook> looks;
    std::vector<Colour> palette;
    std::vector<std::array<std::uint8_t, 2>> indices;
    std::vector<std::uint8_t> distinctLines;  // the distinct lines of one cell row
    std::vector<std::uint8_t> out;
    std::string reason;
};

bool writePng(PngJob& job, png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &job.out, appendToBuffer, flushNothing);
    // Runs of a few colours: unfiltered rows deflate well and fast.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, kPngDeflateLevel);
    png_set_compression_mem_level(png, kPngDeflateMemLevel);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_set_compression_buffer_size(png, kIdatSize);
    const PngLayout& layout = job.layout;
    png_set_IHDR(png, info, kCanvasWidth, static_cast<png_uint_32>(layout.rows * kCellHeight),
                 layout.bitDepth, layout.rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (!layout.rgb) {
        std::array<png_color, kMaxPaletteColours> entries{};
        for (std::size_t i = 0; i < job.palette.size(); ++i) {
            const Colour c = job.palette[i];
            entries[i] = {static_cast<png_byte>(c), static_cast<png_byte>(c >> 8),
                          static_cast<png_byte>(c >> 16)};
        }
        png_set_PLTE(png, info, entries.data(), static_cast<int>(job.palette.size()));
    }
    png_write_info(png, info);
    // One cell row at a time: its distinct lines packed once, each written for every glyph row
    // that shows it; a row with kept characters line by line.
    for (int row = 0; row < layout.rows; ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * kShownColumns;
        const std::uint8_t* kept = keptRow(*job.grid, row);
        if (keepsAny(kept)) {
            for (int y = 0; y < kCellHeight; ++y) {
                packLine(layout, job.looks.data() + first, kept, job.indices.data() + first, y,
                         job.distinctLines.data());
                png_write_row(png, job.distinctLines.data());
            }
            continue;
        }
        for (int d = 0; d < kLinePlan.distinctCount; ++d) {
            packLine(layout, job.looks.data() + first, kept, job.indices.data() + first,
                     kLinePlan.glyphRow[d],
                     job.distinctLines.data() + static_cast<std::size_t>(d) * layout.lineBytes);
        }
        for (int y = 0; y < kCellHeight; ++y) {
            png_write_row(png,
                          job.distinctLines.data() +
                              static_cast<std::size_t>(kLinePlan.distinct[y]) * layout.lineBytes);
        }
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> encodeGridPng(const CellGrid& grid, int rows) {
    PngJob job;
    job.grid = &grid;
    PngLayout& layout = job.layout;
    layout.rows = std::clamp(rows, 1, kShownRows);
    job.looks = cellLooks(grid, layout.rows);
    layout.rgb = !indexColours(job.looks, grid.kept.data(), job.palette, job.indices);
    layout.bitDepth = !layout.rgb && job.palette.size() <= 16 ? 4 : 8;
    layout.lineBytes = layout.rgb ? kCanvasWidth * 3u : kCanvasWidth * layout.bitDepth / 8u;
    job.distinctLines.resize(static_cast<std::size_t>(kLinePlan.distinctCount) * layout.lineBytes);
    job.out.reserve(static_cast<std::size_t>(layout.rows) * 1024);

    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &job.reason, recordError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return Status::failure("cannot start the PNG encoder (out of memory)");
    }
    const bool written = writePng(job, png, info);
    png_destroy_write_struct(&png, &info);
    if (!written) return Status::failure("PNG encoding failed: " + job.reason);
    return std::move(job.out);
}

}  // namespace telvar
