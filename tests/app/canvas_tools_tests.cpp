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
    EXPECT_EQ(state.tileCache.ramp,
              (Ramp{state.palette[1], state.palette[4], state.palette[7], state.palette[14]}));
    EXPECT_TRUE(sameCells(*state.grid, *before));
    EXPECT_TRUE(undo(state.history, *state.grid).empty());
}

// A cell never painted (level 0, four blacks) holds no ramp: the pickers stay as they are.
TEST_F(CanvasTools, PickingANeverPaintedCellKeepsThePickers) {
    const Ramp ramp = state.tileCache.ramp;
    pickRampFromCell(state, windows, {6, 6});
    for (std::size_t i = 0; i < kColourPickers.size(); ++i) {
        EXPECT_EQ(windows.control(kColourPickers[i]).selected, kInitialPickerSelections[i]);
    }
    EXPECT_EQ(state.tileCache.ramp, ramp);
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

    startLine(state, MouseButton::Left, {0, 0});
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
    startLine(state, MouseButton::Left, {0, 0});
    moveLine(state, {2, 0});
    finishLine(state);
    EXPECT_GT(state.edits, 0u);  // the painted line is work the recovery file must keep
    EXPECT_EQ(cell(0, 0), makeCell(11, state.tileCache.ramp));
    EXPECT_EQ(cell(1, 0), makeCell(5, state.tileCache.ramp));
    EXPECT_EQ(cell(2, 0), makeCell(0, state.tileCache.ramp));
    EXPECT_EQ(canvasCell(1, 0), tilePixels(5));
    const auto painted = copyOf(*state.grid);

    send(shortcutEvent(kShortcutUndo));
    EXPECT_TRUE(sameCells(*state.grid, *before));
    EXPECT_EQ(canvasCell(2, 0), paintedCell);
    send(shortcutEvent(kShortcutRedo));
    EXPECT_TRUE(sameCells(*state.grid, *painted));

    startLine(state, MouseButton::Right, {9, 9});  // darken mode: the right button rises
    finishLine(state);
    EXPECT_EQ(cell(9, 9).level, 11);
}

// --- The tools through the user's input on the window --------------------------------------------

class CanvasToolsByHand : public testing_support::AppFixture {
  protected:
    void pointerToCell(std::int32_t column, std::int32_t row) {
        windows.pointerTo(kCanvas, column * kCellWidth + 3, row * kCellHeight + 5);
        handlePending();
    }
    void typeKey(char letter) {
        windows.typeChord({letter});
        handlePending();
    }
    // What the canvas shows of the first `columns` cells of a row.
    std::vector<std::vector<Colour>> shownRow(std::int32_t row, std::int32_t columns) {
        std::vector<std::vector<Colour>> cells;
        for (std::int32_t column = 0; column < columns; ++column)
            cells.push_back(canvasCell(column, row));
        return cells;
    }
};

// A middle press takes the cell's ramp into the pickers, rebuilds the preview and the tiles, and
// changes neither the cell nor the history; a colour not among the 16 leaves its picker.
TEST_F(CanvasToolsByHand, AMiddlePressPicksTheRampOfTheCellUnderThePointer) {
    cell(3, 5) = makeCell(7, {state.palette[1], state.palette[4], 0x123456, state.palette[14]});
    redrawCanvas(*state.grid, state.canvas);
    const auto before = copyOf(*state.grid);
    const std::vector<Colour> shown = canvasCell(3, 5);
    const std::size_t previews = windows.control(kPreviewDisplay).shownImages.size();

    pointerToCell(3, 5);
    windows.press(MouseButton::Middle);
    windows.release(MouseButton::Middle);
    handlePending();

    EXPECT_EQ(windows.selection(kColourPickers[0]), 1);
    EXPECT_EQ(windows.selection(kColourPickers[1]), 4);
    EXPECT_EQ(windows.selection(kColourPickers[2]), 7);  // as it was
    EXPECT_EQ(windows.selection(kColourPickers[3]), 14);
    const Ramp picked{state.palette[1], state.palette[4], state.palette[7], state.palette[14]};
    EXPECT_EQ(state.tileCache.ramp, picked);
    ASSERT_EQ(windows.control(kPreviewDisplay).shownImages.size(), previews + 1);
    EXPECT_EQ(windows.control(kPreviewDisplay).shownImages.back().pixels,
              ImageCopy(*findImage(state.images, kPreviewStripImage)).pixels);
    EXPECT_TRUE(sameCells(*state.grid, *before));
    EXPECT_EQ(canvasCell(3, 5), shown);
    EXPECT_EQ(state.edits, 0u);
    typeKey('Z');  // nothing to undo
    EXPECT_TRUE(sameCells(*state.grid, *before));

    // The next stroke paints with the picked ramp.
    windows.press(MouseButton::Left);
    windows.release(MouseButton::Left);
    handlePending();
    EXPECT_EQ(cell(3, 5), makeCell(8, picked));
}

