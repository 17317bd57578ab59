#include "model/lightness.h"

#include <cmath>

namespace telvar {

namespace {

// One sRGB channel, 0-255, in linear light 0-1.
double decodeChannel(Colour channel) {
    const double c = static_cast<double>(channel & 0xFFu) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Linear {
    double red = 0;
    double green = 0;
    double blue = 0;
};

Linear decode(Colour colour) {
    return {decodeChannel(colour), decodeChannel(colour >> 8), decodeChannel(colour >> 16)};
}

}  // namespace

double oklabLightness(double red, double green, double blue) {
    // Linear sRGB to the cone responses, their cube roots, and the lightness row of OKLab.
    const double l = 0.4122214708 * red + 0.5363325363 * green + 0.0514459929 * blue;
    const double m = 0.2119034982 * red + 0.6806995451 * green + 0.1073969566 * blue;
    const double s = 0.0883024619 * red + 0.2817188376 * green + 0.6299787005 * blue;
    return 0.2104542553 * std::cbrt(l) + 0.7936177850 * std::cbrt(m) - 0.0040720468 * std::cbrt(s);
}

double oklabLightness(Colour colour) {
    const Linear c = decode(colour);
    return oklabLightness(c.red, c.green, c.blue);
}

std::array<double, kLevelCount> levelLightness(const Ramp& ramp) {
    std::array<double, kLevelCount> lightness{};
    for (ShadeLevel level = 0; level < kLevelCount; ++level) {
        const CellLook look = cellLook(level, ramp, CellLook{});
        const Linear back = decode(look.background);
        const Linear ink = decode(look.foreground);
        const double share = look.shade / 4.0;
        const auto mix = [share](double b, double f) { return b + share * (f - b); };
        lightness[static_cast<std::size_t>(level)] = oklabLightness(
            mix(back.red, ink.red), mix(back.green, ink.green), mix(back.blue, ink.blue));
    }
    return lightness;
}

std::vector<ShadeLevel> evenLightnessLevels(const std::array<double, kLevelCount>& lightness) {
    const double first = lightness.front();
    const double last = lightness.back();
    if (first == last) return {0, kHighestLevel};
    const double way = last > first ? 1.0 : -1.0;
    // Whether level b goes on from level a the ramp's way.
    const auto onward = [&](std::size_t a, std::size_t b) {
        return way * (lightness[b] - lightness[a]) > 0;
    };
    // The longest run from level 0 to each level, and the level before it in that run.
    std::array<int, kLevelCount> length{};
    std::array<std::size_t, kLevelCount> before{};
    length[0] = 1;
    for (std::size_t i = 1; i < kLevelCount; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (length[j] == 0 || !onward(j, i)) continue;
            // Levels between 0 and 11 must also stay short of level 11.
            if (i < kLevelCount - 1 && !onward(i, kLevelCount - 1)) continue;
            if (length[j] + 1 > length[i]) {
                length[i] = length[j] + 1;
                before[i] = j;
            }
        }
    }
    std::vector<ShadeLevel> kept(static_cast<std::size_t>(length.back()));
    std::size_t at = kLevelCount - 1;
    for (std::size_t k = kept.size(); k-- > 0;) {
        kept[k] = static_cast<ShadeLevel>(at);
        at = before[at];
    }
    return kept;
}

}  // namespace telvar
