/*
 * Turns a cell grid into ANSI bytes, one 15-byte record for each shown cell, and builds the other
 * export forms around that. encodeAnsiInto does the encoding from a table of ready-made escape
 * sequences, and encodeAnsi supplies its buffer. exportBytes chooses between records and terminal
 * text, then trims and adds the SAUCE trailer; writeExport sends the result to the output. Each
 * record begins with a reset and sets both colours, so the bytes can be cut after any record.
 */
#include "formats/ansi_export.h"

#include <array>
#include <cstring>

#include "formats/terminal_export.h"
#include "model/palette.h"

namespace telvar {
namespace {

constexpr std::size_t kPrefixSize = kAnsiRecordSize - 1;  // everything but the character
using RecordPrefix = std::array<std::uint8_t, kPrefixSize>;

// ESC [ 0 ; P2 ; P3 ; 4 b ; 3 f m. Bright is bit 3 of the index; -1 (not in the palette)
// therefore comes out as bright digit 7.
RecordPrefix makePrefix(int backgroundIndex, int foregroundIndex) {
    const bool brightBackground = (backgroundIndex & 8) != 0;
    const bool brightForeground = (foregroundIndex & 8) != 0;
    std::uint8_t p2 = ' ';
    std::uint8_t p3 = brightForeground ? '1' : '0';
    // Code 5 brightens the background and 1 the foreground. Background 12 with foreground 3 gives
    // ESC[0;0;5;44;33m, and with foreground 11 it gives ESC[0;5;1;44;33m.
    if (brightBackground) {
        p2 = brightForeground ? '5' : '0';
        p3 = brightForeground ? '1' : '5';
    }
    return {0x1B,
            '[',
            '0',
            ';',
            p2,
            ';',
            p3,
            ';',
            '4',
            static_cast<std::uint8_t>('0' + (backgroundIndex & 7)),
            ';',
            '3',
            static_cast<std::uint8_t>('0' + (foregroundIndex & 7)),
            'm'};
}

}  // namespace

void encodeAnsiInto(const CellGrid& grid, std::span<std::uint8_t, kAnsiFileSize> bytes) {
    const AnsiPalette ansiPalette = buildAnsiPalette(buildPalette());

    // Every escape sequence there can be: indices -1..15 for background and foreground.
    std::array<std::array<RecordPrefix, 17>, 17> prefixes{};
    for (int background = -1; background < kColourCount; ++background) {
        for (int foreground = -1; foreground < kColourCount; ++foreground) {
            // Shifted by one so that index -1 lands in slot 0.
            prefixes[background + 1][foreground + 1] = makePrefix(background, foreground);
        }
    }
    std::array<std::uint8_t, kShadeCount> characters{};
    for (int shade = 0; shade < kShadeCount; ++shade) characters[shade] = shadeCharacter(shade);

    std::uint8_t* out = bytes.data();

    // Neighbouring cells mostly share their colours: the escape sequence is looked up again
    // only when they change.
    CellLook look{};
    // These two and prefix must always agree, from the start: a first cell with the default
    // colours uses prefix without a lookup.
    Colour background = look.background;
    Colour foreground = look.foreground;
    const RecordPrefix* prefix =
        &prefixes[ansiIndex(ansiPalette, background) + 1][ansiIndex(ansiPalette, foreground) + 1];

    for (int row = 0; row < kShownRows; ++row) {
        // The two arrays have different row lengths, so both pointers are set anew for each row.
        const Cell* cell = &grid.cells[static_cast<std::size_t>(row) * kGridColumns];
        const std::uint8_t* kept = &grid.kept[static_cast<std::size_t>(row) * kShownColumns];
        for (int column = 0; column < kShownColumns; ++column, ++cell, ++kept) {
            // The previous look is passed on, even from the end of one row to the start of the
            // next, so the cells must be visited in reading order.
            look = cellLook(*cell, look);
            if (look.background != background || look.foreground != foreground) {
                background = look.background;
                foreground = look.foreground;
                prefix = &prefixes[ansiIndex(ansiPalette, background) + 1]
                                  [ansiIndex(ansiPalette, foreground) + 1];
            }
            std::memcpy(out, prefix->data(), kPrefixSize);
            // A kept cell writes its own character in the colours of the cell beneath.
            out[kPrefixSize] =
                *kept != 0 ? *kept : characters[static_cast<std::size_t>(look.shade)];
            out += kAnsiRecordSize;
        }
    }
}

std::vector<std::uint8_t> encodeAnsi(const CellGrid& grid) {
    std::vector<std::uint8_t> bytes(kAnsiFileSize);
    encodeAnsiInto(grid, std::span<std::uint8_t, kAnsiFileSize>(bytes));
    return bytes;
}

std::vector<std::uint8_t> exportBytes(const CellGrid& grid, const ExportOptions& options) {
    const int rows = options.trim ? usedRows(grid) : kShownRows;
    // Terminal text returns here, so the sauce option has no effect on it.
    if (options.terminal) return encodeTerminalText(grid, rows);
    std::vector<std::uint8_t> bytes = encodeAnsi(grid);
    // Cuts off the rows below: 25 rows keep 25 x 80 x 15 = 30000 bytes. This comes before the
    // trailer, which is given the same row count.
    bytes.resize(static_cast<std::size_t>(rows) * kShownColumns * kAnsiRecordSize);
    if (options.sauce) {
        const std::vector<std::uint8_t> trailer =
            sauceTrailer(options.sauceText, options.date, rows);
        bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    }
    return bytes;
}

WriteResult writeExport(const Output& output, const CellGrid& grid, const ExportOptions& options) {
    return writeOutput(output, exportBytes(grid, options));
}

}  // namespace telvar
