// The event loop: each event goes, by its kind, to the one handler for it: a close request ends
// the loop, menu events go to the file commands, control events to the canvas, the pickers and
// the mode selector, and shortcuts to undo, redo, the line and the zoom.
#pragma once

#include "app/app_state.h"
#include "platform/window_system.h"

namespace telvar {

// Handles one event; true when the loop must stop (a close request, or "quit" was chosen).
bool handleEvent(AppState& state, WindowSystem& windows, const Event& event);

// One pass of the loop: handles the event and, when the state keeps a recovery file, tells its
// keeper when the event starts and ends (copying the grid first for a menu command, which may
// wait on the user in a box), then tells the user of a failed recovery write once. True when the
// loop must stop.
bool runLoopPass(AppState& state, WindowSystem& windows, const Event& event);

// At the loop's end: copies what the recovery file lacks, waits for its worker to write it, gives
// the file its name among the earlier runs when the painting has work no save covers, and tells
// of a failure. Nothing without a recovery file.
void finishRecovery(AppState& state, WindowSystem& windows);

// Waits for events and runs a pass for each until the loop must stop, finishes the recovery file
// and returns the exit code, 0.
int runEventLoop(AppState& state, WindowSystem& windows);

}  // namespace telvar
