// Arbitrary bytes as a project file, kept characters' trailer and all: loaded as the converter
// loads it, saved again where it was read whole (the same bytes), exported to memory (80,000
// well-formed records), rendered to a PNG straight from the grid and decoded again; every pixel
// must be the one the reference redraw paints. Any difference, crash or sanitizer report is a
// finding.
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "formats/ansi_export.h"
#include "formats/grid_png.h"
#include "formats/project_file.h"
#include "render/canvas_redraw.h"

namespace {

using namespace telvar;

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

// The input as a file in memory, so that it goes through the real loader.
const std::string& memoryFile(const std::uint8_t* data, std::size_t size) {
    static const int fd = ::memfd_create("telvar-fuzz-project", 0);
    static const std::string name = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0) finding("cannot make the file in memory");
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) finding("cannot fill the file in memory");
        done += static_cast<std::size_t>(n);
    }
    return name;
}

// The PNG's pixels as RGB bytes, in a buffer kept from one input to the next: a whole file's
// canvas is 30 MB, which a fresh buffer would fault in page by page every time.
const std::vector<std::uint8_t>& decode(const std::vector<std::uint8_t>& bytes, int width,
                                        int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        finding("the PNG does not decode");
    }
    if (image.width != static_cast<png_uint_32>(width) ||
        image.height != static_cast<png_uint_32>(height)) {
        finding("the PNG has the wrong size");
    }
    image.format = PNG_FORMAT_RGB;
    static std::vector<std::uint8_t> rgb;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        finding("the PNG's pixels do not decode");
    }
    return rgb;
}

// Whether the RGB bytes are the canvas's pixels. Left out of the coverage count: tracing each
// of a whole file's ten million comparisons would cost more than everything else together.
__attribute__((no_sanitize("coverage"))) bool samePixels(const std::vector<std::uint8_t>& rgb,
                                                         const Surface& canvas) {
    const Colour* pixel = canvas.pixels.get();
    for (std::size_t i = 0; i < canvas.pixelCount(); ++i) {
        const Colour colour =
            Colour{rgb[3 * i]} | Colour{rgb[3 * i + 1]} << 8 | Colour{rgb[3 * i + 2]} << 16;
        if (colour != pixel[i]) return false;
    }
    return true;
}

// Whether the 15 bytes are one record of the export: ESC [ 0 ; P2 ; P3 ; 4 b ; 3 f m, with P2 P3
// one of the four pairs the export uses, and a character that is no line end, escape or end of
// file.
__attribute__((no_sanitize("coverage"))) bool wellFormedRecord(const std::uint8_t* r) {
    auto digit = [](std::uint8_t c) { return c >= '0' && c <= '7'; };
    const bool frame = r[0] == 0x1B && r[1] == '[' && r[2] == '0' && r[3] == ';' && r[5] == ';' &&
                       r[7] == ';' && r[8] == '4' && r[10] == ';' && r[11] == '3' && r[13] == 'm';
    const bool brightness = (r[4] == ' ' && (r[6] == '0' || r[6] == '1')) ||
                            (r[4] == '0' && r[6] == '5') || (r[4] == '5' && r[6] == '1');
    const std::uint8_t character = r[14];
    return frame && brightness && digit(r[9]) && digit(r[12]) && character != 0x0D &&
           character != 0x0A && character != 0x1B && character != 0x1A;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Result<ProjectRead> read =
        readProject(Input::file(memoryFile(data, size), FileKinds::AnyReadable));
    if (!read.ok()) finding("a file in memory does not load");
    ProjectRead& project = read.value();
    const InputStart& start = project.size;
    const std::span<const std::uint8_t> input(data, size);
    // A trailer's file is read up to the largest project, any other up to a project's size.
    const bool trailer = hasKeptTrailer(input.first(std::min(size, kLargestProjectFileSize)));
    const std::size_t readLimit = trailer ? kLargestProjectFileSize : kProjectFileSize;
    if (start.bytes.size() != std::min(size, readLimit) || start.goesOn != (size > readLimit) ||
        !std::equal(start.bytes.begin(), start.bytes.end(), data)) {
        finding("wrong size read");
    }
    if (trailer != (project.trailer != KeptTrailer::kNone) || (trailer && !project.complete()) ||
        (trailer && !project.grid)) {
        finding("a trailer read wrongly");
    }
    std::unique_ptr<CellGrid> grid = std::move(project.grid);
    if (!grid) {
        // Bytes that look like ANSI art are not read as a project; decoded here all the same, so
        // that every input reaches the export and the render.
        grid = makeCellGrid();
        decodeProject(start.bytes, *grid);
    } else {
        for (const std::uint8_t kept : grid->kept) {
            if (kept != 0 && (project.trailer != KeptTrailer::kRead || !needsKeeping(kept))) {
                finding("a character kept that the file does not hold");
            }
        }
        // Read whole and well-formed, the project saves as the same bytes.
        const bool wellFormed = project.trailer == KeptTrailer::kRead ||
                                (project.trailer == KeptTrailer::kNone && project.complete());
        if (wellFormed && !std::ranges::equal(encodeProject(*grid), input)) {
            finding("a project read whole saves other bytes");
        }
    }

    static std::vector<std::uint8_t> ansi(kAnsiFileSize);
    encodeAnsiInto(*grid, std::span<std::uint8_t, kAnsiFileSize>(ansi));
    for (std::size_t at = 0; at < kAnsiFileSize; at += kAnsiRecordSize) {
        if (!wellFormedRecord(&ansi[at])) finding("the export has a malformed record");
    }

    // Only the rows the input reaches can differ from an empty grid's: render those (and one
    // more), so that each input takes little time.
    const int rows = static_cast<int>(
        std::min<std::size_t>(kShownRows, size / (kGridColumns * kProjectRecordSize) + 2));
    const Result<std::vector<std::uint8_t>> png = encodeGridPng(*grid, rows);
    if (!png.ok()) finding("the PNG encoder failed");
    // One canvas for every input, cut to the rows rendered (rows follow each other, without
    // padding): made once, so that its pages are not faulted in afresh each time.
    static Surface canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    canvas.height = rows * kCellHeight;
    redrawCanvas(*grid, canvas);
    if (!samePixels(decode(png.value(), canvas.width, canvas.height), canvas)) {
        finding("the PNG differs from the redraw");
    }
    return 0;
}
