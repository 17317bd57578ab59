/*
 * Turns button and pointer reports into canvas events. CanvasPointer pushes them onto a queue it
 * only refers to, which must outlive it, and one flag shared by its methods decides between Enter
 * and Move and whether a Leave is due.
 */
#include "platform/common/mouse.h"

namespace telvar {

ControlEventType pressType(MouseButton button) {
    switch (button) {
        case MouseButton::Left:
            return ControlEventType::LeftPress;
        case MouseButton::Right:
            return ControlEventType::RightPress;
        case MouseButton::Middle:
            return ControlEventType::MiddlePress;
    }
    return ControlEventType::Other;
}

std::optional<ControlEventType> releaseType(MouseButton button) {
    switch (button) {
        case MouseButton::Left:
            return ControlEventType::LeftRelease;
        case MouseButton::Right:
            return ControlEventType::RightRelease;
        case MouseButton::Middle:
            return std::nullopt;
    }
    return std::nullopt;
}

Event canvasEvent(std::int32_t canvas, ControlEventType type, std::int32_t x, std::int32_t y,
                  std::uint32_t held, bool shift, bool control) {
    return Event{.kind = EventKind::Control,
                 .number = canvas,
                 .type = type,
                 .x = x,
                 .y = y,
                 .buttons = held,
                 .shift = shift,
                 .control = control};
}

Event canvasLeave(std::int32_t canvas) {
    return Event{.kind = EventKind::Control, .number = canvas, .type = ControlEventType::Leave};
}

void CanvasPointer::leave() {
    // The flag makes a repeated call silent, so one stay gives one Leave at most.
    if (inside_) events_.push(canvasLeave(canvas_));
    inside_ = false;
}

bool CanvasPointer::move(std::int32_t x, std::int32_t y, std::uint32_t held, bool holding) {
    // A held pointer coming from outside gives a Move, yet still counts as in from then on.
    const bool cameIn = !inside_ && !holding;
    inside_ = true;
    events_.push(canvasEvent(canvas_, cameIn ? ControlEventType::Enter : ControlEventType::Move, x,
                             y, held));
    return cameIn;
}

void CanvasPointer::press(MouseButton button, std::int32_t x, std::int32_t y, std::uint32_t held,
                          bool shift, bool control) {
    // A press without an earlier move sends no Enter, and the move after it is a plain Move.
    inside_ = true;
    events_.push(canvasEvent(canvas_, pressType(button), x, y, held, shift, control));
}

bool CanvasPointer::release(MouseButton button, std::int32_t x, std::int32_t y, std::uint32_t held,
                            bool overCanvas) {
    if (const std::optional<ControlEventType> type = releaseType(button)) {
        events_.push(canvasEvent(canvas_, *type, x, y, held));
    }
    // Comes after the release event, so the Leave is queued last. While another button is held,
    // the pointer stays in even away from the canvas.
    if (held == 0 && !overCanvas) leave();
    return inside_;
}

}  // namespace telvar
