#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/event_loop.h"
#include "app/startup.h"
#include "formats/ansi_export.h"
#include "formats/picture_shading.h"
#include "formats/project_file.h"
#include "qt/qt_window_parts.h"
#include "render/canvas_redraw.h"
#include "support/picture_png.h"
#include "support/scripted_requesters.h"
#include "support/temp_folder.h"

namespace telvar {
namespace {

using testing_support::controlOf;
using testing_support::fixDesktopHeight;
using testing_support::labelTextOf;
using testing_support::mainWindowOf;
using testing_support::readBytes;
using testing_support::ScriptedRequesters;
using testing_support::TempFolder;

// One application for the whole test program, made on first use and never torn down, so that
// no Qt object outlives it.
void ensureApplication() {
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "window_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
}

// The pixels a widget shows in a rectangle, as Colours.
std::vector<Colour> shownPixels(QWidget* widget, const QRect& area) {
    const QImage image = widget->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<Colour> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            pixels.push_back(static_cast<Colour>(qRed(p)) | static_cast<Colour>(qGreen(p)) << 8 |
                             static_cast<Colour>(qBlue(p)) << 16);
        }
    }
    return pixels;
}

std::vector<Colour> tilePixels(const AppState& state, ShadeLevel level) {
    const Surface& tile = *findImage(state.images, state.tileCache.tiles[level]);
    return {tile.pixels.get(), tile.pixels.get() + tile.pixelCount()};
}

QRect cellRect(std::int32_t column, std::int32_t row) {
    return {column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight};
}

class WindowProgram : public ::testing::Test {
  protected:
    explicit WindowProgram(const BuildConstants& constants = windowsBuild()) : state(constants) {
        ensureApplication();
        windows = std::make_unique<QtWindowSystem>();
        fixDesktopHeight(*windows, 1080);
        windows->setRequesters(&requesters);
    }
    void SetUp() override { startUp(state, *windows); }
    void TearDown() override {
        // QTest remembers held buttons between calls: let go of them for the next test.
        QTest::mouseRelease(canvas(), Qt::LeftButton);
        QTest::mouseRelease(canvas(), Qt::RightButton);
    }

    // Runs the program's own event loop until it has handled everything the test gave it; true
    // when the program stopped before that ("quit", or the close box).
    bool pump() {
        auto waiting = std::make_shared<bool>(true);
        bool handledAll = false;
        // Queued behind all that is pending: once it runs, the loop waits for nothing more.
        QTimer::singleShot(0, mainWindowOf(*windows), [this, waiting, &handledAll] {
            if (!*waiting) return;
            handledAll = true;
            mainWindowOf(*windows)->close();
        });
        runEventLoop(state, *windows);
        *waiting = false;
        return !handledAll;
    }

    QWidget* canvas() const { return controlOf(*windows, kCanvas); }
    // The pointer leaves the canvas, and with it the brush's outline.
    void pointerLeaves() {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(canvas(), &leave);
        pump();
    }
    // What the canvas widget shows of an area once the pointer has left it: its cells alone.
    std::vector<Colour> shownCanvas(const QRect& area) {
        pointerLeaves();
        return shownPixels(canvas(), area);
    }
    QString labelText() const {
        return QString::fromStdString(labelTextOf(*windows, kStatusLabel));
    }
    QAction* menuAction(const QString& text) const {
        const QList<QAction*> menus = mainWindowOf(*windows)->menuBar()->actions();
        for (QAction* action : menus.front()->menu()->actions()) {
            if (action->text() == text) return action;
        }
        return nullptr;
    }
    Cell& cell(std::int32_t column, std::int32_t row) { return state.grid->at({column, row}); }

    // Declared first so that it outlives the window showing its canvas.
    AppState state;
    ScriptedRequesters requesters;
    std::unique_ptr<QtWindowSystem> windows;
};

