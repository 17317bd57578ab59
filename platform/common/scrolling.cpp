/*
 * Turns scroll keys, wheel turns and a held pointer's distance into positions or pixel steps,
 * which the caller applies. WheelScroll alone keeps state, the remainder between turns.
 */
#include "platform/common/scrolling.h"

#include <algorithm>

namespace telvar {

const ScrollKeyBinding& scrollKeyBinding(ScrollKey key) {
    // The result is dereferenced unchecked, so kScrollKeys needs a row for each ScrollKey.
    return *std::find_if(kScrollKeys.begin(), kScrollKeys.end(),
                         [key](const ScrollKeyBinding& binding) { return binding.key == key; });
}

std::int32_t scrolledTo(ScrollAction action, std::int32_t position, std::int32_t page,
                        std::int32_t maximum) {
    std::int32_t target = position;
    switch (action) {
        case ScrollAction::ToTop:
            target = 0;
            break;
        case ScrollAction::ToBottom:
            target = maximum;
            break;
        case ScrollAction::PageUp:
            target -= page;
            break;
        case ScrollAction::PageDown:
            target += page;
            break;
        case ScrollAction::StepUp:
            target -= kScrollArrowStep;
            break;
        case ScrollAction::StepDown:
            target += kScrollArrowStep;
            break;
    }
    // Content shorter than the view can give a negative maximum, taken as 0.
    return std::clamp(target, 0, std::max(0, maximum));
}

std::int32_t WheelScroll::pixelsFor(std::int32_t delta) {
    rest_ += delta * kWheelNotchPixels;
    const std::int32_t pixels = rest_ / kWheelNotch;
    // With a delta of 1 the rest goes 48, 96, 144: the third turn moves one pixel and leaves 24.
    rest_ -= pixels * kWheelNotch;
    return -pixels;
}

std::int32_t autoScrollStep(std::int32_t y, std::int32_t height) {
    const auto step = [](std::int32_t beyond) {
        // One pixel beyond gives 1, five give 3, and 127 or more give 64.
        return std::min<std::int32_t>(kAutoScrollMaxStep, (beyond + 1) / 2);
    };
    if (y < 0) return -step(-y);
    if (y >= height) return step(y - height + 1);
    return 0;
}

}  // namespace telvar
