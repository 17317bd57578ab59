#include "app/run_program.h"

#include <memory>
#include <utility>

#include "app/event_loop.h"
#include "app/file_commands.h"
#include "app/recovery.h"
#include "app/startup.h"

namespace telvar {

namespace {

// Claims a recovery file in this system's recovery folder, and says once, in a message box, why
// when that fails.
void keepRecoveryFile(AppState& state, WindowSystem& windows) {
    Result<std::unique_ptr<RecoveryKeeper>> started = startRecovery(recoveryFolder());
    if (!started.ok()) {
        windows.requesters().message("recovery", "Cannot keep unsaved work: " + started.message());
        return;
    }
    state.recovery = std::move(started).value();
}

}  // namespace

int runProgram(AppState& state, WindowSystem& windows,
               const std::vector<std::filesystem::path>& arguments) {
    startUp(state, windows);
    if (!arguments.empty()) openProjectFile(state, windows, arguments.front());
    keepRecoveryFile(state, windows);
    return runEventLoop(state, windows);
}

}  // namespace telvar
