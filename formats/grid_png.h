// The canvas of a grid as a PNG, encoded straight from the cells: no canvas is painted first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "model/cell_grid.h"

namespace telvar {

// Chosen by measurement on a full random project (README, "Speed"): level 2 takes a third of
// the time of level 6 for files under 8% larger.
inline constexpr int kPngDeflateLevel = 2;
inline constexpr int kPngDeflateMemLevel = 9;

// The first `rows` cell rows of the canvas (all 1000 by default) as a PNG whose pixels are
// exactly those a full redraw paints, damaged levels and kept characters included. Palette PNG
// of 4 bits a pixel for up to 16 colours, 8 up to 256, 8-bit RGB beyond.
Result<std::vector<std::uint8_t>> encodeGridPng(const CellGrid& grid, int rows = kShownRows);

}  // namespace telvar
