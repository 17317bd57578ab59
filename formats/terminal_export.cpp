#include "formats/terminal_export.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "model/palette.h"
#include "render/cp437_font.h"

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

using Character = Piece<4>;

// A character in UTF-8.
Character utf8Of(char32_t c) {
    Character piece;
    auto put = [&piece](std::uint32_t byte) {
        piece.bytes[piece.size++] = static_cast<std::uint8_t>(byte);
    };
    const auto code = static_cast<std::uint32_t>(c);
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | code >> 6);
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | code >> 12);
        put(0x80 | (code >> 6 & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | code >> 18);
        put(0x80 | (code >> 12 & 0x3F));
        put(0x80 | (code >> 6 & 0x3F));
        put(0x80 | (code & 0x3F));
    }
    return piece;
}

// Each code-page-437 byte's Unicode character in UTF-8: blank (0x00) is a space, the shades are
// U+2591-U+2593, a kept character is its own.
std::array<Character, 256> characterTexts() {
    std::array<Character, 256> texts{};
    for (std::size_t byte = 0; byte < texts.size(); ++byte)
        texts[byte] = utf8Of(kCp437Unicode[byte]);
    return texts;
}

const Piece<8> kRowEnd = pieceOf<8>("\x1B[0m\n");

constexpr std::size_t kLongestCell = 10 + 3;  // ESC[107;97m and a character of at most 3 bytes

}  // namespace

int usedRows(const CellGrid& grid) {
    // By the look, as the exports write it: a row left out would have shown blank black cells.
    // A kept character is shown whatever its colours.
    int rows = 1;
    CellLook look;
    for (int row = 0; row < kShownRows; ++row) {
        const Cell* cells = &grid.cells[static_cast<std::size_t>(row) * kGridColumns];
        const std::uint8_t* kept = &grid.kept[CellGrid::keptIndex({0, row})];
        for (int column = 0; column < kShownColumns; ++column) {
            look = cellLook(cells[column], look);
            if (look != CellLook{} || kept[column] != 0) rows = row + 1;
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
    static const auto characters = characterTexts();
    const std::array<std::uint8_t, 4> shadeBytes{shadeCharacter(0), shadeCharacter(1),
                                                 shadeCharacter(2), shadeCharacter(3)};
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
        const std::uint8_t* kept = &grid.kept[CellGrid::keptIndex({0, row})];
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
            const std::uint8_t character =
                kept[column] != 0 ? kept[column] : shadeBytes[static_cast<std::size_t>(look.shade)];
            put(characters[character]);
        }
        put(kRowEnd);
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
}

}  // namespace telvar
