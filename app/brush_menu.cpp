#include "app/brush_menu.h"

#include <algorithm>
#include <iterator>

namespace telvar {

namespace {

constexpr std::int32_t kBrushSizeGroup = 1;
constexpr std::int32_t kSpacingGroup = 2;
constexpr std::int32_t kBoxGroup = 3;
const MenuEntry kSeparator{};

std::size_t brushSizeIndex(int size) {
    return static_cast<std::size_t>(std::find(kBrushSizes.begin(), kBrushSizes.end(), size) -
                                    kBrushSizes.begin());
}

}  // namespace

Menu brushMenu() {
    Menu menu{"brush", {{kMenuPaintOverKept, "paint over kept characters", {}, true, false}}};
    menu.entries.push_back(kSeparator);
    for (std::size_t i = 0; i < kBrushSizes.size(); ++i) {
        menu.entries.push_back({kMenuBrushSizes[i],
                                std::to_string(kBrushSizes[i]),
                                {},
                                true,
                                i == 0,
                                kBrushSizeGroup});
    }
    menu.entries.push_back(kSeparator);
    menu.entries.push_back({kMenuOncePerStroke, "each cell once per stroke", {}, true, false});
    menu.entries.push_back(kSeparator);
    menu.entries.push_back(
        {kMenuEvenLevels, "gradient: even levels", {}, true, true, kSpacingGroup});
    menu.entries.push_back(
        {kMenuEvenLightness, "gradient: even lightness", {}, true, false, kSpacingGroup});
    menu.entries.push_back(kSeparator);
    menu.entries.push_back({kMenuBoxTopToBottom, "box: top to bottom", {}, true, true, kBoxGroup});
    menu.entries.push_back({kMenuBoxLeftToRight, "box: left to right", {}, true, false, kBoxGroup});
    menu.entries.push_back({kMenuBoxAlongDrag, "box: along the drag", {}, true, false, kBoxGroup});
    menu.entries.push_back(kSeparator);
    menu.entries.push_back({kMenuShowPicture, "show picture", {}, true, false});
    return menu;
}

Menu helpMenu() { return {"help", {{kMenuKeysAndMouse, "keys and mouse", {}}}}; }

std::string keysAndMouseText() {
    const char* const lines[] = {
        "Left button: lighten (\"lighten\" mode) or darken (\"darken\" mode) the cells under the "
        "brush",
        "Right button: the opposite step",
        "Shift + left or right drag: a gradient line, painted when the button is let go",
        "Shift + Ctrl + left or right drag: a gradient box (its direction in the brush menu)",
        "Escape, while the button is held: take the line or box back",
        "Middle button: the four pickers take the colours of the cell under the pointer",
        "[ and ]: a smaller or a larger brush",
        "Ctrl+Z: undo the last stroke, line or box",
        "Ctrl+Shift+Z or Ctrl+Y: redo",
        "Ctrl+= or Ctrl++, Ctrl+-, Ctrl+0: zoom in, zoom out, back to 1x",
        "Ctrl + wheel: zoom around the pointer",
        "Wheel: scroll three rows; Page Up, Page Down: a screen; Home, End: the first, last row",
        "Ctrl+O: open; Ctrl+S: save; Ctrl+E: export; Ctrl+Q: quit",
        "Alt+F, Alt+B, Alt+H: the file, brush and help menus",
        "Brush menu, \"show picture\": the last picture opened over the painting at half "
        "opacity, to trace over",
    };
    std::string text;
    for (const char* line : lines) {
        if (!text.empty()) text += '\r';
        text += line;
    }
    return text;
}

bool handleBrushMenuEvent(AppState& state, WindowSystem& windows, std::int32_t item) {
    const auto size = std::find(kMenuBrushSizes.begin(), kMenuBrushSizes.end(), item);
    if (size != kMenuBrushSizes.end()) {
        state.brushSize = kBrushSizes[static_cast<std::size_t>(size - kMenuBrushSizes.begin())];
        showBrushOutline(state, windows, state.outlineCell);
        return true;
    }
    switch (item) {
        case kMenuPaintOverKept:
            state.paintOverKept = windows.menuItemChecked(kMenuPaintOverKept);
            return true;
        case kMenuOncePerStroke:
            state.oncePerStroke = windows.menuItemChecked(kMenuOncePerStroke);
            return true;
        case kMenuEvenLevels:
            state.gradientSpacing = GradientSpacing::EvenLevels;
            return true;
        case kMenuEvenLightness:
            state.gradientSpacing = GradientSpacing::EvenLightness;
            return true;
        case kMenuBoxTopToBottom:
            state.boxDirection = GradientDirection::Vertical;
            return true;
        case kMenuBoxLeftToRight:
            state.boxDirection = GradientDirection::Horizontal;
            return true;
        case kMenuBoxAlongDrag:
            state.boxDirection = GradientDirection::AlongDrag;
            return true;
        case kMenuShowPicture:
            showPicture(state, windows, windows.menuItemChecked(kMenuShowPicture));
            return true;
        case kMenuKeysAndMouse:
            windows.requesters().message("keys and mouse", keysAndMouseText());
            return true;
        default:
            return false;
    }
}

void showPicture(AppState& state, WindowSystem& windows, bool shown) {
    if (shown && !state.picture.pixels) {
        windows.setMenuItemChecked(kMenuShowPicture, false);
        windows.requesters().message(
            "show picture",
            "No picture has been opened yet: \"open\" a PNG or JPEG picture and shade it, then "
            "it can be shown over the painting.");
        shown = false;
    }
    state.showPicture = shown;
    windows.setCanvasOverlay(kCanvas, shown ? &state.picture : nullptr);
}

void stepBrushSize(AppState& state, WindowSystem& windows, int steps) {
    const std::size_t index = brushSizeIndex(state.brushSize);
    if (index >= kBrushSizes.size()) return;
    const auto next = static_cast<std::ptrdiff_t>(index) + steps;
    if (next < 0 || next >= static_cast<std::ptrdiff_t>(kBrushSizes.size())) return;
    state.brushSize = kBrushSizes[static_cast<std::size_t>(next)];
    windows.setMenuItemChecked(kMenuBrushSizes[static_cast<std::size_t>(next)], true);
    showBrushOutline(state, windows, state.outlineCell);
}

std::vector<Shortcut> brushShortcuts() {
    return {{kShortcutBrushSmaller, {'[', false, false}},
            {kShortcutBrushLarger, {']', false, false}}};
}

void showBrushOutline(AppState& state, WindowSystem& windows, std::optional<CellPosition> cell) {
    state.outlineCell = cell;
    Rect outline{};
    if (cell) {
        const CellRect cells = brushCells(*cell, state.brushSize);
        outline = intersect(Rect{cells.column * kCellWidth, cells.row * kCellHeight,
                                 cells.columns * kCellWidth, cells.rows * kCellHeight},
                            Rect{0, 0, kCanvasWidth, kCanvasHeight});
    }
    windows.setCanvasOutline(kCanvas, outline);
}

}  // namespace telvar
