// The canvas interaction: mouse strokes step cells, undo and redo take whole strokes back and
// forth, and the colour pickers choose the ramp.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "platform/window_system.h"

namespace telvar {

enum class StrokeButton { Left, Right };

// The button's bit in Event::buttons.
constexpr std::uint32_t heldBitOf(StrokeButton button) {
    return button == StrokeButton::Left ? kLeftButtonHeld : kRightButtonHeld;
}

// The step a stroke takes: left lightens and right darkens in "lighten" mode, the other way
// round in "darken" mode. Any other mode index gives no step.
std::optional<StepDirection> strokeDirection(StrokeButton button, std::int32_t mode);

// The cells a move of one button steps, in order. Onto the cell of the button's previous event
// or one of its eight neighbours: the new cell alone. Further: the straight line between the two
// cells (Bresenham over cell coordinates), without the previous cell and with the new one, so a
// fast drag leaves no holes. With no previous cell: the new cell alone.
std::vector<CellPosition> cellsOfMove(std::optional<CellPosition> previous, CellPosition next);

// A cell of the grid has been changed from `before`: the change goes into the history's open
// step and, where the cell really differs, counts as an edit that a save or the recovery file
// must cover.
void noteCellChange(AppState& state, CellPosition cell, const Cell& before);

// Reads the four pickers into a ramp, rebuilds the preview strip and the tiles, shows the strip.
void changeRamp(AppState& state, WindowSystem& windows);

// Acts on control events: canvas strokes (a move with both buttons held is a left stroke, then
// a right stroke on the same cell), gradient lines (a left or right press with Shift, drawn until
// that button is let go), the ramp picked from a cell (a middle press), colour picker changes and
// mode changes. Other events are ignored.
void handleControlEvent(AppState& state, WindowSystem& windows, const Event& event);

// Takes back a line still held (Escape, undo, redo, a menu command): its cells look as before,
// and its button paints nothing more until it is let go.
void takeBackLine(AppState& state);

// The keys of undo (Ctrl+Z), redo (Ctrl+Shift+Z, Ctrl+Y) and of taking back a line (Escape).
std::vector<Shortcut> canvasShortcuts();

// Undo and redo: puts the cells of a whole stroke back and redraws exactly those cells, each
// from its own level and ramp. Nothing to undo or redo does nothing. A line still held is taken
// back first, as Escape takes it back. Other events are ignored.
void handleShortcutEvent(AppState& state, const Event& event);

}  // namespace telvar
