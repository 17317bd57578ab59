#include "app/build_constants.h"

#include "model/cell_grid.h"
#include "render/tile_cache.h"

namespace telvar {

namespace {

constexpr std::int32_t kLabelSize = 32;
constexpr std::int32_t kPreviewX = 64;
constexpr std::int32_t kPreviewHeight = kCellHeight;
constexpr std::int32_t kFirstPickerX = 192;
constexpr std::int32_t kPickerWidth = 64;
constexpr std::int32_t kModeX = 448;
constexpr std::int32_t kModeWidth = 209;

}  // namespace

BuildConstants windowsBuild() {
    return {
        .titleText = "TELVAR: ANSI shader tool (Vintra 2014 Edition)",
        .versionText = " v0.140708",
        .innerWidth = 660,
        .desktopMargin = 128,
        .scrollAreaWidth = 661,  // 645 + 16
        .scrollAreaRise = 64,
        .labelRise = 64,
        .labelSpansWindow = false,
        .previewRise = 64,
        .pickerRise = 64,
        .pickerHeight = 24,
        .modeRise = 64,
        .modeHeight = 24,
        .swatchWidth = 32,
        .swatchHeight = 12,
    };
}

BuildConstants macBuild() {
    return {
        .titleText = "TELVAR: Glimmerwork: ANSI shader tool  ",
        .versionText = "v0.140410 Beta   ",
        .innerWidth = 656,
        .desktopMargin = 0,
        .scrollAreaWidth = 656,  // 640 + 16
        .scrollAreaRise = 32,
        .labelRise = 24,
        .labelSpansWindow = true,
        .previewRise = 24,
        .pickerRise = 24,
        .pickerHeight = 16,
        .modeRise = 32,
        .modeHeight = 32,
        .swatchWidth = 32,
        .swatchHeight = 8,
    };
}

std::string windowTitle(const BuildConstants& constants) {
    std::string title(constants.titleText);
    title += constants.versionText;
    return title;
}

ControlFrames controlFrames(const BuildConstants& c, std::int32_t width, std::int32_t height) {
    ControlFrames frames;
    frames.scrollArea = {0, 0, c.scrollAreaWidth, height - c.scrollAreaRise};
    frames.canvas = {0, 0, kCanvasWidth, kCanvasHeight};
    frames.statusLabel = {0, height - c.labelRise, c.labelSpansWindow ? width : kLabelSize,
                          kLabelSize};
    frames.previewDisplay = {kPreviewX, height - c.previewRise, kPreviewStripWidth, kPreviewHeight};
    for (std::size_t i = 0; i < frames.colourPickers.size(); ++i) {
        frames.colourPickers[i] = {kFirstPickerX + static_cast<std::int32_t>(i) * kPickerWidth,
                                   height - c.pickerRise, kPickerWidth, c.pickerHeight};
    }
    frames.modeSelector = {kModeX, height - c.modeRise, kModeWidth, c.modeHeight};
    return frames;
}

}  // namespace telvar