TEST_F(WindowProgram, LaysOutTheWindowsBuild) {
    QMainWindow* window = mainWindowOf(*windows);
    EXPECT_EQ(window->windowTitle(),
              QString("TELVAR: ANSI shader tool (Vintra 2014 Edition) v0.140708"));
    EXPECT_EQ(window->size(), QSize(660, 952));
    EXPECT_EQ(controlOf(*windows, kScrollArea)->geometry(), QRect(0, 0, 661, 888));
    EXPECT_EQ(canvas()->geometry(), QRect(0, 0, 640, 16000));
    EXPECT_EQ(controlOf(*windows, kStatusLabel)->geometry(), QRect(0, 888, 32, 32));
    EXPECT_EQ(labelText(), QString("init"));
    EXPECT_EQ(controlOf(*windows, kPreviewDisplay)->geometry(), QRect(64, 888, 96, 16));
    const int initial[] = {0, 8, 7, 15};
    for (int i = 0; i < 4; ++i) {
        auto* picker = qobject_cast<QComboBox*>(controlOf(*windows, kColourPickers[i]));
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->geometry(), QRect(192 + 64 * i, 888, 64, 24));
        EXPECT_EQ(picker->count(), 16);
        EXPECT_EQ(picker->currentIndex(), initial[i]);
    }
    auto* mode = qobject_cast<QComboBox*>(controlOf(*windows, kModeSelector));
    EXPECT_EQ(mode->geometry(), QRect(448, 888, 209, 24));
    EXPECT_EQ(mode->itemText(0), QString("lighten"));
    EXPECT_EQ(mode->itemText(1), QString("darken"));

    QStringList entries;
    for (QAction* action : window->menuBar()->actions().front()->menu()->actions()) {
        entries << (action->isSeparator() ? QString("-") : action->text());
    }
    EXPECT_EQ(window->menuBar()->actions().front()->text(), QString("file"));
    EXPECT_EQ(entries, QStringList({"open", "save", "-", "export", "-", "quit", "-", "about"}));

    // Resizing the window leaves every control where it was.
    window->resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(controlOf(*windows, kScrollArea)->geometry(), QRect(0, 0, 661, 888));
    EXPECT_EQ(controlOf(*windows, kModeSelector)->geometry(), QRect(448, 888, 209, 24));

    // The preview shows the default ramp: level 4 solid dark grey, level 8 solid light grey.
    const std::vector<Colour> strip =
        shownPixels(controlOf(*windows, kPreviewDisplay), {0, 0, 96, 16});
    EXPECT_EQ(strip[32], 0x575757u);
    EXPECT_EQ(strip[64], 0xABABABu);
}

// The toolkit's question box: Enter takes the button the question names for it; Escape and the
// close box cancel whichever that is.
TEST_F(WindowProgram, TheQuestionBoxKeys) {
    windows->setRequesters(nullptr);
    Requesters& own = windows->requesters();
    enum class Act { Enter, Escape, CloseBox };
    const struct {
        EnterKey enter;
        Act act;
        bool accepted;
    } cases[] = {
        {EnterKey::Cancels, Act::Enter, false},    {EnterKey::Accepts, Act::Enter, true},
        {EnterKey::Cancels, Act::Escape, false},   {EnterKey::Accepts, Act::Escape, false},
        {EnterKey::Cancels, Act::CloseBox, false}, {EnterKey::Accepts, Act::CloseBox, false},
    };
    for (const auto& c : cases) {
        bool answered = false;
        std::function<void()> answer = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                QTimer::singleShot(1, answer);
                return;
            }
            answered = true;
            if (c.act == Act::Enter) QTest::keyClick(box, Qt::Key_Return);
            if (c.act == Act::Escape) QTest::keyClick(box, Qt::Key_Escape);
            if (c.act == Act::CloseBox) box->close();
        };
        QTimer::singleShot(0, answer);
        EXPECT_EQ(own.question("restore?", "line one\rline two", "restore", "start empty", c.enter),
                  c.accepted)
            << static_cast<int>(c.enter) << " " << static_cast<int>(c.act);
        EXPECT_TRUE(answered);
    }
    windows->setRequesters(&requesters);
}

class MacWindowProgram : public WindowProgram {
  protected:
    MacWindowProgram() : WindowProgram(macBuild()) {}
};

TEST_F(MacWindowProgram, LaysOutTheMacBuild) {
    EXPECT_EQ(mainWindowOf(*windows)->windowTitle(),
              QString("TELVAR: Glimmerwork: ANSI shader tool  v0.140410 Beta   "));
    EXPECT_EQ(mainWindowOf(*windows)->size(), QSize(656, 1080));
    EXPECT_EQ(controlOf(*windows, kScrollArea)->geometry(), QRect(0, 0, 656, 1048));
    EXPECT_EQ(controlOf(*windows, kStatusLabel)->geometry(), QRect(0, 1056, 656, 32));
    EXPECT_EQ(controlOf(*windows, kPreviewDisplay)->geometry(), QRect(64, 1056, 96, 16));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(controlOf(*windows, kColourPickers[i])->geometry(),
                  QRect(192 + 64 * i, 1056, 64, 16));
    }
    EXPECT_EQ(controlOf(*windows, kModeSelector)->geometry(), QRect(448, 1048, 209, 32));
}

