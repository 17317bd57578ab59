#include "cli/png_writer.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>

namespace telvar {
namespace {

constexpr std::size_t kMaxPaletteColours = 256;

struct IndexedColours {
    std::vector<Colour> palette;  // at most 256 entries when the surface fits
    bool fits = true;
};

// The surface's distinct colours in order of first appearance, stopping past 256.
IndexedColours collectColours(const Surface& surface) {
    IndexedColours found;
    Colour last = 0;
    bool haveLast = false;
    const Colour* pixel = surface.pixels.get();
    for (std::size_t i = 0, n = surface.pixelCount(); i < n; ++i) {
        const Colour c = pixel[i];
        if (haveLast && c == last) continue;
        last = c;
        haveLast = true;
        bool known = false;
        for (Colour p : found.palette) {
            if (p == c) {
                known = true;
                break;
            }
        }
        if (known) continue;
        if (found.palette.size() == kMaxPaletteColours) {
            found.fits = false;
            found.palette.clear();
            return found;
        }
        found.palette.push_back(c);
    }
    return found;
}

// Index of a colour known to be in the palette; the last hit is tried first since shade
// glyphs alternate between two colours along a row.
struct PaletteLookup {
    const std::vector<Colour>& palette;
    std::array<std::uint8_t, 2> recent{0, 0};

    std::uint8_t indexOf(Colour c) {
        if (palette[recent[0]] == c) return recent[0];
        if (palette[recent[1]] == c) {
            std::swap(recent[0], recent[1]);
            return recent[0];
        }
        std::uint8_t i = 0;
        while (palette[i] != c) ++i;
        recent[1] = recent[0];
        recent[0] = i;
        return i;
    }
};

void appendToBuffer(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

void recordError(png_structp png, png_const_charp message) {
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    *reason = message;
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

void packRow(PngJob& job, PaletteLookup* lookup, std::int32_t y) {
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
        std::memset(dst, 0, job.rowBuffer.size());
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t index = lookup->indexOf(src[x]);
            dst[x / 2] |= (x % 2 == 0) ? static_cast<std::uint8_t>(index << 4) : index;
        }
    } else {
        for (std::int32_t x = 0; x < width; ++x) dst[x] = lookup->indexOf(src[x]);
    }
}

bool writePng(PngJob& job, png_structp png, png_infop info, PaletteLookup* lookup) {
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
    const IndexedColours colours = collectColours(surface);

    PngJob job(surface);
    std::size_t rowBytes = static_cast<std::size_t>(surface.width) * 3;
    if (colours.fits) {
        job.palette = &colours.palette;
        job.bitDepth = colours.palette.size() <= 16 ? 4 : 8;
        rowBytes = job.bitDepth == 4 ? (static_cast<std::size_t>(surface.width) + 1) / 2
                                     : static_cast<std::size_t>(surface.width);
    }
    job.rowBuffer.resize(rowBytes);
    job.out.reserve(surface.pixelCount() / 16);

    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &job.reason, recordError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        result.reason = "cannot start the PNG encoder (out of memory)";
        return result;
    }
    PaletteLookup lookup{colours.palette};
    const bool written = writePng(job, png, info, colours.fits ? &lookup : nullptr);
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
