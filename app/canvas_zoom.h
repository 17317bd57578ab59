// The canvas's zoom: 1x to 4x, a step at a time, from the keys (Ctrl+= or Ctrl++ larger, Ctrl+-
// smaller, Ctrl+0 back to 1x; the top-left visible cell stays in place) and from Ctrl with the
// wheel over the canvas (the cell under the pointer stays in place).
#pragma once

#include <vector>

#include "app/app_state.h"
#include "platform/window_system.h"

namespace telvar {

std::vector<Shortcut> zoomShortcuts();

// The zoom after one step up (+1) or down (-1) from `zoom`, kept between 1 and kLargestZoom.
std::int32_t steppedZoom(std::int32_t zoom, std::int32_t step);

// Shows the canvas a step larger (+1) or smaller (-1), keeping the anchor's pixel in place. A
// step beyond 1 or kLargestZoom changes nothing, not even the scrolling.
void stepZoom(AppState& state, WindowSystem& windows, std::int32_t step, ZoomAnchor anchor);
// Back to 1x, keeping the top-left of the view; at 1x already nothing changes.
void resetZoom(AppState& state, WindowSystem& windows);

}  // namespace telvar
