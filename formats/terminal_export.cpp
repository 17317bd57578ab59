#include "formats/terminal_export.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "model/palette.h"

namespace telvar {
namespace {

// A byte string of at most Room bytes, copied whole (Room bytes at once) into an output with
// room to spare, and then counted by its size.
template <std::size_t Room>
struct Piece {
    std::array<std::uint8_t, Room> bytes{};
    std::uint8_t size = 0;
};

template <std::size_t Room>
Piece<Room> pieceOf(const std::string& text) {
    Piece<Room> piece;
    std::memcpy(piece.bytes.data(), text.data(), std::min(text.size(), Room));
    piece.size = static_cast<std::uint8_t>(text.size());
    return piece;
}

// ESC [ background ; foreground m for ANSI indices 0-15: brightness as the 100s and 90s, never
// as bold or blink, which terminals show in ways of their own.
using Sequence = Piece<16>;

std::array<std::array<Sequence, kColourCount>, kColourCount> colourSequences() {
    std::array<std::array<Sequence, kColourCount>, kColourCount> sequences{};
    for (int background = 0; background < kColourCount; ++background) {
        for (int foreground = 0; foreground < kColourCount; ++foreground) {
            const int backgroundCode = background < 8 ? 40 + background : 100 + background - 8;
            const int foregroundCode = foreground < 8 ? 30 + foreground : 90 + foreground - 8;
            sequences[background][foreground] =
                pieceOf<16>("\x1B[" + std::to_string(backgroundCode) + ";" +
                            std::to_string(foregroundCode) + "m");
        }
    }
    return sequences;
}

// Blank is a space; the shades are U+2591-U+2593 in UTF-8.
const std::array<Piece<4>, 4> kShadeTexts{pieceOf<4>(" "), pieceOf<4>("\u2591"),
                                          pieceOf<4>("\u2592"), pieceOf<4>("\u2593")};
const Piece<8> kRowEnd = pieceOf<8>("\x1B[0m\n");

constexpr std::size_t kLongestCell = 10 + 3;  // ESC[107;97m and a shade

}  // namespace

int usedRows(const CellGrid& grid) {
    // By the look, as the exports write it: a row left out would have shown blank black cells.
    int rows = 1;
    CellLook look;
    for (int row = 0; row < kShownRows; ++row) {
        const Cell* cells = &grid.cells[static_cast<std::size_t>(row) * kGridColumns];
        for (int column = 0; column < kShownColumns; ++column) {
            look = cellLook(cells[column], look);
            if (look != CellLook{}) rows = row + 1;
        }
    }
    return rows;
}

std::vector<std::uint8_t> encodeTerminalText(const CellGrid& grid, int rows) {
    std::vector<std::uint8_t> text;
    encodeTerminalTextInto(grid, rows, text);
    return text;
}

void encodeTerminalTextInto(const CellGrid& grid, int rows, std::vector<std::uint8_t>& text) {
    rows = std::clamp(rows, 0, kShownRows);
    const AnsiPalette ansiPalette = buildAnsiPalette(buildPalette());
    static const auto sequences = colourSequences();
    text.resize(static_cast<std::size_t>(rows) * (kShownColumns * kLongestCell + kRowEnd.size) +
                sizeof(Sequence::bytes));
    std::uint8_t* out = text.data();
    auto put = [&out](const auto& piece) {
        std::memcpy(out, piece.bytes.data(), sizeof piece.bytes);
        out += piece.size;
    };
    CellLook look;
    for (int row = 0; row < rows; ++row) {
        const Cell* cells = &grid.cells[static_cast<std::size_t>(row) * kGridColumns];
        int background = -1;
        int foreground = -1;
        for (int column = 0; column < kShownColumns; ++column) {
            look = cellLook(cells[column], look);
            // Outside the palette is -1, which the exact export writes as bright 7.
            const int cellBackground = ansiIndex(ansiPalette, look.background) & 15;
            const int cellForeground = ansiIndex(ansiPalette, look.foreground) & 15;
            if (cellBackground != background || cellForeground != foreground) {
                background = cellBackground;
                foreground = cellForeground;
                put(sequences[background][foreground]);
            }
            put(kShadeTexts[static_cast<std::size_t>(look.shade)]);
        }
        put(kRowEnd);
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
}

}  // namespace telvar
