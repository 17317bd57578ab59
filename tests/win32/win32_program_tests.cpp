// The program on the Win32 backend in a real window under wine, driven by real mouse messages and
// keys: the ramp picked from a cell, a gradient line taken back with Escape, painted, undone and
// redone, and the wheel over a picker and a drag past the bottom of the canvas's visible part.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "app/event_loop.h"
#include "app/startup.h"
#include "render/canvas_redraw.h"
#include "support/scripted_requesters.h"
#include "win32_driver.h"

namespace telvar {
namespace {

class Win32Program : public ::testing::Test {
  protected:
    void SetUp() override {
        driver.system().setRequesters(&requesters);
        startUp(state, driver.system());
    }

    // Runs the program's own loop until it has handled all the input given so far.
    void pump() {
        driver.whenIdle([this] { driver.useCloseBox(); });
        runEventLoop(state, driver.system());
    }
    void pointerToCell(std::int32_t column, std::int32_t row) {
        driver.pointerTo(kCanvas, column * kCellWidth + 3, row * kCellHeight + 5);
    }
    Cell& cell(std::int32_t column, std::int32_t row) { return state.grid->at({column, row}); }
    // The pointer goes onto the status label, and the brush's outline off the canvas's cells.
    void pointerOffTheCanvas() {
        driver.pointerOnto(kStatusLabel);
        pump();
    }
    // Whether the screen shows every cell of a row's first `columns` as the grid has it: each
    // pixel of the cell against the tile a full redraw would paint.
    void expectRowShowsTheGrid(std::int32_t row, std::int32_t columns) {
        pointerOffTheCanvas();
        Surface expected = makeSurface(kCanvasWidth, kCanvasHeight);
        redrawCanvas(*state.grid, expected);
        for (std::int32_t y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y) {
            for (std::int32_t x = 0; x < columns * kCellWidth; ++x) {
                ASSERT_EQ(driver.shownColour(kCanvas, x, y), expected.row(y)[x])
                    << "at " << x << ", " << y;
            }
        }
    }

