/*
 * Encodes a surface through libpng, as palette indices when it has at most 256 colours and as RGB
 * otherwise. A first pass over the pixels fills a PaletteIndex, whose size sets the bit depth; a
 * second pass packs and writes the rows, looking up the same PaletteIndex. It therefore has to
 * know every colour before the first row is packed. Errors inside libpng leave their text in the
 * PngJob and jump back to writePng, and encodePng then frees the libpng structures on either
 * outcome.
 */
#include "cli/png_writer.h"

#include <png.h>

#include <array>
#include <csetjmp>

namespace telvar {
namespace {

constexpr std::size_t kMaxPaletteColours = 256;

// Maps colours to palette indices. A small direct-mapped cache answers almost every pixel in a
// few instructions; the palette is searched only on a miss.
class PaletteIndex {
  public:
    // Adds colours as they are first met; false once a 257th colour shows up.
    bool add(Colour c) {
        // Only palette colours are ever put in the cache, so a hit proves the colour is already
        // there.
        if (cachedColour_[slotOf(c)] == c) return true;
        // A colour pushed out of its slot by another is still in the palette; find puts it back in
        // the cache.
        if (find(c) >= 0) return true;
        if (palette_.size() == kMaxPaletteColours) return false;
        palette_.push_back(c);
        remember(c, static_cast<std::uint8_t>(palette_.size() - 1));
        return true;
    }

    // Index of a colour already added.
    std::uint8_t indexOf(Colour c) {
        // The colour must have been added: find's -1 for an unknown one would become index 255.
        const std::size_t slot = slotOf(c);
        if (cachedColour_[slot] == c) return cachedIndex_[slot];
        return static_cast<std::uint8_t>(find(c));
    }

    const std::vector<Colour>& palette() const { return palette_; }

  private:
    static constexpr std::size_t kSlots = 1024;
    // Bits 24-31 of a pixel are always 0, so this never matches a real colour.
    static constexpr Colour kNoColour = 0xFF000000u;

    // Keeps the top 10 bits of the 32-bit product, a slot from 0 to 1023, so the shift and kSlots
    // must change together. Colour 1, for example, falls in slot 632.
    static std::size_t slotOf(Colour c) { return (c * 0x9E3779B1u) >> 22; }

