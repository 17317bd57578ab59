// The rules every window backend keeps, whatever its toolkit. The program relies on each.
#include "window_system_contract.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>

#include "platform/common/zoom.h"
#include "support/events.h"
#include "support/window_controls.h"

namespace telvar {

namespace {

using namespace testing_controls;

// The second menu holds one entry that marks the end of the input given so far; the third is
// the menu of check items and radio groups, the fourth a menu of one item.
constexpr std::int32_t kEndOfInput = 99;
constexpr std::size_t kMarkerMenu = 1;
constexpr std::size_t kBrush = 2;
constexpr std::size_t kHelp = 3;
const Menu kMarker{"test", {{kEndOfInput, "end of input", {}}}};

constexpr std::int32_t kInnerHeight = 1080 - 128;
constexpr std::int32_t kScrollAreaHeight = kInnerHeight - 64;
constexpr std::int32_t kCanvasHeight = 16000;

Event canvasEvent(ControlEventType type, std::int32_t x, std::int32_t y, std::uint32_t held,
                  bool shift = false, bool control = false) {
    return Event{.kind = EventKind::Control,
                 .number = kCanvas,
                 .type = type,
                 .x = x,
                 .y = y,
                 .buttons = held,
                 .shift = shift,
                 .control = control};
}

// The pointer left the canvas.
Event leave() {
    return Event{.kind = EventKind::Control, .number = kCanvas, .type = ControlEventType::Leave};
}

Event shortcutEvent(std::int32_t number) {
    return Event{.kind = EventKind::Shortcut, .number = number};
}

Event menuEvent(std::int32_t number) { return Event{.kind = EventKind::Menu, .number = number}; }

Event changed(std::int32_t list) {
    return Event{.kind = EventKind::Control, .number = list, .type = ControlEventType::Changed};
}

using Events = std::vector<Event>;
using Strings = std::vector<std::string>;
using enum ControlEventType;
constexpr std::uint32_t kLeft = kLeftButtonHeld;
constexpr std::uint32_t kRight = kRightButtonHeld;
constexpr std::uint32_t kMiddle = kMiddleButtonHeld;
constexpr std::int32_t kEscapeShortcut = 5;
constexpr KeyChord kEscapeAlone{kEscapeKey, false, false};

}  // namespace

void WindowSystemContract::SetUp() {
    driver_ = GetParam().makeDriver();
    WindowSystem& w = system();
    ASSERT_EQ(w.desktopHeight(), 1080);
    w.openWindow({0, 0, 660, w.desktopHeight() - 128}, "contract");
    w.setMenus({kFileMenu, kMarker, kBrushMenu, kHelpMenu});
    height_ = w.windowInnerHeight();
    w.createScrollArea(kScrollArea, {0, 0, 661, height_ - 64}, 640, kCanvasHeight);
    w.createCanvas(kCanvas, {0, 0, 640, kCanvasHeight}, canvas_);
    w.endScrollArea();
    w.createLabel(kStatusLabel, {0, height_ - 64, 32, 32}, "init");
    Drawing(strip_).fillRect({0, 0, 96, 16}, 0x575757);
    w.createImageDisplay(kPreview, {64, height_ - 64, 96, 16}, strip_);
    Drawing(swatch_).fillRect({0, 0, 32, 12}, 0x0000AB);
    for (std::int32_t i = 0; i < 4; ++i) {
        w.createDropDown(kFirstPicker + i, {192 + 64 * i, height_ - 64, 64, 24});
        for (int c = 0; c < 16; ++c) w.appendItem(kFirstPicker + i, "", &swatch_, "");
        w.setSelection(kFirstPicker + i, 0);
    }
    w.createDropDown(kModeSelector, {448, height_ - 64, 209, 24});
    w.appendItem(kModeSelector, "lighten", nullptr, "");
    w.appendItem(kModeSelector, "darken", nullptr, "");
    w.setSelection(kModeSelector, 0);
    // The pointer starts away from the canvas. Whatever opening the window brought (a toolkit
    // may report the pointer coming in, where the last test left it, and going out).
    driver().pointerTo(kCanvas, 1, 1);
    driver().pointerOnto(kStatusLabel);
    takeEvents();
}

void WindowSystemContract::TearDown() { driver_.reset(); }

std::vector<Event> WindowSystemContract::takeEvents() {
    driver().whenIdle([this] { driver().chooseMenuEntry(kMarkerMenu, 0); });
    std::vector<Event> events;
    // A backend that loses the marker would have the test wait for ever: it gives up instead.
    for (int i = 0; i < 1000; ++i) {
        const Event event = system().waitEvent();
        if (event == Event{.kind = EventKind::Menu, .number = kEndOfInput}) return events;
        events.push_back(event);
    }
    ADD_FAILURE() << "the end of the input never came";
    return events;
}

std::int32_t WindowSystemContract::scrolledAfterInput() {
    EXPECT_EQ(takeEvents(), std::vector<Event>{}) << "scrolling sends no event";
    return driver().scrollPosition(kScrollArea);
}

// --- The window --------------------------------------------------------------------------------

TEST_P(WindowSystemContract, TheWindowHasTheInnerSizeAskedForMenuBarIncluded) {
    EXPECT_EQ(system().windowInnerWidth(), 660);
    EXPECT_EQ(height_, kInnerHeight);
    EXPECT_TRUE(driver().windowShown());
}

TEST_P(WindowSystemContract, ControlsSitWhereAskedAndStayWhenTheWindowIsResized) {
    const std::vector<std::pair<std::int32_t, Rect>> frames = {
        {kScrollArea, {0, 0, 661, kScrollAreaHeight}},
        {kCanvas, {0, 0, 640, kCanvasHeight}},  // in the scroll area's contents
        {kStatusLabel, {0, kScrollAreaHeight, 32, 32}},
        {kPreview, {64, kScrollAreaHeight, 96, 16}},
        {kFirstPicker, {192, kScrollAreaHeight, 64, 24}},
        {kFirstPicker + 3, {384, kScrollAreaHeight, 64, 24}},
        {kModeSelector, {448, kScrollAreaHeight, 209, 24}}};
    for (const auto& [number, frame] : frames) EXPECT_EQ(driver().frameOf(number), frame) << number;

    driver().resizeWindow(900, 500);
    takeEvents();
    for (const auto& [number, frame] : frames) EXPECT_EQ(driver().frameOf(number), frame) << number;
}

TEST_P(WindowSystemContract, ANumberGivenAgainReplacesItsControl) {
    system().createLabel(kStatusLabel, {300, 10, 100, 20}, "again");
    EXPECT_EQ(driver().frameOf(kStatusLabel), (Rect{300, 10, 100, 20}));
    EXPECT_EQ(driver().labelText(kStatusLabel), "again");
}

TEST_P(WindowSystemContract, TheCloseBoxAsksAndTheWindowStays) {
    driver().useCloseBox();
    EXPECT_EQ(takeEvents(), Events{Event{.kind = EventKind::CloseRequest}});
    EXPECT_TRUE(driver().windowShown());
}

TEST_P(WindowSystemContract, WaitingReturnsInputThatComesWhileWaiting) {
    driver().whenIdle([this] { driver().useCloseBox(); });
    EXPECT_EQ(system().waitEvent(), Event{.kind = EventKind::CloseRequest});
}

TEST_P(WindowSystemContract, TheRequestersCanBeReplacedAndRestored) {
    class Scripted : public Requesters {
      public:
        std::string openFile(const FileRequest&) override { return "scripted"; }
        std::string saveFile(const FileRequest&) override { return "scripted"; }
        void message(const std::string&, const std::string&) override {}
        bool question(const std::string&, const std::string&, const std::string&,
                      const std::string&, EnterKey) override {
            return true;
        }
    } scripted;
    Requesters* own = &system().requesters();
    system().setRequesters(&scripted);
    EXPECT_EQ(&system().requesters(), &scripted);
    EXPECT_EQ(system().requesters().openFile(FileRequest{}), "scripted");
    system().setRequesters(nullptr);
    EXPECT_EQ(&system().requesters(), own);
}

// --- The menu and the keys ---------------------------------------------------------------------

TEST_P(WindowSystemContract, TheMenuShowsItsEntriesAndChoosingOneSendsItsNumber) {
    EXPECT_EQ(driver().menuEntries(0),
              (std::vector<std::string>{"open", "save", "-", "export", "-", "quit", "-", "about"}));
    for (std::size_t position : {0, 1, 3, 5, 7}) driver().chooseMenuEntry(0, position);
    std::vector<std::int32_t> numbers;
    for (const Event& event : takeEvents()) {
        EXPECT_EQ(event.kind, EventKind::Menu);
        numbers.push_back(event.number);
    }
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{0, 1, 3, 2, 4}));
}

