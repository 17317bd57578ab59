# Makes the source of the code-page-437 font at build time: for each of the 256 bytes its Unicode
# code point (from MAPPING, render/cp437_unicode.txt) and its 8 x 16 glyph (that code point's in
# HEX, GNU Unifont's unifont.hex: lines "XXXX:" and 32 hexadecimal digits, rows from the top,
# leftmost pixel in the top bit). Blank and the three shades take the grid's own masks
# (kGlyphMasks), so that a character the font draws and a shade the grid draws never disagree.
# Run as a script: cmake -DMAPPING=... -DHEX=... -DOUTPUT=... -P cp437_font.cmake
# It is CMake rather than a program so that it runs the same in a cross build.
cmake_minimum_required(VERSION 3.25)

foreach(variable MAPPING HEX OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "cp437_font.cmake: ${variable} is not set")
  endif()
endforeach()
if(NOT EXISTS "${HEX}")
  message(FATAL_ERROR "The GNU Unifont glyphs ${HEX} are missing: install the Debian package "
                      "unifont (bash scripts/install-deps.sh linux)")
endif()

# The mapping: 256 lines "BYTE CODEPOINT", bytes 00-FF in order. Read as one text, since a
# comment may hold any character, a semicolon or a backslash too.
file(READ "${MAPPING}" mapping_text)
string(REGEX MATCHALL "\n[0-9A-F][0-9A-F] +[0-9A-F][0-9A-F][0-9A-F][0-9A-F]" entries
       "\n${mapping_text}")
set(bytes "")
set(code_points "")
set(expected_byte 0)
foreach(entry IN LISTS entries)
  string(REGEX MATCH "([0-9A-F][0-9A-F]) +([0-9A-F]+)" entry "${entry}")
  math(EXPR byte "0x${CMAKE_MATCH_1}")
  if(NOT byte EQUAL expected_byte)
    message(FATAL_ERROR "${MAPPING}: byte ${CMAKE_MATCH_1} out of order")
  endif()
  list(APPEND bytes "${CMAKE_MATCH_1}")
  list(APPEND code_points "${CMAKE_MATCH_2}")
  math(EXPR expected_byte "${expected_byte} + 1")
endforeach()
if(NOT expected_byte EQUAL 256)
  message(FATAL_ERROR "${MAPPING}: ${expected_byte} bytes instead of 256")
endif()

# Only the glyphs of those code points are read from the font.
set(wanted ${code_points})
list(REMOVE_DUPLICATES wanted)
list(JOIN wanted "|" wanted)
file(STRINGS "${HEX}" hex_lines REGEX "^(${wanted}):")
foreach(line IN LISTS hex_lines)
  if(line MATCHES "^([0-9A-F]+):([0-9A-F]+)$")
    set(glyph_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()

set(shade_masks_B0 "kGlyphMasks[1]")
set(shade_masks_B1 "kGlyphMasks[2]")
set(shade_masks_B2 "kGlyphMasks[3]")
set(shade_masks_00 "kGlyphMasks[0]")
set(shade_masks_20 "kGlyphMasks[0]")
set(shade_masks_FF "kGlyphMasks[0]")
set(glyphs "")
set(unicode "")
foreach(byte code IN ZIP_LISTS bytes code_points)
  string(APPEND unicode "    U'\\x${code}',  // ${byte}\n")
  if(DEFINED shade_masks_${byte})
    string(APPEND glyphs "    ${shade_masks_${byte}},  // ${byte}: the grid's own\n")
    continue()
  endif()
  if(NOT DEFINED glyph_${code})
    message(FATAL_ERROR "${HEX} has no glyph for U+${code} (byte ${byte})")
  endif()
  string(LENGTH "${glyph_${code}}" digits)
  if(NOT digits EQUAL 32)
    message(FATAL_ERROR "${HEX}: the glyph of U+${code} (byte ${byte}) is not 8 x 16")
  endif()
  string(REGEX REPLACE "(..)" "0x\\1," rows "${glyph_${code}}")
  string(REGEX REPLACE ",$" "" rows "${rows}")
  string(APPEND glyphs "    GlyphMask{${rows}},  // ${byte}: U+${code}\n")
endforeach()

set(text "// Made at build time by render/cp437_font.cmake from ${MAPPING}
// and ${HEX}. Do not edit.
#include \"render/cp437_font.h\"

namespace telvar {

constexpr std::array<GlyphMask, 256> kCp437Glyphs{{
${glyphs}}};

constexpr std::array<char32_t, 256> kCp437Unicode{
${unicode}};

}  // namespace telvar
")
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
