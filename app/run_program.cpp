#include "app/run_program.h"

#include "app/event_loop.h"
#include "app/file_commands.h"
#include "app/recovery.h"
#include "app/startup.h"

namespace telvar {

int runProgram(AppState& state, WindowSystem& windows,
               const std::vector<std::filesystem::path>& arguments) {
    startUp(state, windows);
    if (!arguments.empty()) openProjectFile(state, windows, arguments.front());
    keepRecoveryFile(state, windows);
    return runEventLoop(state, windows);
}

}  // namespace telvar
