#include "render/canvas_redraw.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "render/glyphs.h"

namespace telvar {

namespace {

// A stored pixel keeps only the 24 colour bits; cell colours from a damaged file may hold more.
Colour toStored(std::int32_t colour) { return static_cast<Colour>(colour) & 0xFFFFFF; }

// How one cell of a grid row is painted. A pixel is background ^ (difference & mask), where
// mask is all ones for a set glyph bit: no branch per pixel.
struct CellPaint {
    Colour background = 0;
    Colour difference = 0;  // background ^ foreground
    int glyph = 0;
};

// The pair rule (kPairSlots) applied in place: a level with no pair leaves the current colours
// alone. Written out here rather than calling pairColours: it runs for 80,000 cells and the
// optional result costs a large share of the whole redraw. False for a level with no pair.
bool updatePair(const Cell& cell, Colour& background, Colour& foreground) {
    const std::int32_t pair = cell.level >> 2;
    if (pair < 0 || pair >= kPairCount) return false;
    const std::int32_t colours[] = {cell.c1, cell.c2, cell.c3, cell.c4};
    const PairSlots slots = kPairSlots[static_cast<std::size_t>(pair)];
    background = toStored(colours[slots.background]);
    foreground = toStored(colours[slots.foreground]);
    return true;
}

// Lane masks for the four pixels of one half glyph row (a nibble, leftmost pixel in bit 3).
constexpr std::array<std::array<Colour, 4>, 16> kNibbleLanes = [] {
    std::array<std::array<Colour, 4>, 16> lanes{};
    for (unsigned nibble = 0; nibble < 16; ++nibble) {
        for (unsigned x = 0; x < 4; ++x) lanes[nibble][x] = (nibble & (8u >> x)) ? ~Colour{0} : 0;
    }
    return lanes;
}();

inline void paintGlyphRow(Colour* out, std::uint8_t bits, const CellPaint& paint) {
    const auto& left = kNibbleLanes[bits >> 4];
    const auto& right = kNibbleLanes[bits & 0xF];
    for (int x = 0; x < 4; ++x) out[x] = paint.background ^ (paint.difference & left[x]);
    for (int x = 0; x < 4; ++x) out[4 + x] = paint.background ^ (paint.difference & right[x]);
}

// Glyph rows in which every glyph has the same bits give identical canvas lines within one grid
// row. Each distinct line is painted once into a small buffer and copied to the canvas lines that
// show it: for these glyphs, 2 of the 16.
struct LinePlan {
    int distinctCount = 0;
    std::array<int, kCellHeight> glyphRow{};  // per distinct line, the glyph row it shows
    std::array<int, kCellHeight> distinct{};  // per glyph row, its distinct line
};

constexpr LinePlan kLinePlan = [] {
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

// Copies a canvas line in fixed 64-byte pieces: the compiler turns these into plain vector
// moves, which run at the speed of a fill, where one large memcpy may take a slower path.
void copyLine(Colour* to, const Colour* from, int count) {
    constexpr int kPiece = 16;
    for (; count >= kPiece; count -= kPiece, to += kPiece, from += kPiece) {
        std::memcpy(to, from, kPiece * sizeof(Colour));
    }
    std::copy_n(from, count, to);
}

}  // namespace

void redrawCanvas(const CellGrid& grid, Surface& canvas) {
    if (!canvas.pixels) return;
    // The canvas is 640 x 16000; a smaller one is clipped rather than overrun.
    const int width = std::min(canvas.width, kCanvasWidth);
    const int height = std::min(canvas.height, kCanvasHeight);

    Drawing drawing(canvas);
    // Cells are coloured in reading order and a level without a pair (damaged file) keeps the
    // pair of the cell before it, so the pair carries across rows; it starts black on black.
    Colour background = 0;
    Colour foreground = 0;
    std::array<CellPaint, kShownColumns> paints{};
    std::array<std::array<Colour, kCanvasWidth>, kLinePlan.distinctCount> lines{};
    for (int row = 0; row * kCellHeight < height; ++row) {
        for (int column = 0; column < kShownColumns; ++column) {
            const Cell& cell = grid.at(CellPosition{column, row});
            updatePair(cell, background, foreground);
            paints[column] = CellPaint{background, background ^ foreground, cell.level & 3};
        }
        for (int d = 0; d < kLinePlan.distinctCount; ++d) {
            for (int column = 0; column < kShownColumns; ++column) {
                const CellPaint& paint = paints[column];
                paintGlyphRow(lines[d].data() + column * kCellWidth,
                              kGlyphMasks[paint.glyph][kLinePlan.glyphRow[d]], paint);
            }
        }
        const int lineCount = std::min(kCellHeight, height - row * kCellHeight);
        for (int y = 0; y < lineCount; ++y) {
            copyLine(canvas.row(row * kCellHeight + y), lines[kLinePlan.distinct[y]].data(), width);
        }
    }
    drawing.markChanged(Rect{0, 0, width, height});
}

void redrawCells(const CellGrid& grid, Surface& canvas, std::span<const CellPosition> cells) {
    if (!canvas.pixels) return;
    // Shown cells that lie wholly on the canvas, in reading order, each once.
    std::vector<std::int32_t> order;
    order.reserve(cells.size());
    for (const CellPosition& cell : cells) {
        if (cell.column < 0 || cell.column >= kShownColumns || cell.row < 0 ||
            cell.row >= kShownRows || (cell.column + 1) * kCellWidth > canvas.width ||
            (cell.row + 1) * kCellHeight > canvas.height) {
            continue;
        }
        order.push_back(cell.row * kShownColumns + cell.column);
    }
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());

    Drawing drawing(canvas);
    // The pair in force after the last cell resolved: a level with no pair takes the pair of
    // the nearest cell before it that has one, as in the full redraw. Walking back only to the
    // previous cell drawn keeps this linear in the grid, whatever the cells hold.
    std::int32_t resolvedUpTo = -1;
    Colour background = 0;
    Colour foreground = 0;
    for (const std::int32_t shownIndex : order) {
        for (std::int32_t i = shownIndex; i > resolvedUpTo; --i) {
            const Cell& before = grid.at({i % kShownColumns, i / kShownColumns});
            if (updatePair(before, background, foreground)) break;
        }
        resolvedUpTo = shownIndex;
        const CellPosition position{shownIndex % kShownColumns, shownIndex / kShownColumns};
        const CellPaint paint{background, background ^ foreground, grid.at(position).level & 3};
        const std::int32_t x = position.column * kCellWidth;
        const std::int32_t y = position.row * kCellHeight;
        for (std::int32_t dy = 0; dy < kCellHeight; ++dy) {
            paintGlyphRow(canvas.row(y + dy) + x, kGlyphMasks[paint.glyph][dy], paint);
        }
        drawing.markChanged(Rect{x, y, kCellWidth, kCellHeight});
    }
}

}  // namespace telvar
