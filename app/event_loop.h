// The event loop: menu events go to the file commands, control events and the undo and redo
// keys to the painting.
#pragma once

#include "app/app_state.h"
#include "platform/window_system.h"

namespace telvar {

// Handles one event; true when the loop must stop (a close request, or "quit" was chosen).
bool handleEvent(AppState& state, WindowSystem& windows, const Event& event);

// Waits for events and handles them until the loop must stop, keeping the recovery file when
// the state has one; writes it a last time and returns the exit code, 0.
int runEventLoop(AppState& state, WindowSystem& windows);

}  // namespace telvar
