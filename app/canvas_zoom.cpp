#include "app/canvas_zoom.h"

#include <algorithm>

namespace telvar {

namespace {

void zoomTo(AppState& state, WindowSystem& windows, std::int32_t zoom, ZoomAnchor anchor) {
    if (zoom == state.zoom) return;
    state.zoom = zoom;
    windows.setCanvasZoom(kCanvas, zoom, anchor);
}

}  // namespace

std::vector<Shortcut> zoomShortcuts() {
    return {{kShortcutZoomIn, {'='}},
            {kShortcutZoomIn, {'+'}},
            {kShortcutZoomOut, {'-'}},
            {kShortcutZoomReset, {'0'}}};
}

std::int32_t steppedZoom(std::int32_t zoom, std::int32_t step) {
    return std::clamp(zoom + step, 1, kLargestZoom);
}

void stepZoom(AppState& state, WindowSystem& windows, std::int32_t step, ZoomAnchor anchor) {
    zoomTo(state, windows, steppedZoom(state.zoom, step), anchor);
}

void resetZoom(AppState& state, WindowSystem& windows) {
    zoomTo(state, windows, 1, ZoomAnchor::TopLeft);
}

}  // namespace telvar
