// A colour's ANSI index (ansiIndex) in one table probe, for the exports that look up two
// colours a cell.
#pragma once

#include <array>
#include <cstdint>

#include "model/palette.h"

namespace telvar {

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

}  // namespace telvar
