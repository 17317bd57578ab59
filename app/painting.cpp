#include "app/painting.h"

#include <algorithm>
#include <string>

namespace telvar {

std::optional<StepDirection> strokeDirection(StrokeButton button, std::int32_t mode) {
    if (mode != kModeLighten && mode != kModeDarken) return std::nullopt;
    const bool lighten = (mode == kModeLighten) == (button == StrokeButton::Left);
    return lighten ? StepDirection::Up : StepDirection::Down;
}

void stroke(AppState& state, WindowSystem& windows, StrokeButton button, std::int32_t x,
            std::int32_t y) {
    const std::optional<CellPosition> cell = cellUnderPoint(x, y);
    if (!cell) return;
    windows.setLabelText(kStatusLabel,
                         std::to_string(cell->column) + " " + std::to_string(cell->row));
    const std::optional<StepDirection> direction =
        strokeDirection(button, windows.selection(kModeSelector));
    if (!direction) return;
    const ShadeLevel level = paintCell(*state.grid, *cell, *direction, state.tiles.ramp);
    drawTile(state.canvas, state.images, state.tiles, *cell, level);
}

void changeRamp(AppState& state, WindowSystem& windows) {
    Ramp ramp{};
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        const std::int32_t index = windows.selection(kColourPickers[i]);
        // A picker always has one of its 16 entries selected; anything else keeps the ramp.
        if (index < 0 || index >= kColourCount) return;
        ramp[i] = state.palette[static_cast<std::size_t>(index)];
    }
    rebuildPreviewAndTiles(state.images, state.tiles, ramp);
    windows.setImage(kPreviewImage, *findImage(state.images, kPreviewStripImage));
}

void handleControlEvent(AppState& state, WindowSystem& windows, const Event& event) {
    if (event.kind != EventKind::Control) return;
    if (event.number == kCanvas) {
        const bool move = event.type == ControlEventType::Move;
        if (event.type == ControlEventType::LeftPress ||
            (move && (event.buttons & kLeftButtonHeld))) {
            stroke(state, windows, StrokeButton::Left, event.x, event.y);
        }
        if (event.type == ControlEventType::RightPress ||
            (move && (event.buttons & kRightButtonHeld))) {
            stroke(state, windows, StrokeButton::Right, event.x, event.y);
        }
        return;
    }
    if (std::find(kColourPickers.begin(), kColourPickers.end(), event.number) !=
        kColourPickers.end()) {
        changeRamp(state, windows);
    }
}

}  // namespace telvar
