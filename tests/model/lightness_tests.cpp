/*
 * Checks three calculations on shades: the OKLab lightness of a single colour, the lightness of
 * the twelve levels of a ramp, and the choice of levels whose lightness runs one way. The ramp
 * tests take their expected values from the single-colour function, so an error there can surface
 * in them as well. The choice of levels is tested on hand-written lightness arrays and depends on
 * neither of the others.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "model/lightness.h"

namespace telvar {
namespace {

// Colours are red in the low byte: 0x0000FF is red, 0xFF0000 blue.
TEST(OklabLightness, KnownColours) {
    const struct {
        Colour colour;
        double lightness;
    } cases[] = {
        {0x000000, 0.0},      {0xFFFFFF, 1.0},      {0x777777, 0.5693}, {0x0000FF, 0.627955},
        {0x00FF00, 0.866440}, {0xFF0000, 0.452014}, {0x050505, 0.1149},  // the linear part of the
                                                                         // sRGB curve: 5 / 255
                                                                         // / 12.92, cube root
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        EXPECT_NEAR(oklabLightness(c.colour), c.lightness, 5e-4);
    }
}

// For a grey, OKLab L is the cube root of the linear light, so the ramp's mixes can be checked
// from the lightness of its four colours: background and ink mixed in light, not in sRGB.
TEST(LevelLightness, GreyRampMixesInLinearLightAndRisesEveryLevel) {
    const Palette palette = buildPalette();
    const Ramp ramp{palette[0], palette[8], palette[7], palette[15]};
    const std::array<double, kLevelCount> lightness = levelLightness(ramp);
    // Four levels to a pair, and each pair's ink is the next pair's background, so the ramp passes
    // from one to the next without a jump.
    const struct {
        Colour background, foreground;
    } pairs[] = {{palette[0], palette[8]}, {palette[8], palette[7]}, {palette[7], palette[15]}};
    for (std::size_t level = 0; level < kLevelCount; ++level) {
        SCOPED_TRACE(level);
        // The share of ink runs 0, 1/4, 1/2, 3/4 and never reaches 1: level 5 is a quarter of
        // palette[7] over palette[8], and level 11 stops at three quarters of palette[15].
        const double share = static_cast<double>(level % 4) / 4.0;
        // Cubing turns a grey's lightness back into linear light, where the mix is made. This
        // holds for greys only, so the test with coloured ramps checks bounds for its mixed level
        // instead.
        const double back = std::pow(oklabLightness(pairs[level / 4].background), 3.0);
        const double ink = std::pow(oklabLightness(pairs[level / 4].foreground), 3.0);
        EXPECT_NEAR(lightness[level], std::cbrt((1 - share) * back + share * ink), 1e-6);
        // Level 0 has no level before it, and level - 1 would wrap round as an unsigned index.
        if (level > 0) {
            EXPECT_GT(lightness[level], lightness[level - 1]);
        }
    }
    EXPECT_NEAR(lightness[2], 0.3626, 5e-4);  // half of 0x575757's light: not 0x2B2B2B's 0.289
}

TEST(LevelLightness, ColoursComeFromTheLevelsPair) {
    const Palette palette = buildPalette();
    const Ramp ramp{palette[1], palette[4], palette[2], palette[14]};  // blue, red, green, yellow
    const std::array<double, kLevelCount> lightness = levelLightness(ramp);
    // Levels 0, 4 and 8 have no ink, so they must equal their background colour's own lightness.
    EXPECT_DOUBLE_EQ(lightness[0], oklabLightness(palette[1]));
    EXPECT_DOUBLE_EQ(lightness[4], oklabLightness(palette[4]));
    EXPECT_DOUBLE_EQ(lightness[8], oklabLightness(palette[2]));
    // Level 11: three quarters yellow over green.
    EXPECT_GT(lightness[11], lightness[8]);
    EXPECT_LT(lightness[11], oklabLightness(palette[14]));
}

TEST(EvenLightnessLevels, KeepTheLongestRunThatGoesOneWay) {
    using L = std::array<double, kLevelCount>;
    // Levels 0 and 11 are kept in every case, and the lightness between them must strictly rise or
    // fall. Skipped levels may lie anywhere: in "one dip", level 3 (.15) goes because it is below
    // level 2 (.2). Among equally long runs the lower level wins, but in the plateau level 10
    // yields to level 11, which has the same lightness. With equal ends no strict run exists, so
    // just the two ends remain.
    const struct {
        const char* what;
        L lightness;
        std::vector<ShadeLevel> kept;
    } cases[] = {
        {"rising",
         {0, .1, .2, .3, .4, .5, .6, .7, .8, .9, .95, 1},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"falling",
         {1, .9, .8, .7, .6, .5, .4, .3, .2, .1, .05, 0},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"one dip",
         {0, .1, .2, .15, .3, .4, .5, .6, .7, .8, .9, 1},
         {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"a level past the last",
         {0, .1, 1.5, .2, .3, .4, .5, .6, .7, .8, .9, 1},
         {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"a level below the first",
         {.3, -.1, .35, .4, .45, .5, .55, .6, .7, .8, .9, 1},
         {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"a plateau keeps one",
         {0, .2, .2, .2, .5, .6, .6, .7, .8, .9, 1, 1},
         {0, 1, 4, 5, 7, 8, 9, 11}},
        {"a fall against a rise",
         {0, .5, .4, .3, .2, .6, .7, .8, .1, .9, .95, 1},
         {0, 1, 5, 6, 7, 9, 10, 11}},
        {"a tie takes the lower level",
         {0, .3, .2, .4, .5, .6, .7, .8, .85, .9, .95, 1},
         {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"darkening with a bright level",
         {.9, .8, .95, .7, .6, .5, .4, .3, .2, .15, .1, .05},
         {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"flat", {.4, .4, .4, .4, .4, .4, .4, .4, .4, .4, .4, .4}, {0, 11}},
        {"ends alike", {.4, .6, .8, .6, .2, .4, .4, .3, .5, .6, .7, .4}, {0, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(evenLightnessLevels(c.lightness), c.kept);
    }
}

}  // namespace
}  // namespace telvar
