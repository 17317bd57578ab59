#include "app/event_loop.h"

#include "app/canvas_zoom.h"
#include "app/file_commands.h"
#include "app/painting.h"
#include "app/recovery.h"

namespace telvar {

bool handleEvent(AppState& state, WindowSystem& windows, const Event& event) {
    if (event.kind == EventKind::Menu) {
        takeBackLine(state);  // a command that reads or replaces the grid sees it as it is
        handleMenuEvent(state, windows, event.number);
    }
    handleControlEvent(state, windows, event);
    handleShortcutEvent(state, event);
    handleZoomEvent(state, windows, event);
    return event.kind == EventKind::CloseRequest || state.quit;
}

int runEventLoop(AppState& state, WindowSystem& windows) {
    // Waiting instead of polling: an idle window costs no processor time.
    while (!handleEventKeepingRecovery(state, windows, windows.waitEvent())) {
    }
    finishRecovery(state, windows);
    return 0;
}

}  // namespace telvar
