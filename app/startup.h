// Start-up: the palette and grid, the window with its menu and controls, glyphs, preview, tiles.
#pragma once

#include "app/app_state.h"
#include "platform/window_system.h"

namespace telvar {

// The "file" menu: open, save, export, quit and about, with separators between.
Menu fileMenu();

// Builds all state and opens the window with every control, ready for the event loop.
void startUp(AppState& state, WindowSystem& windows);

}  // namespace telvar
