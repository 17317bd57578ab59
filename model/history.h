// Undo and redo of painting. One stroke is one step: for every cell it changed, the cell before
// its first change and after its last. The history is bounded, the oldest steps dropped first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "model/cell_grid.h"

namespace telvar {

struct CellChange {
    CellPosition position;
    CellContent before;  // before the step first changed the cell
    CellContent after;   // after the step last changed it
};

struct HistoryStep {
    std::vector<CellChange> changes;  // one per cell, in the order the cells were first changed
};

struct HistoryLimits {
    std::size_t bytes = std::size_t{64} << 20;  // 64 MiB of steps
    std::size_t steps = 10'000;
};

struct History {
    HistoryLimits limits;
    std::deque<HistoryStep> steps;  // oldest first
    std::size_t done = 0;           // steps before this can be undone, the rest redone
    std::size_t bytes = 0;          // what the kept steps hold, counted against the limit

    // The stroke in progress: its changes so far, and for each grid cell the index of its
    // change there (-1 for none), so that a cell stepped many times keeps one change.
    HistoryStep open;
    std::vector<std::int32_t> openIndex;
};

// Notes one change of a cell by the stroke in progress, starting a stroke when none is open.
void recordChange(History& history, CellPosition position, const CellContent& before,
                  const CellContent& after);

// Ends the stroke in progress. A stroke that left every cell as it was is no step; otherwise it
// becomes the newest step, the steps that could have been redone are dropped, and the oldest
// steps go until the history is within its limits. True when a step was added.
bool endStroke(History& history);

// Puts the cells of the last step back, kept characters included, as they were before it (undo) or
// of the next undone step as they were after it (redo), ending the stroke in progress first.
// Returns the cells written, none when there was nothing to undo or redo.
std::vector<CellPosition> undo(History& history, CellGrid& grid);
std::vector<CellPosition> redo(History& history, CellGrid& grid);

// Forgets every step and the stroke in progress (a new project was opened).
void clearHistory(History& history);

// How much memory a kept step counts for.
std::size_t stepBytes(const HistoryStep& step);

}  // namespace telvar
