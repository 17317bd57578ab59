// The mouse on a canvas as every backend reports it: which buttons are held, what a press is,
// and for toolkits that hand over bare button and move messages, when the pointer comes in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/common/event_queue.h"
#include "platform/window_system.h"

namespace telvar {

inline constexpr std::size_t kMouseButtonCount = 3;

// Event::buttons bit of each button, in MouseButton order.
inline constexpr std::array<std::uint32_t, kMouseButtonCount> kHeldBits{
    kLeftButtonHeld, kRightButtonHeld, kMiddleButtonHeld};

// The buttons held, as Event::buttons has them, from a toolkit's set of held buttons; `flags`
// gives the toolkit's flag of each MouseButton, in order.
template <typename HeldSet, typename Flag>
std::uint32_t heldButtons(HeldSet held, const std::array<Flag, kMouseButtonCount>& flags) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kMouseButtonCount; ++i) {
        if (held & flags[i]) bits |= kHeldBits[i];
    }
    return bits;
}

// The MouseButton a toolkit's button flag stands for; none for a button the program ignores.
template <typename Flag>
std::optional<MouseButton> mouseButton(Flag flag,
                                       const std::array<Flag, kMouseButtonCount>& flags) {
    for (std::size_t i = 0; i < kMouseButtonCount; ++i) {
        if (flag == flags[i]) return static_cast<MouseButton>(i);
    }
    return std::nullopt;
}

ControlEventType pressType(MouseButton button);
// None for the middle button, whose release the program does not hear of.
std::optional<ControlEventType> releaseType(MouseButton button);

// A canvas event at (x, y) in canvas coordinates, with the buttons held; `shift` and `control`
// for a press with Shift or Ctrl held.
Event canvasEvent(std::int32_t canvas, ControlEventType type, std::int32_t x, std::int32_t y,
                  std::uint32_t held, bool shift = false, bool control = false);
// The event of the pointer leaving a canvas.
Event canvasLeave(std::int32_t canvas);

// The pointer over one canvas, for toolkits that report bare moves: the first move of a pointer
// that comes in is an Enter, every later one a Move, until the pointer leaves. While the canvas
// holds the pointer (a button pressed on it is still held) every move is a Move, wherever the
// pointer is, and it stays in until the last button is let go away from the canvas. A pointer
// that was in and goes out is a Leave.
class CanvasPointer {
  public:
    CanvasPointer(EventQueue& events, std::int32_t canvas) : events_(events), canvas_(canvas) {}

    // A move to (x, y); `holding` when the canvas holds the pointer. True when it came in.
    bool move(std::int32_t x, std::int32_t y, std::uint32_t held, bool holding);
    // The pointer went away from the canvas, which does not hold it.
    void leave();
    // A press on the canvas; `held` includes the pressed button.
    void press(MouseButton button, std::int32_t x, std::int32_t y, std::uint32_t held, bool shift,
               bool control);
    // A button pressed on the canvas let go at (x, y); `held` no longer has it. When none is held
    // the canvas lets go of the pointer, which is then in only when `overCanvas` (else a Leave
    // follows the release). True when it is in after this.
    bool release(MouseButton button, std::int32_t x, std::int32_t y, std::uint32_t held,
                 bool overCanvas);
    bool inside() const { return inside_; }

  private:
    EventQueue& events_;
    std::int32_t canvas_;
    bool inside_ = false;
};

}  // namespace telvar
