#include "platform/common/mouse.h"

namespace telvar {

ControlEventType pressType(MouseButton button) {
    return button == MouseButton::Left ? ControlEventType::LeftPress : ControlEventType::RightPress;
}

Event canvasEvent(std::int32_t canvas, ControlEventType type, std::int32_t x, std::int32_t y,
                  std::uint32_t held) {
    return Event{.kind = EventKind::Control,
                 .number = canvas,
                 .type = type,
                 .x = x,
                 .y = y,
                 .buttons = held};
}

bool CanvasPointer::move(std::int32_t x, std::int32_t y, std::uint32_t held, bool holding) {
    const bool cameIn = !inside_ && !holding;
    inside_ = true;
    events_.push(canvasEvent(canvas_, cameIn ? ControlEventType::Enter : ControlEventType::Move, x,
                             y, held));
    return cameIn;
}

void CanvasPointer::press(MouseButton button, std::int32_t x, std::int32_t y, std::uint32_t held) {
    inside_ = true;
    events_.push(canvasEvent(canvas_, pressType(button), x, y, held));
}

bool CanvasPointer::release(std::uint32_t held, bool overCanvas) {
    if (held == 0) inside_ = overCanvas;
    return inside_;
}

}  // namespace telvar