// A press and a drag with the left button paint the cells under the pointer; the canvas widget
// shows the new tiles and the label shows the last cell.
TEST_F(WindowProgram, LeftDragPaintsAndShowsTheCell) {
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(3 * 8 + 1, 7 * 16 + 1));
    QTest::mouseMove(canvas(), QPoint(4 * 8 + 1, 7 * 16 + 1));
    QTest::mouseMove(canvas(), QPoint(4 * 8 + 7, 7 * 16 + 15));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(4 * 8 + 7, 7 * 16 + 15));
    QTest::mouseMove(canvas(), QPoint(5 * 8, 7 * 16));  // no button held: nothing
    EXPECT_FALSE(pump());

    EXPECT_EQ(cell(3, 7).level, 1);
    EXPECT_EQ(cell(4, 7).level, 2);
    EXPECT_EQ(cell(5, 7).level, 0);
    EXPECT_EQ(rampOf(cell(4, 7)), (Ramp{0x000000, 0x575757, 0xABABAB, 0xFFFFFF}));
    EXPECT_EQ(labelText(), QString("4 7"));
    EXPECT_EQ(shownCanvas(cellRect(3, 7)), tilePixels(state, 1));
    EXPECT_EQ(shownCanvas(cellRect(4, 7)), tilePixels(state, 2));
    EXPECT_EQ(shownCanvas(cellRect(5, 7)), std::vector<Colour>(128, 0));
}

// Right button, darken mode, double click, both buttons held, and a press on a scrolled canvas.
TEST_F(WindowProgram, ButtonsModesAndDoubleClick) {
    // A double click is a second press: two steps.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseDClick(canvas(), Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(1, 1));
    pump();
    EXPECT_EQ(cell(0, 0).level, 2);

    // In "darken" mode the right button steps up.
    auto* mode = qobject_cast<QComboBox*>(controlOf(*windows, kModeSelector));
    QTest::keyClick(mode, Qt::Key_Down);
    QTest::mouseClick(canvas(), Qt::RightButton, {}, QPoint(9, 1));
    pump();
    EXPECT_EQ(cell(1, 0).level, 1);
    QTest::keyClick(mode, Qt::Key_Up);

    // Both buttons held on a move: a left stroke, then a right one, on the same cell.
    cell(2, 0).level = 11;
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(30, 40));
    QTest::mousePress(canvas(), Qt::RightButton, {}, QPoint(30, 40));
    QTest::mouseMove(canvas(), QPoint(17, 1));
    pump();
    EXPECT_EQ(cell(2, 0).level, 10);
    EXPECT_EQ(shownCanvas(cellRect(2, 0)), tilePixels(state, 10));

    // Canvas coordinates do not depend on how far the view is scrolled.
    auto* area = qobject_cast<QScrollArea*>(controlOf(*windows, kScrollArea));
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QTest::mouseRelease(canvas(), Qt::LeftButton);
    QTest::mouseRelease(canvas(), Qt::RightButton);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(79 * 8, 15999));
    pump();
    EXPECT_EQ(cell(79, 999).level, 1);
    EXPECT_EQ(labelText(), QString("79 999"));
}

// A drag that leaves the canvas keeps the pointer: points left of it are ignored, points right
// of it land in column 80, which is stored but not drawn.
TEST_F(WindowProgram, DragOutsideTheCanvas) {
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(canvas(), QPoint(-20, 5));
    pump();
    EXPECT_EQ(labelText(), QString("0 0"));
    QTest::mouseMove(canvas(), QPoint(900, 5));
    pump();
    EXPECT_EQ(labelText(), QString("80 0"));
    EXPECT_EQ(cell(80, 0).level, 1);
    EXPECT_EQ(cell(0, 0).level, 1);
}

// Choosing another colour in a picker through the keyboard rebuilds the preview; painted cells
// keep their colours, new strokes take the new ramp.
TEST_F(WindowProgram, PickerChangeThroughTheComboBox) {
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(1, 1));
    pump();
    const std::vector<Colour> painted = shownCanvas(cellRect(0, 0));

    auto* picker = qobject_cast<QComboBox*>(controlOf(*windows, kColourPickers[1]));
    QTest::keyClick(picker, Qt::Key_Down);  // dark grey (8) to light blue (9)
    pump();
    EXPECT_EQ(picker->currentIndex(), 9);
    EXPECT_EQ(state.tileCache.ramp, (Ramp{0x000000, 0xFF5757, 0xABABAB, 0xFFFFFF}));
    const std::vector<Colour> strip =
        shownPixels(controlOf(*windows, kPreviewDisplay), {0, 0, 96, 16});
    EXPECT_EQ(strip[32], 0xFF5757u);
    EXPECT_EQ(shownCanvas(cellRect(0, 0)), painted);

    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(9, 1));
    pump();
    EXPECT_EQ(rampOf(cell(1, 0)), state.tileCache.ramp);
    EXPECT_EQ(shownCanvas(cellRect(1, 0)), tilePixels(state, 1));
}

