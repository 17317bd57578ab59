// Everything the program holds for the whole run, owned by main.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/build_constants.h"
#include "app/recovery.h"
#include "model/brush.h"
#include "model/cell_grid.h"
#include "model/gradient.h"
#include "model/history.h"
#include "model/palette.h"
#include "pixels/image_store.h"
#include "pixels/surface.h"
#include "render/tile_cache.h"

namespace telvar {

// Control numbers. Images have numbers of their own (render/, pixels/): the preview display
// shows the preview strip image, and the two numbers differ so that one is never taken for the
// other.
inline constexpr std::int32_t kScrollArea = 2;
inline constexpr std::int32_t kStatusLabel = 3;
inline constexpr std::int32_t kCanvas = 4;
inline constexpr std::int32_t kPreviewDisplay = 12;
inline constexpr std::array<std::int32_t, 4> kColourPickers{13, 14, 15, 16};
inline constexpr std::int32_t kModeSelector = 17;

// Menu item numbers of the "file" menu.
inline constexpr std::int32_t kMenuOpen = 0;
inline constexpr std::int32_t kMenuSave = 1;
inline constexpr std::int32_t kMenuQuit = 2;
inline constexpr std::int32_t kMenuExport = 3;
inline constexpr std::int32_t kMenuAbout = 4;
// Of the "brush" menu: its check items, and its radio items, one of each group checked.
inline constexpr std::int32_t kMenuPaintOverKept = 5;
inline constexpr std::array<std::int32_t, 6> kMenuBrushSizes{6, 7, 8, 9, 10, 11};  // kBrushSizes
inline constexpr std::int32_t kMenuOncePerStroke = 12;
inline constexpr std::int32_t kMenuEvenLevels = 13;
inline constexpr std::int32_t kMenuEvenLightness = 14;
inline constexpr std::int32_t kMenuBoxTopToBottom = 15;
inline constexpr std::int32_t kMenuBoxLeftToRight = 16;
inline constexpr std::int32_t kMenuBoxAlongDrag = 17;
// Of the "help" menu.
inline constexpr std::int32_t kMenuKeysAndMouse = 18;
// Of the "brush" menu: the check item that shows the last picture shaded over the canvas.
inline constexpr std::int32_t kMenuShowPicture = 19;

// Numbers of the keys that are not menu items.
inline constexpr std::int32_t kShortcutUndo = 0;
inline constexpr std::int32_t kShortcutRedo = 1;
inline constexpr std::int32_t kShortcutCancelLine = 2;
inline constexpr std::int32_t kShortcutZoomIn = 3;
inline constexpr std::int32_t kShortcutZoomOut = 4;
inline constexpr std::int32_t kShortcutZoomReset = 5;
inline constexpr std::int32_t kShortcutBrushSmaller = 6;
inline constexpr std::int32_t kShortcutBrushLarger = 7;

// Entries of the mode selector.
inline constexpr std::int32_t kModeLighten = 0;
inline constexpr std::int32_t kModeDarken = 1;

// Palette entries the four pickers select at start-up: black, dark grey, light grey, white.
inline constexpr std::array<std::int32_t, 4> kInitialPickerSelections{0, 8, 7, 15};

// The stroke in progress, from the first button press on the canvas until no button is held.
struct StrokeTracker {
    // Per button (left, right): the cell of its last event in this stroke; none when that event
    // lay outside the grid or the button is not held.
    std::array<std::optional<CellPosition>, 2> lastCell{};
};

// A gradient line or box being drawn: shown on the canvas only, until its button is let go.
struct LineTracker {
    std::uint32_t button = 0;  // the Event::buttons bit of the button that draws it
    CellPosition start;
    bool rising = true;
    bool box = false;  // a box with `start` and the pointer's cell at opposite corners
    // The cells it shows now (a line's from its first cell, a box's row by row) and the levels
    // they will get.
    std::vector<CellPosition> shown;
    std::vector<ShadeLevel> levels;
};

struct AppState {
    explicit AppState(const BuildConstants& buildConstants) : constants(buildConstants) {}
    // The window shows the canvas surface in place, so the state never moves.
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    BuildConstants constants;
    Palette palette{};
    std::unique_ptr<CellGrid> grid;
    ImageStore images;
    Surface canvas;
    TileCache tileCache;
    // The mode selector's entry, kept from its change events rather than asked at every stroke.
    std::int32_t mode = kModeLighten;
    // How many times larger the canvas is shown: 1 to kLargestZoom.
    std::int32_t zoom = 1;
    StrokeTracker stroke;
    std::optional<LineTracker> line;
    // The button of a line taken back while still held: the canvas ignores it until it is let go,
    // so that the drag goes on as no stroke.
    std::uint32_t cancelledLineButton = 0;
    // "paint over kept characters": strokes and lines paint kept cells too, which become
    // ordinary cells. Off at start, so that shading goes around the linework.
    bool paintOverKept = false;
    // The brush: its size (one of kBrushSizes), whether a stroke steps each cell at most once,
    // how gradients space their levels, and which way a box runs.
    int brushSize = 1;
    bool oncePerStroke = false;
    SteppedCells strokeCells;  // the cells the stroke in progress has stepped
    GradientSpacing gradientSpacing = GradientSpacing::EvenLevels;
    GradientDirection boxDirection = GradientDirection::Vertical;
    // The last picture shaded, as the conversion scaled it (640 wide; no pixels before the
    // first), and whether "show picture" shows it over the canvas. The window keeps a pointer
    // to it while it is shown.
    Surface picture;
    bool showPicture = false;
    // The cell the brush's outline is shown around; none while the pointer is off the canvas.
    std::optional<CellPosition> outlineCell;
    History history;
    bool quit = false;
    // Changes to the grid so far, and how many of them the last successful save or open covers.
    std::uint64_t edits = 0;
    std::uint64_t coveredEdits = 0;
    // The recovery file, when one is kept. Last, so that it goes first: its worker may be copying
    // the grid until it stops.
    std::unique_ptr<RecoveryKeeper> recovery;
};

}  // namespace telvar
