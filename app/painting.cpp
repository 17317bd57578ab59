#include "app/painting.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/canvas_tools.h"
#include "render/canvas_redraw.h"

namespace telvar {

namespace {

std::uint32_t pressedButton(ControlEventType type) {
    if (type == ControlEventType::LeftPress) return kLeftButtonHeld;
    if (type == ControlEventType::RightPress) return kRightButtonHeld;
    return 0;
}

// Steps one cell, notes the change in the stroke's history step and draws the cell's new tile.
void stepCell(AppState& state, CellPosition cell, StepDirection direction) {
    // Cells come from cellUnderPoint and the lines between them: a stray one paints nothing.
    if (!insideGrid(cell)) return;
    const Cell before = state.grid->at(cell);
    const Result<ShadeLevel> level = paintCell(*state.grid, cell, direction, state.tiles.ramp);
    noteCellChange(state, cell, before);
    drawTile(state.canvas, state.images, state.tiles, cell, level.value());
}

// One button's part of a canvas event.
void strokeButton(AppState& state, StrokeButton button, const Event& event,
                  std::optional<CellPosition> cell) {
    const std::size_t index = button == StrokeButton::Left ? 0 : 1;
    std::optional<CellPosition>& last = state.stroke.lastCell[index];
    const bool held = (event.buttons & heldBitOf(button)) != 0;
    const bool pressed = pressedButton(event.type) == heldBitOf(button);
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
    for (const CellPosition& stepped : cellsOfMove(previous, *cell)) {
        stepCell(state, stepped, *direction);
    }
}

// The user's stroke is over: its cells are forgotten and its changes become one history step.
void finishStroke(AppState& state) {
    state.stroke = {};
    endStroke(state.history);
}

// While a line is held, the canvas only moves its end; the line is painted once its button is no
// longer held (its release, or any event that says so). Other buttons do nothing meanwhile.
void lineEvent(AppState& state, const Event& event, std::optional<CellPosition> cell) {
    if ((event.buttons & state.line->button) == 0) {
        finishLine(state);
    } else if (event.type == ControlEventType::Move && cell) {
        moveLine(state, *cell);
    }
}

void handleCanvasEvent(AppState& state, WindowSystem& windows, const Event& event) {
    // The zoom is no stroke's business (canvas_zoom.h).
    if (event.type == ControlEventType::ZoomIn || event.type == ControlEventType::ZoomOut) return;
    state.cancelledLineButton &= event.buttons;
    if (state.cancelledLineButton != 0) return;
    const std::uint32_t pressed = pressedButton(event.type);
    const bool move = event.type == ControlEventType::Move;
    const bool left =
        event.type == ControlEventType::LeftPress || (move && (event.buttons & kLeftButtonHeld));
    const bool right =
        event.type == ControlEventType::RightPress || (move && (event.buttons & kRightButtonHeld));
    const std::optional<CellPosition> cell = cellUnderPoint(event.x, event.y);
    if ((left || right) && cell) {
        windows.setLabelText(kStatusLabel,
                             std::to_string(cell->column) + " " + std::to_string(cell->row));
    }
    if (state.line) {
        lineEvent(state, event, cell);
        return;
    }
    if (event.type == ControlEventType::MiddlePress) {
        if (cell) pickRampFromCell(state, windows, *cell);
        return;
    }
    // No button held, or a press while no other button was: the stroke before has ended.
    const bool alone = (event.buttons & ~pressed) == 0;
    if (alone) finishStroke(state);
    // Shift with the first button pressed draws a line in place of a stroke.
    if (alone && pressed != 0 && event.shift) {
        if (cell) {
            startLine(state, pressed == kLeftButtonHeld ? StrokeButton::Left : StrokeButton::Right,
                      *cell);
        }
        return;
    }
    strokeButton(state, StrokeButton::Left, event, cell);
    strokeButton(state, StrokeButton::Right, event, cell);
}

}  // namespace

std::optional<StepDirection> strokeDirection(StrokeButton button, std::int32_t mode) {
    if (mode != kModeLighten && mode != kModeDarken) return std::nullopt;
    const bool lighten = (mode == kModeLighten) == (button == StrokeButton::Left);
    return lighten ? StepDirection::Up : StepDirection::Down;
}

std::vector<CellPosition> cellsOfMove(std::optional<CellPosition> previous, CellPosition next) {
    if (!previous || (std::abs(next.column - previous->column) <= 1 &&
                      std::abs(next.row - previous->row) <= 1)) {
        return {next};
    }
    std::vector<CellPosition> cells;
    const std::int32_t dx = std::abs(next.column - previous->column);
    const std::int32_t dy = -std::abs(next.row - previous->row);
    const std::int32_t stepX = previous->column < next.column ? 1 : -1;
    const std::int32_t stepY = previous->row < next.row ? 1 : -1;
    std::int32_t error = dx + dy;
    CellPosition at = *previous;
    while (!(at == next)) {
        const std::int32_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.column += stepX;
        }
        if (twice <= dx) {
            error += dx;
            at.row += stepY;
        }
        cells.push_back(at);
    }
    return cells;
}

void changeRamp(AppState& state, WindowSystem& windows) {
    Ramp ramp{};
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        const std::int32_t index = windows.selection(kColourPickers[i]);
        // A picker always has one of its 16 entries selected; anything else keeps the ramp.
        if (index < 0 || index >= kColourCount) return;
        ramp[i] = state.palette[static_cast<std::size_t>(index)];
    }
    rebuildPreviewAndTiles(state.images, state.tiles, ramp);
    windows.setImage(kPreviewDisplay, *findImage(state.images, kPreviewStripImage));
}

void handleControlEvent(AppState& state, WindowSystem& windows, const Event& event) {
    if (event.kind != EventKind::Control) return;
    if (event.number == kCanvas) {
        handleCanvasEvent(state, windows, event);
    } else if (event.number == kModeSelector) {
        state.mode = windows.selection(kModeSelector);
    } else if (std::find(kColourPickers.begin(), kColourPickers.end(), event.number) !=
               kColourPickers.end()) {
        changeRamp(state, windows);
    }
}

void noteCellChange(AppState& state, CellPosition cell, const Cell& before) {
    const Cell& after = state.grid->at(cell);
    recordChange(state.history, cell, before, after);
    if (!(before == after)) ++state.edits;
}

void takeBackLine(AppState& state) {
    if (!state.line) return;
    state.cancelledLineButton = state.line->button;
    cancelLine(state);
}

std::vector<Shortcut> canvasShortcuts() {
    return {{kShortcutUndo, {'Z', false}},
            {kShortcutRedo, {'Z', true}},
            {kShortcutRedo, {'Y', false}},
            {kShortcutCancelLine, {kEscapeKey}}};
}

void handleShortcutEvent(AppState& state, const Event& event) {
    if (event.kind != EventKind::Shortcut) return;
    if (event.number == kShortcutCancelLine) takeBackLine(state);
    if (event.number != kShortcutUndo && event.number != kShortcutRedo) return;
    takeBackLine(state);
    state.stroke = {};
    const std::vector<CellPosition> cells = event.number == kShortcutUndo
                                                ? undo(state.history, *state.grid)
                                                : redo(state.history, *state.grid);
    if (!cells.empty()) ++state.edits;
    redrawCells(*state.grid, state.canvas, cells);
}

}  // namespace telvar
