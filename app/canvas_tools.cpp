#include "app/canvas_tools.h"

#include <algorithm>

#include "model/gradient.h"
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

void startLine(AppState& state, MouseButton button, CellPosition cell, bool box) {
    cancelLine(state);
    state.line = LineTracker{heldBit(button),
                             cell,
                             strokeDirection(button, state.mode) == StepDirection::Up,
                             box,
                             {},
                             {}};
    moveLine(state, cell);
}

void moveLine(AppState& state, CellPosition cell) {
    if (!state.line) return;
    LineTracker& line = *state.line;
    const Ramp& ramp = state.tileCache.ramp;
    std::vector<CellPosition> cells;
    std::vector<ShadeLevel> levels;
    if (line.box) {
        const std::vector<GradientCell> box = gradientBox(line.start, cell, state.boxDirection,
                                                          line.rising, state.gradientSpacing, ramp);
        cells.reserve(box.size());
        levels.reserve(box.size());
        for (const GradientCell& boxCell : box) {
            cells.push_back(boxCell.position);
            levels.push_back(boxCell.level);
        }
    } else {
        cells = lineCells(line.start, cell);
        levels = gradientLevels(cells.size(), line.rising, state.gradientSpacing, ramp);
    }
    // The cells left behind are drawn again from the grid, which the line has not touched.
    std::vector<bool> covered(kCellCount, false);
    for (const CellPosition& position : cells) covered[CellGrid::index(position)] = true;
    std::vector<CellPosition> left;
    for (const CellPosition& shown : line.shown) {
        if (!covered[CellGrid::index(shown)]) left.push_back(shown);
    }
    redrawCells(*state.grid, state.canvas, left);
    std::vector<TileAt> tiles;
    tiles.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!paintsCell(state, cells[i])) continue;  // the line goes around the linework
        tiles.push_back({cells[i], levels[i]});
    }
    drawShownTiles(state, tiles);
    line.shown = std::move(cells);
    line.levels = std::move(levels);
}

void finishLine(AppState& state) {
    if (!state.line) return;
    const LineTracker line = std::move(*state.line);
    state.line.reset();
    endStroke(state.history);
    for (std::size_t i = 0; i < line.shown.size(); ++i) {
        const CellPosition position = line.shown[i];
        if (!paintsCell(state, position)) continue;
        const CellContent before = contentAt(*state.grid, position);
        setContent(*state.grid, position, {makeCell(line.levels[i], state.tileCache.ramp), 0});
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
