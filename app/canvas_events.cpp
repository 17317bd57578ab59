#include "app/canvas_events.h"

#include <string>

#include "app/brush_menu.h"
#include "app/canvas_tools.h"
#include "app/painting.h"

namespace telvar {

namespace {

// While a line is held, the canvas only moves its end; the line is painted once its button is no
// longer held (its release, or any event that says so). Other buttons do nothing meanwhile.
void lineEvent(AppState& state, const Event& event, std::optional<CellPosition> cell) {
    if ((event.buttons & state.line->button) == 0) {
        finishLine(state);
    } else if (event.type == ControlEventType::Move && cell) {
        moveLine(state, *cell);
    }
}

}  // namespace

void handleCanvasEvent(AppState& state, WindowSystem& windows, const Event& event) {
    if (event.type == ControlEventType::Leave) {
        showBrushOutline(state, windows, std::nullopt);
        return;
    }
    const std::optional<CellPosition> pointerCell = cellUnderPoint(event.x, event.y);
    // The outline follows the pointer over the canvas, whatever the buttons do.
    if (pointerCell != state.outlineCell &&
        (event.type == ControlEventType::Move || pressedButton(event.type) != 0 ||
         event.type == ControlEventType::MiddlePress)) {
        showBrushOutline(state, windows, pointerCell);
    }
    state.cancelledLineButton &= event.buttons;
    if (state.cancelledLineButton != 0) return;
    const std::uint32_t pressed = pressedButton(event.type);
    const bool move = event.type == ControlEventType::Move;
    const bool left =
        event.type == ControlEventType::LeftPress || (move && (event.buttons & kLeftButtonHeld));
    const bool right =
        event.type == ControlEventType::RightPress || (move && (event.buttons & kRightButtonHeld));
    const std::optional<CellPosition> cell = cellUnderPoint(event.x, event.y);
    if ((left || right) && cell) {
        windows.setLabelText(kStatusLabel,
                             std::to_string(cell->column) + " " + std::to_string(cell->row));
    }
    if (state.line) {
        lineEvent(state, event, cell);
        return;
    }
    if (event.type == ControlEventType::MiddlePress) {
        if (cell) pickRampFromCell(state, windows, *cell);
        return;
    }
    // No button held, or a press while no other button was: the stroke before has ended.
    const bool alone = (event.buttons & ~pressed) == 0;
    if (alone) finishStroke(state);
    // Shift with the first button pressed draws a line in place of a stroke, and Shift and Ctrl
    // a box.
    if (alone && pressed != 0 && event.shift) {
        if (cell) {
            startLine(state, pressed == kLeftButtonHeld ? MouseButton::Left : MouseButton::Right,
                      *cell, event.control);
        }
        return;
    }
    strokeEvent(state, event, cell);
}

}  // namespace telvar
