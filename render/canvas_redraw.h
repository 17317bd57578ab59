// The full redraw: every shown cell of the grid painted onto the 640 x 16000 canvas; and the
// redraw of chosen cells alone, as undo and redo need it.
#pragma once

#include <span>

#include "model/cell_grid.h"
#include "pixels/surface.h"

namespace telvar {

// Repaints the whole canvas from the grid's shown cells. Each cell shows its look (cellLook):
// its shade glyph, or the font glyph of the character it keeps (kCp437Glyphs), in the
// foreground colour over the background; a damaged level in the colours of the cell before it
// (black on black before the first cell). The canvas must be
// 640 x 16000; the result is reported as one changed rectangle.
void redrawCanvas(const CellGrid& grid, Surface& canvas);

// Repaints just the given cells from the grid, each exactly as the full redraw paints it, damaged
// levels included. Cells that are not shown (column 80, row 1000, outside the grid)
// are skipped. The changed cells are reported as one rectangle around them all.
void redrawCells(const CellGrid& grid, Surface& canvas, std::span<const CellPosition> cells);

}  // namespace telvar
