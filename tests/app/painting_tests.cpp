#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/painting.h"
#include "app_fixture.h"
#include "render/canvas_redraw.h"

namespace telvar {
namespace {

using testing_support::canvasEvent;
using testing_support::cellPixels;
using testing_support::copyOf;
using testing_support::leftMove;
using testing_support::leftPress;
using testing_support::pickerEvent;
using testing_support::sameCells;
using testing_support::shortcutEvent;

using Painting = testing_support::AppFixture;

constexpr Ramp kRedRamp{0x0000AB, 0x0000AB, 0x0000AB, 0x0000AB};
constexpr std::uint32_t kBothButtons = kLeftButtonHeld | kRightButtonHeld;

struct StrokeCase {
    const char* name;
    ControlEventType type;
    std::uint32_t buttons;
    std::int32_t mode;
    ShadeLevel expected;  // from level 5
};

// Left lightens and right darkens in "lighten" mode, the other way round in "darken" mode;
// a press and a move with the button held are the same stroke.
const StrokeCase kStrokes[] = {
    {"LeftPressLighten", ControlEventType::LeftPress, kLeftButtonHeld, 0, 6},
    {"LeftPressDarken", ControlEventType::LeftPress, kLeftButtonHeld, 1, 4},
    {"RightPressLighten", ControlEventType::RightPress, kRightButtonHeld, 0, 4},
    {"RightPressDarken", ControlEventType::RightPress, kRightButtonHeld, 1, 6},
    {"LeftMoveLighten", ControlEventType::Move, kLeftButtonHeld, 0, 6},
    {"LeftMoveDarken", ControlEventType::Move, kLeftButtonHeld, 1, 4},
    {"RightMoveLighten", ControlEventType::Move, kRightButtonHeld, 0, 4},
    {"RightMoveDarken", ControlEventType::Move, kRightButtonHeld, 1, 6},
    {"UnknownModeStepsNothing", ControlEventType::LeftPress, kLeftButtonHeld, 2, 5},
};

TEST_F(Painting, StrokeStepsByButtonAndMode) {
    windows.appendItem(kModeSelector, "other", nullptr, "");  // a mode the program does not know
    for (const StrokeCase& c : kStrokes) {
        SCOPED_TRACE(c.name);
        selectMode(c.mode);
        cell(3, 7) = {5, 0x0000AB, 0x0000AB, 0x0000AB, 0x0000AB};
        canvasRepaints().clear();
        const std::vector<Colour> before = canvasCell(3, 7);

        send(canvasEvent(c.type, 3 * 8 + 6, 7 * 16 + 15, c.buttons));

        EXPECT_EQ(labelText(), "3 7");
        EXPECT_EQ(cell(3, 7).level, c.expected);
        if (c.expected == 5) {
            EXPECT_EQ(rampOf(cell(3, 7)), kRedRamp);
            EXPECT_EQ(canvasCell(3, 7), before);
            EXPECT_TRUE(canvasRepaints().empty());
        } else {
            EXPECT_EQ(rampOf(cell(3, 7)), state.tileCache.ramp);
            EXPECT_EQ(canvasCell(3, 7), tilePixels(c.expected));
            EXPECT_EQ(canvasRepaints(), (std::vector<Rect>{{24, 112, 8, 16}}));
        }
    }
}

TEST_F(Painting, StepsStopAtTheEndsButStillStampTheRamp) {
    cell(0, 0) = {11, 0x0000AB, 0, 0, 0};
    send(leftPress(0, 0));
    EXPECT_EQ(cell(0, 0), (Cell{11, 0, 0x575757, 0xABABAB, 0xFFFFFF}));
    EXPECT_EQ(canvasCell(0, 0), tilePixels(11));

    selectMode(kModeDarken);
    cell(1, 0) = {0, 0x0000AB, 0, 0, 0};
    send(leftPress(8, 0));
    EXPECT_EQ(cell(1, 0), (Cell{0, 0, 0x575757, 0xABABAB, 0xFFFFFF}));
}

// A move with both buttons held is a left stroke and then a right stroke on the same cell:
// in "lighten" mode 11 goes up (stays 11) then down (10); the other order would give 11.
TEST_F(Painting, BothButtonsStrokeLeftThenRight) {
    cell(2, 2).level = 11;
    send(canvasEvent(ControlEventType::Move, 16, 32, kBothButtons));
    EXPECT_EQ(cell(2, 2).level, 10);
    EXPECT_EQ(canvasCell(2, 2), tilePixels(10));

    send(canvasEvent(ControlEventType::Move, 24, 32, kBothButtons));
    EXPECT_EQ(cell(3, 2).level, 0);  // up to 1, then back down to 0
    EXPECT_EQ(rampOf(cell(3, 2)), state.tileCache.ramp);
}

// Moves with no button held, enter events and events of other controls paint nothing and
// leave even the label alone.
TEST_F(Painting, EventsThatAreNotStrokesChangeNothing) {
    const Event ignored[] = {
        canvasEvent(ControlEventType::Move, 100, 100, 0),
        canvasEvent(ControlEventType::Enter, 100, 100, kLeftButtonHeld),
        canvasEvent(ControlEventType::Other, 100, 100, kLeftButtonHeld),
        {EventKind::Control, kModeSelector, ControlEventType::Changed, 100, 100, kLeftButtonHeld},
        {EventKind::Menu, kCanvas, ControlEventType::LeftPress, 100, 100, kLeftButtonHeld},
        {EventKind::Other, kCanvas, ControlEventType::LeftPress, 100, 100, kLeftButtonHeld},
    };
    for (const Event& event : ignored) send(event);
    EXPECT_EQ(labelText(), "init");
    EXPECT_EQ(windows.control(kStatusLabel).textChanges, 0);
    EXPECT_TRUE(sameCells(*state.grid, *makeCellGrid()));
    EXPECT_TRUE(canvasRepaints().empty());
}

// Points left of or above the canvas, or below row 1000, lie outside the grid and are ignored;
// row 1000 and columns past the canvas (limited to 80) are stored but not drawn.
TEST_F(Painting, PointsOutsideTheGridAreIgnoredAndColumnsLimitedTo80) {
    const std::pair<std::int32_t, std::int32_t> outside[] = {
        {-1, 10}, {10, -1}, {-7, -15}, {10, 1001 * 16}, {-100, 20000}};
    for (auto [x, y] : outside) send(canvasEvent(ControlEventType::Move, x, y, kLeftButtonHeld));
    EXPECT_EQ(windows.control(kStatusLabel).textChanges, 0);
    EXPECT_TRUE(sameCells(*state.grid, *makeCellGrid()));

    send(leftPress(1000, 3 * 16));
    EXPECT_EQ(labelText(), "80 3");
    EXPECT_EQ(cell(80, 3).level, 1);
    EXPECT_EQ(cell(79, 3).level, 0);

    send(leftPress(5, 16000 + 15));
    EXPECT_EQ(labelText(), "0 1000");
    EXPECT_EQ(cell(0, 1000).level, 1);

    // Neither cell lies on the 640 x 16000 canvas.
    const Colour* begin = state.canvas.pixels.get();
    EXPECT_TRUE(
        std::all_of(begin, begin + state.canvas.pixelCount(), [](Colour c) { return c == 0; }));
}

TEST_F(Painting, PickerChangeRebuildsThePreviewAndKeepsPaintedCells) {
    send(leftPress(8, 16));
    const std::vector<Colour> paintedBefore = canvasCell(1, 1);
    const std::size_t shownBefore = windows.control(kPreviewDisplay).shownImages.size();

    choose(kColourPickers[1], 4);  // red in place of dark grey

    const Ramp newRamp{0x000000, 0x0000AB, 0xABABAB, 0xFFFFFF};
    EXPECT_EQ(state.tileCache.ramp, newRamp);
    const auto& shown = windows.control(kPreviewDisplay).shownImages;
    ASSERT_EQ(shown.size(), shownBefore + 1);
    EXPECT_EQ(shown.back().at(32, 0), 0x0000ABu);  // level 4: solid c2
    EXPECT_EQ(shown.back().at(10, 0), 0x0000ABu);  // level 1: light shade of c2 over c1

    EXPECT_EQ(cell(1, 1), (Cell{1, 0, 0x575757, 0xABABAB, 0xFFFFFF}));
    EXPECT_EQ(canvasCell(1, 1), paintedBefore);

    send(leftPress(16, 16));
    EXPECT_EQ(rampOf(cell(2, 1)), newRamp);
    EXPECT_EQ(canvasCell(2, 1), tilePixels(1));
    EXPECT_EQ(state.canvas.row(16)[2 * 8 + 2], 0x0000ABu);
}

// A picker reporting no valid entry leaves the ramp as it was instead of reading past the palette.
TEST_F(Painting, PickerWithoutAValidSelectionKeepsTheRamp) {
    const Ramp before = state.tileCache.ramp;
    windows.setSelection(kColourPickers[2], -1);
    send(pickerEvent(kColourPickers[2]));
    EXPECT_EQ(state.tileCache.ramp, before);

    const Surface swatch = makeSurface(32, 12);
    windows.appendItem(kColourPickers[2], "", &swatch, "");  // a 17th entry, past the palette
    choose(kColourPickers[2], 16);
    ASSERT_EQ(windows.selection(kColourPickers[2]), 16);
    EXPECT_EQ(state.tileCache.ramp, before);
}

// The centre of a cell, in canvas pixels.
Event pressAt(std::int32_t column, std::int32_t row) {
    return leftPress(column * 8 + 4, row * 16 + 8);
}
Event moveTo(std::int32_t column, std::int32_t row) {
    return leftMove(column * 8 + 4, row * 16 + 8);
}

struct MoveCase {
    const char* name;
    std::vector<Event> events;
    std::vector<std::pair<CellPosition, ShadeLevel>> levels;  // every cell the stroke changed
};

// Moves onto the same cell or a neighbour step just that cell; longer moves step every cell of
// the line between, once each; points outside the grid step nothing and break the line.
const MoveCase kMoves[] = {
    {"SameCellStepsItAgain", {pressAt(2, 2), moveTo(2, 2), leftMove(2 * 8, 2 * 16)}, {{{2, 2}, 3}}},
    {"NeighbourStepsJustIt", {pressAt(2, 2), moveTo(3, 3)}, {{{2, 2}, 1}, {{3, 3}, 1}}},
    {"JumpOfThreeAlongARow",
     {pressAt(2, 2), moveTo(5, 2)},
     {{{2, 2}, 1}, {{3, 2}, 1}, {{4, 2}, 1}, {{5, 2}, 1}}},
    {"JumpBackAlongARow",
     {pressAt(5, 2), moveTo(2, 2)},
     {{{5, 2}, 1}, {{4, 2}, 1}, {{3, 2}, 1}, {{2, 2}, 1}}},
    {"DiagonalJump",
     {pressAt(2, 2), moveTo(5, 5)},
     {{{2, 2}, 1}, {{3, 3}, 1}, {{4, 4}, 1}, {{5, 5}, 1}}},
    {"ShallowLine",
     {pressAt(2, 2), moveTo(6, 4)},
     {{{2, 2}, 1}, {{3, 3}, 1}, {{4, 3}, 1}, {{5, 4}, 1}, {{6, 4}, 1}}},
    {"SteepLineUpwards",
     {pressAt(4, 9), moveTo(3, 5)},
     {{{4, 9}, 1}, {{4, 8}, 1}, {{3, 7}, 1}, {{3, 6}, 1}, {{3, 5}, 1}}},
    {"JumpOnACellSteppedBefore",
     {pressAt(2, 2), moveTo(4, 2), moveTo(2, 2)},
     {{{2, 2}, 2}, {{3, 2}, 2}, {{4, 2}, 1}}},
    {"BackIntoTheGridFromTheLeft",
     {pressAt(2, 2), leftMove(-20, 2 * 16), moveTo(6, 2)},
     {{{2, 2}, 1}, {{6, 2}, 1}}},
    {"BackIntoTheGridFromBelow",
     {pressAt(5, 999), leftMove(5 * 8, 1001 * 16 + 3), moveTo(5, 996)},
     {{{5, 999}, 1}, {{5, 996}, 1}}},
    {"PastTheRightEdgeLimitedToColumn80",
     {pressAt(77, 0), leftMove(1000, 8)},
     {{{77, 0}, 1}, {{78, 0}, 1}, {{79, 0}, 1}, {{80, 0}, 1}}},
    {"APressNeverDrawsALine", {pressAt(2, 2), pressAt(9, 2)}, {{{2, 2}, 1}, {{9, 2}, 1}}},
};

TEST_F(Painting, FastMovesStepEveryCellOnTheLineOnce) {
    for (const MoveCase& c : kMoves) {
        SCOPED_TRACE(c.name);
        *state.grid = CellGrid{};
        send(canvasEvent(ControlEventType::Move, 0, 0, 0));  // the stroke before ends
        for (const Event& event : c.events) send(event);
        auto expected = makeCellGrid();
        for (const auto& [position, level] : c.levels) {
            expected->at(position) = {level, 0, 0x575757, 0xABABAB, 0xFFFFFF};
        }
        EXPECT_TRUE(sameCells(*state.grid, *expected));
        for (const auto& [position, level] : c.levels) {
            EXPECT_EQ(cell(position.column, position.row).level, level)
                << position.column << ", " << position.row;
            if (position.column < 80 && position.row < 1000) {
                EXPECT_EQ(canvasCell(position.column, position.row), tilePixels(level));
            }
        }
    }
}

// Each button keeps its own line: the right button pressed far away while the left one moves
// starts there, and the left line goes on from the left button's last cell.
TEST_F(Painting, EachButtonDrawsItsOwnLine) {
    send(pressAt(0, 0));
    send(canvasEvent(ControlEventType::RightPress, 20 * 8, 0, kLeftButtonHeld | kRightButtonHeld));
    send(canvasEvent(ControlEventType::Move, 3 * 8, 0, kLeftButtonHeld | kRightButtonHeld));
    // Left: 0, then 1-3 up. Right: 20 down (stays 0), then 19-3 down; 3 went up then down.
    EXPECT_EQ(cell(1, 0).level, 1);
    EXPECT_EQ(cell(2, 0).level, 1);
    EXPECT_EQ(cell(3, 0).level, 0);
    EXPECT_EQ(rampOf(cell(12, 0)), state.tileCache.ramp);
    EXPECT_EQ(cell(21, 0), Cell{});
}

// Strokes from press to release are steps: a double click is two of them, undo and redo put the
// cells back and forth and redraw exactly them from their own levels and ramps.
TEST_F(Painting, UndoAndRedoWholeStrokes) {
    // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo; Escape takes back a line.
    ASSERT_GE(windows.window().shortcuts.size(), 4u);
    const std::tuple<std::int32_t, char, bool> keys[] = {{kShortcutUndo, 'Z', false},
                                                         {kShortcutRedo, 'Z', true},
                                                         {kShortcutRedo, 'Y', false},
                                                         {kShortcutCancelLine, kEscapeKey, false}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Shortcut& shortcut = windows.window().shortcuts[i];
        EXPECT_EQ(std::make_tuple(shortcut.number, shortcut.key.character, shortcut.key.shift),
                  keys[i]);
    }
    send(pressAt(0, 0));
    send(moveTo(0, 0));
    send(moveTo(4, 0));  // one stroke: (0, 0) twice, then 1-4 once each
    send(pressAt(0, 1));
    send(pressAt(0, 1));  // the second click of a double click: a stroke of its own
    send(canvasEvent(ControlEventType::Move, 100, 100, 0));

    send(shortcutEvent(kShortcutUndo));
    EXPECT_EQ(cell(0, 1).level, 1);
    send(shortcutEvent(kShortcutUndo));
    EXPECT_EQ(cell(0, 1).level, 0);
    EXPECT_EQ(cell(0, 0).level, 2);
    send(shortcutEvent(kShortcutUndo));
    EXPECT_TRUE(sameCells(*state.grid, *makeCellGrid()));
    EXPECT_EQ(canvasCell(0, 0), std::vector<Colour>(128, 0));
    EXPECT_EQ(canvasCell(4, 0), std::vector<Colour>(128, 0));

    canvasRepaints().clear();
    send(shortcutEvent(kShortcutUndo));  // nothing left: nothing happens
    EXPECT_TRUE(canvasRepaints().empty());

    send(shortcutEvent(kShortcutRedo));
    EXPECT_EQ(cell(0, 0).level, 2);
    EXPECT_EQ(cell(4, 0).level, 1);
    EXPECT_EQ(canvasCell(0, 0), tilePixels(2));
    EXPECT_EQ(canvasRepaints(), (std::vector<Rect>{{0, 0, 40, 16}}));
    send(shortcutEvent(kShortcutRedo));
    EXPECT_EQ(cell(0, 1).level, 1);

    // A new stroke after an undo drops what could have been redone.
    send(shortcutEvent(kShortcutUndo));
    send(pressAt(9, 9));
    send(shortcutEvent(kShortcutRedo));
    EXPECT_EQ(cell(0, 1).level, 0);
    EXPECT_EQ(cell(9, 9).level, 1);
}

// Undo after a ramp change: the cells go back to their old levels in their own ramps, not in
// the tiles of the new ramp; the ramp change is no step; cells outside the step and the label
// stay as they are.
TEST_F(Painting, UndoRedrawsCellsInTheirOwnRamps) {
    send(pressAt(1, 1));
    send(pressAt(1, 1));
    send(pressAt(3, 1));
    choose(kColourPickers[1], 4);  // red in place of dark grey
    send(pressAt(1, 1));
    send(moveTo(2, 1));
    const std::vector<Colour> untouched = canvasCell(3, 1);
    const std::string label = labelText();

    send(shortcutEvent(kShortcutUndo));
    EXPECT_EQ(cell(1, 1), (Cell{2, 0, 0x575757, 0xABABAB, 0xFFFFFF}));
    EXPECT_EQ(cell(2, 1), Cell{});
    Surface expected = makeSurface(kCanvasWidth, kCanvasHeight);
    redrawCanvas(*state.grid, expected);
    EXPECT_EQ(canvasCell(1, 1), cellPixels(expected, {1, 1}));
    EXPECT_NE(canvasCell(1, 1), tilePixels(2));  // the new ramp's tile would be wrong
    EXPECT_EQ(canvasCell(2, 1), std::vector<Colour>(128, 0));
    EXPECT_EQ(canvasCell(3, 1), untouched);
    EXPECT_EQ(labelText(), label);
    EXPECT_EQ(state.tileCache.ramp, (Ramp{0x000000, 0x0000AB, 0xABABAB, 0xFFFFFF}));

    send(shortcutEvent(kShortcutUndo));  // the stroke before the ramp change
    EXPECT_EQ(cell(3, 1), Cell{});
    EXPECT_EQ(cell(1, 1).level, 2);
}

// Undo while a button is still held ends that stroke and takes it back whole.
TEST_F(Painting, UndoDuringAStrokeTakesItBack) {
    const auto before = copyOf(*state.grid);
    send(pressAt(0, 0));
    send(moveTo(6, 0));
    send(shortcutEvent(kShortcutUndo));
    EXPECT_TRUE(sameCells(*state.grid, *before));
    send(moveTo(7, 0));  // the button still held: a new stroke, from this cell alone
    EXPECT_EQ(cell(7, 0).level, 1);
    EXPECT_EQ(cell(6, 0).level, 0);
}

// The mode is taken from the selector's change events.
TEST_F(Painting, ModeFollowsTheSelectorsChangeEvents) {
    windows.setSelection(kModeSelector, kModeDarken);  // the program's own change: no event
    send(pressAt(0, 0));
    EXPECT_EQ(cell(0, 0).level, 1);
    send({EventKind::Control, kModeSelector, ControlEventType::Changed});
    send(pressAt(0, 0));
    EXPECT_EQ(cell(0, 0).level, 0);
}

}  // namespace
}  // namespace telvar