    // Declared first so that it outlives the window showing its canvas.
    AppState state{windowsBuild()};
    testing_support::ScriptedRequesters requesters;
    testing_win32::Win32Driver driver{true};  // the backend's own autoscroll timer runs
};

TEST_F(Win32Program, PickTheRampAndDrawALine) {
    const Ramp ramp{state.palette[1], state.palette[4], state.palette[9], state.palette[14]};
    cell(6, 8) = makeCell(5, ramp);
    redrawCanvas(*state.grid, state.canvas);
    pointerToCell(6, 8);
    driver.press(MouseButton::Middle);
    driver.release(MouseButton::Middle);
    pump();
    const std::array<std::int32_t, 4> picked{1, 4, 9, 14};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(driver.system().selection(kColourPickers[i]), picked[i]) << i;
    EXPECT_EQ(state.tileCache.ramp, ramp);
    EXPECT_EQ(driver.shownColour(kPreviewDisplay, 0, 0), state.palette[1]);
    EXPECT_EQ(cell(6, 8), makeCell(5, ramp));

    // Escape takes the held line back; the rest of the drag paints nothing.
    pointerToCell(0, 12);
    driver.shiftPress(MouseButton::Left);
    pointerToCell(4, 12);
    pump();
    EXPECT_EQ(driver.shownColour(kCanvas, 2 * kCellWidth + 3, 12 * kCellHeight + 5),
              findImage(state.images, state.tileCache.tiles[6])->row(5)[3]);
    driver.typeChord({kEscapeKey, true, false});  // Shift is still held for the line
    pump();
    expectRowShowsTheGrid(12, 6);
    pointerToCell(5, 12);
    driver.release(MouseButton::Left);
    pump();
    for (std::int32_t column = 0; column < 6; ++column) EXPECT_EQ(cell(column, 12), Cell{});
    expectRowShowsTheGrid(12, 6);

    pointerToCell(0, 12);
    driver.shiftPress(MouseButton::Left);
    pointerToCell(3, 12);
    driver.release(MouseButton::Left);
    pump();
    const std::array<ShadeLevel, 4> levels{0, 4, 7, 11};
    for (std::int32_t column = 0; column < 4; ++column)
        EXPECT_EQ(cell(column, 12), makeCell(levels[column], ramp)) << column;
    expectRowShowsTheGrid(12, 6);

    driver.typeChord({'Z'});
    pump();
    EXPECT_EQ(cell(3, 12), Cell{});
    expectRowShowsTheGrid(12, 6);
    driver.typeChord({'Y'});
    pump();
    EXPECT_EQ(cell(3, 12), makeCell(11, ramp));
    expectRowShowsTheGrid(12, 6);
}

// Two wheel notches over the first colour picker scroll the canvas as over the canvas and leave
// the ramp: the picker does not have the keyboard. Then a drag held below the canvas's visible
// part scrolls the view on the backend's own timer; the scrolling steps no cell.
TEST_F(Win32Program, TheWheelOverAPickerScrollsAndADragPastTheBottomScrolls) {
    const Ramp before = state.tileCache.ramp;
    driver.giveFocus(kScrollArea);
    driver.pointerOnto(kColourPickers[0]);
    driver.turnWheel(-120);
    driver.turnWheel(-120);
    pump();
    EXPECT_EQ(driver.system().selection(kColourPickers[0]), 0);
    EXPECT_EQ(state.tileCache.ramp, before);
    EXPECT_EQ(driver.scrollPosition(kScrollArea), 96);

    const std::int32_t below = 96 + driver.pageHeight(kScrollArea) + 40;
    driver.pointerTo(kCanvas, 5, 200);
    driver.press(MouseButton::Left);
    driver.pointerTo(kCanvas, 5, below);
    // Each pass waits for a timer message of its own: the limit is generous.
    for (int pass = 0; pass < 2000 && driver.scrollPosition(kScrollArea) < 400; ++pass) pump();
    EXPECT_GE(driver.scrollPosition(kScrollArea), 400);
    driver.release(MouseButton::Left);
    pump();
    // The stroke from the press to the move, and nothing beyond it.
    for (std::int32_t row = 0; row < kShownRows; ++row) {
        const bool stroked = row >= 200 / kCellHeight && row <= below / kCellHeight;
        ASSERT_EQ(cell(0, row).level, stroked ? 1 : 0) << "row " << row;
    }
}

// The zoom through real keys and Ctrl with the wheel: each step keeps the top-left pixel (keys)
// or the one under the pointer (wheel) in place, a click at a screen point paints the cell shown
// there and the screen shows that cell's pixels as squares of the zoom's size, and every control
// keeps its frame. 4x is beyond what a window can be high: the canvas's window shows only its
// visible part.
TEST_F(Win32Program, ZoomThroughTheKeysAndTheWheel) {
    std::vector<std::pair<std::int32_t, Rect>> frames;
    for (const std::int32_t number : {kScrollArea, kStatusLabel, kPreviewDisplay, kColourPickers[0],
                                      kColourPickers[3], kModeSelector})
        frames.emplace_back(number, driver.frameOf(number));
    driver.pointerToView(kCanvas, 200, 300);
    driver.turnWheel(-10 * 120);  // 480 pixels down
    pump();
    const POINT pointer{203, 301};  // in the visible part
    const struct {
        char key;  // 'u' and 'd': a notch of the wheel with Ctrl away from and toward the user
        std::int32_t zoom;
    } steps[] = {{'=', 2}, {'u', 3}, {'+', 4}, {'+', 4}, {'d', 3}, {'-', 2}, {'0', 1}, {'-', 1}};
    // The canvas pixel the screen shows at a point of the visible part.
    const auto pixelAt = [&](POINT at) {
        const Rect view = driver.visiblePart(kScrollArea);
        return std::pair{(view.x + at.x) / state.zoom, (view.y + at.y) / state.zoom};
    };
    std::int32_t painted = 0;
    for (const auto& [key, zoom] : steps) {
        const bool wheel = key == 'u' || key == 'd';
        SCOPED_TRACE(std::string(1, key) + " to " + std::to_string(zoom));
        const POINT kept = wheel ? pointer : POINT{0, 0};
        const auto before = pixelAt(kept);
        if (wheel) {
            driver.pointerToView(kCanvas, pointer.x, pointer.y);
            driver.turnWheelWithCtrl(key == 'u' ? 120 : -120);
        } else {
            driver.typeChord({key});
        }
        pump();
        ASSERT_EQ(state.zoom, zoom);
        // At 1x the whole width shows: no scrolling across keeps a column there.
        EXPECT_EQ(pixelAt(kept).second, before.second);
        if (zoom > 1) {
            EXPECT_EQ(pixelAt(kept).first, before.first);
        }
        EXPECT_EQ(driver.horizontalScrollMaximum(kScrollArea),
                  std::max(0, kCanvasWidth * zoom - driver.visiblePart(kScrollArea).width));
        for (const auto& [number, frame] : frames)
            EXPECT_EQ(driver.frameOf(number), frame) << number;

        const POINT at{40 + 61 * painted, 20 + 37 * painted};
        const auto [px, py] = pixelAt(at);
        const CellPosition clicked{px / kCellWidth, py / kCellHeight};
        ++painted;
        driver.pointerToView(kCanvas, at.x, at.y);
        driver.press(MouseButton::Left);
        driver.release(MouseButton::Left);
        pump();
        EXPECT_EQ(cell(clicked.column, clicked.row).level, 1);
        pointerOffTheCanvas();
        // The screen around the point: each pixel as its canvas pixel, in squares.
        for (std::int32_t y = at.y - 5; y < at.y + 5; ++y) {
            for (std::int32_t x = at.x - 5; x < at.x + 5; ++x) {
                const auto [cx, cy] = pixelAt(POINT{x, y});
                ASSERT_EQ(driver.shownColourInView(kCanvas, x, y), state.canvas.row(cy)[cx])
                    << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace telvar
