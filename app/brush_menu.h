// The "brush" menu, how strokes, lines and boxes paint, and the "help" menu.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "platform/window_system.h"

namespace telvar {

// "brush", after "file": "paint over kept characters"; the brush sizes "1" to "9" (1 checked);
// "each cell once per stroke"; "gradient: even levels" (checked) and "gradient: even
// lightness"; the box directions "box: top to bottom" (checked), "box: left to right" and
// "box: along the drag"; "show picture". Separators between the groups.
Menu brushMenu();
// "help", last: "keys and mouse".
Menu helpMenu();

// What "keys and mouse" shows: every key and mouse action of the window, one line each.
std::string keysAndMouseText();

// Takes the setting an item of the "brush" or "help" menu changes from the mark the window set
// when the user chose it, or shows the help. True when the item is one of these menus'.
bool handleBrushMenuEvent(AppState& state, WindowSystem& windows, std::int32_t item);

// "show picture" checked or not: the last picture shaded shown over the canvas, or hidden. With
// no picture yet its mark goes off again and a message says to open one first.
void showPicture(AppState& state, WindowSystem& windows, bool shown);

// `[` and `]`: the next smaller or larger brush size, its item checked and the outline redrawn.
// At the ends nothing changes.
void stepBrushSize(AppState& state, WindowSystem& windows, int steps);

// The keys of the brush: `[` and `]` alone, without Ctrl.
std::vector<Shortcut> brushShortcuts();

// Shows the brush's outline around the cell (the cells it would step there, as far as the
// canvas shows them), or hides it (none).
void showBrushOutline(AppState& state, WindowSystem& windows, std::optional<CellPosition> cell);

}  // namespace telvar
