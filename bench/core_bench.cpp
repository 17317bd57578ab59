// The core's speed, each beside a baseline of the same size doing the same file steps or the
// same memory traffic: a plain fill of the canvas, one bulk write or read of the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "formats/ansi_export.h"
#include "formats/ansi_import.h"
#include "formats/grid_png.h"
#include "formats/project_file.h"
#include "formats/terminal_export.h"
#include "pixels/surface.h"
#include "render/canvas_redraw.h"

namespace telvar {
namespace {

// A painted-looking grid from a fixed seed: every level and random ramps from the palette.
const CellGrid& sampleGrid() {
    static const std::unique_ptr<CellGrid> grid = [] {
        auto g = makeCellGrid();
        const Palette palette = buildPalette();
        std::mt19937 random(20141);
        std::uniform_int_distribution<int> level(0, kHighestLevel);
        std::uniform_int_distribution<int> colour(0, kColourCount - 1);
        for (Cell& cell : g->cells) {
            cell.level = level(random);
            cell.c1 = static_cast<std::int32_t>(palette[colour(random)]);
            cell.c2 = static_cast<std::int32_t>(palette[colour(random)]);
            cell.c3 = static_cast<std::int32_t>(palette[colour(random)]);
            cell.c4 = static_cast<std::int32_t>(palette[colour(random)]);
        }
        return g;
    }();
    return *grid;
}

// The same cells, every one of them keeping a character (any that a cell can keep).
const CellGrid& keptSampleGrid() {
    static const std::unique_ptr<CellGrid> grid = [] {
        auto g = std::make_unique<CellGrid>(sampleGrid());
        std::vector<std::uint8_t> keepable;
        for (int byte = 0; byte < 256; ++byte) {
            if (needsKeeping(static_cast<std::uint8_t>(byte))) keepable.push_back(byte & 0xFF);
        }
        std::mt19937 random(20142);
        for (std::uint8_t& kept : g->kept) kept = keepable[random() % keepable.size()];
        return g;
    }();
    return *grid;
}

std::filesystem::path benchFile(const char* name) {
    return std::filesystem::temp_directory_path() / name;
}

void BM_CanvasFill(benchmark::State& state) {
    Surface canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    Colour colour = 0x575757;
    for (auto _ : state) {
        Drawing drawing(canvas);
        drawing.fillRect({0, 0, kCanvasWidth, kCanvasHeight}, colour);
        drawing.end();
        colour ^= 0xFFFFFF;  // a different value each time, so no pass can be skipped
        benchmark::DoNotOptimize(canvas.pixels.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(canvas.pixelCount() * sizeof(Colour)));
}
BENCHMARK(BM_CanvasFill)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state) {
    const CellGrid& grid = sampleGrid();
    Surface canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    for (auto _ : state) {
        redrawCanvas(grid, canvas);
        benchmark::DoNotOptimize(canvas.pixels.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(canvas.pixelCount() * sizeof(Colour)));
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

// Every cell keeps a character: each of its 16 lines painted, none repeated.
void BM_FullRedrawKept(benchmark::State& state) {
    const CellGrid& grid = keptSampleGrid();
    Surface canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    for (auto _ : state) {
        redrawCanvas(grid, canvas);
        benchmark::DoNotOptimize(canvas.pixels.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(canvas.pixelCount() * sizeof(Colour)));
}
BENCHMARK(BM_FullRedrawKept)->Unit(benchmark::kMillisecond);

// Baseline for writers: the same safe-write steps (temporary file, flush, rename) with the
// bytes already in memory.
void BM_WriteBytes(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.range(0)), 0x5A);
    const auto path = benchFile("telvar-bench-bytes.out");
    for (auto _ : state) {
        if (!writeFileSafely(path, bytes).complete()) state.SkipWithError("write failed");
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteBytes)->Arg(kAnsiFileSize)->Arg(kProjectFileSize)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state) {
    const CellGrid& grid = sampleGrid();
    const auto path = benchFile("telvar-bench-export.ans");
    for (auto _ : state) {
        if (!writeExport(Output::file(path), grid).complete()) state.SkipWithError("export failed");
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kAnsiFileSize));
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

// The exact export's encoding alone, into memory it keeps: the baseline for the export for
// terminals, which encodes into memory too.
void BM_EncodeAnsi(benchmark::State& state) {
    const CellGrid& grid = sampleGrid();
    std::vector<std::uint8_t> bytes(kAnsiFileSize);
    for (auto _ : state) {
        encodeAnsiInto(grid, std::span<std::uint8_t, kAnsiFileSize>(bytes));
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kAnsiFileSize));
}
BENCHMARK(BM_EncodeAnsi)->Unit(benchmark::kMillisecond);

void BM_EncodeTerminalText(benchmark::State& state) {
    const CellGrid& grid = sampleGrid();
    std::vector<std::uint8_t> text;
    for (auto _ : state) {
        encodeTerminalTextInto(grid, kShownRows, text);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_EncodeTerminalText)->Unit(benchmark::kMillisecond);

void BM_SaveProject(benchmark::State& state) {
    const CellGrid& grid = sampleGrid();
    const auto path = benchFile("telvar-bench-save.ast");
    for (auto _ : state) {
        if (!writeProject(Output::file(path), grid).complete()) state.SkipWithError("save failed");
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kProjectFileSize));
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

// Baseline for the project reader: the same file read into memory.
void BM_ReadBytes(benchmark::State& state) {
    const auto path = benchFile("telvar-bench-read.ast");
    if (!writeProject(Output::file(path), sampleGrid()).complete()) {
        state.SkipWithError("save failed");
        return;
    }
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        const Result<InputStart> read = readInput(Input::file(path), size);
        if (!read.ok()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read.value().bytes.data());
        benchmark::ClobberMemory();
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadBytes)->Arg(kProjectFileSize)->Unit(benchmark::kMillisecond);

void BM_ReadProject(benchmark::State& state) {
    const auto path = benchFile("telvar-bench-load.ast");
    if (!writeProject(Output::file(path), sampleGrid()).complete()) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        const Result<ProjectRead> read = readProject(Input::file(path));
        if (!read.ok()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read.value().grid->cells.data());
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kProjectFileSize));
}
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond);

