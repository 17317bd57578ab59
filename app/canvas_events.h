// Which tool a canvas event goes to: a line being drawn takes every event until its button is
// let go, a middle press picks the ramp, Shift with the first button pressed starts a line, and
// anything else is the stroke's. The zoom's ZoomIn and ZoomOut never come here (event_loop.h).
#pragma once

#include "app/app_state.h"
#include "platform/window_system.h"

namespace telvar {

// A canvas event other than ZoomIn and ZoomOut. A left or right press or a move with either
// held over a cell shows that cell's column and row in the status label. After a line taken
// back while its button is still held, the events do nothing until that button is let go.
void handleCanvasEvent(AppState& state, WindowSystem& windows, const Event& event);

}  // namespace telvar
