// Arbitrary bytes as ANSI art, imported as the converter and the window import them. The grid
// may hold only what the import makes (levels 0-4, palette colours, a new grid's cells beyond the
// shown area; kept characters that need keeping, over a medium shade for a half block and a blank
// for the rest, counted as the import says), and its export must be 80 x 1000 well-formed records
// that read back to the same export. Any such fault, crash or sanitizer report is a finding.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "formats/ansi_export.h"
#include "formats/ansi_import.h"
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
    for (const Colour entry : palette.colours) {
        if (colour == static_cast<std::int32_t>(entry)) return true;
    }
    return false;
}

TELVAR_UNGUIDED bool isHalfBlock(std::uint8_t character) {
    return character >= 0xDC && character <= 0xDF;
}

// Every kept character is one the grid cannot express, over the level the grid alone reads it
// as, and the import counted them by kind.
TELVAR_UNGUIDED void checkKept(const CellGrid& grid, const AnsiImport& read) {
    // Most rows keep nothing: one compare each.
    static const std::array<std::uint8_t, kShownColumns> keepsNothing{};
    std::int32_t halfBlocks = 0, other = 0;
    for (int row = 0; row < kShownRows; ++row) {
        if (std::memcmp(&grid.kept[static_cast<std::size_t>(row) * kShownColumns],
                        keepsNothing.data(), kShownColumns) == 0) {
            continue;
        }
        for (int column = 0; column < kShownColumns; ++column) {
            const std::uint8_t kept = grid.keptAt({column, row});
            if (kept == 0) continue;
            if (!needsKeeping(kept)) finding("a kept character that needs no keeping");
            if (grid.at({column, row}).level != (isHalfBlock(kept) ? 2 : 0)) {
                finding("a kept character over another level than its reading");
            }
            ++(isHalfBlock(kept) ? halfBlocks : other);
        }
    }
    if (halfBlocks != read.keptHalfBlocks || other != read.keptOther) {
        finding("kept characters counted otherwise than the grid holds them");
    }
}

TELVAR_UNGUIDED void checkGrid(const CellGrid& grid) {
    // A row of new cells (all bytes zero) holds nothing to check: most rows of most inputs, and
    // one compare of the whole row instead of five per cell keeps the target fast.
    static const std::array<Cell, kGridColumns> newRow{};
    // Neighbouring cells mostly share their colours: a pair already found in the palette is not
    // looked up again.
    std::int32_t checkedC1 = 0, checkedC2 = 0;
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
            if (cell.c1 != checkedC1 || cell.c2 != checkedC2) {
                if (!inPalette(cell.c1) || !inPalette(cell.c2)) {
                    finding("a colour outside the palette");
                }
                checkedC1 = cell.c1;
                checkedC2 = cell.c2;
            }
            if (cell.c3 != cell.c2 || cell.c4 != cell.c2) finding("c3 or c4 differ from c2");
        }
    }
}

// ESC [ 0 ; P2 ; P3 ; 4 b ; 3 f m and a shade, or the cell's kept character, with P2 P3 one of
// the four pairs the export uses.
TELVAR_UNGUIDED void checkExport(const std::vector<std::uint8_t>& bytes, const CellGrid& grid) {
    for (std::size_t at = 0; at < kAnsiFileSize; at += kAnsiRecordSize) {
        const std::uint8_t* r = &bytes[at];
        const bool frame = r[0] == 0x1B && r[1] == '[' && r[2] == '0' && r[3] == ';' &&
                           r[5] == ';' && r[7] == ';' && r[8] == '4' && r[10] == ';' &&
                           r[11] == '3' && r[13] == 'm';
        const bool brightness = (r[4] == ' ' && (r[6] == '0' || r[6] == '1')) ||
                                (r[4] == '0' && r[6] == '5') || (r[4] == '5' && r[6] == '1');
        const bool digits = r[9] >= '0' && r[9] <= '7' && r[12] >= '0' && r[12] <= '7';
        const std::uint8_t kept = grid.kept[at / kAnsiRecordSize];
        const bool shade =
            kept != 0 ? r[14] == kept : r[14] == 0x00 || (r[14] >= 0xB0 && r[14] <= 0xB2);
        if (!frame || !brightness || !digits || !shade) finding("a malformed export record");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<CellGrid> grid = makeCellGrid();
    const AnsiImport read = importAnsi(std::span(data, size), "fuzz.ans", *grid);
    if (read.keptHalfBlocks < 0 || read.keptOther < 0 ||
        read.keptHalfBlocks + read.keptOther > kShownCellCount) {
        finding("impossible counts of kept characters");
    }
    if ((read.keptHalfBlocks + read.keptOther > 0 || read.lastColumn >= kShownColumns ||
         read.lastRow >= kShownRows) == read.warnings.empty()) {
        finding("warnings that do not match the counts");
    }
    checkGrid(*grid);
    checkKept(*grid, read);
    // The export of what was read must be 1,200,000 well-formed bytes, and read back to a grid
    // whose export is the same. It writes the whole grid, so it runs for the first input and
    // every 256th after it: a finding is the first input when the fuzzer is given it alone, and
    // so shows again.
    static std::vector<std::uint8_t> exported(kAnsiFileSize);
    static std::vector<std::uint8_t> again(kAnsiFileSize);
    static const std::unique_ptr<CellGrid> readBack = makeCellGrid();
    static std::uint64_t inputs = 0;
    if (inputs++ % 256 == 0) {
        encodeAnsiInto(*grid, std::span<std::uint8_t, kAnsiFileSize>(exported));
        checkExport(exported, *grid);
        importAnsi(exported, "export.ans", *readBack);
        encodeAnsiInto(*readBack, std::span<std::uint8_t, kAnsiFileSize>(again));
        if (again != exported) finding("the export reads back to another export");
    }
    return 0;
}
