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

void handleZoomEvent(AppState& state, WindowSystem& windows, const Event& event) {
    if (event.kind == EventKind::Shortcut) {
        if (event.number == kShortcutZoomIn) {
            zoomTo(state, windows, steppedZoom(state.zoom, 1), ZoomAnchor::TopLeft);
        } else if (event.number == kShortcutZoomOut) {
            zoomTo(state, windows, steppedZoom(state.zoom, -1), ZoomAnchor::TopLeft);
        } else if (event.number == kShortcutZoomReset) {
            zoomTo(state, windows, 1, ZoomAnchor::TopLeft);
        }
    } else if (event.kind == EventKind::Control && event.number == kCanvas) {
        if (event.type == ControlEventType::ZoomIn) {
            zoomTo(state, windows, steppedZoom(state.zoom, 1), ZoomAnchor::Pointer);
        } else if (event.type == ControlEventType::ZoomOut) {
            zoomTo(state, windows, steppedZoom(state.zoom, -1), ZoomAnchor::Pointer);
        }
    }
}

}  // namespace telvar
