#include "app/event_loop.h"

#include <algorithm>
#include <optional>

#include "app/brush_menu.h"
#include "app/canvas_events.h"
#include "app/canvas_tools.h"
#include "app/canvas_zoom.h"
#include "app/file_commands.h"
#include "app/painting.h"
#include "app/recovery.h"
#include "base/utf.h"

namespace telvar {

namespace {

void handleControlEvent(AppState& state, WindowSystem& windows, const Event& event) {
    if (event.number == kCanvas) {
        if (event.type == ControlEventType::ZoomIn) {
            stepZoom(state, windows, 1, ZoomAnchor::Pointer);
        } else if (event.type == ControlEventType::ZoomOut) {
            stepZoom(state, windows, -1, ZoomAnchor::Pointer);
        } else {
            handleCanvasEvent(state, windows, event);
        }
    } else if (event.number == kModeSelector) {
        state.mode = windows.selection(kModeSelector);
    } else if (std::find(kColourPickers.begin(), kColourPickers.end(), event.number) !=
               kColourPickers.end()) {
        changeRamp(state, windows);
    }
}

// Undo, redo and Escape take back a line still held first, as a menu command does.
void handleShortcutEvent(AppState& state, WindowSystem& windows, std::int32_t number) {
    switch (number) {
        case kShortcutUndo:
            takeBackLine(state);
            undoStroke(state);
            break;
        case kShortcutRedo:
            takeBackLine(state);
            redoStroke(state);
            break;
        case kShortcutCancelLine:
            takeBackLine(state);
            break;
        case kShortcutZoomIn:
            stepZoom(state, windows, 1, ZoomAnchor::TopLeft);
            break;
        case kShortcutZoomOut:
            stepZoom(state, windows, -1, ZoomAnchor::TopLeft);
            break;
        case kShortcutZoomReset:
            resetZoom(state, windows);
            break;
        case kShortcutBrushSmaller:
            stepBrushSize(state, windows, -1);
            break;
        case kShortcutBrushLarger:
            stepBrushSize(state, windows, 1);
            break;
        default:
            break;
    }
}

PaintingView paintingOf(const AppState& state) {
    return {state.grid.get(), state.edits, state.coveredEdits};
}

// A button is held on the canvas: the stroke, or a line, is still in progress.
bool strokeHeld(const Event& event) {
    return event.kind == EventKind::Control && event.number == kCanvas && event.buttons != 0;
}

void reportRecoveryFailure(RecoveryKeeper& keeper, WindowSystem& windows) {
    if (const std::optional<WriteResult> failure = keeper.takeFailure()) {
        windows.requesters().message("recovery", recoveryFailureMessage(keeper.file(), *failure));
    }
}

}  // namespace

bool handleEvent(AppState& state, WindowSystem& windows, const Event& event) {
    switch (event.kind) {
        case EventKind::CloseRequest:
            return true;
        case EventKind::Menu:
            takeBackLine(state);  // a command that reads or replaces the grid sees it as it is
            if (!handleBrushMenuEvent(state, windows, event.number)) {
                handleMenuEvent(state, windows, event.number);
            }
            break;
        case EventKind::Control:
            handleControlEvent(state, windows, event);
            break;
        case EventKind::Shortcut:
            handleShortcutEvent(state, windows, event.number);
            break;
        case EventKind::Nothing:
        case EventKind::Other:
            break;
    }
    return state.quit;
}

bool runLoopPass(AppState& state, WindowSystem& windows, const Event& event) {
    RecoveryKeeper* keeper = state.recovery.get();
    if (!keeper) return handleEvent(state, windows, event);
    keeper->beforeEvent();
    // A menu command may wait on the user in a box for long: what is there is copied first.
    if (event.kind == EventKind::Menu) keeper->copyNow(paintingOf(state));
    const bool stop = handleEvent(state, windows, event);
    keeper->afterEvent(paintingOf(state), strokeHeld(event));
    if (!stop) reportRecoveryFailure(*keeper, windows);
    return stop;
}

void finishRecovery(AppState& state, WindowSystem& windows) {
    if (!state.recovery) return;
    const Result<std::optional<std::filesystem::path>> kept =
        state.recovery->finish(paintingOf(state));
    reportRecoveryFailure(*state.recovery, windows);
    // The file stays in its slot, where the next run offers it back.
    if (!kept.ok()) {
        windows.requesters().message("recovery",
                                     "Cannot keep unsaved work: " + printable(kept.message()));
    }
}

int runEventLoop(AppState& state, WindowSystem& windows) {
    // Waiting instead of polling: an idle window costs no processor time.
    while (!runLoopPass(state, windows, windows.waitEvent())) {
    }
    finishRecovery(state, windows);
    return 0;
}

}  // namespace telvar
