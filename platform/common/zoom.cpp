/*
 * Converts between canvas pixels and zoomed ones, and counts wheel turns as zoom notches.
 * WheelNotches alone keeps state.
 */
#include "platform/common/zoom.h"

#include <algorithm>
#include <cmath>

#include "platform/common/scrolling.h"

namespace telvar {

std::int32_t unzoomed(std::int32_t zoomedCoordinate, std::int32_t zoom) {
    const std::int32_t quotient = zoomedCoordinate / zoom;
    // Division truncates toward zero, so a negative remainder needs one less: at zoom 3, -1 gives
    // -1 and not 0, while -3 gives -1 directly.
    return zoomedCoordinate % zoom < 0 ? quotient - 1 : quotient;
}

std::int32_t validZoom(std::int32_t zoom) { return std::clamp(zoom, 1, kLargestZoom); }

std::int32_t deviceScale(double displayScale, std::int32_t zoom) {
    const double side = std::round(displayScale * zoom);
    return side >= 1 ? static_cast<std::int32_t>(side) : 1;
}

std::int32_t scrollKeeping(std::int32_t view, std::int32_t scroll, std::int32_t before,
                           std::int32_t after) {
    const std::int32_t content = scroll + view;
    const std::int32_t pixel = unzoomed(content, before);
    const std::int32_t within = content - pixel * before;  // 0 to before - 1
    // View 10 and scroll 5, going from zoom 2 to 3: content 15 is pixel 7, 1 within it, so 21 + 1
    // - 10 = 12.
    return pixel * after + within * after / before - view;
}

std::int32_t WheelNotches::notchesFor(std::int32_t delta) {
    rest_ += delta;
    const std::int32_t notches = rest_ / kWheelNotch;
    rest_ -= notches * kWheelNotch;
    return notches;
}

ControlEventType zoomEventType(std::int32_t notches) {
    return notches > 0 ? ControlEventType::ZoomIn : ControlEventType::ZoomOut;
}

}  // namespace telvar
