// What the canvas tools share, and the stroke: mouse strokes step cells, undo and redo take
// whole strokes back and forth, and the colour pickers choose the ramp.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "platform/window_system.h"

namespace telvar {

// The Event::buttons bit of the button a LeftPress or RightPress presses; 0 for other events.
constexpr std::uint32_t pressedButton(ControlEventType type) {
    if (type == ControlEventType::LeftPress) return kLeftButtonHeld;
    if (type == ControlEventType::RightPress) return kRightButtonHeld;
    return 0;
}

// The step a stroke takes: left lightens and right darkens in "lighten" mode, the other way
// round in "darken" mode. Any other mode index gives no step.
std::optional<StepDirection> strokeDirection(MouseButton button, std::int32_t mode);

// Whether strokes and lines paint the cell: every cell but a kept one, unless "paint over kept
// characters" is on.
bool paintsCell(const AppState& state, CellPosition cell);

// A cell of the grid has been changed from `before`: the change goes into the history's open
// step and, where the cell really differs, counts as an edit that a save or the recovery file
// must cover.
void noteCellChange(AppState& state, CellPosition cell, const CellContent& before);

// Draws tiles onto the canvas. Cells that lie close together (under the brush at one point, a
// box, a straight run) are drawn as one drawing and repainted as one rectangle; others, as
// along a long slanting line, one by one, since the rectangle around them would repaint far
// more than they cover.
void drawShownTiles(AppState& state, const std::vector<TileAt>& tiles);

// Reads the four pickers into a ramp, rebuilds the preview strip and the tiles, shows the strip.
void changeRamp(AppState& state, WindowSystem& windows);

// The stroke's part of a canvas event on `cell` (none when the pointer is outside the grid):
// a left or right press steps the cells under the brush, a move with a button held steps the
// cells the brush sweeps from that button's last cell to this one (brushCellsOfMove; with "each
// cell once per stroke", only cells the stroke has not stepped yet) (with both held, a left stroke,
// then a right stroke on the same cells). Other events step nothing.
void strokeEvent(AppState& state, const Event& event, std::optional<CellPosition> cell);

// The user's stroke is over: its cells are forgotten and its changes become one history step.
void finishStroke(AppState& state);

// Undo and redo: put the cells of a whole stroke back and redraw exactly those cells, each from
// its own level and ramp. Nothing to undo or redo does nothing.
void undoStroke(AppState& state);
void redoStroke(AppState& state);

// The keys of undo (Ctrl+Z), redo (Ctrl+Shift+Z, Ctrl+Y) and of taking back a line (Escape).
std::vector<Shortcut> canvasShortcuts();

}  // namespace telvar
