// The code-page-437 font kept characters are drawn in: each byte's 8 x 16 glyph and the Unicode
// character it stands for. Both are made at build time from one table (render/cp437_unicode.txt)
// and, for the glyphs, GNU Unifont (render/cp437_font.cmake).
#pragma once

#include <array>

#include "render/glyphs.h"

namespace telvar {

// Each byte's glyph: Unifont's glyph of its Unicode character. Blank (0x00, 0x20, 0xFF) and the
// three shades (0xB0-0xB2) are the grid's own masks (kGlyphMasks).
extern const std::array<GlyphMask, 256> kCp437Glyphs;

// Each byte's Unicode character: 0x01-0x1F and 0x7F as their graphic characters (U+263A ...),
// 0x00 as a space and 0xFF as a no-break space, which both show blank.
extern const std::array<char32_t, 256> kCp437Unicode;

}  // namespace telvar
