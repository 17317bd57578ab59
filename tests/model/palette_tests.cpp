/*
 * Checks the sixteen palette colours, their reordering into SGR numbers, the lookup from a colour
 * back to such a number, and the step from a shade level to cell colours and a character byte.
 * buildPalette feeds buildAnsiPalette, and ansiIndex searches the result. Apart from that chain,
 * cellLook combines a level, a four-colour ramp and the look of the previous cell. Colours hold
 * blue in bits 16 to 23 and red in the low byte, so 0x0000AB is red.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "model/palette.h"

namespace telvar {
namespace {

TEST(Palette, HoldsThePcColoursWithTheirChannelValues) {
    const Palette expected{0x000000, 0xAB0000, 0x00AB00, 0xABAB00, 0x0000AB, 0xAB00AB,
                           0x0057AB, 0xABABAB, 0x575757, 0xFF5757, 0x57FF57, 0xFFFF57,
                           0x5757FF, 0xFF57FF, 0x57FFFF, 0xFFFFFF};
    EXPECT_EQ(buildPalette(), expected);
}

TEST(AnsiPalette, IsThePaletteInSgrOrderWithEveryColourOnce) {
    const Palette palette = buildPalette();
    const AnsiPalette ansi = buildAnsiPalette(palette);
    const AnsiPalette expected{0x000000, 0x0000AB, 0x00AB00, 0x0057AB, 0xAB0000, 0xAB00AB,
                               0xABAB00, 0xABABAB, 0x575757, 0x5757FF, 0x57FF57, 0x57FFFF,
                               0xFF5757, 0xFF57FF, 0xFFFF57, 0xFFFFFF};
    EXPECT_EQ(ansi, expected);
    // Each colour must occur exactly once, or ansiIndex could not give every palette colour a
    // number of its own.
    for (Colour colour : palette) {
        EXPECT_EQ(std::count(ansi.colours.begin(), ansi.colours.end(), colour), 1)
            << std::hex << colour;
    }
}

TEST(AnsiPalette, IsDerivedFromTheGivenPalette) {
    // Channels exchanged per entry, then entries 3 and 6 taken from palette entries 6 and 3.
    Palette palette{};
    // The three bytes of an entry differ, so an exchange of channels shows. Entry 1 is 0x020406
    // and becomes 0x060402; the largest, 0x102030, still has no carry between bytes.
    for (int i = 0; i < kColourCount; ++i) palette[i] = 0x010203u * static_cast<Colour>(i + 1);
    const AnsiPalette ansi = buildAnsiPalette(palette);
    EXPECT_EQ(ansi[0], 0x030201u);
    EXPECT_EQ(ansi[1], 0x060402u);
    // Exchanging channels would turn the real entry 3, 0xABAB00, into 0x00ABAB, which is not in
    // the palette. Hence these two entries swap places with their bytes unchanged.
    EXPECT_EQ(ansi[3], palette[6]);
    EXPECT_EQ(ansi[6], palette[3]);
    EXPECT_EQ(ansi[15], 0x302010u);
}

TEST(AnsiIndex, MapsEachPcColourToItsSgrNumber) {
    const Palette palette = buildPalette();
    const AnsiPalette ansi = buildAnsiPalette(palette);
    // PC colour number -> SGR number (+8 when bright).
    const std::array<int, kColourCount> expected{0, 4,  2,  6,  1, 5,  3,  7,
                                                 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < kColourCount; ++pc) {
        EXPECT_EQ(ansiIndex(ansi, palette[pc]), expected[pc]) << "PC colour " << pc;
    }
}

TEST(AnsiIndex, IsMinusOneForColoursOutsideThePalette) {
    const AnsiPalette ansi = buildAnsiPalette(buildPalette());
    // 0x00ABAB is cyan with its channels exchanged, which no palette entry holds.
    for (Colour colour : {0x123456u, 0x00ABABu, 0x555555u, 0x01000000u, 0xFFFFFFFFu}) {
        // The whole 32-bit value is compared: with the top byte masked off, 0x01000000 would match
        // black and 0xFFFFFFFF white.
        EXPECT_EQ(ansiIndex(ansi, colour), -1) << std::hex << colour;
    }
}

TEST(AnsiIndex, LastMatchWins) {
    AnsiPalette ansi{};  // all black: every entry matches
    ansi[15] = 0xFFFFFF;
    EXPECT_EQ(ansiIndex(ansi, 0x000000), 14);
    ansi[2] = 0xFFFFFF;
    EXPECT_EQ(ansiIndex(ansi, 0xFFFFFF), 15);
}

TEST(CellLook, LevelGivesItsPairOfTheRampAndItsShade) {
    const Ramp ramp{0x000001, 0x000002, 0x000003, 0xFF000004};
    // What the cell before shows: a damaged level keeps these colours.
    const CellLook previous{0xAAAAAA, 0x123456, 1};
    struct Case {
        ShadeLevel level;
        Colour background, foreground;
        int shade;
    };
    // Expected colours for levels outside 0 to 15. The shade of the previous cell is not kept: it
    // is 1 here, yet level -4 gives 0.
    const Colour b = previous.background, f = previous.foreground;
    const Case cases[] = {
        {0, ramp[0], ramp[1], 0},
        {1, ramp[0], ramp[1], 1},
        {3, ramp[0], ramp[1], 3},
        {4, ramp[1], ramp[2], 0},
        {7, ramp[1], ramp[2], 3},
        {8, ramp[2], ramp[3], 0},
        {11, ramp[2], ramp[3], 3},
        {12, ramp[3], ramp[3], 0},  // pair 3, only in loaded files: c4 on c4
        {15, ramp[3], ramp[3], 3},
        {16, b, f, 0},
        {17, b, f, 1},
        {-1, b, f, 3},
        {-4, b, f, 0},
        {-5, b, f, 3},
        {INT_MIN, b, f, 0},
        {INT_MAX, b, f, 3},
    };
    // From 0 to 15, level / 4 picks the pair and level % 4 the shade: 7 gives pair 1, shade 3. The
    // shade of a negative level is its low two bits, so -5 gives 3, where % would give -1. The top
    // byte of ramp[3] must come through unmasked.
    for (const Case& c : cases) {
        EXPECT_EQ(cellLook(c.level, ramp, previous),
                  (CellLook{c.background, c.foreground, c.shade}))
            << "level " << c.level;
        EXPECT_EQ(hasOwnColours(c.level), c.level >= 0 && c.level <= 15) << "level " << c.level;
        EXPECT_EQ(shadeOf(c.level), c.shade) << "level " << c.level;
    }
    // Before the first cell: black on black.
    EXPECT_EQ(cellLook(-1, ramp, CellLook{}), (CellLook{0, 0, 3}));
}

TEST(CellLook, DefaultRampLevelZeroIsBlackUnderDarkGrey) {
    const Palette palette = buildPalette();
    const Ramp ramp{palette[0], palette[8], palette[7], palette[15]};
    EXPECT_EQ(cellLook(0, ramp, CellLook{}), (CellLook{0x000000, 0x575757, 0}));
}

TEST(ShadeCharacter, IsTheCodePage437ShadeByte) {
    // Shade 0 breaks the run: the others are 0xAF + shade, while 0 gives the byte 0x00 and not
    // 0xAF.
    EXPECT_EQ(shadeCharacter(0), 0x00);
    EXPECT_EQ(shadeCharacter(1), 0xB0);
    EXPECT_EQ(shadeCharacter(2), 0xB1);
    EXPECT_EQ(shadeCharacter(3), 0xB2);
}

}  // namespace
}  // namespace telvar
