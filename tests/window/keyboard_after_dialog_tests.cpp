// The keyboard after a dialog on a real X display with no window manager (Xvfb alone): nobody
// but the program gives the keyboard back to the main window when a message box closes. Keys
// go in as a user's do, through the X server (xdotool), to whichever window has X's focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "platform/qt/qt_internal.h"
#include "platform/qt/qt_window_system.h"
#include "support/events.h"

namespace telvar {
namespace {

constexpr std::int32_t kUndo = 7;
constexpr std::int32_t kCanvasNumber = 4;

// Types keys through the X server, as the keyboard would.
void typeOnTheDisplay(const char* keys) {
    const std::string command = std::string("xdotool key --clearmodifiers ") + keys;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(KeyboardAfterADialog, CtrlZReachesTheWindowAfterAMessageBoxClosedWithEnter) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QtWindowSystem windows;
    Surface canvas = makeSurface(640, 400);
    windows.openWindow(Rect{0, 0, 660, 480}, "keyboard");
    windows.createScrollArea(2, Rect{0, 0, 661, 400}, 640, 400);
    windows.createCanvas(kCanvasNumber, Rect{0, 0, 640, 400}, canvas);
    windows.endScrollArea();
    windows.setShortcuts({{kUndo, {'Z'}}});
    QMainWindow* window = partsOf(windows).window.get();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // The key works before the box, as the program starts.
    typeOnTheDisplay("ctrl+z");
    EXPECT_EQ(windows.waitEvent(), (Event{.kind = EventKind::Shortcut, .number = kUndo}));

    // Enter closes the box once it has the keyboard.
    bool boxHadTheKeyboard = false;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [&boxHadTheKeyboard, poll] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || QGuiApplication::focusWindow() != box->windowHandle()) return;
        poll->stop();
        poll->deleteLater();
        boxHadTheKeyboard = true;
        typeOnTheDisplay("Return");
    });
    poll->start(20);
    windows.requesters().message("saved", "art.ast was saved");
    EXPECT_TRUE(boxHadTheKeyboard);

    // Ctrl+Z right after reaches the window; the close box ends the wait if it does not.
    typeOnTheDisplay("ctrl+z");
    QTimer::singleShot(3000, window, [window] { window->close(); });
    EXPECT_EQ(windows.waitEvent(), (Event{.kind = EventKind::Shortcut, .number = kUndo}))
        << "the keyboard stayed with the closed box";
}

}  // namespace
}  // namespace telvar

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
