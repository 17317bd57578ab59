// The canvas's zoom through the user's input on the null window system: the keys and Ctrl with
// the wheel step it between 1x and 4x, the view keeps the top-left cell (keys) or the cell under
// the pointer (wheel), and every tool hits the cell under the pointer at every zoom.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/brush_menu.h"
#include "app/canvas_tools.h"
#include "app/canvas_zoom.h"
#include "app_fixture.h"
#include "model/line.h"

namespace telvar {
namespace {

class CanvasZoom : public testing_support::AppFixture {
  protected:
    // '=', '+', '-', '0' are Ctrl with that key; 'u' and 'd' a notch of Ctrl with the wheel away
    // from and toward the user, 'h' half a notch away.
    void input(const std::string& keys) {
        for (const char key : keys) {
            if (key == 'u' || key == 'd' || key == 'h') {
                windows.turnWheel(key == 'u' ? 120 : key == 'd' ? -120 : 60, true);
            } else {
                windows.typeChord({key});
            }
            handlePending();
        }
    }
    void zoomTo(std::int32_t zoom) {
        input("0");
        input(std::string(static_cast<std::size_t>(zoom - 1), '='));
        ASSERT_EQ(state.zoom, zoom);
    }
    Rect view() { return windows.scrollAreaView(kScrollArea); }
    // The canvas pixel the screen shows at a point of the visible part, worked out from the
    // scrolling and the zoom the window shows.
    std::pair<std::int32_t, std::int32_t> pixelAt(std::int32_t x, std::int32_t y) {
        const std::int32_t zoom = windows.control(kScrollArea).zoom;
        return {(view().x + x) / zoom, (view().y + y) / zoom};
    }
    CellPosition cellAt(std::int32_t x, std::int32_t y) {
        const auto [px, py] = pixelAt(x, y);
        return {px / kCellWidth, py / kCellHeight};
    }
    void clickAt(std::int32_t x, std::int32_t y, MouseButton button, bool shift = false) {
        windows.pointerToView(kCanvas, x, y);
        windows.press(button, shift);
        windows.release(button);
        handlePending();
    }
};

TEST_F(CanvasZoom, KeysAndTheWheelStepTheZoomFromOneToFour) {
    const struct {
        std::string input;
        std::int32_t zoom;
    } cases[] = {{"=", 2},   {"+", 2},    {"==+", 4},     {"======", 4}, {"-", 1},
                 {"==-", 2}, {"===0", 1}, {"u", 2},       {"uuuuuu", 4}, {"uud", 2},
                 {"hh", 2},  {"=d", 1},   {"uuuddddd", 1}};
    windows.pointerToView(kCanvas, 100, 100);
    for (const auto& [keys, zoom] : cases) {
        input("0");
        input(keys);
        EXPECT_EQ(state.zoom, zoom) << keys;
        EXPECT_EQ(windows.control(kScrollArea).zoom, zoom) << keys;
    }
    // The menu stays as it is: the keys are shortcuts of their own.
    ASSERT_EQ(windows.window().menus.size(), 3u);
    EXPECT_EQ(windows.window().menus[0].entries.size(), fileMenu().entries.size());
    EXPECT_EQ(windows.window().menus[1].entries.size(), brushMenu().entries.size());
}

// A step beyond 1x or 4x changes nothing, not even the scrolling.
TEST_F(CanvasZoom, AStepBeyondTheEndsLeavesTheView) {
    windows.turnWheel(-480);  // no Ctrl: scrolls
    zoomTo(4);
    windows.pointerToView(kCanvas, 300, 300);
    const Rect before = view();
    ASSERT_GT(before.y, 0);
    input("=+u");
    EXPECT_EQ(view(), before);
    zoomTo(1);
    const Rect atOne = view();
    input("-d");
    EXPECT_EQ(view(), atOne);
}

// Each canvas pixel is a square of zoom x zoom screen pixels, and the scroll area's contents grow
// with the zoom while every control keeps its frame.
TEST_F(CanvasZoom, TheScreenShowsEachPixelAsASquareAndTheControlsStay) {
    std::vector<std::pair<std::int32_t, Rect>> frames;
    for (const std::int32_t number : windows.creationOrder())
        frames.emplace_back(number, windows.control(number).frame);
    Drawing(state.canvas).writePixel(2, 1, 0x0000AB);
    for (std::int32_t zoom = 1; zoom <= kLargestZoom; ++zoom) {
        zoomTo(zoom);
        for (std::int32_t y = 0; y < 3 * zoom; ++y) {
            for (std::int32_t x = 0; x < 4 * zoom; ++x) {
                const Colour expected = x / zoom == 2 && y / zoom == 1 ? 0x0000AB : 0;
                EXPECT_EQ(windows.shownColourInView(kCanvas, x, y), expected)
                    << "zoom " << zoom << " at " << x << ", " << y;
            }
        }
        windows.typeKey(ScrollKey::End);
        EXPECT_EQ(view().y + view().height, kCanvasHeight * zoom) << zoom;
        windows.typeKey(ScrollKey::Home);
        for (const auto& [number, frame] : frames)
            EXPECT_EQ(windows.control(number).frame, frame) << number;
    }
}

// A press, a Shift line and the middle button's pick hit the cell under the pointer at every
// zoom, with the view scrolled as well.
TEST_F(CanvasZoom, EveryToolHitsTheCellUnderThePointerAtEveryZoom) {
    for (std::int32_t zoom = 1; zoom <= kLargestZoom; ++zoom) {
        SCOPED_TRACE(zoom);
        zoomTo(zoom);
        windows.typeKey(ScrollKey::PageDown);
        const CellPosition clicked = cellAt(100, 50);
        const std::int32_t levelBefore = state.grid->at(clicked).level;
        clickAt(100, 50, MouseButton::Left);
        EXPECT_EQ(state.grid->at(clicked).level, levelBefore + 1);
        EXPECT_EQ(labelText(), std::to_string(clicked.column) + " " + std::to_string(clicked.row));
        // The screen shows the cell's new pixels where it was clicked.
        const auto [px, py] = pixelAt(100, 50);
        EXPECT_EQ(windows.shownColourInView(kCanvas, 100, 50), state.canvas.row(py)[px]);

        // A line from the cell at (300, 120) to the one at (400, 200) of the view.
        const CellPosition start = cellAt(300, 120);
        const CellPosition end = cellAt(400, 200);
        windows.pointerToView(kCanvas, 300, 120);
        windows.press(MouseButton::Left, true);
        windows.pointerToView(kCanvas, 400, 200);
        windows.release(MouseButton::Left);
        handlePending();
        EXPECT_EQ(state.grid->at(start), makeCell(0, state.tileCache.ramp));
        EXPECT_EQ(state.grid->at(end).level, kHighestLevel);
        EXPECT_GT(lineCells(start, end).size(), 2u);

        // The middle button picks the ramp of the cell under the pointer.
        const CellPosition picked = cellAt(500, 10);
        state.grid->at(picked) = makeCell(
            3, {state.palette[zoom], state.palette[9], state.palette[10], state.palette[11]});
        clickAt(500, 10, MouseButton::Middle);
        EXPECT_EQ(windows.selection(kColourPickers[0]), zoom);
        windows.typeKey(ScrollKey::Home);
    }
}

// The keys keep the canvas pixel at the top-left corner of the view; Ctrl with the wheel keeps
// the one under the pointer, wherever in the pixel's square the pointer is.
TEST_F(CanvasZoom, TheKeysKeepTheTopLeftAndTheWheelThePointersPixel) {
    const struct {
        std::string steps;  // each a step of the zoom
        std::int32_t x;     // the pointer in the view
        std::int32_t y;
    } cases[] = {{"===---", 0, 0}, {"u", 200, 300},      {"uuuddd", 333, 401},
                 {"uuudd", 7, 15}, {"uuuddd", 656, 700}, {"+u-u", 123, 456}};
    for (const auto& [steps, x, y] : cases) {
        SCOPED_TRACE(steps + " at " + std::to_string(x) + ", " + std::to_string(y));
        input("0");
        windows.typeKey(ScrollKey::Home);
        windows.turnWheel(-1200);  // 480 pixels down: the top-left of the view is row 30
        windows.pointerToView(kCanvas, x, y);
        handlePending();
        for (const char step : steps) {
            const bool wheel = step == 'u' || step == 'd';
            const auto kept = wheel ? pixelAt(x, y) : pixelAt(0, 0);
            input(std::string(1, step));
            EXPECT_EQ(wheel ? pixelAt(x, y) : pixelAt(0, 0), kept) << "zoom " << state.zoom;
        }
    }
}

// A button held below the view at 4x scrolls it toward the pointer, and the moves there paint
// the cells the pointer passes.
TEST_F(CanvasZoom, AButtonHeldBelowTheViewScrollsAndPaintsAtFourTimes) {
    zoomTo(4);
    const std::int32_t height = view().height;
    windows.pointerToView(kCanvas, 100, height - 10);
    windows.press(MouseButton::Left);
    windows.pointerToView(kCanvas, 100, height + 100);
    handlePending();
    const CellPosition first = cellAt(100, height + 100);
    const std::int32_t step = autoScrollStep(height + 100, height);
    for (int tick = 0; tick < 3; ++tick) windows.autoScrollTick();
    EXPECT_EQ(view().y, 3 * step);
    EXPECT_FALSE(windows.hasPendingEvents()) << "scrolling brings no event";
    windows.pointerToView(kCanvas, 100, height + 100);  // the pointer moves on the spot
    windows.release(MouseButton::Left);
    handlePending();
    const CellPosition reached = cellAt(100, height + 100);
    EXPECT_EQ(reached.row, (3 * step + height + 100) / 4 / kCellHeight);
    EXPECT_GT(reached.row, first.row + 1);
    for (std::int32_t row = first.row; row <= reached.row; ++row)
        EXPECT_EQ(state.grid->at({reached.column, row}).level, 1) << row;
}

}  // namespace
}  // namespace telvar