// Two wheel notches over the first colour picker, as the window system hands them to the window,
// scroll the canvas as over the canvas and leave the ramp: the picker does not have the keyboard.
// Then a drag held below the canvas's visible part scrolls the view on its own timer; the scrolling
// steps no cell.
TEST_F(WindowProgram, TheWheelOverAPickerScrollsAndADragPastTheBottomScrolls) {
    QMainWindow* window = mainWindowOf(*windows);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* area = qobject_cast<QScrollArea*>(controlOf(*windows, kScrollArea));
    area->setFocus();
    QWidget* picker = controlOf(*windows, kColourPickers[0]);
    const QPointF over(picker->mapTo(window, picker->rect().center()));
    for (int notch = 0; notch < 2; ++notch) {
        QWheelEvent wheel(over, window->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(window->windowHandle(), &wheel);  // as it comes from the window system
    }
    EXPECT_FALSE(pump());
    EXPECT_EQ(windows->selection(kColourPickers[0]), 0);
    EXPECT_EQ(state.tileCache.ramp, (Ramp{0x000000, 0x575757, 0xABABAB, 0xFFFFFF}));
    QScrollBar* bar = area->verticalScrollBar();
    EXPECT_EQ(bar->value(), 96);

    const int below = bar->value() + area->viewport()->height() + 40;
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(5, 200));
    QTest::mouseMove(canvas(), QPoint(5, below));
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->value() >= 400; }, 20000));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(5, below));
    EXPECT_FALSE(pump());
    // The stroke from the press to the move, and nothing beyond it.
    for (std::int32_t row = 0; row < kShownRows; ++row) {
        const bool stroked = row >= 200 / kCellHeight && row <= below / kCellHeight;
        ASSERT_EQ(cell(0, row).level, stroked ? 1 : 0) << "row " << row;
    }
}

// The menu's commands through the real actions: cancel, save, export, open, a missing file,
// about and quit.
TEST_F(WindowProgram, FileMenuCommands) {
    TempFolder folder;
    requesters.openAnswers = {""};
    requesters.saveAnswers = {""};
    menuAction("open")->trigger();
    menuAction("save")->trigger();
    EXPECT_FALSE(pump());
    EXPECT_TRUE(folder.empty());

    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(1, 1));
    requesters.saveAnswers = {folder / "a.ast", folder / "a.ans"};
    menuAction("save")->trigger();
    menuAction("export")->trigger();
    pump();
    EXPECT_EQ(readBytes(folder / "a.ast"), encodeProject(*state.grid));
    EXPECT_EQ(readBytes(folder / "a.ans"), encodeAnsi(*state.grid));
    ASSERT_EQ(requesters.openRequests.size(), 1u);
    ASSERT_EQ(requesters.saveRequests.size(), 3u);
    EXPECT_EQ(requesters.openRequests[0].title, "open file");
    EXPECT_EQ(requesters.saveRequests[0].title, "save file");
    EXPECT_EQ(requesters.saveRequests[2].title, "export ANSI file");

    // Paint over the saved cell, then open the file again: the canvas shows level 1 again.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(1, 1));
    pump();
    ASSERT_EQ(cell(0, 0).level, 2);
    requesters.openAnswers = {folder / "a.ast"};
    menuAction("open")->trigger();
    pump();
    EXPECT_EQ(cell(0, 0).level, 1);
    EXPECT_EQ(shownCanvas(cellRect(0, 0)), tilePixels(state, 1));
    EXPECT_TRUE(requesters.messages.empty());

    requesters.openAnswers = {folder / "missing.ast"};
    menuAction("open")->trigger();
    menuAction("about")->trigger();
    pump();
    ASSERT_EQ(requesters.messages.size(), 2u);
    EXPECT_EQ(requesters.messages[0].first, "open");
    EXPECT_EQ(requesters.messages[1].first, "about");
    EXPECT_EQ(cell(0, 0).level, 1);

    menuAction("quit")->trigger();
    EXPECT_TRUE(pump());
}

// The close box asks the program to stop; the window stays until the program ends.
TEST_F(WindowProgram, CloseBoxEndsTheLoop) {
    mainWindowOf(*windows)->close();
    EXPECT_TRUE(pump());
    EXPECT_TRUE(mainWindowOf(*windows)->isVisible());
    EXPECT_FALSE(state.quit);
}

// The painting checks below run in both builds.
class BothBuilds : public WindowProgram, public ::testing::WithParamInterface<bool> {
  protected:
    BothBuilds() : WindowProgram(GetParam() ? macBuild() : windowsBuild()) {}

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(mainWindowOf(*windows), key, modifiers);
    }
    // What the canvas shows of each cell equals what a full redraw of the grid would paint.
    void expectCanvasShowsTheGrid(std::int32_t row) {
        Surface expected = makeSurface(kCanvasWidth, kCanvasHeight);
        redrawCanvas(*state.grid, expected);
        const std::vector<Colour> shown =
            shownCanvas({0, row * kCellHeight, kCanvasWidth, kCellHeight});
        const Colour* first = expected.row(row * kCellHeight);
        EXPECT_EQ(shown, std::vector<Colour>(first, first + kCanvasWidth * kCellHeight))
            << "row " << row;
    }
};

INSTANTIATE_TEST_SUITE_P(Builds, BothBuilds, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "telvar_mac" : "telvar";
                         });

