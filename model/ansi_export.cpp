#include "model/ansi_export.h"

#include <array>
#include <cstring>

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

// ansiIndex answered with one table probe instead of a scan of all 16 entries. The table is
// filled from ansiIndex itself, so the last-match rule carries over, and it is collision free:
// a colour either sits in its slot or is not in the palette (-1), as the scan would say.
class AnsiIndexTable {
  public:
    explicit AnsiIndexTable(const AnsiPalette& ansiPalette) : palette_(ansiPalette) {
        // Some multiplier spreads 16 colours over 256 slots without collision within a few
        // tries; should none be found, every lookup falls back to the scan.
        for (std::uint32_t attempt = 0; attempt < 1000 && !perfect_; ++attempt) {
            multiplier_ = 0x9E3779B1u + 2 * attempt;
            perfect_ = fill();
        }
    }

    int find(Colour colour) const {
        if (!perfect_) return ansiIndex(palette_, colour);
        const std::size_t slot = slotOf(colour);
        // An empty slot holds colour 0 and index -1; colour 0 itself always hashes to slot 0.
        return colours_[slot] == colour ? indices_[slot] : -1;
    }

  private:
    static constexpr std::size_t kSlots = 256;

    std::size_t slotOf(Colour colour) const { return (colour * multiplier_) >> 24; }

    bool fill() {
        colours_.fill(0);
        indices_.fill(-1);
        std::array<bool, kSlots> used{};
        for (Colour colour : palette_) {
            const std::size_t slot = slotOf(colour);
            if (used[slot] && colours_[slot] != colour) return false;
            used[slot] = true;
            colours_[slot] = colour;
            indices_[slot] = static_cast<std::int8_t>(ansiIndex(palette_, colour));
        }
        return true;
    }

    AnsiPalette palette_;
    std::uint32_t multiplier_ = 0;
    bool perfect_ = false;
    std::array<Colour, kSlots> colours_{};
    std::array<std::int8_t, kSlots> indices_{};
};

}  // namespace

void encodeAnsiInto(const CellGrid& grid, std::span<std::uint8_t, kAnsiFileSize> bytes) {
    const AnsiPalette ansiPalette = buildAnsiPalette(buildPalette());
    const AnsiIndexTable indexOf(ansiPalette);

    // Every escape sequence there can be: indices -1..15 for background and foreground.
    std::array<std::array<RecordPrefix, 17>, 17> prefixes{};
    for (int background = -1; background < kColourCount; ++background) {
        for (int foreground = -1; foreground < kColourCount; ++foreground) {
            prefixes[background + 1][foreground + 1] = makePrefix(background, foreground);
        }
    }
    std::array<std::uint8_t, kShadeCount> characters{};
    for (int shade = 0; shade < kShadeCount; ++shade) characters[shade] = shadeCharacter(shade);

    std::uint8_t* out = bytes.data();

    // Neighbouring cells mostly share their colours: the escape sequence is looked up again
    // only when they change.
    CellLook look{};
    Colour background = look.background;
    Colour foreground = look.foreground;
    const RecordPrefix* prefix =
        &prefixes[indexOf.find(background) + 1][indexOf.find(foreground) + 1];

    for (int row = 0; row < kShownRows; ++row) {
        const Cell* cell = &grid.cells[static_cast<std::size_t>(row) * kGridColumns];
        for (int column = 0; column < kShownColumns; ++column, ++cell) {
            look = cellLook(*cell, look);
            if (look.background != background || look.foreground != foreground) {
                background = look.background;
                foreground = look.foreground;
                prefix = &prefixes[indexOf.find(background) + 1][indexOf.find(foreground) + 1];
            }
            std::memcpy(out, prefix->data(), kPrefixSize);
            out[kPrefixSize] = characters[static_cast<std::size_t>(look.shade)];
            out += kAnsiRecordSize;
        }
    }
}

std::vector<std::uint8_t> encodeAnsi(const CellGrid& grid) {
    std::vector<std::uint8_t> bytes(kAnsiFileSize);
    encodeAnsiInto(grid, std::span<std::uint8_t, kAnsiFileSize>(bytes));
    return bytes;
}

FileStatus exportAnsi(const std::filesystem::path& path, const CellGrid& grid) {
    return writeFileSafely(path, encodeAnsi(grid));
}

}  // namespace telvar
