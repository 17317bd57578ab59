// Arbitrary bytes as ANSI art, imported as the converter and the window import them. The grid
// may hold only what the import makes (levels 0-4, palette colours, a new grid's cells beyond the
// shown area). Any difference, crash or sanitizer report is a finding.
//
// The export is left out on purpose: it writes 1.2 MB per input, which held the target to a few
// dozen inputs a second. Every grid the import can make is one the project target's arbitrary
// grids already cover on their way through the export.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "model/ansi_import.h"
#include "model/palette.h"

namespace {

using namespace telvar;

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

// The checks are left out of the coverage the fuzzer steers by and call nothing that is in it:
// they look at every cell of every input, and their compares would drown the reader's.
#define TELVAR_UNGUIDED __attribute__((no_sanitize("coverage")))

TELVAR_UNGUIDED bool inPalette(std::int32_t colour) {
    static const AnsiPalette palette = buildAnsiPalette(buildPalette());
    // Neighbouring cells mostly share their colours: the last one found is tried first.
    static std::int32_t lastFound = static_cast<std::int32_t>(palette[0]);
    if (colour == lastFound) return true;
    for (const Colour entry : palette) {
        if (colour == static_cast<std::int32_t>(entry)) {
            lastFound = colour;
            return true;
        }
    }
    return false;
}

TELVAR_UNGUIDED void checkGrid(const CellGrid& grid) {
    // A row of new cells (all bytes zero) holds nothing to check: most rows of most inputs, and
    // one compare of the whole row instead of five per cell keeps the target fast.
    static const std::array<Cell, kGridColumns> newRow{};
    for (int row = 0; row < kGridRows; ++row) {
        const Cell* rowCells = &grid.cells[static_cast<std::size_t>(row) * kGridColumns];
        if (std::memcmp(rowCells, newRow.data(), sizeof newRow) == 0) continue;
        for (int column = 0; column < kGridColumns; ++column) {
            const Cell& cell = rowCells[column];
            if (column == kShownColumns || row == kShownRows) {
                if (cell.level != 0 || cell.c1 != 0 || cell.c2 != 0 || cell.c3 != 0 ||
                    cell.c4 != 0) {
                    finding("a cell beyond the shown grid is not a new one");
                }
                continue;
            }
            if (cell.level < 0 || cell.level > 4) finding("a level the import never makes");
            if (!inPalette(cell.c1) || !inPalette(cell.c2)) finding("a colour outside the palette");
            if (cell.c3 != cell.c2 || cell.c4 != cell.c2) finding("c3 or c4 differ from c2");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<CellGrid> grid = makeCellGrid();
    const AnsiImport read = importAnsi(std::span(data, size), "fuzz.ans", *grid);
    if (read.halfBlockCells > read.otherCells || read.otherCells > kShownColumns * kShownRows) {
        finding("impossible counts of other characters");
    }
    if ((read.otherCells > 0 || read.lastColumn >= kShownColumns || read.lastRow >= kShownRows) ==
        read.warnings.empty()) {
        finding("warnings that do not match the counts");
    }
    checkGrid(*grid);
    return 0;
}