// A fast drag that jumps 24 pixels (three cells) at a time steps every cell it passes.
TEST_P(BothBuilds, DragWithBigJumpsLeavesNoHoles) {
    const int y = 5 * 16 + 7;
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(2, y));
    for (int x = 2 + 24; x < 640; x += 24) QTest::mouseMove(canvas(), QPoint(x, y));
    QTest::mouseMove(canvas(), QPoint(639, y));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(639, y));
    pump();
    for (std::int32_t column = 0; column < kShownColumns; ++column) {
        EXPECT_EQ(cell(column, 5).level, 1) << "column " << column;
    }
    EXPECT_EQ(cell(80, 5).level, 0);
    expectCanvasShowsTheGrid(5);
}

// Ctrl+Z takes back a whole stroke, Ctrl+Shift+Z and Ctrl+Y bring it back; after a ramp change
// the cells come back in their own ramps.
TEST_P(BothBuilds, UndoAndRedoThroughTheKeys) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindowOf(*windows)));
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(4, 3 * 16 + 4));
    QTest::mouseMove(canvas(), QPoint(5 * 8 + 4, 3 * 16 + 4));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(5 * 8 + 4, 3 * 16 + 4));
    // A double click: a press, then the double-click press.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(2 * 8, 3 * 16));
    QTest::mouseDClick(canvas(), Qt::LeftButton, {}, QPoint(2 * 8, 3 * 16));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(2 * 8, 3 * 16));
    pump();
    ASSERT_EQ(cell(2, 3).level, 3);  // the drag, then two strokes of the double click
    auto* picker = qobject_cast<QComboBox*>(controlOf(*windows, kColourPickers[1]));
    QTest::keyClick(picker, Qt::Key_Down);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(4, 3 * 16 + 4));
    QTest::mouseMove(canvas(), QPoint(3 * 8 + 4, 3 * 16 + 4));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(3 * 8 + 4, 3 * 16 + 4));
    pump();
    ASSERT_EQ(cell(2, 3).level, 4);
    const QString label = labelText();

    key(Qt::Key_Z);
    pump();
    EXPECT_EQ(cell(2, 3), (Cell{3, 0, 0x575757, 0xABABAB, 0xFFFFFF}));
    EXPECT_EQ(cell(3, 3).level, 1);
    expectCanvasShowsTheGrid(3);
    EXPECT_EQ(labelText(), label);

    key(Qt::Key_Z);
    key(Qt::Key_Z);
    pump();
    EXPECT_EQ(cell(2, 3).level, 1);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    pump();
    EXPECT_EQ(cell(2, 3).level, 2);
    key(Qt::Key_Y);
    key(Qt::Key_Y);
    key(Qt::Key_Y);  // nothing left to redo
    pump();
    EXPECT_EQ(cell(2, 3).level, 4);
    EXPECT_EQ(rampOf(cell(2, 3)), state.tileCache.ramp);
    expectCanvasShowsTheGrid(3);
}

// A middle click takes the ramp of the cell into the pickers and the preview. Shift with the
// left button draws a line while held; Escape takes it back, a release paints it, and Ctrl+Z and
// Ctrl+Y take the whole line back and forth.
TEST_P(BothBuilds, PickTheRampAndDrawALineThroughTheMouseAndKeys) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindowOf(*windows)));
    const Ramp ramp{state.palette[1], state.palette[4], state.palette[9], state.palette[14]};
    cell(6, 8) = makeCell(5, ramp);
    redrawCanvas(*state.grid, state.canvas);
    QTest::mouseClick(canvas(), Qt::MiddleButton, {}, QPoint(6 * 8 + 2, 8 * 16 + 2));
    pump();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(qobject_cast<QComboBox*>(controlOf(*windows, kColourPickers[i]))->currentIndex(),
                  (std::array{1, 4, 9, 14})[i]);
    }
    EXPECT_EQ(state.tileCache.ramp, ramp);
    const std::vector<Colour> strip =
        shownPixels(controlOf(*windows, kPreviewDisplay), {0, 0, 96, 16});
    EXPECT_EQ(strip[0], state.palette[1]);  // level 0 shows c1
    EXPECT_EQ(cell(6, 8), makeCell(5, ramp));

    const int y = 12 * 16 + 5;
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::ShiftModifier, QPoint(2, y));
    QTest::mouseMove(canvas(), QPoint(4 * 8 + 2, y));
    pump();
    EXPECT_EQ(shownCanvas(cellRect(2, 12)), tilePixels(state, 6));
    key(Qt::Key_Escape, Qt::NoModifier);
    QTest::mouseMove(canvas(), QPoint(5 * 8 + 2, y));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(5 * 8 + 2, y));
    pump();
    for (std::int32_t column = 0; column < 6; ++column) EXPECT_EQ(cell(column, 12), Cell{});
    expectCanvasShowsTheGrid(12);

    QTest::mousePress(canvas(), Qt::LeftButton, Qt::ShiftModifier, QPoint(2, y));
    QTest::mouseMove(canvas(), QPoint(3 * 8 + 2, y));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(3 * 8 + 2, y));
    pump();
    const std::array<ShadeLevel, 4> levels{0, 4, 7, 11};
    for (std::int32_t column = 0; column < 4; ++column)
        EXPECT_EQ(cell(column, 12), makeCell(levels[column], ramp));
    expectCanvasShowsTheGrid(12);
    key(Qt::Key_Z);
    pump();
    EXPECT_EQ(cell(3, 12), Cell{});
    expectCanvasShowsTheGrid(12);
    key(Qt::Key_Y);
    pump();
    EXPECT_EQ(cell(3, 12), makeCell(11, ramp));
    expectCanvasShowsTheGrid(12);
}