    int find(Colour c) {
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            if (palette_[i] == c) {
                remember(c, static_cast<std::uint8_t>(i));
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    void remember(Colour c, std::uint8_t index) {
        cachedColour_[slotOf(c)] = c;
        cachedIndex_[slotOf(c)] = index;
    }

    std::vector<Colour> palette_;
    // Zeroed slots would look like cached black, and add would then accept black without putting
    // it in the palette.
    std::array<Colour, kSlots> cachedColour_ = filledWith(kNoColour);
    std::array<std::uint8_t, kSlots> cachedIndex_{};

    static std::array<Colour, kSlots> filledWith(Colour c) {
        std::array<Colour, kSlots> a;
        a.fill(c);
        return a;
    }
};

// The surface's colours in order of first appearance, or false when there are more than 256.
bool collectColours(const Surface& surface, PaletteIndex& index) {
    const Colour* pixel = surface.pixels.get();
    for (std::size_t i = 0, n = surface.pixelCount(); i < n; ++i) {
        // Stops at the first colour too many; the 256 collected by then go unused, as encodePng
        // turns to RGB.
        if (!index.add(pixel[i])) return false;
    }
    return true;
}

void appendToBuffer(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output is memory, so there is nothing to flush.
void flushNothing(png_structp) {}

void recordError(png_structp png, png_const_charp message) {
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    *reason = message;
    // libpng requires that an error handler never return. The message is copied before the jump,
    // which makes setjmp in writePng return 1.
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Everything libpng touches lives here, so that the function holding setjmp has no object
// with a destructor of its own between setjmp and a longjmp.
struct PngJob {
    explicit PngJob(const Surface& source) : surface(source) {}
    const Surface& surface;
    const std::vector<Colour>* palette = nullptr;  // null: write RGB
    int bitDepth = 8;
    std::vector<std::uint8_t> rowBuffer;
    std::vector<std::uint8_t> out;
    std::string reason;
};

// A null lookup means RGB. The row buffer must already have the size for the chosen format, as
// nothing is checked here.
void packRow(PngJob& job, PaletteIndex* lookup, std::int32_t y) {
    const Colour* src = job.surface.row(y);
    std::uint8_t* dst = job.rowBuffer.data();
    const std::int32_t width = job.surface.width;
    if (!lookup) {
        for (std::int32_t x = 0; x < width; ++x) {
            dst[3 * x] = static_cast<std::uint8_t>(src[x]);
            dst[3 * x + 1] = static_cast<std::uint8_t>(src[x] >> 8);
            dst[3 * x + 2] = static_cast<std::uint8_t>(src[x] >> 16);
        }
    } else if (job.bitDepth == 4) {
        std::int32_t x = 0;
        for (; x + 1 < width; x += 2) {
            // The left pixel takes the high four bits: indices 3 and 10 make 0x3A.
            dst[x / 2] = static_cast<std::uint8_t>(lookup->indexOf(src[x]) << 4 |
                                                   lookup->indexOf(src[x + 1]));
        }
        // An odd width leaves one pixel, with the low four bits 0. At width 5 the loop fills bytes
        // 0 and 1 and this fills byte 2, which is why encodePng rounds the row size up.
        if (x < width) dst[x / 2] = static_cast<std::uint8_t>(lookup->indexOf(src[x]) << 4);
    } else {
        for (std::int32_t x = 0; x < width; ++x) dst[x] = lookup->indexOf(src[x]);
    }
}

bool writePng(PngJob& job, png_structp png, png_infop info, PaletteIndex* lookup) {
    // Returns 0 when set and 1 after an error in any libpng call below, so it has to come before
    // them all.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &job.out, appendToBuffer, flushNothing);
    // Long runs of a few colours: unfiltered rows compress well and fast.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 6);
    const int colourType = job.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.surface.width),
                 static_cast<png_uint_32>(job.surface.height), job.bitDepth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (job.palette) {
        std::array<png_color, kMaxPaletteColours> entries{};
        for (std::size_t i = 0; i < job.palette->size(); ++i) {
            const Colour c = (*job.palette)[i];
            entries[i] = {static_cast<png_byte>(c), static_cast<png_byte>(c >> 8),
                          static_cast<png_byte>(c >> 16)};
        }
        // libpng copies the entries, so the array may end with this block.
        png_set_PLTE(png, info, entries.data(), static_cast<int>(job.palette->size()));
    }
    png_write_info(png, info);
    for (std::int32_t y = 0; y < job.surface.height; ++y) {
        packRow(job, lookup, y);
        png_write_row(png, job.rowBuffer.data());
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

PngEncoding encodePng(const Surface& surface) {
    PngEncoding result;
    PaletteIndex colours;
    const bool fits = collectColours(surface, colours);

    PngJob job(surface);
    std::size_t rowBytes = static_cast<std::size_t>(surface.width) * 3;
    if (fits) {
        // Points into colours, which must stay alive and unchanged until writing is over.
        job.palette = &colours.palette();
        job.bitDepth = colours.palette().size() <= 16 ? 4 : 8;
        rowBytes = job.bitDepth == 4 ? (static_cast<std::size_t>(surface.width) + 1) / 2
                                     : static_cast<std::size_t>(surface.width);
    }
    job.rowBuffer.resize(rowBytes);
    job.out.reserve(surface.pixelCount() / 16);

    // libpng keeps the address of job.reason, so job must not move before the structure is
    // destroyed.
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &job.reason, recordError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Also frees png when only the info structure could not be made.
        png_destroy_write_struct(&png, nullptr);
        result.reason = "cannot start the PNG encoder (out of memory)";
        return result;
    }
    const bool written = writePng(job, png, info, fits ? &colours : nullptr);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        result.reason = "PNG encoding failed: " + job.reason;
        return result;
    }
    result.ok = true;
    result.bytes = std::move(job.out);
    return result;
}

}  // namespace telvar
