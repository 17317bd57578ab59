// The program on the Win32 backend in a real window under wine, driven by real mouse messages and
// keys: the ramp picked from a cell, a gradient line taken back with Escape, painted, undone and
// redone, and the wheel over a picker and a drag past the bottom of the canvas's visible part.
#include <gtest/gtest.h>

#include <array>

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
    // Whether the screen shows every cell of a row's first `columns` as the grid has it: each
    // pixel of the cell against the tile a full redraw would paint.
    void expectRowShowsTheGrid(std::int32_t row, std::int32_t columns) {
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
    EXPECT_EQ(state.tiles.ramp, ramp);
    EXPECT_EQ(driver.shownColour(kPreviewDisplay, 0, 0), state.palette[1]);
    EXPECT_EQ(cell(6, 8), makeCell(5, ramp));

    // Escape takes the held line back; the rest of the drag paints nothing.
    pointerToCell(0, 12);
    driver.shiftPress(MouseButton::Left);
    pointerToCell(4, 12);
    pump();
    EXPECT_EQ(driver.shownColour(kCanvas, 2 * kCellWidth + 3, 12 * kCellHeight + 5),
              findImage(state.images, state.tiles.tiles[6])->row(5)[3]);
    driver.typeChord({kEscapeKey});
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
    const Ramp before = state.tiles.ramp;
    driver.giveFocus(kScrollArea);
    driver.pointerOnto(kColourPickers[0]);
    driver.turnWheel(-120);
    driver.turnWheel(-120);
    pump();
    EXPECT_EQ(driver.system().selection(kColourPickers[0]), 0);
    EXPECT_EQ(state.tiles.ramp, before);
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

}  // namespace
}  // namespace telvar
