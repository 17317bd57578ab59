#include <gtest/gtest.h>

#include <vector>

#include "app/canvas_tools.h"
#include "app/painting.h"
#include "app_fixture.h"
#include "render/canvas_redraw.h"

namespace telvar {
namespace {

using testing_support::copyOf;
using testing_support::leftMove;
using testing_support::leftPress;
using testing_support::sameCells;
using testing_support::shortcutEvent;

// Row 0 of an imported piece: a lower half block in column 2 and a frame corner in column 4,
// over the cells the import gives beneath them, shown on the canvas.
class KeptCells : public testing_support::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Yellow on blue, light grey on black, as the import gives them.
        const auto colour = [&](std::size_t index) {
            return static_cast<std::int32_t>(state.palette[index]);
        };
        keep({2, 0}, 0xDC, {2, colour(1), colour(14), colour(14), colour(14)});
        keep({4, 0}, 0xBF, {0, colour(0), colour(7), colour(7), colour(7)});
        redrawCanvas(*state.grid, state.canvas);
        imported = copyOf(*state.grid);
        halfBlockShown = canvasCell(2, 0);
        cornerShown = canvasCell(4, 0);
    }
    void keep(CellPosition position, std::uint8_t character, const Cell& beneath) {
        state.grid->at(position) = beneath;
        state.grid->kept[CellGrid::keptIndex(position)] = character;
    }
    // A left-button drag along row 0 from column 0 to column 6.
    void dragAlongRow() {
        send(leftPress(0, 0));
        for (std::int32_t column = 1; column <= 6; ++column) send(leftMove(column * 8, 0));
        send(testing_support::canvasEvent(ControlEventType::LeftRelease, 48, 0, 0));
    }

    std::unique_ptr<CellGrid> imported;
    std::vector<Colour> halfBlockShown;
    std::vector<Colour> cornerShown;
};

// A stroke and a gradient line shade around the linework: the kept cells, their cells beneath
// and their pixels stay, and every other cell on the way is painted as it would be without
// them (the line's levels run over its whole length).
TEST_F(KeptCells, StrokesAndLinesGoAroundThem) {
    dragAlongRow();
    for (const std::int32_t column : {0, 1, 3, 5, 6}) {
        EXPECT_EQ(cell(column, 0).level, 1) << column;
    }
    EXPECT_EQ(state.grid->keptAt({2, 0}), 0xDC);
    EXPECT_EQ(cell(2, 0), imported->at({2, 0}));
    EXPECT_EQ(state.grid->keptAt({4, 0}), 0xBF);
    EXPECT_EQ(canvasCell(2, 0), halfBlockShown);
    EXPECT_EQ(canvasCell(4, 0), cornerShown);

    send(shortcutEvent(kShortcutUndo));
    EXPECT_TRUE(sameCells(*state.grid, *imported));

    startLine(state, MouseButton::Left, {0, 0});
    moveLine(state, {11, 0});                     // twelve cells: levels 0 to 11
    EXPECT_EQ(canvasCell(2, 0), halfBlockShown);  // the line shows around it too
    EXPECT_EQ(canvasCell(4, 0), cornerShown);
    EXPECT_EQ(canvasCell(3, 0), tilePixels(3));
    finishLine(state);
    for (std::int32_t column = 0; column < 12; ++column) {
        if (column == 2 || column == 4) continue;
        EXPECT_EQ(cell(column, 0), makeCell(column, state.tileCache.ramp)) << column;
    }
    EXPECT_EQ(state.grid->keptAt({2, 0}), 0xDC);
    EXPECT_EQ(state.grid->keptAt({4, 0}), 0xBF);
    EXPECT_EQ(canvasCell(2, 0), halfBlockShown);
    send(shortcutEvent(kShortcutUndo));
    EXPECT_TRUE(sameCells(*state.grid, *imported));
}

// With "paint over kept characters" on, a stroke makes a kept cell ordinary, stepped from the
// level beneath it, and a line paints it like any cell; undo brings the characters back exactly,
// pixels included.
TEST_F(KeptCells, PaintingOverThemMakesThemOrdinaryUntilUndone) {
    windows.chooseMenuEntry(kMenuPaintOverKept);
    handlePending();
    ASSERT_TRUE(state.paintOverKept);
    dragAlongRow();
    EXPECT_EQ(state.grid->keptAt({2, 0}), 0);
    EXPECT_EQ(cell(2, 0), makeCell(3, state.tileCache.ramp));  // from the half block's level 2
    EXPECT_EQ(canvasCell(2, 0), tilePixels(3));
    EXPECT_EQ(cell(4, 0), makeCell(1, state.tileCache.ramp));
    EXPECT_EQ(keptCellCount(*state.grid), 0);

    send(shortcutEvent(kShortcutUndo));
    EXPECT_TRUE(sameCells(*state.grid, *imported));
    EXPECT_EQ(canvasCell(2, 0), halfBlockShown);
    EXPECT_EQ(canvasCell(4, 0), cornerShown);
    send(shortcutEvent(kShortcutRedo));
    EXPECT_EQ(keptCellCount(*state.grid), 0);
    send(shortcutEvent(kShortcutUndo));

    startLine(state, MouseButton::Left, {0, 0});
    moveLine(state, {11, 0});
    EXPECT_EQ(canvasCell(2, 0), tilePixels(2));
    finishLine(state);
    EXPECT_EQ(cell(4, 0), makeCell(4, state.tileCache.ramp));
    EXPECT_EQ(keptCellCount(*state.grid), 0);
    send(shortcutEvent(kShortcutUndo));
    EXPECT_TRUE(sameCells(*state.grid, *imported));

    // Chosen again, the item is off: strokes go around the characters once more.
    windows.chooseMenuEntry(kMenuPaintOverKept);
    handlePending();
    EXPECT_FALSE(state.paintOverKept);
    dragAlongRow();
    EXPECT_EQ(state.grid->keptAt({2, 0}), 0xDC);
}

// The middle-button pick takes a kept cell's colours like any cell's: the background and the
// foreground the import gave the cell beneath.
TEST_F(KeptCells, PickingTakesTheirColours) {
    pickRampFromCell(state, windows, {2, 0});
    EXPECT_EQ(state.tileCache.ramp, rampOf(imported->at({2, 0})));
    EXPECT_TRUE(sameCells(*state.grid, *imported));
}

}  // namespace
}  // namespace telvar
