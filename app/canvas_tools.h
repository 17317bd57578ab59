// The canvas tools beside the stroke: picking the ramp from a cell, and the gradient line, which
// shows the cells it will paint while its button is held and paints them, one undo step, when
// the button is let go. Its cells and levels are model/line.h's.
#pragma once

#include "app/app_state.h"
#include "app/painting.h"
#include "platform/window_system.h"

namespace telvar {

// Sets each colour picker to the cell's colour c1-c4 and changes the ramp as the user's own
// choice would. A colour that is not one of the 16 leaves its picker as it is; the cell does not
// change and the pick is no undo step. A cell never painted (level 0, four blacks, no kept
// character) holds no ramp and leaves every picker as it is.
void pickRampFromCell(AppState& state, WindowSystem& windows, CellPosition cell);

// Starts a line, or a box, at the cell: it rises where the button's stroke would step up. Any
// line or box shown before is taken back first.
void startLine(AppState& state, MouseButton button, CellPosition cell, bool box = false);
// The line now ends at the cell, or the box has its corner there: the cells it leaves look again
// exactly as before, the cells on it show the levels they will get (with the brush menu's
// spacing and, for a box, its direction). Kept cells show as they are unless painted over.
void moveLine(AppState& state, CellPosition cell);
// Paints the line or box shown with the current ramp, as one undo step.
void finishLine(AppState& state);
// Takes the line back: every cell looks as it did.
void cancelLine(AppState& state);

// Takes back a line still held (Escape, undo, redo, a menu command): its cells look as before,
// and its button paints nothing more until it is let go.
void takeBackLine(AppState& state);

}  // namespace telvar