// The brush's outline follows the pointer over the canvas and grows with "]"; it is never part
// of the canvas surface and goes when the pointer leaves. Shift and Ctrl with the left button
// draw a box from top to bottom; Escape with Shift still held takes a line back.
TEST_P(BothBuilds, BrushOutlineBoxAndEscapeWithShift) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindowOf(*windows)));
    const QPointF hover(10 * 8 + 3, 20 * 16 + 3);
    QMouseEvent move(QEvent::MouseMove, hover, canvas()->mapToGlobal(hover), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &move);
    pump();
    const auto shownAt = [&](std::int32_t x, std::int32_t y) {
        return shownPixels(canvas(), {x, y, 1, 1}).front();
    };
    EXPECT_EQ(shownAt(10 * 8, 20 * 16), 0xFFFFFFu);  // the outline's outer line, on black
    EXPECT_EQ(shownAt(9 * 8, 19 * 16), 0u);          // outside a 1-cell brush
    key(Qt::Key_BracketRight, Qt::NoModifier);
    key(Qt::Key_BracketRight, Qt::NoModifier);  // 1 -> 2 -> 3
    pump();
    EXPECT_EQ(state.brushSize, 3);
    EXPECT_EQ(shownAt(9 * 8, 19 * 16), 0xFFFFFFu);
    EXPECT_EQ(shownAt(12 * 8 - 1, 22 * 16 - 1), 0xFFFFFFu);
    EXPECT_TRUE(std::all_of(state.canvas.pixels.get(),
                            state.canvas.pixels.get() + state.canvas.pixelCount(),
                            [](Colour c) { return c == 0; }));
    pointerLeaves();
    EXPECT_EQ(shownAt(9 * 8, 19 * 16), 0u);
    key(Qt::Key_BracketLeft, Qt::NoModifier);
    key(Qt::Key_BracketLeft, Qt::NoModifier);
    pump();
    EXPECT_EQ(state.brushSize, 1);

    QTest::mousePress(canvas(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier,
                      QPoint(2 * 8 + 1, 30 * 16 + 1));
    QTest::mouseMove(canvas(), QPoint(5 * 8 + 1, 41 * 16 + 1));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(5 * 8 + 1, 41 * 16 + 1));
    pump();
    for (std::int32_t row = 30; row <= 41; ++row) {
        for (std::int32_t column = 2; column <= 5; ++column) {
            EXPECT_EQ(cell(column, row), makeCell(row - 30, state.tileCache.ramp));
        }
    }
    expectCanvasShowsTheGrid(35);

    const int y = 50 * 16 + 5;
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::ShiftModifier, QPoint(2, y));
    QTest::mouseMove(canvas(), QPoint(6 * 8 + 2, y));
    pump();
    key(Qt::Key_Escape, Qt::ShiftModifier);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::ShiftModifier, QPoint(6 * 8 + 2, y));
    pump();
    for (std::int32_t column = 0; column < 7; ++column) EXPECT_EQ(cell(column, 50), Cell{});
    expectCanvasShowsTheGrid(50);
}

