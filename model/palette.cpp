#include "model/palette.h"

namespace telvar {

Palette buildPalette() {
    return {
        0x000000u, 0xAB0000u, 0x00AB00u, 0xABAB00u, 0x0000ABu, 0xAB00ABu, 0x0057ABu, 0xABABABu,
        0x575757u, 0xFF5757u, 0x57FF57u, 0xFFFF57u, 0x5757FFu, 0xFF57FFu, 0x57FFFFu, 0xFFFFFFu,
    };
}

AnsiPalette buildAnsiPalette(const Palette& palette) {
    AnsiPalette ansi{};
    for (int i = 0; i < kColourCount; ++i) {
        const Colour c = palette[i];
        const Colour red = c & 0xFFu;
        const Colour green = c & 0xFF00u;
        const Colour blue = (c >> 16) & 0xFFu;
        ansi[i] = blue | green | (red << 16);
    }
    // The channel exchange turns PC order into SGR order for every colour except cyan and
    // brown, whose places differ between the two orders.
    ansi[3] = palette[6];
    ansi[6] = palette[3];
    return ansi;
}

std::uint8_t shadeCharacter(int shade) {
    static constexpr std::array<std::uint8_t, 4> kCharacters{0x00, 0xB0, 0xB1, 0xB2};
    return kCharacters[static_cast<std::size_t>(shade & 3)];
}

int ansiIndex(const AnsiPalette& ansiPalette, Colour colour) {
    int found = -1;
    for (int i = 0; i < kColourCount; ++i) {
        if (ansiPalette[i] == colour) found = i;
    }
    return found;
}

}  // namespace telvar
