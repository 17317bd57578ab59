/*
 * Gathers cell changes into an open stroke, closes it into one step, and replays steps on the grid
 * for undo and redo. `done` splits the deque: steps below it are applied, the rest can be redone.
 * `bytes` is adjusted with each step added or dropped, so it stays the sum of `stepBytes` over the
 * kept steps.
 */
#include "model/history.h"

namespace telvar {

namespace {

// Resets just the entries the stroke touched, so the cost follows the stroke's size, not the
// grid's. The indices must go before the list that names them is cleared.
void forgetOpenStroke(History& history) {
    for (const CellChange& change : history.open.changes) {
        history.openIndex[CellGrid::index(change.position)] = -1;
    }
    history.open.changes.clear();
}

void dropOldest(History& history) {
    history.bytes -= stepBytes(history.steps.front());
    history.steps.pop_front();
    // Removing the front shifts every later step down by one, so the boundary moves too: 5 applied
    // steps become 4.
    if (history.done > 0) --history.done;
}

std::vector<CellPosition> apply(const HistoryStep& step, CellGrid& grid, bool forward) {
    std::vector<CellPosition> written;
    written.reserve(step.changes.size());
    for (const CellChange& change : step.changes) {
        setContent(grid, change.position, forward ? change.after : change.before);
        written.push_back(change.position);
    }
    return written;
}

}  // namespace

std::size_t stepBytes(const HistoryStep& step) {
    return sizeof(HistoryStep) + step.changes.capacity() * sizeof(CellChange);
}

void recordChange(History& history, CellPosition position, const CellContent& before,
                  const CellContent& after) {
    if (history.openIndex.empty()) history.openIndex.assign(kCellCount, -1);
    std::int32_t& index = history.openIndex[CellGrid::index(position)];
    if (index < 0) {
        index = static_cast<std::int32_t>(history.open.changes.size());
        history.open.changes.push_back({position, before, after});
    } else {
        // `before` stays from the first change: a cell going A, B, C is kept as A to C.
        history.open.changes[static_cast<std::size_t>(index)].after = after;
    }
}

bool endStroke(History& history) {
    HistoryStep step;
    for (const CellChange& change : history.open.changes) {
        if (!(change.before == change.after)) step.changes.push_back(change);
    }
    forgetOpenStroke(history);
    // Returning here, before the redo steps are dropped, lets a stroke without effect leave them
    // available.
    if (step.changes.empty()) return false;

    while (history.steps.size() > history.done) {
        history.bytes -= stepBytes(history.steps.back());
        history.steps.pop_back();
    }
    // `stepBytes` counts capacity, so the spare room goes before the step is counted.
    step.changes.shrink_to_fit();
    history.bytes += stepBytes(step);
    history.steps.push_back(std::move(step));
    history.done = history.steps.size();
    // The newest step always stays: a stroke over the whole grid is far below the byte limit.
    while (history.steps.size() > 1 &&
           (history.steps.size() > history.limits.steps || history.bytes > history.limits.bytes)) {
        dropOldest(history);
    }
    return true;
}

std::vector<CellPosition> undo(History& history, CellGrid& grid) {
    // A stroke still in progress becomes the newest step, and so is the one undone.
    endStroke(history);
    if (history.done == 0) return {};
    --history.done;
    return apply(history.steps[history.done], grid, false);
}

std::vector<CellPosition> redo(History& history, CellGrid& grid) {
    // If this adds a step, the redo steps are gone and nothing is redone.
    endStroke(history);
    if (history.done == history.steps.size()) return {};
    ++history.done;
    return apply(history.steps[history.done - 1], grid, true);
}

void clearHistory(History& history) {
    if (!history.openIndex.empty()) forgetOpenStroke(history);
    history.steps.clear();
    history.done = 0;
    history.bytes = 0;
}

}  // namespace telvar
