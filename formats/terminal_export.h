// Exports for terminals: the grid as UTF-8 text with colour sequences that every terminal and
// `less -R` show, and the rows worth writing when the end of the grid was never painted.
#pragma once

#include <cstdint>
#include <vector>

#include "model/cell_grid.h"

namespace telvar {

// The rows up to and including the last one that holds a cell other than the never-painted one
// (blank, black on black, as the exports write it) or a kept character (in any colours): at
// least 1, at most 1000. Trimmed exports write these; the rows after them would have been blank
// black rows.
int usedRows(const CellGrid& grid);

// The first `rows` rows of 80 cells, each cell a space, a shade (U+2591, U+2592, U+2593) or the
// Unicode character of the code-page-437 character it keeps (kCp437Unicode), in the colours the
// exact export gives it. Before a cell stands ESC [ background ; foreground m
// (40-47 and 30-37 dark, 100-107 and 90-97 bright) when its colours differ from the cell
// before it in the row; each row ends with ESC [ 0 m and a line feed.
std::vector<std::uint8_t> encodeTerminalText(const CellGrid& grid, int rows = kShownRows);

// The same into a buffer the caller keeps, for callers that encode again and again.
void encodeTerminalTextInto(const CellGrid& grid, int rows, std::vector<std::uint8_t>& text);

}  // namespace telvar
