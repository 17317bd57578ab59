#include "render/canvas_redraw.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "render/grid_row.h"

namespace telvar {

namespace {

// Lane masks for the four pixels of one half glyph row (a nibble, leftmost pixel in bit 3).
constexpr std::array<std::array<Colour, 4>, 16> kNibbleLanes = [] {
    std::array<std::array<Colour, 4>, 16> lanes{};
    for (unsigned nibble = 0; nibble < 16; ++nibble) {
        for (unsigned x = 0; x < 4; ++x) lanes[nibble][x] = (nibble & (8u >> x)) ? ~Colour{0} : 0;
    }
    return lanes;
}();

// Four pixels as one value: GCC and Clang turn operations on it into single vector operations,
// where a loop over the four is left as scalar code.
using FourPixels = Colour __attribute__((vector_size(4 * sizeof(Colour))));

FourPixels fourOf(Colour colour) { return FourPixels{colour, colour, colour, colour}; }

// A pixel is background ^ ((background ^ foreground) & mask), where mask is all ones for a set
// glyph bit: no branch per pixel.
inline void paintGlyphRow(Colour* out, std::uint8_t bits, FourPixels background,
                          FourPixels difference) {
    FourPixels left;
    FourPixels right;
    std::memcpy(&left, kNibbleLanes[bits >> 4].data(), sizeof left);
    std::memcpy(&right, kNibbleLanes[bits & 0xF].data(), sizeof right);
    left = background ^ (difference & left);
    right = background ^ (difference & right);
    std::memcpy(out, &left, sizeof left);
    std::memcpy(out + 4, &right, sizeof right);
}

inline void paintGlyphRow(Colour* out, std::uint8_t bits, const CellLook& look) {
    paintGlyphRow(out, bits, fourOf(look.background), fourOf(look.background ^ look.foreground));
}

// Copies a canvas line in fixed 64-byte pieces: the compiler turns these into plain vector
// moves, which run at the speed of a fill, where one large memcpy may take a slower path.
void copyLine(Colour* to, const Colour* from, int count) {
    constexpr int kPiece = 16;
    for (; count >= kPiece; count -= kPiece, to += kPiece, from += kPiece) {
        std::memcpy(to, from, kPiece * sizeof(Colour));
    }
    std::copy_n(from, count, to);
}

// A row with kept characters, cell by cell: each cell shows every row of its glyph. Painted
// straight onto the canvas when its lines are whole; a narrower canvas gets the part that fits
// from lines painted beside it.
void paintKeptRow(const CellGrid& grid, int row, CellLook& carry, Surface& canvas, int width,
                  int lineCount, std::vector<Colour>& spare) {
    const std::uint8_t* kept = keptRow(grid, row);
    const bool whole = width == kCanvasWidth;
    if (!whole) spare.resize(static_cast<std::size_t>(kCanvasWidth) * kCellHeight);
    Colour* top = whole ? canvas.row(row * kCellHeight) : spare.data();
    const std::size_t stride = whole ? static_cast<std::size_t>(canvas.width) : kCanvasWidth;
    forEachLook(grid, row, carry, [&](int column, const CellLook& look) {
        const GlyphMask& glyph = shownGlyph(look, kept[column]);
        const FourPixels background = fourOf(look.background);
        const FourPixels difference = fourOf(look.background ^ look.foreground);
        Colour* out = top + column * kCellWidth;
        for (int y = 0; y < lineCount; ++y, out += stride) {
            paintGlyphRow(out, glyph[y], background, difference);
        }
    });
    if (whole) return;
    for (int y = 0; y < lineCount; ++y) {
        copyLine(canvas.row(row * kCellHeight + y), spare.data() + y * stride, width);
    }
}

}  // namespace

void redrawCanvas(const CellGrid& grid, Surface& canvas) {
    if (!canvas.pixels) return;
    // The canvas is 640 x 16000; a smaller one is clipped rather than overrun.
    const int width = std::min(canvas.width, kCanvasWidth);
    const int height = std::min(canvas.height, kCanvasHeight);

    Drawing drawing(canvas);
    // Cells are coloured in reading order: a damaged level's colours carry across rows.
    CellLook carry{};
    std::array<std::array<Colour, kCanvasWidth>, kLinePlan.distinctCount> lines{};
    std::vector<Colour> spare;
    for (int row = 0; row * kCellHeight < height; ++row) {
        const int lineCount = std::min(kCellHeight, height - row * kCellHeight);
        if (keepsAny(keptRow(grid, row))) {
            paintKeptRow(grid, row, carry, canvas, width, lineCount, spare);
            continue;
        }
        // Shades alone: each distinct line painted once and copied to the lines that show it.
        forEachLook(grid, row, carry, [&](int column, const CellLook& look) {
            for (int d = 0; d < kLinePlan.distinctCount; ++d) {
                paintGlyphRow(lines[d].data() + column * kCellWidth,
                              kGlyphMasks[look.shade][kLinePlan.glyphRow[d]], look);
            }
        });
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
    // The look in force after the last cell resolved: a damaged level takes the colours of the
    // nearest cell before it that has its own, as in the full redraw. Walking back only to the
    // previous cell drawn keeps this linear in the grid, whatever the cells hold.
    std::int32_t resolvedUpTo = -1;
    CellLook carry{};
    for (const std::int32_t shownIndex : order) {
        for (std::int32_t i = shownIndex; i > resolvedUpTo; --i) {
            const Cell& before = grid.at({i % kShownColumns, i / kShownColumns});
            if (hasOwnColours(before.level)) {
                carry = cellLook(before, carry);
                break;
            }
        }
        resolvedUpTo = shownIndex;
        const CellPosition position{shownIndex % kShownColumns, shownIndex / kShownColumns};
        const CellLook look = pixelLook(cellLook(grid.at(position), carry));
        const GlyphMask& glyph = shownGlyph(look, grid.keptAt(position));
        const std::int32_t x = position.column * kCellWidth;
        const std::int32_t y = position.row * kCellHeight;
        for (std::int32_t dy = 0; dy < kCellHeight; ++dy) {
            paintGlyphRow(canvas.row(y + dy) + x, glyph[dy], look);
        }
        drawing.markChanged(Rect{x, y, kCellWidth, kCellHeight});
    }
}

}  // namespace telvar
