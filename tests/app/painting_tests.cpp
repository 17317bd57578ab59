#include <gtest/gtest.h>

#include <algorithm>

#include "app/painting.h"
#include "app_fixture.h"

namespace telvar {
namespace {

using testing_support::canvasEvent;
using testing_support::ImageCopy;
using testing_support::leftPress;
using testing_support::pickerEvent;
using testing_support::sameCells;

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
    for (const StrokeCase& c : kStrokes) {
        SCOPED_TRACE(c.name);
        windows.control(kModeSelector).selected = c.mode;
        cell(3, 7) = {5, 0x0000AB, 0x0000AB, 0x0000AB, 0x0000AB};
        windows.canvasChanges.clear();
        const std::vector<Colour> before = canvasCell(3, 7);

        send(canvasEvent(c.type, 3 * 8 + 6, 7 * 16 + 15, c.buttons));

        EXPECT_EQ(labelText(), "3 7");
        EXPECT_EQ(cell(3, 7).level, c.expected);
        if (c.expected == 5) {
            EXPECT_EQ(rampOf(cell(3, 7)), kRedRamp);
            EXPECT_EQ(canvasCell(3, 7), before);
            EXPECT_TRUE(windows.canvasChanges.empty());
        } else {
            EXPECT_EQ(rampOf(cell(3, 7)), state.tiles.ramp);
            EXPECT_EQ(canvasCell(3, 7), tilePixels(c.expected));
            EXPECT_EQ(windows.canvasChanges, (std::vector<Rect>{{24, 112, 8, 16}}));
        }
    }
}

TEST_F(Painting, StepsStopAtTheEndsButStillStampTheRamp) {
    cell(0, 0) = {11, 0x0000AB, 0, 0, 0};
    send(leftPress(0, 0));
    EXPECT_EQ(cell(0, 0), (Cell{11, 0, 0x575757, 0xABABAB, 0xFFFFFF}));
    EXPECT_EQ(canvasCell(0, 0), tilePixels(11));

    windows.control(kModeSelector).selected = kModeDarken;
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
    EXPECT_EQ(rampOf(cell(3, 2)), state.tiles.ramp);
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
    EXPECT_TRUE(windows.canvasChanges.empty());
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
    const std::size_t shownBefore = windows.control(kPreviewImage).shownImages.size();

    windows.control(kColourPickers[1]).selected = 4;  // red in place of dark grey
    send(pickerEvent(kColourPickers[1]));

    const Ramp newRamp{0x000000, 0x0000AB, 0xABABAB, 0xFFFFFF};
    EXPECT_EQ(state.tiles.ramp, newRamp);
    const auto& shown = windows.control(kPreviewImage).shownImages;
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
    const Ramp before = state.tiles.ramp;
    for (std::int32_t bad : {-1, 16}) {
        windows.control(kColourPickers[2]).selected = bad;
        send(pickerEvent(kColourPickers[2]));
        EXPECT_EQ(state.tiles.ramp, before);
    }
}

}  // namespace
}  // namespace telvar
