// The 16 PC text-mode colours, their ANSI order, and what a shade level means.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/colour.h"

namespace telvar {

// A cell's shade level: 0-11 when painted; anything else comes from a damaged project file.
using ShadeLevel = std::int32_t;

inline constexpr int kColourCount = 16;
inline constexpr int kLevelCount = 12;
inline constexpr ShadeLevel kHighestLevel = 11;

// The 16 colours in PC order (index = PC colour number).
using Palette = std::array<Colour, kColourCount>;
// The same colours in ANSI SGR order (index = SGR colour number, +8 for bright): a type of its
// own, so that a palette in PC order cannot be passed where SGR order is meant.
struct AnsiPalette {
    std::array<Colour, kColourCount> colours{};
    Colour& operator[](std::size_t index) { return colours[index]; }
    const Colour& operator[](std::size_t index) const { return colours[index]; }
    friend bool operator==(const AnsiPalette&, const AnsiPalette&) = default;
};
// The four colours c1-c4 of a ramp, darkest step first.
using Ramp = std::array<Colour, 4>;

// The names of the 16 colours in PC order, in lower case with a hyphen between words: what the
// window calls the colours for screen readers and tooltips, and what the converter reads.
inline constexpr std::array<std::string_view, kColourCount> kColourNames{
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light-grey",    "dark-grey", "light-blue", "light-green", "light-cyan",
    "light-red", "light-magenta", "yellow",    "white"};

Palette buildPalette();
// The PC colours in SGR order: each entry with red and blue exchanged (PC colour 1 is blue, SGR
// colour 1 red), except entries 3 and 6, which are PC colours 6 (brown) and 3 (cyan) as they
// are.
AnsiPalette buildAnsiPalette(const Palette& palette);

// A level is pair * 4 + shade. Shade = level & 3 (0-3: blank, light, medium, dark), negative
// levels included; pair = level >> 2 (arithmetic). Levels 0-11 are the painted ones; 12-15
// (pair 3) and the damaged levels outside 0-15 occur only in loaded files.
inline constexpr int kShadeCount = 4;
inline constexpr int kPairCount = 4;

// Which ramp colours (0-3 for c1-c4) pairs 0-3 take as background and foreground: (c1,c2),
// (c2,c3), (c3,c4), (c4,c4).
struct PairSlots {
    int background = 0;
    int foreground = 0;
};
inline constexpr std::array<PairSlots, kPairCount> kPairSlots{{{0, 1}, {1, 2}, {2, 3}, {3, 3}}};

constexpr int shadeOf(ShadeLevel level) { return static_cast<int>(level & 3); }

// Whether the level's pair is one of 0-3, so that it takes its colours from its own ramp.
constexpr bool hasOwnColours(ShadeLevel level) {
    return level >= 0 && level < kPairCount * kShadeCount;
}

// What a cell shows: the glyph of its shade in the foreground colour over the background.
// The colours are the cell's values bit for bit; a pixel keeps only their low 24 bits.
struct CellLook {
    Colour background = 0;
    Colour foreground = 0;
    int shade = 0;
    friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The look of a cell at `level` painted with `ramp`, when the cell before it in reading order
// looks like `previous`: the level's pair of the ramp and its shade. A level without its own
// colours (damaged) keeps the previous cell's colours; before the first cell they are black on
// black (CellLook{}). Every export and the canvas colour cells by this rule.
constexpr CellLook cellLook(ShadeLevel level, const Ramp& ramp, const CellLook& previous) {
    CellLook look{previous.background, previous.foreground, shadeOf(level)};
    if (hasOwnColours(level)) {
        const PairSlots pair = kPairSlots[static_cast<std::size_t>(level >> 2)];
        look.background = ramp[static_cast<std::size_t>(pair.background)];
        look.foreground = ramp[static_cast<std::size_t>(pair.foreground)];
    }
    return look;
}

// Code-page-437 byte of a shade: 0x00, 0xB0, 0xB1, 0xB2.
std::uint8_t shadeCharacter(int shade);

// Highest index whose entry equals the colour (the last match wins), or -1.
int ansiIndex(const AnsiPalette& ansiPalette, Colour colour);

}  // namespace telvar
