// The code-page-437 font made at build time: glyphs as GNU Unifont draws them, a glyph with ink
// for every character a cell can keep, and the Unicode table the export for terminals writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "model/cell_grid.h"
#include "render/cp437_font.h"
#include "render/glyphs.h"

namespace telvar {
namespace {

// A glyph from a line of unifont.hex: 32 hexadecimal digits, two to a row from the top.
GlyphMask fromHex(const std::string& digits) {
    GlyphMask mask{};
    for (std::size_t y = 0; y < mask.size(); ++y) {
        mask[y] = static_cast<std::uint8_t>(std::stoul(digits.substr(2 * y, 2), nullptr, 16));
    }
    return mask;
}

TEST(Cp437Font, KnownGlyphsAreUnifonts) {
    struct Case {
        std::uint8_t byte;
        const char* hex;  // the glyph's line in unifont.hex
    };
    const Case cases[] = {
        {0xDF, "FFFFFFFFFFFFFFFF0000000000000000"},  // upper half block
        {0xDC, "0000000000000000FFFFFFFFFFFFFFFF"},  // lower half block
        {0xDD, "F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0"},  // left half block
        {0xDE, "0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F"},  // right half block
        {0xC9, "0000000000001F101714141414141414"},  // box drawing, double down and right
        {0xB3, "08080808080808080808080808080808"},  // box drawing, light vertical
        {0x41, "0000000018242442427E424242420000"},  // A
        {0x82, "00000C3000003C42427E4040423C0000"},  // e acute
        {0x01, "000000003C4281A581A599423C000000"},  // white smiling face
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kCp437Glyphs[c.byte], fromHex(c.hex)) << "byte " << std::hex << int{c.byte};
    }
}

TEST(Cp437Font, BlankAndTheShadesAreTheGridsOwnGlyphs) {
    EXPECT_EQ(kCp437Glyphs[0x00], kGlyphMasks[0]);
    EXPECT_EQ(kCp437Glyphs[0x20], kGlyphMasks[0]);
    EXPECT_EQ(kCp437Glyphs[0xFF], kGlyphMasks[0]);
    EXPECT_EQ(kCp437Glyphs[0xB0], kGlyphMasks[1]);
    EXPECT_EQ(kCp437Glyphs[0xB1], kGlyphMasks[2]);
    EXPECT_EQ(kCp437Glyphs[0xB2], kGlyphMasks[3]);
}

TEST(Cp437Font, EveryCharacterACellCanKeepShowsInk) {
    int kept = 0;
    for (int byte = 0; byte < 256; ++byte) {
        if (!needsKeeping(static_cast<std::uint8_t>(byte))) continue;
        ++kept;
        const GlyphMask& glyph = kCp437Glyphs[static_cast<std::size_t>(byte)];
        EXPECT_TRUE(std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row; }))
            << "byte " << std::hex << byte << " has a blank glyph";
    }
    EXPECT_EQ(kept, 256 - 11);
}

TEST(Cp437Font, UnicodeTableIsCodePage437) {
    const std::pair<std::uint8_t, char32_t> known[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x0D, U'\u266A'}, {0x1B, U'\u2190'},
        {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},
        {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'},
        {0xB2, U'\u2593'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'},
        {0xDF, U'\u2580'}, {0xE0, U'\u03B1'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'},
        {0xFF, U'\u00A0'},
    };
    for (const auto& [byte, character] : known) {
        EXPECT_EQ(static_cast<std::uint32_t>(kCp437Unicode[byte]),
                  static_cast<std::uint32_t>(character))
            << "byte " << std::hex << int{byte};
    }
    // 0x01-0xFE are 254 different characters, none of them a control a terminal would act on.
    std::set<char32_t> characters;
    for (int byte = 0x01; byte <= 0xFE; ++byte) {
        const char32_t character = kCp437Unicode[static_cast<std::size_t>(byte)];
        characters.insert(character);
        EXPECT_FALSE(character < 0x20 || (character >= 0x7F && character < 0xA0))
            << "byte " << std::hex << byte;
    }
    EXPECT_EQ(characters.size(), 254u);
}

}  // namespace
}  // namespace telvar