TEST_P(WindowSystemContract, TheMenuBarHoldsTheMenusInOrderAndEachSendsItsNumbers) {
    EXPECT_EQ(driver().menuTitles(), (Strings{"file", "test", "brush", "help"}));
    EXPECT_EQ(driver().menuEntries(kBrush), (Strings{"outline", "grid", "-", "1", "2", "3", "-",
                                                     "even levels", "even lightness"}));
    EXPECT_EQ(driver().menuEntries(kHelp), Strings{"keys"});
    EXPECT_EQ(driver().menuMarks(0), Strings(8, ""));
    EXPECT_EQ(driver().menuMarks(kHelp), Strings{""});
    driver().chooseMenuEntry(kHelp, 0);
    driver().chooseMenuEntry(0, 1);
    driver().chooseMenuEntry(kBrush, 4);
    EXPECT_EQ(takeEvents(), (Events{menuEvent(kKeysItem), menuEvent(1), menuEvent(kSizeTwo)}));
}

TEST_P(WindowSystemContract, CheckItemsShowTheMarksTheMenusWereSetWith) {
    EXPECT_EQ(driver().menuMarks(kBrush),
              (Strings{"[x]", "[ ]", "", "( )", "(o)", "( )", "", "(o)", "( )"}));
    const std::vector<std::pair<std::int32_t, bool>> marks = {
        {kOutlineItem, true},    {kGridItem, false},  {kSizeOne, false},
        {kSizeTwo, true},        {kSizeThree, false}, {kEvenLevels, true},
        {kEvenLightness, false}, {0, false},  // "open" is no check item
        {12345, false}};                      // nor is a number of no item
    for (const auto& [number, checked] : marks)
        EXPECT_EQ(system().menuItemChecked(number), checked) << number;
}

// The program reads the mark when the event comes: it has flipped by then.
TEST_P(WindowSystemContract, ChoosingACheckItemFlipsItsMarkBeforeItsEventArrives) {
    driver().chooseMenuEntry(kBrush, 0);
    EXPECT_EQ(system().waitEvent(), menuEvent(kOutlineItem));
    EXPECT_FALSE(system().menuItemChecked(kOutlineItem));
    driver().typeChord({'G'});  // the item's key
    EXPECT_EQ(system().waitEvent(), menuEvent(kGridItem));
    EXPECT_TRUE(system().menuItemChecked(kGridItem));
    EXPECT_EQ(driver().menuMarks(kBrush),
              (Strings{"[ ]", "[x]", "", "( )", "(o)", "( )", "", "(o)", "( )"}));

    driver().giveFocus(kModeSelector);
    driver().chooseMenuEntry(kBrush, 0);
    driver().typeChord({'G'});
    EXPECT_EQ(takeEvents(), (Events{menuEvent(kOutlineItem), menuEvent(kGridItem)}));
    EXPECT_EQ(driver().menuMarks(kBrush),
              (Strings{"[x]", "[ ]", "", "( )", "(o)", "( )", "", "(o)", "( )"}));
}

TEST_P(WindowSystemContract, TheProgramSetsMarksWithoutAnEvent) {
    system().setMenuItemChecked(kOutlineItem, false);
    system().setMenuItemChecked(kGridItem, true);
    system().setMenuItemChecked(0, true);      // "open" is no check item: it stays as it is
    system().setMenuItemChecked(12345, true);  // no item has the number
    EXPECT_EQ(driver().menuMarks(kBrush),
              (Strings{"[ ]", "[x]", "", "( )", "(o)", "( )", "", "(o)", "( )"}));
    EXPECT_EQ(driver().menuMarks(0), Strings(8, ""));
    EXPECT_FALSE(system().menuItemChecked(0));
    EXPECT_TRUE(system().menuItemChecked(kGridItem));
    system().setMenuItemChecked(kGridItem, true);
    system().setMenuItemChecked(kOutlineItem, true);
    EXPECT_EQ(driver().menuMarks(kBrush),
              (Strings{"[x]", "[x]", "", "( )", "(o)", "( )", "", "(o)", "( )"}));
    EXPECT_EQ(takeEvents(), Events{});
}

