// The program on the Win32 backend in a real window under wine, driven by real mouse messages and
// keys: the ramp picked from a cell, and a gradient line taken back with Escape, painted, undone
// and redone.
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
    testing_win32::Win32Driver driver;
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

}  // namespace
}  // namespace telvar
