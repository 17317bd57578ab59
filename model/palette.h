// The 16 PC text-mode colours, their ANSI order, and what a shade level means.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace telvar {

// A 24-bit colour: red in bits 0-7, green in 8-15, blue in 16-23, bits 24-31 zero.
// In memory on a little-endian host this is the byte order R, G, B, X.
using Colour = std::uint32_t;

// A cell's shade level: 0-11 when painted; anything else comes from a damaged project file.
using ShadeLevel = std::int32_t;

inline constexpr int kColourCount = 16;
inline constexpr int kLevelCount = 12;
inline constexpr ShadeLevel kHighestLevel = 11;

// The 16 colours in PC order (index = PC colour number).
using Palette = std::array<Colour, kColourCount>;
// The same colours in ANSI SGR order (index = SGR colour number, +8 for bright).
using AnsiPalette = std::array<Colour, kColourCount>;
// The four colours c1-c4 of a ramp, darkest step first.
using Ramp = std::array<Colour, 4>;

struct ColourPair {
    Colour background = 0;
    Colour foreground = 0;
    friend bool operator==(const ColourPair&, const ColourPair&) = default;
};

Palette buildPalette();
// Exchanges red and blue of every entry, then swaps entries 3 and 6 (cyan and brown).
AnsiPalette buildAnsiPalette(const Palette& palette);

// Which ramp colours (0-3 for c1-c4) pairs 0-3 take as background and foreground: (c1,c2),
// (c2,c3), (c3,c4), (c4,c4). Pair 3 occurs only in loaded files.
struct PairSlots {
    int background = 0;
    int foreground = 0;
};
inline constexpr int kPairCount = 4;
inline constexpr std::array<PairSlots, kPairCount> kPairSlots{{{0, 1}, {1, 2}, {2, 3}, {3, 3}}};

// Pair = level >> 2 (arithmetic), looked up in kPairSlots; any other pair has no colours.
std::optional<ColourPair> pairColours(ShadeLevel level, const Ramp& ramp);

// Shade = level & 3, always 0-3, negative levels included.
int shadeOf(ShadeLevel level);

// Code-page-437 byte of a shade: 0x00, 0xB0, 0xB1, 0xB2.
std::uint8_t shadeCharacter(int shade);

// Highest index whose entry equals the colour (the last match wins), or -1.
int ansiIndex(const AnsiPalette& ansiPalette, Colour colour);

}  // namespace telvar