// The zoom through real keys and Ctrl with the wheel: each step keeps the top-left cell (keys)
// or the cell under the pointer (wheel) in place, a press at a screen point paints the cell shown
// there, the screen shows each of its pixels as a square of the zoom's size, and the window, the
// menu and every control stay as they were.
TEST_P(BothBuilds, ZoomThroughTheKeysAndTheWheel) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindowOf(*windows)));
    QMainWindow* window = mainWindowOf(*windows);
    auto* area = qobject_cast<QScrollArea*>(controlOf(*windows, kScrollArea));
    QWidget* view = area->viewport();
    std::vector<std::pair<std::int32_t, QRect>> frames;
    for (const std::int32_t number : {kScrollArea, kStatusLabel, kPreviewDisplay, kColourPickers[0],
                                      kColourPickers[3], kModeSelector})
        frames.emplace_back(number, controlOf(*windows, number)->geometry());
    const QString title = window->windowTitle();
    const auto menuSize = window->menuBar()->actions().front()->menu()->actions().size();
    area->verticalScrollBar()->setValue(480);

    const QPoint pointer(203, 301);  // in the visible part
    const struct {
        Qt::Key key;  // Qt::Key_unknown: a notch of the wheel with Ctrl
        Qt::KeyboardModifiers modifiers;
        int wheel;
        std::int32_t zoom;
    } steps[] = {{Qt::Key_Equal, Qt::ControlModifier, 0, 2},
                 {Qt::Key_unknown, {}, 120, 3},
                 {Qt::Key_Plus, Qt::ControlModifier, 0, 4},
                 {Qt::Key_Plus, Qt::ControlModifier, 0, 4},
                 {Qt::Key_unknown, {}, -120, 3},
                 {Qt::Key_Minus, Qt::ControlModifier, 0, 2},
                 {Qt::Key_0, Qt::ControlModifier, 0, 1},
                 {Qt::Key_Minus, Qt::ControlModifier, 0, 1}};
    // The canvas pixel shown at a point of the visible part.
    const auto pixelAt = [&](QPoint at) {
        const QPoint onCanvas = canvas()->mapFrom(view, at);
        return QPoint(onCanvas.x() / state.zoom, onCanvas.y() / state.zoom);
    };
    std::int32_t painted = 0;
    for (const auto& step : steps) {
        const bool wheel = step.key == Qt::Key_unknown;
        SCOPED_TRACE(testing::Message() << "to " << step.zoom << (wheel ? " by wheel" : ""));
        const QPoint kept = wheel ? pointer : QPoint(0, 0);
        const QPoint before = pixelAt(kept);
        if (wheel) {
            const QPointF at(view->mapTo(window, pointer));
            QTest::mouseMove(window->windowHandle(), at.toPoint());
            QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, step.wheel),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&event);
            qApp->notify(window->windowHandle(), &event);
        } else {
            key(step.key, step.modifiers);
        }
        pump();
        ASSERT_EQ(state.zoom, step.zoom);
        EXPECT_EQ(canvas()->size(), QSize(640, 16000) * step.zoom);
        // At 1x the whole width shows: no scrolling across keeps a column there.
        EXPECT_EQ(pixelAt(kept).y(), before.y());
        if (step.zoom > 1) {
            EXPECT_EQ(pixelAt(kept).x(), before.x());
        }
        for (const auto& [number, frame] : frames)
            EXPECT_EQ(controlOf(*windows, number)->geometry(), frame) << number;
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_EQ(window->menuBar()->actions().front()->menu()->actions().size(), menuSize);

        // A click at a screen point paints the cell shown there, and the screen shows its new
        // tile with each pixel a square of zoom x zoom.
        const QPoint at(40 + 61 * painted, 20 + 37 * painted);
        const QPoint pixel = pixelAt(at);
        const CellPosition clicked{pixel.x() / kCellWidth, pixel.y() / kCellHeight};
        ++painted;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, view->mapTo(window, at));
        pump();
        EXPECT_EQ(cell(clicked.column, clicked.row).level, 1);
        const QRect block(clicked.column * kCellWidth * step.zoom,
                          clicked.row * kCellHeight * step.zoom, kCellWidth * step.zoom,
                          kCellHeight * step.zoom);
        const std::vector<Colour> shown = shownCanvas(block);
        const std::vector<Colour> tile = tilePixels(state, 1);
        ASSERT_EQ(shown.size(), tile.size() * step.zoom * step.zoom);
        for (int y = 0; y < block.height(); ++y) {
            for (int x = 0; x < block.width(); ++x) {
                ASSERT_EQ(shown[y * block.width() + x],
                          tile[(y / step.zoom) * kCellWidth + x / step.zoom])
                    << x << ", " << y;
            }
        }
    }
}

// "open" of a file of another size asks first, and cancel keeps everything; a folder or a named
// pipe is refused at once.
TEST_P(BothBuilds, OpenOfAFileThatIsNotAProject) {
    TempFolder folder;
    const std::string other = folder / "other.bin";
    testing_support::writeBytes(other, {0x89, 'P', 'N', 'X', '\r', '\n', 0x1A, '\n'});
    const std::string pipe = folder / "pipe.ast";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folderName = folder / "folder.ast";
    std::filesystem::create_directories(folderName);

    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(1, 1));
    pump();
    const std::vector<Colour> painted = shownCanvas(cellRect(0, 0));
    requesters.openAnswers = {other, pipe, folderName};
    requesters.questionAnswers = {false};
    for (int i = 0; i < 3; ++i) menuAction("open")->trigger();
    pump();

    ASSERT_EQ(requesters.questions.size(), 1u);
    EXPECT_EQ(requesters.questions[0].text, other +
                                                " has 8 bytes; a project file has 1,621,620.\r"
                                                "Open it anyway? The painting will be replaced.");
    ASSERT_EQ(requesters.messages.size(), 2u);
    EXPECT_EQ(requesters.messages[0].second, "Cannot open " + pipe + ": is not a regular file");
    EXPECT_EQ(requesters.messages[1].second,
              "Cannot open " + folderName + ": is not a regular file");
    EXPECT_EQ(cell(0, 0).level, 1);
    EXPECT_EQ(shownCanvas(cellRect(0, 0)), painted);
}

