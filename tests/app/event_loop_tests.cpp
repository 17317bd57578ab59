/*
 * Checks which events end the event loop and what becomes of input queued behind them. Single
 * events go through send, which returns true when the loop is to end; the longer tests queue input
 * on the fixture's window system, run runEventLoop to its exit code and read cell levels to see
 * which presses were handled.
 */
#include <gtest/gtest.h>

#include "app_fixture.h"

namespace telvar {
namespace {

using testing_support::menuEvent;

using EventLoop = testing_support::AppFixture;

TEST_F(EventLoop, QuitAndCloseEndTheLoopOtherMenuNumbersDoNothing) {
    EXPECT_FALSE(send(menuEvent(99)));
    EXPECT_FALSE(send(menuEvent(-1)));
    EXPECT_FALSE(send({}));
    EXPECT_FALSE(state.quit);
    EXPECT_TRUE(send({EventKind::CloseRequest}));
    EXPECT_TRUE(send(menuEvent(kMenuQuit)));
    EXPECT_TRUE(state.quit);
    EXPECT_TRUE(requesters.messages.empty());
}

// The loop waits for the user, handles each event as it comes and stops right after "quit",
// exit code 0; what came after "quit" is left waiting.
TEST_F(EventLoop, WaitsForEachEventAndStopsRightAfterQuit) {
    windows.whenWaiting([this] {
        windows.pointerTo(kCanvas, 4, 4);
        windows.press(MouseButton::Left);
        windows.release(MouseButton::Left);
    });
    windows.whenWaiting([this] {
        windows.chooseMenuEntry(kMenuQuit);
        // This press aims at cell (1, 0), so a loop that ran on past the quit would raise that
        // cell to level 1.
        windows.pointerTo(kCanvas, 12, 4);
        windows.press(MouseButton::Left);
    });
    EXPECT_EQ(runEventLoop(state, windows), 0);
    EXPECT_EQ(cell(0, 0).level, 1);
    EXPECT_EQ(cell(1, 0).level, 0);
    const Event next = windows.waitEvent();
    EXPECT_EQ(next.kind, EventKind::Control);
    EXPECT_EQ(next.x, 12);
}

TEST_F(EventLoop, CloseRequestEndsTheLoopInTheSamePass) {
    windows.useCloseBox();
    windows.pointerTo(kCanvas, 4, 4);
    windows.press(MouseButton::Left);
    EXPECT_EQ(runEventLoop(state, windows), 0);
    EXPECT_TRUE(windows.hasPendingEvents());
    EXPECT_EQ(cell(0, 0).level, 0);
}

}  // namespace
}  // namespace telvar
