// The window program from start to end, the same on every window system: each main makes its
// window system and hands it here.
#pragma once

#include <filesystem>
#include <vector>

#include "app/app_state.h"
#include "platform/window_system.h"

namespace telvar {

// Builds the state and opens the window, opens the project the first argument names as "open"
// would ("telvar FILE.ast"), starts the recovery file, runs the event loop until "quit" or the
// close box, and returns the exit code. Work a killed or crashed run left in the recovery slot is
// offered back first, in a question ("restore" or "start empty"), when no project is named.
// `arguments` are the program's arguments after its name. The state must outlive the window system,
// which shows its canvas in place.
int runProgram(AppState& state, WindowSystem& windows,
               const std::vector<std::filesystem::path>& arguments);

}  // namespace telvar
