// Arbitrary bytes as a project file: loaded as the converter loads it, exported to memory,
// rendered to a PNG straight from the grid and decoded again; every pixel must be the one the
// reference redraw paints. Any difference, crash or sanitizer report is a finding.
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

#include "cli/grid_png.h"
#include "model/ansi_export.h"
#include "model/project_file.h"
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

std::vector<Colour> decode(const std::vector<std::uint8_t>& bytes, int width, int height) {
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
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        finding("the PNG's pixels do not decode");
    }
    std::vector<Colour> pixels(rgb.size() / 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = Colour{rgb[3 * i]} | Colour{rgb[3 * i + 1]} << 8 | Colour{rgb[3 * i + 2]} << 16;
    }
    return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<CellGrid> grid = makeCellGrid();
    const ProjectLoad load = loadProject(memoryFile(data, size), *grid, FileKinds::AnyReadable);
    if (!load.status.ok) finding("a file in memory does not load");
    if (load.fileSize != std::min(size, kProjectFileSize + 1)) finding("wrong size read");

    // Every record starts with ESC.
    static std::vector<std::uint8_t> ansi(kAnsiFileSize);
    encodeAnsiInto(*grid, std::span<std::uint8_t, kAnsiFileSize>(ansi));
    for (std::size_t at = 0; at < kAnsiFileSize; at += kAnsiRecordSize) {
        if (ansi[at] != 0x1B) finding("the export has a malformed record");
    }

    // Only the rows the input reaches can differ from an empty grid's: render those (and one
    // more), so that each input takes little time.
    const int rows = static_cast<int>(
        std::min<std::size_t>(kShownRows, size / (kGridColumns * kProjectRecordSize) + 2));
    const PngEncoding png = encodeGridPng(*grid, rows);
    if (!png.ok) finding("the PNG encoder failed");
    Surface canvas = makeSurface(kCanvasWidth, rows * kCellHeight);
    redrawCanvas(*grid, canvas);
    const std::vector<Colour> pixels = decode(png.bytes, canvas.width, canvas.height);
    if (!std::equal(pixels.begin(), pixels.end(), canvas.pixels.get())) {
        finding("the PNG differs from the redraw");
    }
    return 0;
}
