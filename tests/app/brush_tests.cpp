#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/brush_menu.h"
#include "app/canvas_tools.h"
#include "app/painting.h"
#include "app_fixture.h"
#include "model/gradient.h"

namespace telvar {
namespace {

using testing_support::canvasEvent;
using testing_support::copyOf;
using testing_support::leftMove;
using testing_support::leftPress;
using testing_support::sameCells;
using testing_support::shortcutEvent;

class Brush : public testing_support::AppFixture {
  protected:
    void chooseItem(std::int32_t item) {
        windows.chooseMenuEntry(item);
        handlePending();
    }
    // A left-button stroke through the given cells' top-left pixels, one move event each.
    void stroke(const std::vector<CellPosition>& cells) {
        send(leftPress(cells.front().column * 8, cells.front().row * 16));
        for (std::size_t i = 1; i < cells.size(); ++i) {
            send(leftMove(cells[i].column * 8, cells[i].row * 16));
        }
        send(canvasEvent(ControlEventType::LeftRelease, 0, 0, 0));
    }
    std::vector<ShadeLevel> levelsOfRow(std::int32_t row, std::int32_t columns) {
        std::vector<ShadeLevel> levels;
        for (std::int32_t column = 0; column < columns; ++column) {
            levels.push_back(cell(column, row).level);
        }
        return levels;
    }
};

// The size items and [ and ] pick the brush; a press steps the n x n cells around the pointer
// (for an even n the pointer's cell is the top-left of the middle four), as one undo step.
TEST_F(Brush, SizesCoverTheirSquaresAsOneUndoStep) {
    chooseItem(kMenuBrushSizes[2]);  // 3
    EXPECT_EQ(state.brushSize, 3);
    stroke({{10, 10}});
    for (std::int32_t row = 8; row <= 12; ++row) {
        for (std::int32_t column = 8; column <= 12; ++column) {
            const bool under = row >= 9 && row <= 11 && column >= 9 && column <= 11;
            EXPECT_EQ(cell(column, row).level, under ? 1 : 0) << column << " " << row;
        }
    }
    stepBrushSize(state, windows, -1);  // 2
    EXPECT_EQ(state.brushSize, 2);
    EXPECT_TRUE(windows.menuItemChecked(kMenuBrushSizes[1]));
    EXPECT_FALSE(windows.menuItemChecked(kMenuBrushSizes[2]));
    stroke({{20, 20}});
    EXPECT_EQ(cell(20, 20).level, 1);
    EXPECT_EQ(cell(21, 21).level, 1);
    EXPECT_EQ(cell(19, 19).level, 0);

    stepBrushSize(state, windows, -1);
    stepBrushSize(state, windows, -1);  // below 1: stays 1
    EXPECT_EQ(state.brushSize, 1);
    for (int i = 0; i < 7; ++i) stepBrushSize(state, windows, 1);
    EXPECT_EQ(state.brushSize, 9);
    EXPECT_TRUE(windows.menuItemChecked(kMenuBrushSizes[5]));

    // At the grid's edge only the cells inside it; the whole stroke is one undo step.
    const auto before = copyOf(*state.grid);
    stroke({{0, 0}, {3, 0}});
    EXPECT_EQ(cell(0, 0).level, 2);  // under the brush at the press and at the move
    EXPECT_EQ(cell(7, 4).level, 1);  // reached only from (3, 0)
    EXPECT_EQ(cell(8, 4).level, 0);
    send(shortcutEvent(kShortcutUndo));
    EXPECT_TRUE(sameCells(*state.grid, *before));
}

// With "each cell once per stroke" a slow drag and a fast one over the same cells give the same
// levels, however often the pointer comes back; without it a cell steps at every event over it.
TEST_F(Brush, EachCellOncePerStrokeDoesNotDependOnSpeed) {
    chooseItem(kMenuBrushSizes[3]);  // 5
    chooseItem(kMenuOncePerStroke);
    ASSERT_TRUE(state.oncePerStroke);
    std::vector<CellPosition> slow;
    for (std::int32_t column = 5; column <= 30; ++column) slow.push_back({column, 10});
    for (std::int32_t column = 30; column >= 5; --column) slow.push_back({column, 10});
    stroke(slow);
    const auto slowGrid = copyOf(*state.grid);
    send(shortcutEvent(kShortcutUndo));
    stroke({{5, 10}, {30, 10}, {12, 10}, {30, 10}});
    EXPECT_TRUE(sameCells(*state.grid, *slowGrid));
    EXPECT_EQ(cell(20, 8).level, 1);
    EXPECT_EQ(cell(20, 12).level, 1);
    EXPECT_EQ(cell(20, 13).level, 0);

    chooseItem(kMenuOncePerStroke);  // off: the old rule, one step a move event
    ASSERT_FALSE(state.oncePerStroke);
    send(shortcutEvent(kShortcutUndo));
    chooseItem(kMenuBrushSizes[0]);
    stroke({{40, 40}, {40, 40}, {41, 40}, {40, 40}});
    EXPECT_EQ(cell(40, 40).level, 3);
    EXPECT_EQ(cell(41, 40).level, 1);
}

// A box fills the rectangle between the pressed cell and the pointer's with a gradient in the
// chosen direction, from 0 on the pressed side where the button lightens; it is one undo step.
TEST_F(Brush, BoxesRunTheirChosenWay) {
    const auto empty = copyOf(*state.grid);
    startLine(state, MouseButton::Left, {2, 3}, true);
    moveLine(state, {5, 14});                     // 4 columns, 12 rows
    EXPECT_TRUE(sameCells(*state.grid, *empty));  // only shown
    EXPECT_EQ(canvasCell(4, 9), tilePixels(6));
    finishLine(state);
    for (std::int32_t row = 3; row <= 14; ++row) {
        for (std::int32_t column = 2; column <= 5; ++column) {
            EXPECT_EQ(cell(column, row), makeCell(row - 3, state.tileCache.ramp));
        }
    }
    EXPECT_EQ(cell(6, 3).level, 0);
    send(shortcutEvent(kShortcutUndo));
    EXPECT_TRUE(sameCells(*state.grid, *empty));

    // Left to right, drawn from the right-hand corner with the darkening button: 11 at the
    // pressed cell's column, falling towards the pointer's.
    chooseItem(kMenuBoxLeftToRight);
    startLine(state, MouseButton::Right, {11, 0}, true);
    moveLine(state, {0, 1});
    finishLine(state);
    EXPECT_EQ(levelsOfRow(1, 12), (std::vector<ShadeLevel>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(levelsOfRow(0, 12), levelsOfRow(1, 12));

    // Along the drag: the box's cells take the levels gradientBox gives.
    chooseItem(kMenuBoxAlongDrag);
    startLine(state, MouseButton::Left, {20, 20}, true);
    moveLine(state, {30, 25});
    finishLine(state);
    for (const GradientCell& expected :
         gradientBox({20, 20}, {30, 25}, GradientDirection::AlongDrag, true,
                     GradientSpacing::EvenLevels, state.tileCache.ramp)) {
        EXPECT_EQ(cell(expected.position.column, expected.position.row).level, expected.level);
    }
}

// "gradient: even lightness" spaces a line's levels by lightness: on the grey ramp they differ
// from the even levels, with the ends still 0 and 11.
TEST_F(Brush, EvenLightnessSpacesLinesByLightness) {
    chooseItem(kMenuEvenLightness);
    EXPECT_EQ(state.gradientSpacing, GradientSpacing::EvenLightness);
    startLine(state, MouseButton::Left, {0, 0});
    moveLine(state, {19, 0});
    finishLine(state);
    const std::vector<ShadeLevel> levels = levelsOfRow(0, 20);
    EXPECT_EQ(levels,
              gradientLevels(20, true, GradientSpacing::EvenLightness, state.tileCache.ramp));
    EXPECT_NE(levels, gradientLevels(20, true, GradientSpacing::EvenLevels, state.tileCache.ramp));
    EXPECT_EQ(levels.front(), 0);
    EXPECT_EQ(levels.back(), 11);
    chooseItem(kMenuEvenLevels);
    EXPECT_EQ(state.gradientSpacing, GradientSpacing::EvenLevels);
}

// The outline shows the cells the brush would step, as far as the canvas shows them: it follows
// the pointer, changes with the size and goes when the pointer leaves the canvas.
TEST_F(Brush, TheOutlineFollowsThePointerAndTheSize) {
    const auto outline = [&] { return windows.control(kCanvas).outline; };
    send(canvasEvent(ControlEventType::Move, 10 * 8 + 3, 20 * 16 + 3, 0));
    EXPECT_EQ(outline(), (Rect{80, 320, 8, 16}));
    send(shortcutEvent(kShortcutBrushLarger));
    send(shortcutEvent(kShortcutBrushLarger));
    EXPECT_EQ(outline(), (Rect{72, 304, 24, 48}));
    chooseItem(kMenuBrushSizes[5]);  // 9, at the canvas's right edge: cut to what it shows
    send(canvasEvent(ControlEventType::Move, 79 * 8, 0, 0));
    EXPECT_EQ(outline(), (Rect{75 * 8, 0, 5 * 8, 5 * 16}));
    send(Event{EventKind::Control, kCanvas, ControlEventType::Leave});
    EXPECT_TRUE(outline().width == 0 || outline().height == 0);
    send(shortcutEvent(kShortcutBrushSmaller));  // off the canvas: no outline comes back
    EXPECT_TRUE(outline().width == 0 || outline().height == 0);
    EXPECT_EQ(state.brushSize, 7);
}

// Shift and Ctrl at a press draw a box in place of a line.
TEST_F(Brush, ShiftAndCtrlAtAPressDrawABox) {
    Event press = leftPress(0, 0);
    press.shift = true;
    press.control = true;
    send(press);
    send(leftMove(2 * 8, 11 * 16));
    send(canvasEvent(ControlEventType::LeftRelease, 16, 176, 0));
    for (std::int32_t row = 0; row < 12; ++row) {
        EXPECT_EQ(levelsOfRow(row, 4), (std::vector<ShadeLevel>{row, row, row, 0})) << row;
    }
}

// "keys and mouse" shows one line for each key and mouse action, the brush keys among them.
TEST_F(Brush, HelpListsTheKeysAndMouseActions) {
    chooseItem(kMenuKeysAndMouse);
    ASSERT_EQ(requesters.messages.size(), 1u);
    EXPECT_EQ(requesters.messages[0].first, "keys and mouse");
    EXPECT_EQ(requesters.messages[0].second, keysAndMouseText());
    for (const char* key : {"[ and ]", "Escape", "Shift + Ctrl", "Middle button", "Ctrl+Z",
                            "Ctrl+Y", "Ctrl+0", "Page Down", "Alt+B", "show picture"}) {
        EXPECT_NE(keysAndMouseText().find(key), std::string::npos) << key;
    }
}

}  // namespace
}  // namespace telvar
