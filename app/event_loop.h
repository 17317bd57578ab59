// The event loop: each event goes, by its kind, to the one handler for it: a close request ends
// the loop, menu events go to the file commands, control events to the canvas, the pickers and
// the mode selector, and shortcuts to undo, redo, the line and the zoom.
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
