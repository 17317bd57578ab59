#include "app/canvas_tools.h"

#include <algorithm>

#include "model/line.h"
#include "render/canvas_redraw.h"

namespace telvar {

void pickRampFromCell(AppState& state, WindowSystem& windows, CellPosition cell) {
    // A cell never painted holds no ramp: taking its four blacks would paint black on black.
    if (state.grid->at(cell) == Cell{} && state.grid->keptAt(cell) == 0) return;
    const Ramp ramp = rampOf(state.grid->at(cell));
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        const auto found = std::find(state.palette.begin(), state.palette.end(), ramp[i]);
        if (found == state.palette.end()) continue;
        windows.setSelection(kColourPickers[i],
                             static_cast<std::int32_t>(found - state.palette.begin()));
    }
    changeRamp(state, windows);
}

void startLine(AppState& state, MouseButton button, CellPosition cell) {
    cancelLine(state);
    state.line = LineTracker{
        heldBit(button), cell, strokeDirection(button, state.mode) == StepDirection::Up, {}};
    moveLine(state, cell);
}

void moveLine(AppState& state, CellPosition cell) {
    if (!state.line) return;
    LineTracker& line = *state.line;
    const std::vector<CellPosition> cells = lineCells(line.start, cell);
    // The cells left behind are drawn again from the grid, which the line has not touched.
    std::vector<CellPosition> left;
    for (const CellPosition& shown : line.shown) {
        if (std::find(cells.begin(), cells.end(), shown) == cells.end()) left.push_back(shown);
    }
    redrawCells(*state.grid, state.canvas, left);
    const std::vector<ShadeLevel> levels = lineLevels(cells.size(), line.rising);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!paintsCell(state, cells[i])) continue;  // the line goes around the linework
        drawTile(state.canvas, state.images, state.tileCache, cells[i], levels[i]);
    }
    line.shown = cells;
}

void finishLine(AppState& state) {
    if (!state.line) return;
    const LineTracker line = std::move(*state.line);
    state.line.reset();
    const std::vector<ShadeLevel> levels = lineLevels(line.shown.size(), line.rising);
    endStroke(state.history);
    for (std::size_t i = 0; i < line.shown.size(); ++i) {
        const CellPosition position = line.shown[i];
        if (!paintsCell(state, position)) continue;
        const CellContent before = contentAt(*state.grid, position);
        state.grid->at(position) = makeCell(levels[i], state.tileCache.ramp);
        if (isShown(position)) state.grid->kept[CellGrid::keptIndex(position)] = 0;
        noteCellChange(state, position, before);
    }
    endStroke(state.history);
    redrawCells(*state.grid, state.canvas, line.shown);
}

void cancelLine(AppState& state) {
    if (!state.line) return;
    redrawCells(*state.grid, state.canvas, state.line->shown);
    state.line.reset();
}

void takeBackLine(AppState& state) {
    if (!state.line) return;
    state.cancelledLineButton = state.line->button;
    cancelLine(state);
}

}  // namespace telvar