// Shift with the left or right button draws a line from the press cell to the release cell; it
// rises where that button's stroke steps up and falls otherwise.
TEST_F(CanvasToolsByHand, AShiftDragPaintsALineThatRisesOrFallsWithTheStroke) {
    const struct {
        MouseButton button;
        std::int32_t mode;
        std::int32_t lastColumn;  // the line runs from column 0 of its row
        std::vector<ShadeLevel> levels;
    } cases[] = {
        {MouseButton::Left, kModeLighten, 4, {0, 3, 6, 8, 11}},
        {MouseButton::Right, kModeLighten, 4, {11, 8, 5, 3, 0}},
        {MouseButton::Left, kModeDarken, 4, {11, 8, 5, 3, 0}},
        {MouseButton::Right, kModeDarken, 4, {0, 3, 6, 8, 11}},
        {MouseButton::Left, kModeLighten, 0, {11}},
        {MouseButton::Right, kModeLighten, 0, {0}},
    };
    std::int32_t row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row);
        selectMode(c.mode);
        const auto before = copyOf(*state.grid);
        pointerToCell(0, row);
        windows.press(c.button, true);
        pointerToCell(c.lastColumn / 2, row);
        pointerToCell(c.lastColumn, row);
        // Shown, not yet painted.
        EXPECT_EQ(canvasCell(c.lastColumn, row), tilePixels(c.levels.back()));
        EXPECT_TRUE(sameCells(*state.grid, *before));
        windows.release(c.button);
        handlePending();
        for (std::int32_t column = 0; column <= c.lastColumn; ++column) {
            EXPECT_EQ(cell(column, row), makeCell(c.levels[column], state.tileCache.ramp))
                << column;
            EXPECT_EQ(canvasCell(column, row), tilePixels(c.levels[column])) << column;
        }
        EXPECT_EQ(cell(c.lastColumn + 1, row), Cell{});
        ++row;
    }
}

// Escape takes a held line back: every cell looks as before and the rest of the drag paints
// nothing. A painted line is one undo step, and redo paints it again.
TEST_F(CanvasToolsByHand, EscapeTakesALineBackAndUndoTakesAWholeLine) {
    pointerToCell(2, 10);
    windows.press(MouseButton::Left);  // no Shift: a stroke, as ever
    windows.release(MouseButton::Left);
    handlePending();
    EXPECT_EQ(cell(2, 10).level, 1);
    const auto stroked = copyOf(*state.grid);
    const auto shown = shownRow(10, 6);
    const std::uint64_t edits = state.edits;

    pointerToCell(0, 10);
    windows.press(MouseButton::Left, true);
    pointerToCell(4, 10);
    EXPECT_EQ(canvasCell(2, 10), tilePixels(6));
    typeKey(kEscapeKey);
    EXPECT_EQ(shownRow(10, 6), shown);
    pointerToCell(5, 10);  // the drag goes on with the button still held
    windows.release(MouseButton::Left);
    handlePending();
    EXPECT_TRUE(sameCells(*state.grid, *stroked));
    EXPECT_EQ(shownRow(10, 6), shown);
    EXPECT_EQ(state.edits, edits);

    pointerToCell(0, 10);
    windows.press(MouseButton::Left, true);
    pointerToCell(3, 10);
    windows.release(MouseButton::Left);
    handlePending();
    EXPECT_EQ(cell(2, 10).level, 7);
    const auto lined = copyOf(*state.grid);
    const auto lineShown = shownRow(10, 6);

    typeKey('Z');
    EXPECT_TRUE(sameCells(*state.grid, *stroked));  // the stroke before stays
    EXPECT_EQ(shownRow(10, 6), shown);
    typeKey('Y');
    EXPECT_TRUE(sameCells(*state.grid, *lined));
    EXPECT_EQ(shownRow(10, 6), lineShown);
}

}  // namespace
}  // namespace telvar