// A PNG opened and shaded through Qt's own reader, then shown over the canvas to trace over: the
// screen shows each pixel halfway between the painting's and the picture's, at 1x and 2x and
// scrolled down, and the painting alone once it is hidden again.
TEST_F(WindowProgram, APictureShadedAndShownOverTheCanvas) {
    TempFolder folder;
    Picture picture{64, 200, {}};  // 640 x 2000 as shown
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            picture.rgba.insert(picture.rgba.end(),
                                {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y),
                                 static_cast<std::uint8_t>(255 - x * 2), 255});
        }
    }
    const std::string file = folder / "photo.png";
    testing_support::writeBytes(
        file, testing_support::encodeRgbaPng(picture.width, picture.height, picture.rgba));
    requesters.openAnswers = {file};
    requesters.questionAnswers = {true};
    menuAction("open")->trigger();
    pump();
    ASSERT_EQ(requesters.questions.size(), 1u);
    EXPECT_TRUE(requesters.messages.empty());
    const PictureShading expected = shadePicture(picture, state.tileCache.ramp, Dithering::Ordered);
    EXPECT_EQ(state.grid->cells, expected.grid->cells) << "Qt read the pixels written";
    const Surface scaled = scaledPicture(picture);

    QAction* show = nullptr;
    const QList<QAction*> menus = mainWindowOf(*windows)->menuBar()->actions();
    for (QAction* action : menus.at(1)->menu()->actions())
        if (action->text() == "show picture") show = action;
    ASSERT_NE(show, nullptr);
    show->trigger();
    pump();
    ASSERT_TRUE(show->isChecked());

    const auto halfway = [](Colour a, Colour b) {
        Colour mixed = 0;
        for (const int shift : {0, 8, 16})
            mixed |= (((a >> shift & 0xFFu) + (b >> shift & 0xFFu)) / 2) << shift;
        return mixed;
    };
    auto* area = qobject_cast<QScrollArea*>(controlOf(*windows, kScrollArea));
    pointerLeaves();
    // What the view shows at a point of its own, and what it should: the canvas pixel there
    // blended with the picture's, or the surface's alone where the picture does not reach.
    const auto expectShownAt = [&](QPoint at, bool blended) {
        const QImage image = area->viewport()->grab(QRect(at, QSize(1, 1))).toImage();
        const QRgb p = image.pixel(0, 0);
        const Colour shown = static_cast<Colour>(qRed(p)) | static_cast<Colour>(qGreen(p)) << 8 |
                             static_cast<Colour>(qBlue(p)) << 16;
        const QPoint onCanvas = canvas()->mapFrom(area->viewport(), at);
        const std::int32_t x = onCanvas.x() / state.zoom;
        const std::int32_t y = onCanvas.y() / state.zoom;
        const Colour painted = state.canvas.row(y)[x];
        EXPECT_EQ(shown, blended ? halfway(painted, scaled.row(y)[x]) : painted)
            << at.x() << ", " << at.y() << " shows canvas pixel " << x << ", " << y;
    };
    const struct {
        std::int32_t zoom;
        int scroll;
    } views[] = {{1, 0}, {2, 0}, {1, 1200}, {2, 2600}};
    for (const auto& [zoom, scroll] : views) {
        SCOPED_TRACE(testing::Message() << zoom << "x scrolled " << scroll);
        QTest::keyClick(mainWindowOf(*windows), zoom == 1 ? Qt::Key_0 : Qt::Key_Equal,
                        Qt::ControlModifier);
        pump();
        ASSERT_EQ(state.zoom, zoom);
        area->verticalScrollBar()->setValue(scroll);
        pump();
        for (const QPoint at : {QPoint(5, 7), QPoint(301, 222), QPoint(600, 400)})
            expectShownAt(at, true);
    }
    // Below the picture's 2000 rows the painting shows alone.
    QTest::keyClick(mainWindowOf(*windows), Qt::Key_0, Qt::ControlModifier);
    pump();
    area->verticalScrollBar()->setValue(1900);
    pump();
    expectShownAt(QPoint(10, 50), true);
    expectShownAt(QPoint(10, 150), false);

    show->trigger();
    pump();
    EXPECT_FALSE(show->isChecked());
    area->verticalScrollBar()->setValue(0);
    pump();
    expectShownAt(QPoint(301, 222), false);
}

}  // namespace
}  // namespace telvar