// Whatever chooses or sets an item of the first group, exactly one of it is checked, and the
// other group and the check items stay as they were.
TEST_P(WindowSystemContract, ARadioGroupKeepsExactlyOneItemChecked) {
    struct Step {
        const char* what;
        std::function<void()> act;
        Strings sizes;  // the marks of "1", "2" and "3" after it
        Events events;
    };
    const std::vector<Step> steps = {
        {"choose 1",
         [&] { driver().chooseMenuEntry(kBrush, 3); },
         {"(o)", "( )", "( )"},
         {menuEvent(kSizeOne)}},
        {"choose 1 again",
         [&] { driver().chooseMenuEntry(kBrush, 3); },
         {"(o)", "( )", "( )"},
         {menuEvent(kSizeOne)}},
        {"the key of 3",
         [&] { driver().typeChord({'3'}); },
         {"( )", "( )", "(o)"},
         {menuEvent(kSizeThree)}},
        {"set 2", [&] { system().setMenuItemChecked(kSizeTwo, true); }, {"( )", "(o)", "( )"}, {}},
        {"unset 2",
         [&] { system().setMenuItemChecked(kSizeTwo, false); },
         {"( )", "(o)", "( )"},
         {}},
        {"unset 1",
         [&] { system().setMenuItemChecked(kSizeOne, false); },
         {"( )", "(o)", "( )"},
         {}},
        {"choose 3",
         [&] { driver().chooseMenuEntry(kBrush, 5); },
         {"( )", "( )", "(o)"},
         {menuEvent(kSizeThree)}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(takeEvents(), step.events) << step.what;
        const Strings marks = driver().menuMarks(kBrush);
        EXPECT_EQ(Strings(marks.begin() + 3, marks.begin() + 6), step.sizes) << step.what;
        EXPECT_EQ((Strings{marks[0], marks[1], marks[7], marks[8]}),
                  (Strings{"[x]", "[ ]", "(o)", "( )"}))
            << step.what;
        const std::array<std::int32_t, 3> sizes = {kSizeOne, kSizeTwo, kSizeThree};
        for (std::size_t i = 0; i < sizes.size(); ++i)
            EXPECT_EQ(system().menuItemChecked(sizes[i]), step.sizes[i] == "(o)") << step.what;
    }
}

// Setting the menus again replaces the menu bar: the items and keys before are gone, a radio
// group is one menu's, and of a group given with several checked the last keeps the mark.
TEST_P(WindowSystemContract, SettingTheMenusAgainReplacesTheMenuBar) {
    system().setMenus(
        {kFileMenu, kMarker,
         Menu{"view", {{60, "a", {}, false, true, 1}, {61, "b", {}, false, true, 1}}},
         Menu{"zoom", {{70, "c", {}, false, true, 1}, {71, "d", {}, false, false, 1}}}});
    EXPECT_EQ(driver().menuTitles(), (Strings{"file", "test", "view", "zoom"}));
    EXPECT_EQ(driver().menuEntries(0),
              (Strings{"open", "save", "-", "export", "-", "quit", "-", "about"}));
    EXPECT_EQ(driver().menuMarks(2), (Strings{"( )", "(o)"}));
    EXPECT_EQ(driver().menuMarks(3), (Strings{"(o)", "( )"}));
    EXPECT_FALSE(system().menuItemChecked(kOutlineItem));

    driver().chooseMenuEntry(3, 1);
    driver().typeChord({'G'});  // the key of an item that went
    driver().typeChord({'S'});
    EXPECT_EQ(takeEvents(), (Events{menuEvent(71), menuEvent(1)}));
    EXPECT_EQ(driver().menuMarks(2), (Strings{"( )", "(o)"}));
    EXPECT_EQ(driver().menuMarks(3), (Strings{"( )", "(o)"}));
}

TEST_P(WindowSystemContract, AnEntrysKeyChoosesItWhereverTheFocusIs) {
    driver().giveFocus(kModeSelector);
    driver().typeChord({'S'});
    driver().typeChord({'E'});
    EXPECT_EQ(takeEvents(), (Events{Event{.kind = EventKind::Menu, .number = 1},
                                    Event{.kind = EventKind::Menu, .number = 3}}));
}

TEST_P(WindowSystemContract, ShortcutKeysSendTheirNumbersAndNewShortcutsReplaceThem) {
    system().setShortcuts({{7, {'Z'}}, {8, {'Z', true}}, {8, {'Y'}}});
    driver().giveFocus(kFirstPicker);
    driver().typeChord({'Z'});
    driver().typeChord({'Z', true});
    driver().typeChord({'Y'});
    EXPECT_EQ(takeEvents(), (Events{Event{.kind = EventKind::Shortcut, .number = 7},
                                    Event{.kind = EventKind::Shortcut, .number = 8},
                                    Event{.kind = EventKind::Shortcut, .number = 8}}));
    system().setShortcuts({{9, {'Y'}}});
    driver().typeChord({'Z'});
    driver().typeChord({'Y'});
    EXPECT_EQ(takeEvents(), (Events{Event{.kind = EventKind::Shortcut, .number = 9}}));
}

// --- The canvas and the mouse ------------------------------------------------------------------

TEST_P(WindowSystemContract, ThePointerComingOntoTheCanvasIsAnEnter) {
    driver().pointerOnto(kStatusLabel);
    driver().pointerTo(kCanvas, 50, 20);
    EXPECT_EQ(takeEvents(), Events{canvasEvent(Enter, 50, 20, 0)});
}

// Every press, release and move arrives, none merged, in canvas coordinates with the buttons
// then held.
TEST_P(WindowSystemContract, PressesAndMovesArriveInCanvasCoordinatesWithTheButtonsHeld) {
    driver().pointerTo(kCanvas, 50, 20);
    takeEvents();
    driver().press(MouseButton::Left);
    driver().pointerTo(kCanvas, 60, 40);
    driver().pointerTo(kCanvas, 61, 40);
    driver().press(MouseButton::Right);
    driver().pointerTo(kCanvas, 61, 41);
    driver().release(MouseButton::Right);
    driver().pointerTo(kCanvas, 62, 41);
    driver().release(MouseButton::Left);
    EXPECT_EQ(
        takeEvents(),
        (Events{canvasEvent(LeftPress, 50, 20, kLeft), canvasEvent(Move, 60, 40, kLeft),
                canvasEvent(Move, 61, 40, kLeft), canvasEvent(RightPress, 61, 40, kLeft | kRight),
                canvasEvent(Move, 61, 41, kLeft | kRight), canvasEvent(RightRelease, 61, 41, kLeft),
                canvasEvent(Move, 62, 41, kLeft), canvasEvent(LeftRelease, 62, 41, 0)}));
}

// A press tells whether Shift was held; nothing else carries Shift.
TEST_P(WindowSystemContract, APressSaysWhetherShiftWasHeld) {
    driver().pointerTo(kCanvas, 50, 20);
    takeEvents();
    driver().shiftPress(MouseButton::Left);
    driver().pointerTo(kCanvas, 60, 20);
    driver().release(MouseButton::Left);
    driver().shiftPress(MouseButton::Right);
    driver().release(MouseButton::Right);
    driver().press(MouseButton::Left);
    driver().release(MouseButton::Left);
    EXPECT_EQ(
        takeEvents(),
        (Events{canvasEvent(LeftPress, 50, 20, kLeft, true), canvasEvent(Move, 60, 20, kLeft),
                canvasEvent(LeftRelease, 60, 20, 0), canvasEvent(RightPress, 60, 20, kRight, true),
                canvasEvent(RightRelease, 60, 20, 0), canvasEvent(LeftPress, 60, 20, kLeft),
                canvasEvent(LeftRelease, 60, 20, 0)}));
}

// A press tells whether Ctrl was held, and Shift beside it (Shift and Ctrl with a button draw a
// gradient box); moves and releases carry neither.
TEST_P(WindowSystemContract, APressSaysWhetherCtrlWasHeld) {
    driver().pointerTo(kCanvas, 50, 20);
    takeEvents();
    const struct {
        MouseButton button;
        bool shift;
        bool control;
    } presses[] = {{MouseButton::Left, false, true}, {MouseButton::Right, false, true},
                   {MouseButton::Left, true, true},  {MouseButton::Right, true, true},
                   {MouseButton::Left, true, false}, {MouseButton::Left, false, false}};
    for (const auto& [button, shift, control] : presses) {
        SCOPED_TRACE(std::string(button == MouseButton::Left ? "left" : "right") +
                     (shift ? " shift" : "") + (control ? " ctrl" : ""));
        driver().pressWith(button, shift, control);
        driver().pointerTo(kCanvas, 51, 20);
        driver().release(button);
        driver().pointerTo(kCanvas, 50, 20);
        const std::uint32_t held = heldBit(button);
        EXPECT_EQ(
            takeEvents(),
            (Events{canvasEvent(pressType(button), 50, 20, held, shift, control),
                    canvasEvent(Move, 51, 20, held), canvasEvent(*releaseType(button), 51, 20, 0),
                    canvasEvent(Move, 50, 20, 0)}));
    }
}

// The middle button is a press, held like the others; its release brings no event.
TEST_P(WindowSystemContract, TheMiddleButtonPressesAndHoldsThePointer) {
    driver().pointerTo(kCanvas, 30, 40);
    takeEvents();
    driver().press(MouseButton::Middle);
    driver().pointerTo(kCanvas, -5, 40);
    driver().release(MouseButton::Middle);
    driver().pointerTo(kCanvas, 31, 40);
    EXPECT_EQ(takeEvents(),
              (Events{canvasEvent(MiddlePress, 30, 40, kMiddle), canvasEvent(Move, -5, 40, kMiddle),
                      leave(), canvasEvent(Enter, 31, 40, 0)}));
}

// Escape reaches the program while a button is held on the canvas, as a shortcut of its own,
// whatever modifiers are held with it: a user drawing a line holds Shift, a box Shift and Ctrl.
TEST_P(WindowSystemContract, EscapeIsAShortcutAlsoWhileAButtonIsHeld) {
    system().setShortcuts({{kEscapeShortcut, {kEscapeKey}}});
    driver().pointerTo(kCanvas, 20, 20);
    takeEvents();
    for (const KeyChord& escape :
         {kEscapeAlone, KeyChord{kEscapeKey, true, false}, KeyChord{kEscapeKey, false, true},
          KeyChord{kEscapeKey, true, true}}) {
        SCOPED_TRACE(std::string(escape.shift ? "shift " : "") + (escape.control ? "ctrl " : ""));
        driver().pressWith(MouseButton::Left, escape.shift, escape.control);
        driver().pointerTo(kCanvas, 40, 20);
        driver().typeChord(escape);
        EXPECT_EQ(takeEvents(),
                  (Events{canvasEvent(LeftPress, 20, 20, kLeft, escape.shift, escape.control),
                          canvasEvent(Move, 40, 20, kLeft), shortcutEvent(kEscapeShortcut)}));
        driver().pointerTo(kCanvas, 20, 20);
        driver().release(MouseButton::Left);
        EXPECT_EQ(takeEvents(),
                  (Events{canvasEvent(Move, 20, 20, kLeft), canvasEvent(LeftRelease, 20, 20, 0)}));
    }
    // And without a button held, wherever the focus is.
    driver().giveFocus(kModeSelector);
    driver().typeChord({kEscapeKey, true, false});
    driver().typeChord(kEscapeAlone);
    EXPECT_EQ(takeEvents(),
              (Events{shortcutEvent(kEscapeShortcut), shortcutEvent(kEscapeShortcut)}));
}

// Keys without Ctrl ('[' and ']' change the brush's size) answer wherever the focus is and while
// a button is held on the canvas, as shortcuts and as menu items' keys; Ctrl with the same key is
// another key, and a key asked for with Ctrl does not answer without it. An open list keeps them
// (and Escape, which closes it).
TEST_P(WindowSystemContract, KeysWithoutCtrlAnswerWhereverTheFocusIsButNotInAnOpenList) {
    constexpr std::int32_t kSmaller = 60;
    constexpr std::int32_t kLarger = 61;
    constexpr std::int32_t kUndo = 62;
    constexpr std::int32_t kBigger = 70;
    system().setShortcuts({{kSmaller, {'[', false, false}},
                           {kLarger, {']', false, false}},
                           {kUndo, {'Z'}},
                           {kEscapeShortcut, {kEscapeKey}}});
    system().setMenus(
        {kFileMenu, kMarker, Menu{"brush", {{kBigger, "bigger", {'=', false, false}}}}});
    for (const std::int32_t focus : {kScrollArea, kModeSelector, kFirstPicker}) {
        SCOPED_TRACE(focus);
        driver().giveFocus(focus);
        driver().typeChord({'[', false, false});
        driver().typeChord({']', false, false});
        driver().typeChord({'=', false, false});
        driver().typeChord({'[', false, true});  // Ctrl+[ is no key of the program
        driver().typeChord({'Z', false, false});
        driver().typeChord({'Z'});
        EXPECT_EQ(takeEvents(), (Events{shortcutEvent(kSmaller), shortcutEvent(kLarger),
                                        menuEvent(kBigger), shortcutEvent(kUndo)}));
    }
    EXPECT_EQ(system().selection(kModeSelector), 0);
    EXPECT_EQ(system().selection(kFirstPicker), 0);

    driver().pointerTo(kCanvas, 20, 20);
    takeEvents();
    driver().press(MouseButton::Right);
    driver().typeChord({']', false, false});
    EXPECT_EQ(takeEvents(),
              (Events{canvasEvent(RightPress, 20, 20, kRight), shortcutEvent(kLarger)}));
    driver().release(MouseButton::Right);
    driver().pointerOnto(kStatusLabel);
    EXPECT_EQ(takeEvents(), (Events{canvasEvent(RightRelease, 20, 20, 0), leave()}));

    driver().openList(kModeSelector);
    driver().typeChord({'[', false, false});
    driver().typeChord({']', false, false});
    EXPECT_EQ(takeEvents(), Events{});
    driver().typeChord(kEscapeAlone);  // closes the list, and is no shortcut
    EXPECT_EQ(takeEvents(), Events{});
    driver().typeChord({'[', false, false});
    EXPECT_EQ(takeEvents(), Events{shortcutEvent(kSmaller)});
    EXPECT_EQ(system().selection(kModeSelector), 0);
}

// A press holds the pointer: moves beyond the canvas and the release still come, in canvas
// coordinates, until no button is held. Let go outside, coming back is an enter.
TEST_P(WindowSystemContract, APressHoldsThePointerUntilNoButtonIsHeld) {
    driver().pointerTo(kCanvas, 5, 5);
    takeEvents();
    driver().press(MouseButton::Left);
    driver().pointerTo(kCanvas, -10, 40);
    driver().pointerTo(kCanvas, 700, -3);
    driver().release(MouseButton::Left);
    driver().pointerTo(kCanvas, 6, 5);
    EXPECT_EQ(takeEvents(),
              (Events{canvasEvent(LeftPress, 5, 5, kLeft), canvasEvent(Move, -10, 40, kLeft),
                      canvasEvent(Move, 700, -3, kLeft), canvasEvent(LeftRelease, 700, -3, 0),
                      leave(), canvasEvent(Enter, 6, 5, 0)}));
}

// Without a button held every move over the canvas arrives (the program moves the brush's
// outline with them), and the pointer going away is a Leave, wherever it goes: onto another
// control, or beyond the visible part.
TEST_P(WindowSystemContract, MovesWithoutAButtonArriveAndLeavingIsALeave) {
    driver().pointerOnto(kStatusLabel);
    driver().pointerTo(kCanvas, 50, 20);
    driver().pointerTo(kCanvas, 51, 20);
    driver().pointerTo(kCanvas, 60, 33);
    driver().pointerOnto(kFirstPicker);
    driver().pointerOnto(kModeSelector);
    driver().pointerTo(kCanvas, 10, 10);
    driver().pointerToView(kCanvas, 100, driver().pageHeight(kScrollArea) + 30);
    EXPECT_EQ(takeEvents(), (Events{canvasEvent(Enter, 50, 20, 0), canvasEvent(Move, 51, 20, 0),
                                    canvasEvent(Move, 60, 33, 0), leave(),
                                    canvasEvent(Enter, 10, 10, 0), leave()}));
}

TEST_P(WindowSystemContract, TheSecondClickOfADoubleClickIsOneMorePress) {
    driver().pointerTo(kCanvas, 100, 100);
    takeEvents();
    driver().doubleClick(MouseButton::Right);
    EXPECT_EQ(takeEvents(), (Events{canvasEvent(RightPress, 100, 100, kRight),
                                    canvasEvent(RightRelease, 100, 100, 0),
                                    canvasEvent(RightPress, 100, 100, kRight),
                                    canvasEvent(RightRelease, 100, 100, 0)}));
}

TEST_P(WindowSystemContract, CanvasPositionsDoNotDependOnScrolling) {
    driver().typeKey(ScrollKey::PageDown);
    const std::int32_t page = driver().pageHeight(kScrollArea);
    ASSERT_EQ(scrolledAfterInput(), page);
    driver().pointerTo(kCanvas, 30, page + 50);
    takeEvents();
    driver().press(MouseButton::Left);
    driver().release(MouseButton::Left);
    EXPECT_EQ(takeEvents(), (Events{canvasEvent(LeftPress, 30, page + 50, kLeft),
                                    canvasEvent(LeftRelease, 30, page + 50, 0)}));
}

// --- Scrolling ---------------------------------------------------------------------------------

// The list with the keyboard keeps its entry and says nothing.
TEST_P(WindowSystemContract, ScrollKeysMoveTheCanvasWhereverTheFocusIs) {
    driver().giveFocus(kModeSelector);
    const std::int32_t page = driver().pageHeight(kScrollArea);
    driver().typeKey(ScrollKey::End);
    EXPECT_EQ(scrolledAfterInput(), kCanvasHeight - page);
    driver().typeKey(ScrollKey::Home);
    EXPECT_EQ(scrolledAfterInput(), 0);
    driver().typeKey(ScrollKey::PageDown);
    driver().typeKey(ScrollKey::PageDown);
    EXPECT_EQ(scrolledAfterInput(), 2 * page);
    driver().typeKey(ScrollKey::PageUp);
    EXPECT_EQ(scrolledAfterInput(), page);
    EXPECT_EQ(system().selection(kModeSelector), 0);
}

TEST_P(WindowSystemContract, AfterAPressOnTheCanvasTheArrowKeysScrollTenPixels) {
    driver().pointerTo(kCanvas, 5, 5);
    driver().press(MouseButton::Left);
    driver().release(MouseButton::Left);
    takeEvents();
    driver().typeKey(ScrollKey::Down);
    driver().typeKey(ScrollKey::Down);
    EXPECT_EQ(scrolledAfterInput(), 2 * kScrollArrowStep);
    driver().typeKey(ScrollKey::Up);
    EXPECT_EQ(scrolledAfterInput(), kScrollArrowStep);
}

TEST_P(WindowSystemContract, AWheelNotchScrollsThreeRowsAndPartsOfANotchAddUp) {
    driver().pointerTo(kCanvas, 50, 50);
    takeEvents();
    driver().turnWheel(-120);
    EXPECT_EQ(scrolledAfterInput(), 48);
    driver().turnWheel(-240);
    EXPECT_EQ(scrolledAfterInput(), 144);
    driver().turnWheel(120);
    EXPECT_EQ(scrolledAfterInput(), 96);
    driver().turnWheel(-60);
    EXPECT_EQ(scrolledAfterInput(), 120);
    driver().turnWheel(-60);
    EXPECT_EQ(scrolledAfterInput(), 144);
}

// Over a list that does not have the keyboard the wheel scrolls the canvas as over the canvas
// (parts of a notch add up with the canvas's), and the list keeps its entry and says nothing. The
// list with the keyboard takes the wheel as a choice.
TEST_P(WindowSystemContract, TheWheelOverAListWithoutTheKeyboardScrollsTheCanvas) {
    driver().giveFocus(kModeSelector);
    driver().pointerOnto(kFirstPicker);
    driver().turnWheel(-120);
    driver().turnWheel(-120);
    EXPECT_EQ(scrolledAfterInput(), 96);
    driver().pointerOnto(kFirstPicker + 3);
    driver().turnWheel(-60);
    driver().pointerTo(kCanvas, 50, 200);
    driver().turnWheel(-60);
    driver().pointerOnto(kFirstPicker + 1);
    driver().turnWheel(120);
    takeEvents();
    EXPECT_EQ(scrolledAfterInput(), 96);
    driver().giveFocus(kFirstPicker + 1);
    driver().pointerOnto(kModeSelector);
    driver().turnWheel(-120);
    EXPECT_EQ(scrolledAfterInput(), 144);
    for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(system().selection(kFirstPicker + i), 0) << i;
    EXPECT_EQ(system().selection(kModeSelector), 0);

    driver().pointerOnto(kFirstPicker + 1);
    driver().turnWheel(-120);
    EXPECT_EQ(takeEvents(), Events{changed(kFirstPicker + 1)});
    EXPECT_EQ(system().selection(kFirstPicker + 1), 1);
    EXPECT_EQ(driver().scrollPosition(kScrollArea), 144);
}

// A button held after a press on the canvas with the pointer below or above the visible part
// scrolls the view toward the pointer at every tick, by autoScrollStep of its distance beyond the
// edge, faster the farther it is. The pointer stays put on the screen, so the distance stays
// while the view moves. Scrolling brings no event; it stops when the pointer comes back inside
// and when the button is let go.
TEST_P(WindowSystemContract, AButtonHeldBeyondTheVisiblePartScrollsTowardThePointer) {
    const std::int32_t page = driver().pageHeight(kScrollArea);
    driver().tick();
    EXPECT_EQ(scrolledAfterInput(), 0) << "no button held";
    driver().pointerTo(kCanvas, 50, 100);
    takeEvents();
    driver().press(MouseButton::Left);
    driver().pointerTo(kCanvas, 50, page + 19);  // 20 pixels below the bottom row
    EXPECT_EQ(takeEvents(), (Events{canvasEvent(LeftPress, 50, 100, kLeft),
                                    canvasEvent(Move, 50, page + 19, kLeft)}));
    const std::int32_t near = autoScrollStep(page + 19, page);
    ASSERT_GT(near, 0);
    driver().tick();
    EXPECT_EQ(scrolledAfterInput(), near);
    driver().tick();
    EXPECT_EQ(scrolledAfterInput(), 2 * near);

    std::int32_t at = 2 * near;
    driver().pointerTo(kCanvas, 50, at + page + 99);  // 100 below
    const std::int32_t far = autoScrollStep(page + 99, page);
    ASSERT_GT(far, near);
    takeEvents();
    driver().tick();
    EXPECT_EQ(scrolledAfterInput(), at + far);
    at += far;

    driver().pointerTo(kCanvas, 50, at + 10);  // back inside: it stops
    takeEvents();
    driver().tick();
    EXPECT_EQ(scrolledAfterInput(), at);
    driver().pointerTo(kCanvas, 50, at - 6);  // 6 above the top row
    takeEvents();
    const std::int32_t up = autoScrollStep(-6, page);
    ASSERT_LT(up, 0);
    driver().tick();
    EXPECT_EQ(scrolledAfterInput(), at + up);
    at += up;

    // Let go where the pointer still is: 6 above the top row.
    driver().release(MouseButton::Left);
    EXPECT_EQ(takeEvents(), (Events{canvasEvent(LeftRelease, 50, at - 6, 0), leave()}));
    driver().tick();
    EXPECT_EQ(scrolledAfterInput(), at) << "the button let go";
}

// --- Zoom --------------------------------------------------------------------------------------

// At every zoom each canvas pixel is a square of zoom x zoom screen pixels with hard edges, a
// press at a screen point reports the canvas pixel shown there, the scroll ranges grow with the
// zoom, and the scroll area and every control keep their frames.
TEST_P(WindowSystemContract, AZoomedCanvasShowsSquaresAndReportsCanvasCoordinates) {
    std::vector<std::pair<std::int32_t, Rect>> frames;
    for (const std::int32_t number :
         {kScrollArea, kStatusLabel, kPreview, kFirstPicker, kFirstPicker + 3, kModeSelector})
        frames.emplace_back(number, driver().frameOf(number));
    {
        Drawing drawing(canvas_);
        drawing.writePixel(2, 1, 0x0000AB);
        drawing.writePixel(3, 1, 0x12AB34);
    }
    const struct {
        std::int32_t zoom;
        std::int32_t x;  // a point of the visible part, scrolled to the top
        std::int32_t y;
    } cases[] = {{1, 37, 21}, {2, 37, 21}, {3, 37, 21}, {4, 37, 21}, {3, 600, 500}, {2, 0, 0}};
    for (const auto& [zoom, x, y] : cases) {
        SCOPED_TRACE(zoom);
        system().setCanvasZoom(kCanvas, zoom, ZoomAnchor::TopLeft);
        driver().typeKey(ScrollKey::Home);
        takeEvents();
        const Rect view = driver().visiblePart(kScrollArea);
        EXPECT_EQ(view.y, 0);
        EXPECT_EQ(driver().horizontalScrollMaximum(kScrollArea),
                  std::max(0, 640 * zoom - view.width));
        for (std::int32_t sy = 0; sy < 3 * zoom; ++sy) {
            for (std::int32_t sx = 2 * zoom - 1; sx < 4 * zoom + 1; ++sx) {
                const Colour expected = sy / zoom != 1   ? 0u
                                        : sx / zoom == 2 ? 0x0000ABu
                                        : sx / zoom == 3 ? 0x12AB34u
                                                         : 0u;
                EXPECT_EQ(driver().shownColourInView(kCanvas, sx - view.x, sy), expected)
                    << sx << ", " << sy;
            }
        }
        driver().pointerToView(kCanvas, x, y);
        takeEvents();
        driver().press(MouseButton::Left);
        driver().release(MouseButton::Left);
        const std::int32_t cx = (view.x + x) / zoom;
        const std::int32_t cy = y / zoom;
        EXPECT_EQ(takeEvents(), (Events{canvasEvent(LeftPress, cx, cy, kLeft),
                                        canvasEvent(LeftRelease, cx, cy, 0)}));
        driver().typeKey(ScrollKey::End);
        EXPECT_EQ(scrolledAfterInput(), kCanvasHeight * zoom - driver().pageHeight(kScrollArea));
        for (const auto& [number, frame] : frames)
            EXPECT_EQ(driver().frameOf(number), frame) << number;
    }
}

// On a display of any scale each canvas pixel shows as a square of k x k of the display's own
// pixels, k the whole number nearest to the scale times the zoom (at least 1), so that shades
// come out even; a press anywhere on a pixel's square, edges included, reports that pixel.
TEST_P(WindowSystemContract, AtTheDisplaysScaleEachCanvasPixelIsAWholeSquareOfItsOwn) {
    const double scale = driver().displayScale();
    SCOPED_TRACE(scale);
    constexpr Colour kA = 0x0000AB;
    constexpr Colour kB = 0x12AB34;
    constexpr Colour kC = 0xAB5700;
    {
        Drawing drawing(canvas_);
        drawing.writePixel(2, 1, kA);
        drawing.writePixel(3, 1, kB);
        drawing.writePixel(2, 2, kC);
    }
    for (std::int32_t zoom = 1; zoom <= kLargestZoom; ++zoom) {
        SCOPED_TRACE(zoom);
        const std::int32_t k = deviceScale(scale, zoom);
        system().setCanvasZoom(kCanvas, zoom, ZoomAnchor::TopLeft);
        driver().typeKey(ScrollKey::Home);
        takeEvents();
        // The display pixels of each colour, and the rectangle that holds them.
        const Rect looked{0, 0, 5 * k + 2, 4 * k + 2};
        const std::vector<std::optional<Colour>> shown = driver().displayPixels(kCanvas, looked);
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(looked.width * looked.height));
        const auto squareOf = [&](Colour colour) {
            std::int32_t left = looked.width, top = looked.height, right = -1, bottom = -1;
            std::int32_t count = 0;
            for (std::int32_t y = 0; y < looked.height; ++y) {
                for (std::int32_t x = 0; x < looked.width; ++x) {
                    if (shown[static_cast<std::size_t>(y * looked.width + x)] != colour) continue;
                    ++count;
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
            EXPECT_EQ(count, k * k) << "colour " << colour;
            return Rect{left, top, right - left + 1, bottom - top + 1};
        };
        const Rect a = squareOf(kA);
        const Rect b = squareOf(kB);
        const Rect c = squareOf(kC);
        EXPECT_EQ(a.width, k);
        EXPECT_EQ(a.height, k);
        EXPECT_EQ(b, (Rect{a.x + k, a.y, k, k})) << "the next pixel's square, right beside";
        EXPECT_EQ(c, (Rect{a.x, a.y + k, k, k})) << "the one below";
        EXPECT_EQ(a.x, 2 * k);
        EXPECT_EQ(a.y, k);

        const struct {
            std::int32_t x;  // a display pixel
            std::int32_t y;
            std::int32_t canvasX;  // the canvas pixel whose square holds it
            std::int32_t canvasY;
        } presses[] = {{a.x, a.y, 2, 1},
                       {a.x + k - 1, a.y + k - 1, 2, 1},
                       {a.x + k, a.y, 3, 1},
                       {a.x, a.y + k, 2, 2},
                       {a.x - 1, a.y + k - 1, 1, 1},
                       {37 * k + k / 2, 21 * k, 37, 21}};
        for (const auto& [x, y, canvasX, canvasY] : presses) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            driver().pointerToDisplayPixel(kCanvas, x, y);
            takeEvents();
            driver().press(MouseButton::Left);
            driver().release(MouseButton::Left);
            EXPECT_EQ(takeEvents(), (Events{canvasEvent(LeftPress, canvasX, canvasY, kLeft),
                                            canvasEvent(LeftRelease, canvasX, canvasY, 0)}));
        }
    }
}

// Ctrl with the wheel over the canvas brings ZoomIn and ZoomOut, a notch each (parts of a notch
// add up), where the pointer is. Anywhere it scrolls nothing and changes no list's choice; the
// wheel alone scrolls as before.
TEST_P(WindowSystemContract, CtrlWithTheWheelOverTheCanvasZoomsAndScrollsNothing) {
    driver().pointerTo(kCanvas, 50, 60);
    takeEvents();
    driver().turnWheelWithCtrl(120);
    driver().turnWheelWithCtrl(-240);
    driver().turnWheelWithCtrl(60);
    driver().turnWheelWithCtrl(60);
    EXPECT_EQ(takeEvents(),
              (Events{canvasEvent(ZoomIn, 50, 60, 0), canvasEvent(ZoomOut, 50, 60, 0),
                      canvasEvent(ZoomOut, 50, 60, 0), canvasEvent(ZoomIn, 50, 60, 0)}));
    EXPECT_EQ(driver().scrollPosition(kScrollArea), 0);
    driver().pointerOnto(kFirstPicker);
    EXPECT_EQ(takeEvents(), Events{leave()});
    driver().turnWheelWithCtrl(-120);
    EXPECT_EQ(scrolledAfterInput(), 0);
    driver().giveFocus(kFirstPicker + 1);  // the list with the keyboard keeps its choice too
    driver().pointerOnto(kFirstPicker + 1);
    driver().turnWheelWithCtrl(-120);
    EXPECT_EQ(scrolledAfterInput(), 0);
    EXPECT_EQ(system().selection(kFirstPicker + 1), 0);
    driver().pointerTo(kCanvas, 50, 60);
    takeEvents();
    driver().turnWheel(-120);
    EXPECT_EQ(scrolledAfterInput(), 48);
}

// A change of zoom keeps the canvas pixel under the pointer (Pointer) or at the top-left corner
// of the view (TopLeft) where it is on the screen.
TEST_P(WindowSystemContract, AChangeOfZoomKeepsTheAnchorsPixelInPlace) {
    const struct {
        ZoomAnchor anchor;
        std::vector<std::int32_t> zooms;  // from 1
        std::int32_t x;                   // the pointer in the view
        std::int32_t y;
    } cases[] = {{ZoomAnchor::Pointer, {2, 3, 4, 3, 2, 1}, 333, 401},
                 {ZoomAnchor::Pointer, {4, 2}, 7, 15},
                 {ZoomAnchor::Pointer, {3, 4, 2}, 500, 700},
                 {ZoomAnchor::TopLeft, {2, 4, 3, 1}, 100, 100}};
    for (const auto& [anchor, zooms, x, y] : cases) {
        system().setCanvasZoom(kCanvas, 1, ZoomAnchor::TopLeft);
        driver().typeKey(ScrollKey::Home);
        driver().turnWheel(-10 * 120);  // 480 pixels down
        driver().pointerToView(kCanvas, x, y);
        driver().turnWheelWithCtrl(120);  // the pointer's place, as the program hears of it
        takeEvents();
        const std::int32_t keptX = anchor == ZoomAnchor::Pointer ? x : 0;
        const std::int32_t keptY = anchor == ZoomAnchor::Pointer ? y : 0;
        std::int32_t zoom = 1;
        for (const std::int32_t next : zooms) {
            Rect view = driver().visiblePart(kScrollArea);
            const std::int32_t pixelX = (view.x + keptX) / zoom;
            const std::int32_t pixelY = (view.y + keptY) / zoom;
            system().setCanvasZoom(kCanvas, next, anchor);
            zoom = next;
            EXPECT_EQ(scrolledAfterInput(), driver().visiblePart(kScrollArea).y);
            view = driver().visiblePart(kScrollArea);
            EXPECT_EQ((view.x + keptX) / zoom, pixelX) << "to " << zoom;
            EXPECT_EQ((view.y + keptY) / zoom, pixelY) << "to " << zoom;
        }
    }
}

// The keys of the zoom are shortcuts like the letters.
TEST_P(WindowSystemContract, ZoomKeysAreShortcuts) {
    system().setShortcuts({{1, {'='}}, {2, {'+'}}, {3, {'-'}}, {4, {'0'}}, {5, {'Z'}}});
    driver().giveFocus(kModeSelector);
    for (const char key : {'=', '+', '-', '0', 'Z'}) driver().typeChord({key});
    EXPECT_EQ(takeEvents(), (Events{Event{.kind = EventKind::Shortcut, .number = 1},
                                    Event{.kind = EventKind::Shortcut, .number = 2},
                                    Event{.kind = EventKind::Shortcut, .number = 3},
                                    Event{.kind = EventKind::Shortcut, .number = 4},
                                    Event{.kind = EventKind::Shortcut, .number = 5}}));
    EXPECT_EQ(system().selection(kModeSelector), 0);
}

// At 4x a button held below the visible part scrolls toward the pointer as at 1x, and the moves
// there report the canvas pixel under the pointer.
TEST_P(WindowSystemContract, AButtonHeldBeyondTheVisiblePartScrollsAtFourTimes) {
    system().setCanvasZoom(kCanvas, 4, ZoomAnchor::TopLeft);
    takeEvents();
    const std::int32_t page = driver().pageHeight(kScrollArea);
    driver().pointerToView(kCanvas, 100, 100);
    takeEvents();
    driver().press(MouseButton::Left);
    driver().pointerToView(kCanvas, 100, page + 39);  // 40 pixels below the bottom row
    EXPECT_EQ(takeEvents(), (Events{canvasEvent(LeftPress, 25, 25, kLeft),
                                    canvasEvent(Move, 25, (page + 39) / 4, kLeft)}));
    const std::int32_t step = autoScrollStep(page + 39, page);
    driver().tick();
    driver().tick();
    EXPECT_EQ(scrolledAfterInput(), 2 * step);
    driver().pointerToView(kCanvas, 101, page + 39);
    driver().release(MouseButton::Left);
    const std::int32_t y = (2 * step + page + 39) / 4;
    EXPECT_EQ(takeEvents(), (Events{canvasEvent(Move, 25, y, kLeft),
                                    canvasEvent(LeftRelease, 25, y, 0), leave()}));
}

// --- Lists -------------------------------------------------------------------------------------

TEST_P(WindowSystemContract, AUsersChoiceIsReportedAndTheProgramsOwnIsNot) {
    system().setSelection(kFirstPicker + 1, 8);
    EXPECT_EQ(system().selection(kFirstPicker + 1), 8);
    driver().giveFocus(kFirstPicker + 1);
    driver().typeKey(ScrollKey::Down);
    EXPECT_EQ(takeEvents(), Events{changed(kFirstPicker + 1)});
    EXPECT_EQ(system().selection(kFirstPicker + 1), 9);
    EXPECT_EQ(system().selection(kFirstPicker), 0);
}

// Each control carries the name a screen reader says for it, and each list item its own: an
// image item the name it was given, a text item its text unless it was given another.
TEST_P(WindowSystemContract, ControlsAndListItemsCarryTheNamesScreenReadersSay) {
    const std::pair<std::int32_t, std::string> names[] = {{kScrollArea, "canvas"},
                                                          {kCanvas, "canvas"},
                                                          {kPreview, "preview"},
                                                          {kFirstPicker + 2, "colour 3"},
                                                          {kModeSelector, "mode"}};
    for (const auto& [number, name] : names) system().setAccessibleName(number, name);
    system().setAccessibleName(kStatusLabel, "status");
    for (const auto& [number, name] : names) EXPECT_EQ(driver().accessibleName(number), name);
    EXPECT_EQ(driver().labelText(kStatusLabel), "init") << "a label still shows its text";

    system().appendItem(kFirstPicker + 2, "", &swatch_, "light magenta");
    system().appendItem(kModeSelector, "third", nullptr, "called so");
    takeEvents();
    EXPECT_EQ(driver().itemName(kFirstPicker + 2, 16), "light magenta");
    EXPECT_EQ(driver().itemName(kFirstPicker + 2, 0), "");
    EXPECT_EQ(driver().itemName(kModeSelector, 1), "darken");
    EXPECT_EQ(driver().itemName(kModeSelector, 2), "called so");
    EXPECT_EQ(system().selection(kFirstPicker + 2), 0) << "appending leaves the choice";
}

// --- What the controls show --------------------------------------------------------------------

TEST_P(WindowSystemContract, TheLabelShowsTheTextSet) {
    EXPECT_EQ(driver().labelText(kStatusLabel), "init");
    system().setLabelText(kStatusLabel, "12 345");
    EXPECT_EQ(driver().labelText(kStatusLabel), "12 345");
}

// The canvas shows its surface's own pixels, with their colours as they are, each a square of
// zoom x zoom screen pixels; a drawing that ends repaints what it changed, zoomed, and nothing
// else is painted again.
TEST_P(WindowSystemContract, TheCanvasShowsWhatADrawingChangedAndOnlyThat) {
    // Far down the canvas is out of sight.
    EXPECT_EQ(driver().shownColour(kCanvas, 10, 15000), std::nullopt);
    for (const std::int32_t zoom : {1, 4}) {
        SCOPED_TRACE(zoom);
        system().setCanvasZoom(kCanvas, zoom, ZoomAnchor::TopLeft);
        Drawing(canvas_).fillRect({0, 0, 128, 128}, 0);
        takeEvents();
        // The first or the last screen pixel of a canvas pixel's square.
        const auto shownAt = [&](std::int32_t x, std::int32_t y, bool last = false) {
            const std::int32_t corner = last ? zoom - 1 : 0;
            return driver().shownColourInView(kCanvas, x * zoom + corner, y * zoom + corner);
        };
        canvas_.row(100)[100] = 0xABABAB;  // behind the window system's back: not shown
        {
            Drawing drawing(canvas_);
            drawing.fillRect({8, 16, 8, 16}, 0x0000AB);  // dark red
            drawing.writePixel(9, 17, 0x12AB34);         // red 0x34, green 0xAB, blue 0x12
        }
        takeEvents();
        EXPECT_EQ(shownAt(10, 20), 0x0000ABu);
        EXPECT_EQ(shownAt(15, 31, true), 0x0000ABu);
        EXPECT_EQ(shownAt(9, 17), 0x12AB34u);
        EXPECT_EQ(shownAt(9, 17, true), 0x12AB34u);
        EXPECT_EQ(shownAt(7, 16, true), 0u);
        EXPECT_EQ(shownAt(16, 16), 0u);
        EXPECT_EQ(shownAt(100, 100), 0u);
        Drawing(canvas_).markChanged({100, 100, 1, 1});
        takeEvents();
        EXPECT_EQ(shownAt(100, 100), 0xABABABu);
        EXPECT_EQ(shownAt(100, 100, true), 0xABABABu);
        EXPECT_EQ(shownAt(101, 100), 0u);
    }
}

// The brush's outline: a white line along the rectangle's edge and a black one within it, each
// one screen pixel wide at every zoom, on top of the canvas's pixels and never in the surface;
// the pixels beside it show the surface, a drawing beneath it leaves it on top, and moving or
// hiding it shows the surface where it was.
TEST_P(WindowSystemContract, TheOutlineShowsOnTopAndLeavesTheSurfaceAlone) {
    const auto pattern = [](std::int32_t x, std::int32_t y) -> Colour {
        return (x + y) % 2 == 0 ? 0x0000AAu : 0x55FF55u;
    };
    {
        Drawing drawing(canvas_);
        for (std::int32_t y = 0; y < 120; ++y)
            for (std::int32_t x = 0; x < 120; ++x) drawing.writePixel(x, y, pattern(x, y));
    }
    const std::vector<Colour> before(canvas_.pixels.get(),
                                     canvas_.pixels.get() + canvas_.pixelCount());
    for (const std::int32_t zoom : {1, 3}) {
        SCOPED_TRACE(zoom);
        system().setCanvasZoom(kCanvas, zoom, ZoomAnchor::TopLeft);
        driver().typeKey(ScrollKey::Home);
        takeEvents();
        // What the screen shows at (x, y) of the canvas in screen pixels, and what the surface
        // alone would show there.
        const auto shown = [&](std::int32_t x, std::int32_t y) {
            return driver().shownColourInView(kCanvas, x - driver().visiblePart(kScrollArea).x, y);
        };
        const auto surface = [&](std::int32_t x, std::int32_t y) {
            return pattern(x / zoom, y / zoom);
        };
        const auto expectOutline = [&](const Rect& r, const char* what) {
            SCOPED_TRACE(what);
            const Rect z{r.x * zoom, r.y * zoom, r.width * zoom, r.height * zoom};
            const std::int32_t right = z.x + z.width - 1;
            const std::int32_t bottom = z.y + z.height - 1;
            const std::int32_t midX = z.x + z.width / 2;
            const std::int32_t midY = z.y + z.height / 2;
            const std::pair<std::int32_t, std::int32_t> white[] = {
                {z.x, z.y},  {right, z.y},   {z.x, bottom}, {right, bottom},
                {midX, z.y}, {midX, bottom}, {z.x, midY},   {right, midY}};
            for (const auto& [x, y] : white) EXPECT_EQ(shown(x, y), 0xFFFFFFu) << x << ", " << y;
            const std::pair<std::int32_t, std::int32_t> black[] = {
                {z.x + 1, z.y + 1}, {right - 1, bottom - 1}, {midX, z.y + 1},
                {midX, bottom - 1}, {z.x + 1, midY},         {right - 1, midY}};
            for (const auto& [x, y] : black) EXPECT_EQ(shown(x, y), 0u) << x << ", " << y;
            const std::pair<std::int32_t, std::int32_t> beside[] = {
                {z.x - 1, z.y},  {right + 1, midY}, {midX, z.y - 1}, {midX, bottom + 1},
                {z.x + 2, midY}, {midX, z.y + 2},   {midX, midY}};
            for (const auto& [x, y] : beside)
                EXPECT_EQ(shown(x, y), surface(x, y)) << x << ", " << y;
        };
        const auto expectNoOutline = [&](const Rect& r, const char* what) {
            SCOPED_TRACE(what);
            for (std::int32_t y = r.y * zoom - 1; y < (r.y + r.height) * zoom + 1; ++y) {
                for (const std::int32_t x :
                     {r.x * zoom, r.x * zoom + 1, (r.x + r.width) * zoom - 1})
                    EXPECT_EQ(shown(x, y), surface(x, y)) << x << ", " << y;
            }
        };
        const Rect first{16, 32, 24, 48};
        system().setCanvasOutline(kCanvas, first);
        takeEvents();
        expectOutline(first, "shown");
        // A drawing under the outline repaints its pixels; the outline stays on top.
        Drawing(canvas_).markChanged({10, 30, 40, 40});
        takeEvents();
        expectOutline(first, "after a drawing beneath it");
        const Rect second{40, 48, 8, 16};  // a move to beside the first
        system().setCanvasOutline(kCanvas, second);
        takeEvents();
        expectOutline(second, "moved");
        expectNoOutline(first, "where it was");
        system().setCanvasOutline(kCanvas, Rect{});
        takeEvents();
        expectNoOutline(second, "hidden");
        EXPECT_TRUE(std::equal(before.begin(), before.end(), canvas_.pixels.get()))
            << "the surface is as the program drew it";
    }
}

// A picture over the canvas: each pixel it covers shows, per channel, halfway between the
// canvas's and the picture's (rounded down), zoomed and scrolled with the canvas; below and
// right of the picture the canvas shows alone. Drawings beneath keep it over them, the outline
// stays on top, and the surface never takes it in.
TEST_P(WindowSystemContract, TheOverlayShowsHalfwayOverTheCanvasAndLeavesTheSurfaceAlone) {
    const auto canvasAt = [](std::int32_t x, std::int32_t y) -> Colour {
        return (x + y) % 2 == 0 ? 0x0000ABu : 0x55FF56u;
    };
    const auto pictureAt = [](std::int32_t x, std::int32_t y) -> Colour {
        return (x / 4 + y / 4) % 2 == 0 ? 0x3311FFu : 0xFE0001u;
    };
    // Per channel, the two halfway, rounded down.
    const auto blend = [](Colour a, Colour b) {
        Colour mixed = 0;
        for (const int shift : {0, 8, 16})
            mixed |= (((a >> shift & 0xFFu) + (b >> shift & 0xFFu)) / 2) << shift;
        return mixed;
    };
    // Taller than a page, narrower than the canvas.
    constexpr std::int32_t kPictureWidth = 600;
    constexpr std::int32_t kPictureHeight = 2000;
    Surface picture = makeSurface(kPictureWidth, kPictureHeight);
    for (std::int32_t y = 0; y < kPictureHeight; ++y)
        for (std::int32_t x = 0; x < kPictureWidth; ++x) picture.row(y)[x] = pictureAt(x, y);
    for (std::int32_t y = 0; y < kCanvasHeight; ++y)
        for (std::int32_t x = 0; x < 640; ++x) canvas_.row(y)[x] = canvasAt(x, y);
    Drawing(canvas_).markChanged({0, 0, 640, kCanvasHeight});
    const std::vector<Colour> before(canvas_.pixels.get(),
                                     canvas_.pixels.get() + canvas_.pixelCount());
    system().setCanvasOverlay(kCanvas, &picture);
    for (const std::int32_t zoom : {1, 3}) {
        SCOPED_TRACE(zoom);
        system().setCanvasZoom(kCanvas, zoom, ZoomAnchor::TopLeft);
        driver().typeKey(ScrollKey::Home);
        takeEvents();
        // The first and the last screen pixel of canvas pixel (x, y)'s square, as the view
        // shows it scrolled by `top` screen pixels.
        const auto expectShown = [&](std::int32_t x, std::int32_t y, std::int32_t top,
                                     Colour expected) {
            const Rect view = driver().visiblePart(kScrollArea);
            for (const std::int32_t corner : {0, zoom - 1}) {
                EXPECT_EQ(driver().shownColourInView(kCanvas, x * zoom + corner - view.x,
                                                     y * zoom + corner - top),
                          expected)
                    << x << ", " << y;
            }
        };
        const auto expectBlended = [&](std::int32_t x, std::int32_t y, std::int32_t top = 0) {
            expectShown(x, y, top, blend(canvasAt(x, y), pictureAt(x, y)));
        };
        for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {5, 2}, {40, 77}, {199, 150}})
            expectBlended(x, y);
        if (zoom == 1) {
            expectBlended(kPictureWidth - 1, 10);
            expectShown(kPictureWidth, 10, 0, canvasAt(kPictureWidth, 10));  // right of it
            expectShown(639, 11, 0, canvasAt(639, 11));
        }

        // A drawing beneath shows through it, blended.
        {
            Drawing drawing(canvas_);
            drawing.fillRect({8, 8, 4, 4}, 0xFFFFFF);
        }
        takeEvents();
        expectShown(9, 9, 0, blend(0xFFFFFF, pictureAt(9, 9)));
        expectBlended(12, 9);
        {
            Drawing drawing(canvas_);
            for (std::int32_t y = 8; y < 12; ++y)
                for (std::int32_t x = 8; x < 12; ++x) drawing.writePixel(x, y, canvasAt(x, y));
        }
        takeEvents();
        expectBlended(9, 9);

        // The outline lies over it.
        system().setCanvasOutline(kCanvas, Rect{16, 32, 24, 48});
        takeEvents();
        const Rect view = driver().visiblePart(kScrollArea);
        EXPECT_EQ(driver().shownColourInView(kCanvas, 16 * zoom - view.x, 40 * zoom), 0xFFFFFFu);
        EXPECT_EQ(driver().shownColourInView(kCanvas, 16 * zoom + 1 - view.x, 40 * zoom), 0u);
        expectBlended(20, 40);
        system().setCanvasOutline(kCanvas, Rect{});
        takeEvents();

        // Scrolled: the rows the view shows now are blended, and below the picture the canvas
        // shows alone.
        driver().typeKey(ScrollKey::PageDown);
        driver().typeKey(ScrollKey::PageDown);
        const std::int32_t top = scrolledAfterInput();
        ASSERT_GT(top, 0);
        const std::int32_t row = top / zoom + 5;
        expectBlended(3, row, top);
        expectBlended(101, row + 20, top);
        if (zoom == 1) {  // the picture's last row is in sight two pages down
            ASSERT_LT(kPictureHeight - top, driver().pageHeight(kScrollArea));
            expectBlended(3, kPictureHeight - 1, top);
            expectShown(3, kPictureHeight, top, canvasAt(3, kPictureHeight));
        }
        driver().typeKey(ScrollKey::End);
        const std::int32_t bottom = scrolledAfterInput();
        expectShown(3, bottom / zoom + 5, bottom, canvasAt(3, bottom / zoom + 5));
    }

    // The picture's pixels changed and set again show at once; hidden, the canvas shows alone.
    system().setCanvasZoom(kCanvas, 1, ZoomAnchor::TopLeft);
    driver().typeKey(ScrollKey::Home);
    picture.row(2)[3] = 0x808080;
    system().setCanvasOverlay(kCanvas, &picture);
    takeEvents();
    EXPECT_EQ(driver().shownColourInView(kCanvas, 3 - driver().visiblePart(kScrollArea).x, 2),
              blend(canvasAt(3, 2), 0x808080));
    system().setCanvasOverlay(kCanvas, nullptr);
    takeEvents();
    for (const auto& [x, y] : {std::pair{0, 0}, {3, 2}, {40, 77}}) {
        EXPECT_EQ(driver().shownColourInView(kCanvas, x - driver().visiblePart(kScrollArea).x, y),
                  canvasAt(x, y));
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), canvas_.pixels.get()))
        << "the surface is as the program drew it";
}

TEST_P(WindowSystemContract, AnImageDisplayShowsTheImagesPixelsEachTimeItIsSet) {
    EXPECT_EQ(driver().shownColour(kPreview, 95, 15), 0x575757u);
    Drawing(strip_).writePixel(95, 15, 0xFF5757);
    system().setImage(kPreview, strip_);
    takeEvents();
    EXPECT_EQ(driver().shownColour(kPreview, 95, 15), 0xFF5757u);
    EXPECT_EQ(driver().shownColour(kPreview, 0, 0), 0x575757u);
}

}  // namespace telvar
