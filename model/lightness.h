// How light a colour and a shade level look: the OKLab lightness L, for gradients that step
// evenly in lightness rather than in levels.
#pragma once

#include <array>
#include <vector>

#include "model/palette.h"

namespace telvar {

// The OKLab lightness of a colour (base/colour.h: red in bits 0-7, green 8-15, blue 16-23),
// its channels read as sRGB: 0 for black, 1 for white, about 0.57 for 0x777777.
double oklabLightness(Colour colour);

// The OKLab lightness of a linear-light colour, channels 0-1.
double oklabLightness(double red, double green, double blue);

// The lightness of each level 0-11 of a ramp: the OKLab L of its background and foreground
// (cellLook) mixed in linear light at its glyph's share of ink, 0, 1/4, 1/2, 3/4 for shades 0-3.
std::array<double, kLevelCount> levelLightness(const Ramp& ramp);

// The levels an even-lightness gradient of the ramp uses, lowest first: 0, 11 and the longest
// run of levels between them whose lightness goes strictly one way, the way from level 0's to
// level 11's. The others are skipped: a level lighter than one above it (or, on a ramp that
// darkens, darker), or no lighter than level 0, or as light as level 11. When several runs are
// longest, each level takes as the one before it the lowest level that gives the longest run.
// When levels 0 and 11 are equally light, just {0, 11}.
std::vector<ShadeLevel> evenLightnessLevels(const std::array<double, kLevelCount>& lightness);

}  // namespace telvar
