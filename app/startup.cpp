#include "app/startup.h"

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

void createColourPicker(AppState& state, WindowSystem& windows, std::size_t picker,
                        const Rect& frame) {
    const std::int32_t number = kColourPickers[picker];
    windows.createDropDown(number, frame);
    for (std::size_t i = 0; i < state.palette.size(); ++i) {
        const std::int32_t swatch = createImage(
            state.images, kNewImage, state.constants.swatchWidth, state.constants.swatchHeight);
        Surface& image = *findImage(state.images, swatch);
        Drawing(image).fillRect({0, 0, image.width, image.height}, state.palette[i]);
        windows.appendItem(number, "", &image);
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
    windows.setShortcuts(shortcuts);
    const ControlFrames frames =
        controlFrames(constants, windows.windowInnerWidth(), windows.windowInnerHeight());

    // A fresh surface is already black, as the all-zero grid shows; no fill is needed.
    state.canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    windows.createScrollArea(kScrollArea, frames.scrollArea, kCanvasWidth, kCanvasHeight);
    windows.createCanvas(kCanvas, frames.canvas, state.canvas);
    windows.endScrollArea();

    if (const Status glyphs = loadGlyphImages(state.images); !glyphs.ok) {
        // The canvas still works without them: its cells show their background colours only.
        windows.requesters().message("start", "Cannot load the shade glyphs: " + glyphs.message);
    }

    windows.createLabel(kStatusLabel, frames.statusLabel, "init");
    createPreviewStrip(state.images);
    windows.createImageDisplay(kPreviewDisplay, frames.previewDisplay,
                               *findImage(state.images, kPreviewStripImage));

    for (std::size_t picker = 0; picker < kColourPickers.size(); ++picker) {
        createColourPicker(state, windows, picker, frames.colourPickers[picker]);
    }

    windows.createDropDown(kModeSelector, frames.modeSelector);
    windows.appendItem(kModeSelector, "lighten", nullptr);
    windows.appendItem(kModeSelector, "darken", nullptr);
    windows.setSelection(kModeSelector, kModeLighten);
    state.mode = windows.selection(kModeSelector);

    changeRamp(state, windows);
}

}  // namespace telvar
