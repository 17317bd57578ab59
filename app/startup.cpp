#include "app/startup.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/brush_menu.h"
#include "app/canvas_zoom.h"
#include "app/painting.h"
#include "render/glyphs.h"

namespace telvar {

Menu fileMenu() {
    return {"file",
            {{kMenuOpen, "open", {'O'}},
             {kMenuSave, "save", {'S'}},
             {-1, "", {}},
             {kMenuExport, "export", {'E'}},
             {-1, "", {}},
             {kMenuQuit, "quit", {'Q'}},
             {-1, "", {}},
             {kMenuAbout, "about", {}}}};
}

namespace {

// A swatch's border: a 1-pixel mid grey frame, so that white shows on a white list and black
// on a black one.
constexpr Colour kSwatchBorder = 0x808080;

// A colour's name as people read it: "dark grey" for "dark-grey".
std::string shownColourName(std::string_view name) {
    std::string shown(name);
    std::replace(shown.begin(), shown.end(), '-', ' ');
    return shown;
}

void createColourPicker(AppState& state, WindowSystem& windows, std::size_t picker,
                        const Rect& frame) {
    const std::int32_t number = kColourPickers[picker];
    windows.createDropDown(number, frame);
    windows.setAccessibleName(number, "colour " + std::to_string(picker + 1));
    for (std::size_t i = 0; i < state.palette.size(); ++i) {
        const std::int32_t swatch = createImage(
            state.images, kNewImage, state.constants.swatchWidth, state.constants.swatchHeight);
        Surface& image = *findImage(state.images, swatch);
        Drawing drawing(image);
        drawing.fillRect({0, 0, image.width, image.height}, kSwatchBorder);
        drawing.fillRect({1, 1, image.width - 2, image.height - 2}, state.palette[i]);
        windows.appendItem(number, "", &image, shownColourName(kColourNames[i]));
    }
    windows.setSelection(number, kInitialPickerSelections[picker]);
}

}  // namespace

void startUp(AppState& state, WindowSystem& windows) {
    const BuildConstants& constants = state.constants;
    state.palette = buildPalette();
    state.grid = makeCellGrid();

    windows.openWindow(
        {0, 0, constants.innerWidth, windows.desktopHeight() - constants.desktopMargin},
        windowTitle(constants));
    windows.setMenus({fileMenu(), brushMenu(), helpMenu()});
    std::vector<Shortcut> shortcuts = canvasShortcuts();
    const std::vector<Shortcut> zoomKeys = zoomShortcuts();
    shortcuts.insert(shortcuts.end(), zoomKeys.begin(), zoomKeys.end());
    const std::vector<Shortcut> brushKeys = brushShortcuts();
    shortcuts.insert(shortcuts.end(), brushKeys.begin(), brushKeys.end());
    windows.setShortcuts(shortcuts);
    const ControlFrames frames =
        controlFrames(constants, windows.windowInnerWidth(), windows.windowInnerHeight());

    // A fresh surface is already black, as the all-zero grid shows; no fill is needed.
    state.canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    windows.createScrollArea(kScrollArea, frames.scrollArea, kCanvasWidth, kCanvasHeight);
    windows.createCanvas(kCanvas, frames.canvas, state.canvas);
    windows.endScrollArea();
    // The scroll area takes the keyboard for the canvas: it is the canvas to the user.
    windows.setAccessibleName(kScrollArea, "canvas");
    windows.setAccessibleName(kCanvas, "canvas");

    if (const Status glyphs = loadGlyphImages(state.images); !glyphs.ok) {
        // The canvas still works without them: its cells show their background colours only.
        windows.requesters().message("start", "Cannot load the shade glyphs: " + glyphs.message);
    }

    windows.createLabel(kStatusLabel, frames.statusLabel, "init");
    windows.setAccessibleName(kStatusLabel, "status");
    createPreviewStrip(state.images);
    windows.createImageDisplay(kPreviewDisplay, frames.previewDisplay,
                               *findImage(state.images, kPreviewStripImage));
    windows.setAccessibleName(kPreviewDisplay, "preview");

    for (std::size_t picker = 0; picker < kColourPickers.size(); ++picker) {
        createColourPicker(state, windows, picker, frames.colourPickers[picker]);
    }

    windows.createDropDown(kModeSelector, frames.modeSelector);
    windows.setAccessibleName(kModeSelector, "mode");
    windows.appendItem(kModeSelector, "lighten", nullptr, "");
    windows.appendItem(kModeSelector, "darken", nullptr, "");
    windows.setSelection(kModeSelector, kModeLighten);
    state.mode = windows.selection(kModeSelector);

    changeRamp(state, windows);
}

}  // namespace telvar
