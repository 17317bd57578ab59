// The values in which the two builds differ: title, version, window size and control layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pixels/surface.h"

namespace telvar {

struct BuildConstants {
    std::string_view titleText;
    std::string_view versionText;
    std::int32_t innerWidth = 0;
    // The requested inner height is the desktop height less this.
    std::int32_t desktopMargin = 0;
    std::int32_t scrollAreaWidth = 0;
    // The lower row of controls hangs from the window's inner height H: each "rise" is how far
    // above H a control's top edge sits.
    std::int32_t scrollAreaRise = 0;  // the scroll area is H - rise high
    std::int32_t labelRise = 0;
    bool labelSpansWindow = false;  // otherwise the label is 32 wide and wraps at the space
    std::int32_t previewRise = 0;
    std::int32_t pickerRise = 0;
    std::int32_t pickerHeight = 0;
    std::int32_t modeRise = 0;
    std::int32_t modeHeight = 0;
    std::int32_t swatchWidth = 0;
    std::int32_t swatchHeight = 0;
};

// The Windows build, "telvar".
BuildConstants windowsBuild();
// The macOS build, "telvar-mac", an earlier version of the same program.
BuildConstants macBuild();

// Title bar text: the title text followed directly by the version text.
std::string windowTitle(const BuildConstants& constants);

struct ControlFrames {
    Rect scrollArea;
    Rect canvas;  // inside the scroll area
    Rect statusLabel;
    Rect previewDisplay;
    std::array<Rect, 4> colourPickers;
    Rect modeSelector;
};

// Where the controls go in a window whose inner size is width x height, as it reports it.
ControlFrames controlFrames(const BuildConstants& constants, std::int32_t width,
                            std::int32_t height);

}  // namespace telvar
