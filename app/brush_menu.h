// The "brush" menu: how strokes and lines treat the cells they cross.
#pragma once

#include <cstdint>

#include "app/app_state.h"
#include "platform/window_system.h"

namespace telvar {

// "brush", after "file": "paint over kept characters", a check item, off at start.
Menu brushMenu();

// Takes the brush setting an item of the menu changes from its mark, which the window flipped
// when the user chose it. True when the item is one of the menu's.
bool handleBrushMenuEvent(AppState& state, WindowSystem& windows, std::int32_t item);

}  // namespace telvar
