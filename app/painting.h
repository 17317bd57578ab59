// The canvas interaction: mouse strokes step single cells; the colour pickers choose the ramp.
#pragma once

#include <optional>

#include "app/app_state.h"
#include "platform/window_system.h"

namespace telvar {

enum class StrokeButton { Left, Right };

// The step a stroke takes: left lightens and right darkens in "lighten" mode, the other way
// round in "darken" mode. Any other mode index gives no step.
std::optional<StepDirection> strokeDirection(StrokeButton button, std::int32_t mode);

// One stroke at a canvas point: shows the cell in the status label, steps it by the mode, stamps
// the cache's ramp into it and draws its new tile. Points outside the grid are ignored.
void stroke(AppState& state, WindowSystem& windows, StrokeButton button, std::int32_t x,
            std::int32_t y);

// Reads the four pickers into a ramp, rebuilds the preview strip and the tiles, shows the strip.
void changeRamp(AppState& state, WindowSystem& windows);

// Acts on control events: canvas strokes (a move with both buttons held is a left stroke, then
// a right stroke on the same cell) and colour picker changes. Other events are ignored.
void handleControlEvent(AppState& state, WindowSystem& windows, const Event& event);

}  // namespace telvar
