#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas_tools.h"
#include "app_fixture.h"
#include "render/canvas_redraw.h"

namespace telvar {
namespace {

using testing_support::copyOf;
using testing_support::sameCells;
using testing_support::shortcutEvent;

using CanvasTools = testing_support::AppFixture;

TEST(LineLevels, RiseAndFallEvenlyFromTheFirstCell) {
    const struct {
        std::size_t cells;
        std::vector<ShadeLevel> rising;
    } cases[] = {
        {1, {11}},
        {2, {0, 11}},
        {3, {0, 6, 11}},  // 5.5 rounds up
        {4, {0, 4, 7, 11}},
        {12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {23, {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cells);
        EXPECT_EQ(lineLevels(c.cells, true), c.rising);
        std::vector<ShadeLevel> falling;
        for (ShadeLevel level : c.rising) falling.push_back(kHighestLevel - level);
        EXPECT_EQ(lineLevels(c.cells, false), falling);
    }
}

TEST(LineCells, RunFromThePressCellToThePointer) {
    EXPECT_EQ(lineCells({3, 3}, {3, 3}), (std::vector<CellPosition>{{3, 3}}));
    EXPECT_EQ(lineCells({3, 3}, {4, 4}), (std::vector<CellPosition>{{3, 3}, {4, 4}}));
    EXPECT_EQ(lineCells({5, 2}, {1, 2}),
              (std::vector<CellPosition>{{5, 2}, {4, 2}, {3, 2}, {2, 2}, {1, 2}}));
    EXPECT_EQ(lineCells({0, 0}, {2, 4}).size(), 5u);
}

// The pickers take the cell's colours and the ramp changes with them; a colour that is not one
// of the 16 leaves its picker, and the cell and the history stay as they were.
TEST_F(CanvasTools, PickingARampFromACellSetsThePickers) {
    cell(4, 4) = makeCell(7, {state.palette[1], state.palette[4], 0x123456, state.palette[14]});
    const auto before = copyOf(*state.grid);
    pickRampFromCell(state, windows, {4, 4});
    EXPECT_EQ(windows.control(kColourPickers[0]).selected, 1);
    EXPECT_EQ(windows.control(kColourPickers[1]).selected, 4);
    EXPECT_EQ(windows.control(kColourPickers[2]).selected, 7);  // as it was
    EXPECT_EQ(windows.control(kColourPickers[3]).selected, 14);
    EXPECT_EQ(state.tiles.ramp,
              (Ramp{state.palette[1], state.palette[4], state.palette[7], state.palette[14]}));
    EXPECT_TRUE(sameCells(*state.grid, *before));
    EXPECT_TRUE(undo(state.history, *state.grid).empty());
}

// While the button is held the line shows on the canvas only; cells it leaves look exactly as
// before, the release paints it as one undo step, and Escape takes it back.
TEST_F(CanvasTools, ALineShowsWhileHeldAndPaintsAsOneStep) {
    cell(2, 0) =
        makeCell(5, {state.palette[4], state.palette[4], state.palette[4], state.palette[4]});
    redrawCanvas(*state.grid, state.canvas);
    const auto before = copyOf(*state.grid);
    const std::vector<Colour> paintedCell = canvasCell(2, 0);
    const std::vector<Colour> blankCell = canvasCell(0, 3);

    startLine(state, StrokeButton::Left, {0, 0});
    moveLine(state, {0, 3});  // four cells down: 0, 4, 7, 11
    EXPECT_EQ(canvasCell(0, 3), tilePixels(11));
    EXPECT_EQ(canvasCell(0, 1), tilePixels(4));
    moveLine(state, {2, 0});  // three cells across: 0, 6, 11
    EXPECT_EQ(canvasCell(0, 3), blankCell);
    EXPECT_EQ(canvasCell(1, 0), tilePixels(6));
    EXPECT_EQ(canvasCell(2, 0), tilePixels(11));
    EXPECT_TRUE(sameCells(*state.grid, *before));

    cancelLine(state);
    EXPECT_EQ(canvasCell(2, 0), paintedCell);
    EXPECT_EQ(canvasCell(1, 0), blankCell);
    EXPECT_TRUE(sameCells(*state.grid, *before));

    EXPECT_EQ(state.edits, 0u);  // a line only shown is no change to keep

    selectMode(kModeDarken);  // the left button steps down: the line falls
    startLine(state, StrokeButton::Left, {0, 0});
    moveLine(state, {2, 0});
    finishLine(state);
    EXPECT_GT(state.edits, 0u);  // the painted line is work the recovery file must keep
    EXPECT_EQ(cell(0, 0), makeCell(11, state.tiles.ramp));
    EXPECT_EQ(cell(1, 0), makeCell(5, state.tiles.ramp));
    EXPECT_EQ(cell(2, 0), makeCell(0, state.tiles.ramp));
    EXPECT_EQ(canvasCell(1, 0), tilePixels(5));
    const auto painted = copyOf(*state.grid);

    send(shortcutEvent(kShortcutUndo));
    EXPECT_TRUE(sameCells(*state.grid, *before));
    EXPECT_EQ(canvasCell(2, 0), paintedCell);
    send(shortcutEvent(kShortcutRedo));
    EXPECT_TRUE(sameCells(*state.grid, *painted));

    startLine(state, StrokeButton::Right, {9, 9});  // darken mode: the right button rises
    finishLine(state);
    EXPECT_EQ(cell(9, 9).level, 11);
}

}  // namespace
}  // namespace telvar
