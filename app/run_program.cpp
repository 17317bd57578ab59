#include "app/run_program.h"

#include <memory>
#include <optional>
#include <utility>

#include "app/event_loop.h"
#include "app/file_commands.h"
#include "app/recovery.h"
#include "app/startup.h"
#include "base/utf.h"
#include "render/canvas_redraw.h"

namespace telvar {

namespace {

// The work a killed or crashed run left: the user may take it back as the painting. Enter takes
// it back; Escape and the close box leave it among the earlier runs.
bool restoreAsked(WindowSystem& windows, const LeftWork& left) {
    return windows.requesters().question("recovery",
                                         "The last run ended with unsaved changes (" +
                                             dateTimeText(left.written) + ").\rRestore them?",
                                         "restore", "start empty", EnterKey::Accepts);
}

// The painting becomes the work restored, as at start-up otherwise (a new history, the pickers
// as they are), and counts as unsaved: the recovery file goes on keeping it until a save.
void restorePainting(AppState& state, std::unique_ptr<CellGrid> grid) {
    state.grid = std::move(grid);
    state.stroke = {};
    clearHistory(state.history);
    ++state.edits;
    redrawCanvas(*state.grid, state.canvas);
}

// Claims a recovery file in this system's recovery folder and starts its keeper. Work a killed
// run left in the slot is offered back unless a project was named to open; whatever is not
// restored joins the earlier runs. A failure is said once, in a message box, and the program
// runs on without a recovery file.
void keepRecoveryFile(AppState& state, WindowSystem& windows, bool projectNamed) {
    Result<RecoveryClaim> claimed = claimRecoveryFile(recoveryFolder());
    if (!claimed.ok()) {
        windows.requesters().message("recovery", noRecoveryFileMessage(claimed.message()));
        return;
    }
    RecoveryClaim claim = std::move(claimed).value();
    std::optional<std::uint64_t> restored;
    std::optional<LeftWork> left = projectNamed ? std::nullopt : workLeftIn(claim);
    if (left && restoreAsked(windows, *left)) {
        restorePainting(state, std::move(left->grid));
        restored = state.edits;
    } else if (Status kept = keepWhatIsLeft(claim); !kept.ok) {
        windows.requesters().message("recovery", noRecoveryFileMessage(kept.message));
        return;
    }
    state.recovery = std::make_unique<RecoveryKeeper>(std::move(claim), restored);
}

}  // namespace

int runProgram(AppState& state, WindowSystem& windows,
               const std::vector<std::filesystem::path>& arguments) {
    startUp(state, windows);
    if (!arguments.empty()) openProjectFile(state, windows, arguments.front());
    keepRecoveryFile(state, windows, !arguments.empty());
    return runEventLoop(state, windows);
}

}  // namespace telvar
