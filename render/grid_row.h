// One grid row as the canvas shows it: the looks of its cells in pixel colours, the glyphs they
// show (a kept character's or the shade's), and the plan of the few distinct pixel lines the
// shade glyphs make of its 16.
#pragma once

#include <array>
#include <cstdint>

#include "model/cell_grid.h"
#include "render/cp437_font.h"
#include "render/glyphs.h"

namespace telvar {

// The look as pixels show it: a pixel keeps the low 24 bits of a colour.
constexpr CellLook pixelLook(CellLook look) {
    look.background &= 0xFFFFFF;
    look.foreground &= 0xFFFFFF;
    return look;
}

// Calls use(column, look) for each shown cell of grid row `row` in turn, with its look in pixel
// colours. `carry` is the look of the cell before the row in reading order (CellLook{} before
// row 0); it becomes the look of the row's last shown cell, so that damaged levels carry
// colours across rows as in the export. A template, so that each look is used in the pass that
// makes it: for the full redraw that is about a tenth faster than a row of looks made first.
template <typename Use>
void forEachLook(const CellGrid& grid, int row, CellLook& carry, Use&& use) {
    const Cell* cells = &grid.cells[CellGrid::index({0, row})];
    for (int column = 0; column < kShownColumns; ++column) {
        carry = cellLook(cells[column], carry);
        use(column, pixelLook(carry));
    }
}

// The kept characters of grid row `row`: kShownColumns bytes, 0 where a cell keeps none.
inline const std::uint8_t* keptRow(const CellGrid& grid, int row) {
    return &grid.kept[CellGrid::keptIndex({0, row})];
}

// Whether a cell of the row keeps a character. Such a row shows glyphs whose lines differ from
// row to row, so kLinePlan does not hold for it.
inline bool keepsAny(const std::uint8_t* keptRow) {
    unsigned any = 0;
    for (int column = 0; column < kShownColumns; ++column) any |= keptRow[column];
    return any != 0;
}

// The glyph a cell shows: its kept character's, or else its shade's.
inline const GlyphMask& shownGlyph(const CellLook& look, std::uint8_t kept) {
    return kept != 0 ? kCp437Glyphs[kept] : kGlyphMasks[static_cast<std::size_t>(look.shade)];
}

// Glyph rows in which every shade glyph has the same bits give the same pixel line all along a
// grid row without kept characters: each distinct line is painted once and repeated (2 distinct
// lines of 16 for these glyphs).
struct LinePlan {
    int distinctCount = 0;
    std::array<int, kCellHeight> glyphRow{};  // per distinct line, the glyph row it shows
    std::array<int, kCellHeight> distinct{};  // per glyph row, its distinct line
};

inline constexpr LinePlan kLinePlan = [] {
    LinePlan plan;
    for (int y = 0; y < kCellHeight; ++y) {
        int found = -1;
        for (int d = 0; d < plan.distinctCount && found < 0; ++d) {
            bool allGlyphsAgree = true;
            for (const GlyphMask& mask : kGlyphMasks) {
                allGlyphsAgree = allGlyphsAgree && mask[plan.glyphRow[d]] == mask[y];
            }
            if (allGlyphsAgree) found = d;
        }
        if (found < 0) {
            found = plan.distinctCount++;
            plan.glyphRow[found] = y;
        }
        plan.distinct[y] = found;
    }
    return plan;
}();

}  // namespace telvar
