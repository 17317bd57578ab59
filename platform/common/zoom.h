// The canvas's zoom, the same on every backend: which screen pixels show which canvas pixel, how
// the view moves so that a point of it keeps showing the same canvas pixel, and Ctrl with the
// wheel counted in notches.
#pragma once

#include <cstdint>

#include "platform/window_system.h"

namespace telvar {

// The canvas pixel (along one axis) that a zoomed coordinate shows: rounded toward minus
// infinity, so that a pointer held left of or above the canvas is on a negative pixel.
std::int32_t unzoomed(std::int32_t zoomedCoordinate, std::int32_t zoom);

// A zoom the program asked for, kept between 1 and kLargestZoom.
std::int32_t validZoom(std::int32_t zoom);

// The side, in the display's own pixels, of the square a canvas pixel shows as at `zoom` on a
// display of `displayScale` (1.5 for 150%, 144 dots per inch over 96): the whole number nearest
// to their product, at least 1, so that every canvas pixel has the same size.
std::int32_t deviceScale(double displayScale, std::int32_t zoom);

// The scroll position (along one axis) after the zoom changes from `before` to `after`, such
// that the point `view` pixels from the visible part's edge shows the same canvas pixel, at the
// same place within it in proportion. Not yet kept within the scroll range.
std::int32_t scrollKeeping(std::int32_t view, std::int32_t scroll, std::int32_t before,
                           std::int32_t after);

// Ctrl with the wheel: the toolkits' turns (kWheelNotch a notch) to whole notches, positive away
// from the user; the parts of a notch add up.
class WheelNotches {
  public:
    std::int32_t notchesFor(std::int32_t delta);

  private:
    std::int32_t rest_ = 0;
};

// The canvas event of `notches` notches of Ctrl with the wheel: ZoomIn away from the user.
ControlEventType zoomEventType(std::int32_t notches);

}  // namespace telvar
