// How the canvas's scroll area moves, the same on every backend: the scroll-bar arrows and the
// arrow keys move 10 pixels, a wheel notch three rows of cells, and the keys of the table below.
// The wheel over a drop-down list that does not have the keyboard scrolls the canvas too, as over
// the canvas: only a list with the keyboard takes the wheel as a choice. A button held after a
// press on the canvas with the pointer above or below the visible part scrolls toward the pointer
// (autoScrollStep).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace telvar {

// One scroll-bar arrow click, or one press of an arrow key.
inline constexpr int kScrollArrowStep = 10;
// A wheel notch in the toolkits' units: Qt's eighths of a degree and Win32's WHEEL_DELTA.
inline constexpr int kWheelNotch = 120;
// What a notch moves: three rows of cells.
inline constexpr int kWheelNotchPixels = 48;

enum class ScrollAction { ToTop, ToBottom, PageUp, PageDown, StepUp, StepDown };

enum class ScrollKey { Home, End, PageUp, PageDown, Up, Down };

struct ScrollKeyBinding {
    ScrollKey key;
    ScrollAction action;
    // Works wherever the focus is in the window; otherwise only while the scroll area has the
    // keyboard (a press on the canvas gives it the keyboard).
    bool anyFocus;
};

inline constexpr std::array<ScrollKeyBinding, 6> kScrollKeys{{
    {ScrollKey::Home, ScrollAction::ToTop, true},
    {ScrollKey::End, ScrollAction::ToBottom, true},
    {ScrollKey::PageUp, ScrollAction::PageUp, true},
    {ScrollKey::PageDown, ScrollAction::PageDown, true},
    {ScrollKey::Up, ScrollAction::StepUp, false},
    {ScrollKey::Down, ScrollAction::StepDown, false},
}};

const ScrollKeyBinding& scrollKeyBinding(ScrollKey key);

// The vertical position after an action, from `position` with `page` pixels visible, kept
// within 0 and `maximum` (the position that shows the last row).
std::int32_t scrolledTo(ScrollAction action, std::int32_t position, std::int32_t page,
                        std::int32_t maximum);

// Wheel turns to pixels: a whole notch is kWheelNotchPixels, and the parts of a notch that
// fine-grained wheels send add up, so that every turn moves the view by its share.
class WheelScroll {
  public:
    // `delta` in the toolkits' units, positive when turned away from the user. Returns the
    // pixels to move the view by, negative towards the top.
    std::int32_t pixelsFor(std::int32_t delta);

  private:
    std::int32_t rest_ = 0;  // turns not yet moved, in units of 1 / (kWheelNotch) pixel
};

// While a button pressed on the canvas is held with the pointer above or below the visible part,
// the view moves toward the pointer at every tick: half the distance beyond the edge (rounded
// up), at most kAutoScrollMaxStep. The scrolling only moves the view; it brings no event.
inline constexpr int kAutoScrollTickMilliseconds = 30;
inline constexpr int kAutoScrollMaxStep = 64;

// The pixels to move the view by at one tick with the pointer at `y`, in the coordinates of the
// visible part (0 its top row) that is `height` pixels high: 0 while the pointer is inside it,
// negative above it.
std::int32_t autoScrollStep(std::int32_t y, std::int32_t height);

}  // namespace telvar