// ANSI art to a grid, beside BM_ReadProject: the sample grid's 1,200,000-byte export read from a
// file into a grid, as the window's and the converter's import read it.
void BM_ImportAnsi(benchmark::State& state) {
    const auto path = benchFile("telvar-bench-import.ans");
    if (!writeExport(Output::file(path), sampleGrid()).complete()) {
        state.SkipWithError("export failed");
        return;
    }
    for (auto _ : state) {
        const Result<AnsiArtRead> read = readAnsiArt(Input::file(path), "bench.ans");
        if (!read.ok() || !read.value().grid || !read.value().import.warnings.empty()) {
            state.SkipWithError("the export did not read back cleanly");
            break;
        }
        benchmark::DoNotOptimize(read.value().grid->cells.data());
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kAnsiFileSize));
}
BENCHMARK(BM_ImportAnsi)->Unit(benchmark::kMillisecond);

// 64 MiB of art that is all one sequence, imported from memory: plain characters (0), or erases
// to the end of the screen (1), of the whole screen (2) and of the line (3). Erases must cost
// what any other input costs.
void BM_ImportSequences(benchmark::State& state) {
    static constexpr const char* kUnits[] = {"\xB1", "\x1b[J", "\x1b[2J", "\x1b[K"};
    const std::string unit = kUnits[state.range(0)];
    constexpr std::size_t kSize = std::size_t{64} << 20;
    std::vector<std::uint8_t> art;
    art.reserve(kSize + unit.size());
    while (art.size() < kSize) art.insert(art.end(), unit.begin(), unit.end());
    art.resize(kSize);
    auto grid = makeCellGrid();
    for (auto _ : state) {
        benchmark::DoNotOptimize(importAnsi(art, "bench.ans", *grid).lastRow);
        benchmark::DoNotOptimize(grid->cells.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSize));
}
BENCHMARK(BM_ImportSequences)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The filtered index rows of the sample grid's PNG, as the encoder hands them to deflate: read
// back from its own IDAT chunks.
std::vector<std::uint8_t> sampleIndexRows() {
    const std::vector<std::uint8_t> png = encodeGridPng(sampleGrid()).value();
    std::vector<std::uint8_t> compressed;
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::size_t size = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                                 std::size_t{png[at + 2]} << 8 | png[at + 3];
        if (std::equal(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       png.begin() + static_cast<std::ptrdiff_t>(at + 8), "IDAT")) {
            compressed.insert(compressed.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                              png.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
        }
        at += 12 + size;
    }
    std::vector<std::uint8_t> rows(kCanvasHeight * (1 + kCanvasWidth / 2));  // 4 bits a pixel
    uLongf size = rows.size();
    if (uncompress(rows.data(), &size, compressed.data(), compressed.size()) != Z_OK ||
        size != rows.size()) {
        rows.clear();
    }
    return rows;
}

// Baseline for the PNG render: zlib at the encoder's settings over the same index rows, in one
// call, with nothing else to do.
void BM_DeflateRows(benchmark::State& state) {
    const std::vector<std::uint8_t> rows = sampleIndexRows();
    if (rows.empty()) state.SkipWithError("the sample is not a 4-bit palette PNG");
    std::vector<std::uint8_t> out(compressBound(rows.size()));
    for (auto _ : state) {
        z_stream stream{};
        deflateInit2(&stream, kPngDeflateLevel, Z_DEFLATED, 15, kPngDeflateMemLevel,
                     Z_DEFAULT_STRATEGY);
        stream.next_in = const_cast<std::uint8_t*>(rows.data());
        stream.avail_in = static_cast<uInt>(rows.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END) state.SkipWithError("deflate failed");
        deflateEnd(&stream);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_DeflateRows)->Unit(benchmark::kMillisecond);

// The whole render from the grid to the PNG's bytes in memory.
void BM_RenderPng(benchmark::State& state) {
    const CellGrid& grid = sampleGrid();
    for (auto _ : state) {
        const Result<std::vector<std::uint8_t>> png = encodeGridPng(grid);
        if (!png.ok()) {
            state.SkipWithError("render failed");
            break;
        }
        benchmark::DoNotOptimize(png.value().data());
    }
}
BENCHMARK(BM_RenderPng)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace telvar
