// The pieces every backend shares: the event queue, the mouse rules of a canvas that gets bare
// moves, scrolling, and the file-name rule of the requesters.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/common/event_queue.h"
#include "platform/common/file_names.h"
#include "platform/common/keys.h"
#include "platform/common/mouse.h"
#include "platform/common/outline.h"
#include "platform/common/scrolling.h"
#include "platform/common/zoom.h"

namespace telvar {
namespace {

std::vector<ControlEventType> takeTypes(EventQueue& queue) {
    std::vector<ControlEventType> types;
    while (!queue.empty()) types.push_back(queue.pop().type);
    return types;
}

TEST(EventQueue, HandsOutEventsOldestFirstThenNothing) {
    EventQueue queue;
    queue.push(Event{.kind = EventKind::Menu, .number = 1});
    queue.push(Event{.kind = EventKind::Shortcut, .number = 2});
    EXPECT_EQ(queue.pop().number, 1);
    EXPECT_EQ(queue.pop().kind, EventKind::Shortcut);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.pop().kind, EventKind::Nothing);
}

TEST(Mouse, ToolkitFlagsBecomeHeldBitsAndButtons) {
    // A toolkit whose flags are 4 (left), 1 (right) and 8 (middle), with 2 for a button the
    // program ignores.
    constexpr std::array<unsigned, kMouseButtonCount> flags{4u, 1u, 8u};
    EXPECT_EQ(heldButtons(4u | 2u, flags), kLeftButtonHeld);
    EXPECT_EQ(heldButtons(5u, flags), kLeftButtonHeld | kRightButtonHeld);
    EXPECT_EQ(heldButtons(8u | 1u, flags), kMiddleButtonHeld | kRightButtonHeld);
    EXPECT_EQ(heldButtons(2u, flags), 0u);
    EXPECT_EQ(mouseButton(1u, flags), MouseButton::Right);
    EXPECT_EQ(mouseButton(8u, flags), MouseButton::Middle);
    EXPECT_EQ(mouseButton(2u, flags), std::nullopt);
}

// The first move of a pointer coming in is an enter; a press holds the pointer, so moves away
// from the canvas are moves; let go outside, a leave follows the release and coming back is an
// enter again. Left and right releases are events, the middle one's is not.
TEST(Mouse, CanvasPointerEntersMovesAndHoldsWhilePressed) {
    EventQueue queue;
    CanvasPointer pointer(queue, 4);
    using enum ControlEventType;
    EXPECT_TRUE(pointer.move(5, 5, 0, false));
    EXPECT_FALSE(pointer.move(6, 5, 0, false));
    pointer.press(MouseButton::Left, 6, 5, kLeftButtonHeld, false, false);
    EXPECT_FALSE(pointer.move(-10, 5, kLeftButtonHeld, true));
    EXPECT_FALSE(pointer.release(MouseButton::Left, -10, 5, 0, false));
    EXPECT_TRUE(pointer.move(3, 3, 0, false));
    EXPECT_EQ(takeTypes(queue),
              (std::vector{Enter, Move, LeftPress, Move, LeftRelease, Leave, Enter}));

    // Let go over the canvas, the pointer is still in; Shift and Ctrl come with the press.
    pointer.press(MouseButton::Right, 3, 3, kRightButtonHeld, true, false);
    EXPECT_TRUE(queue.pop().shift);
    EXPECT_TRUE(pointer.release(MouseButton::Right, 3, 3, 0, true));
    EXPECT_EQ(takeTypes(queue), (std::vector{RightRelease}));
    pointer.press(MouseButton::Left, 3, 3, kLeftButtonHeld, false, true);
    EXPECT_EQ(queue.pop(), canvasEvent(4, LeftPress, 3, 3, kLeftButtonHeld, false, true));
    EXPECT_TRUE(pointer.release(MouseButton::Left, 3, 3, 0, true));
    pointer.press(MouseButton::Middle, 3, 3, kMiddleButtonHeld, false, false);
    EXPECT_TRUE(pointer.release(MouseButton::Middle, 3, 3, 0, true));
    EXPECT_FALSE(pointer.move(4, 3, 0, false));
    EXPECT_EQ(takeTypes(queue), (std::vector{LeftRelease, MiddlePress, Move}));

    // Going out is one leave, however often the toolkit says so; a pointer never in brings none.
    pointer.leave();
    pointer.leave();
    EXPECT_EQ(takeTypes(queue), (std::vector{Leave}));
}

TEST(Scrolling, EveryActionStaysWithinTheRange) {
    struct Case {
        ScrollAction action;
        std::int32_t from;
        std::int32_t to;
    };
    // 100 pixels visible, 1000 the last position.
    for (const Case& c :
         {Case{ScrollAction::ToTop, 500, 0}, Case{ScrollAction::ToBottom, 5, 1000},
          Case{ScrollAction::PageDown, 500, 600}, Case{ScrollAction::PageDown, 950, 1000},
          Case{ScrollAction::PageUp, 500, 400}, Case{ScrollAction::PageUp, 50, 0},
          Case{ScrollAction::StepDown, 500, 510}, Case{ScrollAction::StepDown, 995, 1000},
          Case{ScrollAction::StepUp, 5, 0}}) {
        EXPECT_EQ(scrolledTo(c.action, c.from, 100, 1000), c.to)
            << static_cast<int>(c.action) << " from " << c.from;
    }
    // Contents smaller than the view do not scroll.
    EXPECT_EQ(scrolledTo(ScrollAction::ToBottom, 0, 100, -20), 0);
}

TEST(Scrolling, KeysAndTheirActions) {
    EXPECT_EQ(scrollKeyBinding(ScrollKey::End).action, ScrollAction::ToBottom);
    EXPECT_TRUE(scrollKeyBinding(ScrollKey::PageUp).anyFocus);
    EXPECT_EQ(scrollKeyBinding(ScrollKey::Down).action, ScrollAction::StepDown);
    EXPECT_FALSE(scrollKeyBinding(ScrollKey::Down).anyFocus);
}

TEST(Scrolling, AWheelNotchMovesThreeRowsAndPartsAddUp) {
    WheelScroll wheel;
    EXPECT_EQ(wheel.pixelsFor(-kWheelNotch), 48);  // turned towards the user: down
    EXPECT_EQ(wheel.pixelsFor(2 * kWheelNotch), -96);
    EXPECT_EQ(wheel.pixelsFor(-60), 24);
    // A fine-grained wheel: 48 turns of 5 units make two notches.
    std::int32_t moved = 0;
    for (int i = 0; i < 48; ++i) moved += wheel.pixelsFor(-5);
    EXPECT_EQ(moved, 96);
    EXPECT_EQ(wheel.pixelsFor(-1), 0);  // 0.4 of a pixel waits for more
    EXPECT_EQ(wheel.pixelsFor(-2), 1);
}

// 100 pixels visible: rows 0 to 99 are inside.
TEST(Scrolling, TheViewMovesTowardAPointerBeyondItsEdgeFasterTheFartherItIs) {
    struct Case {
        std::int32_t y;
        std::int32_t step;
    };
    for (const Case& c : {Case{0, 0}, Case{99, 0}, Case{100, 1}, Case{101, 1}, Case{102, 2},
                          Case{119, 10}, Case{226, 64}, Case{5000, kAutoScrollMaxStep},
                          Case{-1, -1}, Case{-20, -10}, Case{-127, -64}, Case{-5000, -64}}) {
        EXPECT_EQ(autoScrollStep(c.y, 100), c.step) << "at " << c.y;
    }
}

TEST(FileNames, AWildcardMakesAFilterNotAName) {
    EXPECT_TRUE(hasWildcard("*.ast"));
    EXPECT_TRUE(hasWildcard("art?.ans"));
    EXPECT_FALSE(hasWildcard("art.ast"));
    EXPECT_FALSE(hasWildcard(""));
}

// A zoomed coordinate's canvas pixel rounds toward minus infinity, so that a pointer held left of
// the canvas is on a negative pixel; the scroll after a change of zoom keeps the pixel at a point
// of the view, at every zoom, point and scroll position.
TEST(Zoom, CanvasPixelsOfScreenPointsAndTheScrollThatKeepsOne) {
    const std::array<std::array<std::int32_t, 3>, 7> pixels{
        {{0, 1, 0}, {7, 4, 1}, {8, 4, 2}, {-1, 4, -1}, {-4, 4, -1}, {-5, 4, -2}, {-1, 1, -1}}};
    for (const auto& [coordinate, zoom, pixel] : pixels)
        EXPECT_EQ(unzoomed(coordinate, zoom), pixel) << coordinate << " at " << zoom;
    for (std::int32_t before = 1; before <= kLargestZoom; ++before) {
        for (std::int32_t after = 1; after <= kLargestZoom; ++after) {
            for (std::int32_t view = 0; view < 12; ++view) {
                for (std::int32_t scroll = 0; scroll < 40; ++scroll) {
                    const std::int32_t kept = scrollKeeping(view, scroll, before, after);
                    ASSERT_EQ(unzoomed(view + kept, after), unzoomed(view + scroll, before))
                        << view << " " << scroll << " " << before << " to " << after;
                }
            }
        }
    }
    EXPECT_EQ(validZoom(0), 1);
    EXPECT_EQ(validZoom(5), kLargestZoom);
}

// A canvas pixel's side in the display's pixels: the whole number nearest to the display's
// scale times the zoom, never less than one.
TEST(Zoom, ACanvasPixelIsTheNearestWholeNumberOfDisplayPixels) {
    const struct {
        double scale;
        std::int32_t zoom;
        std::int32_t side;
    } cases[] = {{1, 1, 1},    {1, 4, 4},   {1.25, 1, 1}, {1.25, 2, 3}, {1.25, 3, 4},
                 {1.25, 4, 5}, {1.5, 1, 2}, {1.5, 2, 3},  {1.5, 3, 5},  {1.5, 4, 6},
                 {1.75, 1, 2}, {2, 3, 6},   {0.5, 1, 1},  {0.4, 1, 1},  {0.75, 3, 2}};
    for (const auto& [scale, zoom, side] : cases)
        EXPECT_EQ(deviceScale(scale, zoom), side) << scale << " x " << zoom;
}

TEST(Zoom, CtrlWithTheWheelCountsWholeNotches) {
    WheelNotches wheel;
    EXPECT_EQ(wheel.notchesFor(60), 0);
    EXPECT_EQ(wheel.notchesFor(60), 1);
    EXPECT_EQ(wheel.notchesFor(-240), -2);
    EXPECT_EQ(wheel.notchesFor(30), 0);
    EXPECT_EQ(wheel.notchesFor(-30), 0);
    EXPECT_EQ(wheel.notchesFor(360), 3);
    EXPECT_EQ(zoomEventType(1), ControlEventType::ZoomIn);
    EXPECT_EQ(zoomEventType(-1), ControlEventType::ZoomOut);
}

// Every screen pixel of a small rectangle, drawn as the backends draw it from the lines: the
// white frame along its edge, the black one within, nothing else, and every part inside the
// strips a change repaints.
TEST(Outline, TheLinesFrameTheRectangleTwoPixelsDeep) {
    const auto drawn = [](const Rect& zoomed) {
        std::vector<std::string> rows(10, std::string(10, '.'));
        const OutlineLines lines = outlineLines(zoomed);
        const auto paint = [&](const std::array<Rect, 4>& parts, char mark) {
            for (const Rect& part : parts)
                for (std::int32_t y = part.y; y < part.y + part.height; ++y)
                    for (std::int32_t x = part.x; x < part.x + part.width; ++x) {
                        EXPECT_EQ(rows[y][x], '.') << "drawn twice at " << x << ", " << y;
                        rows[y][x] = mark;
                    }
        };
        paint(lines.outer, 'W');
        paint(lines.inner, 'B');
        for (std::int32_t y = 0; y < 10; ++y) {
            for (std::int32_t x = 0; x < 10; ++x) {
                const std::optional<Colour> colour = outlineColourAt(zoomed, x, y);
                EXPECT_EQ(colour, rows[y][x] == 'W'   ? std::optional<Colour>(kOutlineOuterColour)
                                  : rows[y][x] == 'B' ? std::optional<Colour>(kOutlineInnerColour)
                                                      : std::nullopt);
                bool repainted = false;
                for (const Rect& strip : outlineStrips(zoomed)) repainted |= contains(strip, x, y);
                if (rows[y][x] != '.') {
                    EXPECT_TRUE(repainted) << x << ", " << y;
                }
            }
        }
        return rows;
    };
    using Rows = std::vector<std::string>;
    const Rows big = drawn(zoomedOutline({1, 1, 3, 2}, 2));  // 6 x 4 screen pixels at (2, 2)
    EXPECT_EQ(
        Rows(big.begin() + 1, big.begin() + 7),
        (Rows{"..........", "..WWWWWW..", "..WBBBBW..", "..WBBBBW..", "..WWWWWW..", ".........."}));
    const Rows thin = drawn({1, 1, 2, 1});
    EXPECT_EQ(Rows(thin.begin(), thin.begin() + 3),
              (Rows{"..........", ".WW.......", ".........."}));
    const Rows narrow = drawn({1, 1, 3, 4});
    EXPECT_EQ(
        Rows(narrow.begin(), narrow.begin() + 6),
        (Rows{"..........", ".WWW......", ".WBW......", ".WBW......", ".WWW......", ".........."}));
    EXPECT_EQ(drawn({}), Rows(10, std::string(10, '.')));
    EXPECT_EQ(zoomedOutline({5, 6, 0, 3}, 4), Rect{});
    // A change repaints two pixels deep along the edge, not the inside.
    bool inside = false;
    for (const Rect& strip : outlineStrips({0, 0, 40, 40})) inside |= contains(strip, 20, 20);
    EXPECT_FALSE(inside);
}

// Escape answers with Shift and Ctrl in any combination; every other key only as it is asked.
TEST(Keys, EscapeAnswersWhateverModifiersAndOtherKeysExactly) {
    const struct {
        KeyChord key;
        KeyChord typed;
        bool answers;
    } cases[] = {{{kEscapeKey}, {kEscapeKey, false, false}, true},
                 {{kEscapeKey, false, false}, {kEscapeKey, true, false}, true},
                 {{kEscapeKey}, {kEscapeKey, true, true}, true},
                 {{kEscapeKey}, {kEscapeKey, false, true}, true},
                 {{'Z'}, {'Z', false, true}, true},
                 {{'Z'}, {'Z', true, true}, false},
                 {{'Z'}, {'Z', false, false}, false},
                 {{'[', false, false}, {'[', false, false}, true},
                 {{'[', false, false}, {'[', false, true}, false},
                 {{'[', false, false}, {']', false, false}, false},
                 {{'a'}, {'a'}, false},  // no key of a KeyChord
                 {{}, {}, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(answers(c.key, c.typed), c.answers)
            << c.key.character << c.key.shift << c.key.control << " typed " << c.typed.character
            << c.typed.shift << c.typed.control;
    }
    EXPECT_EQ(chordsAnswering({kEscapeKey}).size(), 4u);
    for (const KeyChord& chord : chordsAnswering({kEscapeKey}))
        EXPECT_TRUE(answers({kEscapeKey}, chord));
    EXPECT_EQ(chordsAnswering({']', true, false}).size(), 1u);
    EXPECT_TRUE(chordsAnswering({'a'}).empty());
}

}  // namespace
}  // namespace telvar
