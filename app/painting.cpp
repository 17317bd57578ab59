/*
 * Turns presses and moves on the canvas into lighter or darker cells, and takes whole strokes back
 * and forth. An event goes through each button in turn: the cells the brush covers since that
 * button's last cell are stepped in the grid, noted in the history, and then drawn together.
 * Changes gather in one open history step until finishStroke closes it. The count of edits grows
 * with painting, undo and redo alike, so it can be compared with the count a save covered.
 */
#include "app/painting.h"

#include <algorithm>
#include <cstdlib>

#include "model/brush.h"
#include "model/line.h"
#include "render/canvas_redraw.h"

namespace telvar {

namespace {

// Steps one cell and notes the change in the stroke's history step; the tile it now shows goes
// into `tiles`.
void stepCell(AppState& state, CellPosition cell, StepDirection direction,
              std::vector<TileAt>& tiles) {
    // Cells come from cellUnderPoint and the lines between them: a stray one paints nothing.
    if (!insideGrid(cell) || !paintsCell(state, cell)) return;
    // Read before paintCell overwrites the cell; noteCellChange reads the grid again for the new
    // content, so it must come after.
    const CellContent before = contentAt(*state.grid, cell);
    const ShadeLevel level = paintCell(*state.grid, cell, direction, state.tileCache.ramp);
    noteCellChange(state, cell, before);
    tiles.push_back({cell, level});
}

// One button's part of a canvas event.
void strokeButton(AppState& state, MouseButton button, const Event& event,
                  std::optional<CellPosition> cell) {
    // Each button keeps its own last cell, so a right stroke never continues from where the left
    // one was.
    const std::size_t index = button == MouseButton::Left ? 0 : 1;
    std::optional<CellPosition>& last = state.stroke.lastCell[index];
    const bool held = (event.buttons & heldBit(button)) != 0;
    const bool pressed = pressedButton(event.type) == heldBit(button);
    // Another button's press leaves the last cell of a button still held, so its sweep goes on
    // from there at the next move.
    if (!pressed && !(held && event.type == ControlEventType::Move)) {
        if (!held) last.reset();
        return;
    }
    // A point outside the grid steps nothing, and the next move back in starts afresh there.
    const std::optional<CellPosition> previous = pressed ? std::nullopt : last;
    last = cell;
    if (!cell) return;
    const std::optional<StepDirection> direction = strokeDirection(button, state.mode);
    if (!direction) return;
    std::vector<CellPosition> cells = brushCellsOfMove(previous, *cell, state.brushSize);
    if (state.oncePerStroke) state.strokeCells.keepNew(cells);
    std::vector<TileAt> tiles;
    tiles.reserve(cells.size());
    for (const CellPosition& stepped : cells) stepCell(state, stepped, *direction, tiles);
    drawShownTiles(state, tiles);
}

// Puts the cells of an undone or redone stroke on the canvas.
void showHistoryStep(AppState& state, const std::vector<CellPosition>& cells) {
    // Undo adds an edit instead of taking one off: after a save at edit 7, undoing gives 8, and
    // the painting counts as unsaved again.
    if (!cells.empty()) ++state.edits;
    redrawCells(*state.grid, state.canvas, cells);
}

}  // namespace

std::optional<StepDirection> strokeDirection(MouseButton button, std::int32_t mode) {
    if (mode != kModeLighten && mode != kModeDarken) return std::nullopt;
    if (button == MouseButton::Middle) return std::nullopt;  // the middle button picks colours
    // In darken mode the right button gives false == false, so it lightens.
    const bool lighten = (mode == kModeLighten) == (button == MouseButton::Left);
    return lighten ? StepDirection::Up : StepDirection::Down;
}

bool paintsCell(const AppState& state, CellPosition cell) {
    return state.paintOverKept || state.grid->keptAt(cell) == 0;
}

void noteCellChange(AppState& state, CellPosition cell, const CellContent& before) {
    const CellContent after = contentAt(*state.grid, cell);
    recordChange(state.history, cell, before, after);
    if (!(before == after)) ++state.edits;
}

void drawShownTiles(AppState& state, const std::vector<TileAt>& tiles) {
    if (tiles.empty()) return;
    CellPosition low = tiles.front().position;
    CellPosition high = low;
    for (const TileAt& at : tiles) {
        low = {std::min(low.column, at.position.column), std::min(low.row, at.position.row)};
        high = {std::max(high.column, at.position.column), std::max(high.row, at.position.row)};
    }
    // Both ends count, hence the + 1. Three tiles within columns 3 to 5 and rows 2 to 3 have area
    // 6, not above 2 * 3, and are drawn at once; ten on a diagonal have area 100, above 20, and go
    // one by one.
    const std::int64_t area = std::int64_t{high.column - low.column + 1} * (high.row - low.row + 1);
    if (area <= 2 * static_cast<std::int64_t>(tiles.size())) {
        drawTiles(state.canvas, state.images, state.tileCache, tiles);
        return;
    }
    for (const TileAt& at : tiles) {
        drawTile(state.canvas, state.images, state.tileCache, at.position, at.level);
    }
}

void changeRamp(AppState& state, WindowSystem& windows) {
    // Filled apart from the state, so an early return leaves the old ramp and its tiles whole.
    Ramp ramp{};
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        const std::int32_t index = windows.selection(kColourPickers[i]);
        // A picker always has one of its 16 entries selected; anything else keeps the ramp.
        if (index < 0 || index >= kColourCount) return;
        ramp[i] = state.palette[static_cast<std::size_t>(index)];
    }
    rebuildPreviewAndTiles(state.images, state.tileCache, ramp);
    windows.setImage(kPreviewDisplay, *findImage(state.images, kPreviewStripImage));
}

void strokeEvent(AppState& state, const Event& event, std::optional<CellPosition> cell) {
    strokeButton(state, MouseButton::Left, event, cell);
    strokeButton(state, MouseButton::Right, event, cell);
}

void finishStroke(AppState& state) {
    state.stroke = {};
    state.strokeCells.clear();
    endStroke(state.history);
}

void undoStroke(AppState& state) {
    // A button still held starts afresh at its next move, instead of sweeping from a cell reached
    // before the undo.
    state.stroke = {};
    showHistoryStep(state, undo(state.history, *state.grid));
}

void redoStroke(AppState& state) {
    state.stroke = {};
    showHistoryStep(state, redo(state.history, *state.grid));
}

std::vector<Shortcut> canvasShortcuts() {
    return {{kShortcutUndo, {'Z', false}},
            {kShortcutRedo, {'Z', true}},
            {kShortcutRedo, {'Y', false}},
            {kShortcutCancelLine, {kEscapeKey}}};
}

}  // namespace telvar
