// The Qt backend on the offscreen platform: the window of a 1080-pixel desktop with every
// control, canvas mouse events through Qt's own routing, repaints, lists, menu, close box and
// requesters.
#include "platform/qt/qt_window_system.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <vector>

namespace telvar {

// Found by argument-dependent lookup, so it lives in the event's namespace.
static bool operator==(const Event& a, const Event& b) {
    return a.kind == b.kind && a.number == b.number && a.type == b.type && a.x == b.x &&
           a.y == b.y && a.buttons == b.buttons;
}

static void PrintTo(const Event& e, std::ostream* out) {
    *out << "{kind " << static_cast<int>(e.kind) << ", number " << e.number << ", type "
         << static_cast<int>(e.type) << ", (" << e.x << ", " << e.y << "), buttons " << e.buttons
         << "}";
}

namespace {

constexpr std::int32_t kScrollArea = 2;
constexpr std::int32_t kStatusLabel = 3;
constexpr std::int32_t kCanvas = 4;
constexpr std::int32_t kPreview = 11;
constexpr std::int32_t kFirstPicker = 13;
constexpr std::int32_t kModeSelector = 17;

Event canvasEvent(ControlEventType type, std::int32_t x, std::int32_t y, std::uint32_t buttons) {
    return Event{.kind = EventKind::Control,
                 .number = kCanvas,
                 .type = type,
                 .x = x,
                 .y = y,
                 .buttons = buttons};
}

// Processes events until the condition holds or a second has passed.
bool waitUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 1000) return false;
        QTest::qWait(5);
    }
    return true;
}

// Acts on the next modal dialog once it shows. A dialog still open a second later is
// cancelled, so that a wrong behaviour fails the test instead of hanging it.
void answerNextDialog(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) return;
        poll->stop();
        poll->deleteLater();
        QTimer::singleShot(1000, qApp, [open = QPointer<QWidget>(dialog)] {
            for (int i = 0; i < 5 && open && open->isVisible(); ++i) {
                if (auto* top = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    top->reject();
                }
            }
        });
        act(dialog);
    });
    poll->start(10);
}

// Types a name into a file dialog and presses Return, as a user would.
void typeFileName(QWidget* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

class ScriptedRequesters : public Requesters {
  public:
    std::string openFile(const FileRequest&) override { return "scripted"; }
    std::string saveFile(const FileRequest&) override { return "scripted"; }
    void message(const std::string&, const std::string&) override {}
    bool question(const std::string&, const std::string&, const std::string&,
                  const std::string&) override {
        return true;
    }
};

class QtWindowSystemTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qt_window_system_test";
        static char* argv[] = {name, nullptr};
        application_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application_;
        application_ = nullptr;
    }

    // The main window as the Windows build lays it out.
    void SetUp() override {
        system_.openWindow(Rect{0, 0, 660, system_.desktopHeight() - 128}, "test window");
        system_.setMenu(Menu{"file",
                             {{0, "open", {'O'}},
                              {1, "save", {'S'}},
                              {-1, "", {}},
                              {3, "export", {'E'}},
                              {-1, "", {}},
                              {2, "quit", {'Q'}},
                              {-1, "", {}},
                              {4, "about", {}}}});
        height_ = system_.windowInnerHeight();
        system_.createScrollArea(kScrollArea, Rect{0, 0, 661, height_ - 64}, 640, 16000);
        system_.createCanvas(kCanvas, Rect{0, 0, 640, 16000}, canvas_);
        system_.endScrollArea();
        system_.createLabel(kStatusLabel, Rect{0, height_ - 64, 32, 32}, "init");
        system_.createImageDisplay(kPreview, Rect{64, height_ - 64, 96, 16}, strip_);
        for (std::int32_t i = 0; i < 4; ++i) {
            system_.createDropDown(kFirstPicker + i, Rect{192 + 64 * i, height_ - 64, 64, 24});
            for (int c = 0; c < 16; ++c) system_.appendItem(kFirstPicker + i, "", &swatch_);
        }
        system_.createDropDown(kModeSelector, Rect{448, height_ - 64, 209, 24});
        system_.appendItem(kModeSelector, "lighten", nullptr);
        system_.appendItem(kModeSelector, "darken", nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(system_.mainWindow()));
        drain();
    }

    std::vector<Event> drain() {
        std::vector<Event> events;
        for (Event e = system_.pollEvent(); e.kind != EventKind::Nothing; e = system_.pollEvent()) {
            events.push_back(e);
        }
        return events;
    }

    QWidget* canvasWidget() { return system_.widget(kCanvas); }
    QWindow* windowHandle() { return system_.mainWindow()->windowHandle(); }
    // What the window shows on the screen, in window coordinates.
    QImage screenShot() {
        QMainWindow* window = system_.mainWindow();
        return window->screen()->grabWindow(window->winId()).toImage();
    }
    // A canvas point in window coordinates, for input that goes through Qt's own routing.
    QPoint inWindow(QPoint canvasPoint) {
        return canvasWidget()->mapTo(system_.mainWindow(), canvasPoint);
    }

    static inline QApplication* application_ = nullptr;
    Surface canvas_ = makeSurface(640, 16000);
    Surface strip_ = makeSurface(96, 16);
    Surface swatch_ = makeSurface(32, 12);
    QtWindowSystem system_{1080};
    std::int32_t height_ = 0;
};

TEST_F(QtWindowSystemTest, WindowAndControlsSitWhereAskedAndStayOnResize) {
    QMainWindow* window = system_.mainWindow();
    EXPECT_EQ(system_.windowInnerWidth(), 660);
    ASSERT_EQ(height_, 952);
    EXPECT_EQ(window->windowTitle(), "test window");
    // The menu bar is part of the height asked for; the controls sit below it.
    EXPECT_EQ(window->menuBar()->height() + window->centralWidget()->height(), 952);
    EXPECT_EQ(window->centralWidget()->y(), window->menuBar()->height());

    const std::vector<std::pair<std::int32_t, QRect>> expected = {
        {kScrollArea, QRect(0, 0, 661, 888)},     {kCanvas, QRect(0, 0, 640, 16000)},
        {kStatusLabel, QRect(0, 888, 32, 32)},    {kPreview, QRect(64, 888, 96, 16)},
        {kFirstPicker, QRect(192, 888, 64, 24)},  {kFirstPicker + 3, QRect(384, 888, 64, 24)},
        {kModeSelector, QRect(448, 888, 209, 24)}};
    auto checkGeometry = [&] {
        for (const auto& [number, rect] : expected) {
            ASSERT_NE(system_.widget(number), nullptr) << number;
            EXPECT_EQ(system_.widget(number)->geometry(), rect) << number;
            EXPECT_TRUE(system_.widget(number)->isVisible()) << number;
        }
    };
    checkGeometry();

    auto* area = qobject_cast<QScrollArea*>(system_.widget(kScrollArea));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isAncestorOf(canvasWidget()));
    EXPECT_EQ(area->frameWidth(), 2);
    EXPECT_EQ(area->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(area->verticalScrollBar()->singleStep(), 10);
    EXPECT_EQ(area->verticalScrollBar()->pageStep(), area->viewport()->height());
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 16000 - area->viewport()->height());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    // 640 + the border + the scroll bar fit in 661: no horizontal bar.
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());

    window->resize(900, 500);
    ASSERT_TRUE(waitUntil([&] { return window->height() == 500; }));
    checkGeometry();
}

TEST_F(QtWindowSystemTest, ListsReportUserChoicesOnlyAndShowImageItemsAsSmallIcons) {
    auto* picker = qobject_cast<QComboBox*>(system_.widget(kFirstPicker));
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->count(), 16);
    EXPECT_TRUE(picker->itemText(0).isEmpty());
    EXPECT_FALSE(picker->itemIcon(0).isNull());
    const int smallIcon = picker->style()->pixelMetric(QStyle::PM_SmallIconSize);
    EXPECT_EQ(picker->iconSize(), QSize(smallIcon, smallIcon));
    EXPECT_EQ(qobject_cast<QComboBox*>(system_.widget(kModeSelector))->itemText(1), "darken");

    system_.setSelection(kFirstPicker + 1, 8);
    EXPECT_EQ(system_.selection(kFirstPicker + 1), 8);
    EXPECT_TRUE(drain().empty());

    // The user steps the first picker down by one: one event, the new entry selected.
    QTest::keyClick(picker, Qt::Key_Down);
    const Event changed{
        .kind = EventKind::Control, .number = kFirstPicker, .type = ControlEventType::Changed};
    EXPECT_EQ(drain(), std::vector<Event>{changed});
    EXPECT_EQ(system_.selection(kFirstPicker), 1);
}

TEST_F(QtWindowSystemTest, CanvasReportsEveryMouseEventInCanvasCoordinates) {
    QWindow* window = windowHandle();
    // From the status label onto the canvas: an enter, not a move.
    const QWidget* label = system_.widget(kStatusLabel);
    QTest::mouseMove(window, label->mapTo(system_.mainWindow(), QPoint(5, 5)));
    QTest::mouseMove(window, inWindow(QPoint(50, 20)));
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(QPoint(50, 20)));
    QTest::mouseMove(window, inWindow(QPoint(60, 40)));
    QTest::mouseMove(window, inWindow(QPoint(61, 40)));  // same kind and type: not merged
    QTest::mousePress(window, Qt::RightButton, {}, inWindow(QPoint(61, 40)));
    QTest::mouseRelease(window, Qt::RightButton, {}, inWindow(QPoint(61, 40)));
    // Past the window's left edge the press still holds the pointer.
    QTest::mouseMove(window, QPoint(-10, inWindow(QPoint(0, 40)).y()));
    const int leftOfCanvas = -10 - inWindow(QPoint(0, 0)).x();
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(-10, inWindow(QPoint(0, 40)).y()));

    using enum ControlEventType;
    ASSERT_LT(leftOfCanvas, 0);
    EXPECT_EQ(
        drain(),
        (std::vector<Event>{
            canvasEvent(Enter, 50, 20, 0), canvasEvent(LeftPress, 50, 20, kLeftButtonHeld),
            canvasEvent(Move, 60, 40, kLeftButtonHeld), canvasEvent(Move, 61, 40, kLeftButtonHeld),
            canvasEvent(RightPress, 61, 40, kLeftButtonHeld | kRightButtonHeld),
            canvasEvent(Move, leftOfCanvas, 40, kLeftButtonHeld)}));

    // A double click gives a second press.
    QTest::mouseMove(window, inWindow(QPoint(100, 100)));
    drain();
    QTest::mouseDClick(window, Qt::RightButton, {}, inWindow(QPoint(100, 100)));
    EXPECT_EQ(drain(), (std::vector<Event>{canvasEvent(RightPress, 100, 100, kRightButtonHeld),
                                           canvasEvent(RightPress, 100, 100, kRightButtonHeld)}));

    // Scrolled down, a press still reports where it lies on the canvas.
    auto* area = qobject_cast<QScrollArea*>(system_.widget(kScrollArea));
    area->verticalScrollBar()->setValue(1000);
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(QPoint(30, 1050)));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(QPoint(30, 1050)));
    std::vector<Event> presses;
    for (const Event& e : drain()) {
        if (e.type != Enter) presses.push_back(e);
    }
    // The press lands near the window's top although the canvas point is 1050 down.
    EXPECT_LT(inWindow(QPoint(30, 1050)).y(), 100);
    EXPECT_EQ(presses, std::vector<Event>{canvasEvent(LeftPress, 30, 1050, kLeftButtonHeld)});
}

// Records the areas the canvas paints.
class PaintRecorder : public QObject {
  public:
    QRegion painted;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(QtWindowSystemTest, EndOfDrawingRepaintsJustThatPartWithExactOpaqueColours) {
    QWidget* canvas = canvasWidget();
    PaintRecorder recorder;
    canvas->installEventFilter(&recorder);
    const QRect cell(8, 16, 8, 16);
    {
        Drawing drawing(canvas_);
        drawing.fillRect(Rect{8, 16, 8, 16}, 0x0000AB);  // dark red
        drawing.writePixel(9, 17, 0x12AB34);             // red 0x34, green 0xAB, blue 0x12
    }
    ASSERT_TRUE(waitUntil([&] { return !recorder.painted.isEmpty(); }));
    system_.pollEvent();
    EXPECT_EQ(recorder.painted, QRegion(cell));

    const QImage shown = screenShot();
    EXPECT_EQ(shown.pixel(inWindow(QPoint(8, 16))), qRgb(0xAB, 0, 0));
    EXPECT_EQ(shown.pixel(inWindow(QPoint(15, 31))), qRgb(0xAB, 0, 0));
    EXPECT_EQ(shown.pixel(inWindow(QPoint(9, 17))), qRgb(0x34, 0xAB, 0x12));
    EXPECT_EQ(shown.pixel(inWindow(QPoint(7, 16))), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(inWindow(QPoint(16, 16))), qRgb(0, 0, 0));

    // Painted over a transparent image, the pixels are fully opaque: the zero fourth byte of
    // every stored Colour is not taken for transparency.
    QImage overTransparent(cell.size(), QImage::Format_ARGB32);
    overTransparent.fill(Qt::transparent);
    canvas->render(&overTransparent, QPoint(), QRegion(cell));
    EXPECT_EQ(overTransparent.pixel(0, 0), qRgba(0xAB, 0, 0, 0xFF));
    EXPECT_EQ(overTransparent.pixel(1, 1), qRgba(0x34, 0xAB, 0x12, 0xFF));
}

TEST_F(QtWindowSystemTest, ImageDisplayShowsTheImagesCurrentPixelsWhenSet) {
    {
        Drawing drawing(strip_);
        drawing.fillRect(Rect{0, 0, 96, 16}, 0x00AB00);
        drawing.writePixel(95, 15, 0x0000FF);
    }
    system_.setImage(kPreview, strip_);
    QWidget* preview = system_.widget(kPreview);
    const QPoint corner = preview->mapTo(system_.mainWindow(), QPoint(95, 15));
    ASSERT_TRUE(waitUntil([&] { return screenShot().pixel(corner) == qRgb(0xFF, 0, 0); }));
    EXPECT_EQ(screenShot().pixel(preview->mapTo(system_.mainWindow(), QPoint(0, 0))),
              qRgb(0, 0xAB, 0));

    QImage overTransparent(preview->size(), QImage::Format_ARGB32);
    overTransparent.fill(Qt::transparent);
    preview->render(&overTransparent);
    EXPECT_EQ(overTransparent.pixel(10, 5), qRgba(0, 0xAB, 0, 0xFF));
}

TEST_F(QtWindowSystemTest, MenuEntriesInOrderSendTheirNumbers) {
    const QList<QAction*> menus = system_.mainWindow()->menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), "file");
    QStringList entries;
    for (QAction* action : menus[0]->menu()->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(entries, QStringList({"open", "save", "-", "export", "-", "quit", "-", "about"}));

    std::vector<std::int32_t> numbers;
    for (QAction* action : menus[0]->menu()->actions()) {
        if (action->isSeparator()) continue;
        action->trigger();
        for (const Event& e : drain()) {
            EXPECT_EQ(e.kind, EventKind::Menu);
            numbers.push_back(e.number);
        }
    }
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{0, 1, 3, 2, 4}));

    // The usual keys reach the same entries.
    ASSERT_TRUE(QTest::qWaitForWindowActive(system_.mainWindow()));
    QTest::keyClick(system_.mainWindow(), Qt::Key_E, Qt::ControlModifier);
    QTest::keySequence(system_.mainWindow(), QKeySequence::Save);
    const std::vector<Event> fromKeys = drain();
    ASSERT_EQ(fromKeys.size(), 2u);
    EXPECT_EQ(fromKeys[0].number, 3);
    EXPECT_EQ(fromKeys[1].number, 1);
}

TEST_F(QtWindowSystemTest, CloseBoxAsksAndTheWindowStays) {
    QMainWindow* window = system_.mainWindow();
    EXPECT_FALSE(window->close());
    EXPECT_EQ(drain(), std::vector<Event>{Event{.kind = EventKind::CloseRequest}});
    EXPECT_TRUE(window->isVisible());

    // waitEvent sleeps until the close box is used.
    QTimer::singleShot(20, window, [window] { window->close(); });
    EXPECT_EQ(system_.waitEvent().kind, EventKind::CloseRequest);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(system_.pollEvent().kind, EventKind::Nothing);
}

TEST_F(QtWindowSystemTest, RequestersCanBeReplacedAndRestored) {
    ScriptedRequesters scripted;
    system_.setRequesters(&scripted);
    EXPECT_EQ(system_.requesters().openFile(FileRequest{}), "scripted");
    system_.setRequesters(nullptr);
    EXPECT_NE(dynamic_cast<QtRequesters*>(&system_.requesters()), nullptr);
}

TEST_F(QtWindowSystemTest, FileDialogsTakeNamesAsTypedAndMessagesBreakLines) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath("old.ast");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Requesters& real = system_.requesters();

    // Open: a wildcard default leaves the name empty; a name that does not exist is taken as
    // typed, with no extension added.
    QString shownName = "unset";
    QStringList filters;
    answerNextDialog([&](QWidget* dialog) {
        shownName = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        filters = qobject_cast<QFileDialog*>(dialog)->nameFilters();
        typeFileName(dialog, dir.filePath("new"));
    });
    EXPECT_EQ(real.openFile(FileRequest{"open", "*.ast", "*.ast", 1}),
              dir.filePath("new").toStdString());
    EXPECT_EQ(shownName, "");
    EXPECT_EQ(filters, QStringList{"*.ast"});

    // Save: the default name is offered, and an existing file is replaced without a question.
    answerNextDialog([&](QWidget* dialog) {
        shownName = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        typeFileName(dialog, existing);
    });
    EXPECT_EQ(real.saveFile(FileRequest{"save", "art.ast", "*.ast", 1}), existing.toStdString());
    EXPECT_EQ(shownName, "art.ast");

    answerNextDialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    EXPECT_EQ(real.saveFile(FileRequest{"save", "art.ast", "*.ast", 1}), "");

    QString text;
    int buttons = 0;
    answerNextDialog([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        text = box->text();
        buttons = static_cast<int>(box->buttons().size());
        box->buttons().front()->click();
    });
    real.message("about", "line one\rline two\r\nthree");
    EXPECT_EQ(text, "line one\nline two\nthree");
    EXPECT_EQ(buttons, 1);

    // A question: the accept button answers true; Escape cancels.
    QStringList labels;
    answerNextDialog([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        text = box->text();
        for (QAbstractButton* button : box->buttons()) labels << button->text();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "open") button->click();
    });
    EXPECT_TRUE(real.question("open file", "first\rsecond", "open", "cancel"));
    EXPECT_EQ(text, "first\nsecond");
    labels.sort();
    EXPECT_EQ(labels, QStringList({"cancel", "open"}));
    answerNextDialog([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(real.question("open file", "text", "open", "cancel"));
}

TEST_F(QtWindowSystemTest, ShortcutsBecomeEventsOfTheirNumbers) {
    system_.setShortcuts({{7, {'Z'}}, {8, {'Z', true}}, {8, {'Y'}}});
    ASSERT_TRUE(QTest::qWaitForWindowActive(system_.mainWindow()));
    QTest::keyClick(system_.mainWindow(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(system_.mainWindow(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(system_.mainWindow(), Qt::Key_Y, Qt::ControlModifier);
    std::vector<std::int32_t> numbers;
    for (const Event& e : drain()) {
        EXPECT_EQ(e.kind, EventKind::Shortcut);
        numbers.push_back(e.number);
    }
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{7, 8, 8}));
}

// The status label looks exactly like a word-wrapping QLabel of the same size and text, on one
// line or two, and repaints only when its text changes.
TEST_F(QtWindowSystemTest, StatusLabelLooksLikeALabelAndRepaintsOnlyOnChange) {
    QWidget* status = system_.widget(kStatusLabel);
    auto* reference = new QLabel(system_.mainWindow()->centralWidget());
    reference->setTextFormat(Qt::PlainText);
    reference->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    reference->setWordWrap(true);
    reference->show();
    for (const QString& text :
         {QString("init"), QString("12 345"), QString("80 1000"), QString("0 0"), QString("7 1"),
          QString("-1 -15"), QString("12345678 9")}) {
        for (const int width : {32, 200}) {
            SCOPED_TRACE((text + " in " + QString::number(width)).toStdString());
            status->resize(width, 32);
            reference->resize(width, 32);
            system_.setLabelText(kStatusLabel, text.toStdString());
            reference->setText(text);
            EXPECT_EQ(system_.labelText(kStatusLabel), text.toStdString());
            const QImage shown = status->grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(shown, reference->grab().toImage().convertToFormat(QImage::Format_RGB32));
            // Not blank: the text is there.
            QImage background(shown.size(), shown.format());
            background.fill(shown.pixel(shown.width() - 1, shown.height() - 1));
            EXPECT_NE(shown, background) << "no text shown";
        }
    }
    delete reference;
    QTest::qWait(50);  // the repaints asked for so far are done

    PaintRecorder recorder;
    status->installEventFilter(&recorder);
    system_.setLabelText(kStatusLabel, system_.labelText(kStatusLabel));
    QTest::qWait(50);
    EXPECT_TRUE(recorder.painted.isEmpty());
    system_.setLabelText(kStatusLabel, "1 2");
    EXPECT_TRUE(waitUntil([&] { return !recorder.painted.isEmpty(); }));
    status->removeEventFilter(&recorder);
}

// Home, End, Page Up and Page Down scroll the canvas wherever the focus is; a wheel notch moves
// three rows, and the arrows keep their 10-pixel step.
TEST_F(QtWindowSystemTest, KeysAndWheelScrollTheCanvas) {
    auto* area = qobject_cast<QScrollArea*>(system_.widget(kScrollArea));
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitForWindowActive(system_.mainWindow()));
    system_.widget(kModeSelector)->setFocus();
    QWidget* window = system_.mainWindow();

    QTest::keyClick(window, Qt::Key_End);
    EXPECT_EQ(bar->value(), 16000 - area->viewport()->height());
    QTest::keyClick(window, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(window, Qt::Key_PageDown);
    QTest::keyClick(window, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), 2 * area->viewport()->height());
    QTest::keyClick(window, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), area->viewport()->height());
    EXPECT_EQ(qobject_cast<QComboBox*>(system_.widget(kModeSelector))->currentIndex(), 0);

    auto wheel = [&](int eighths) {
        const QPointF inside(50, 50);
        QWheelEvent event(inside, area->viewport()->mapToGlobal(inside), QPoint(),
                          QPoint(0, eighths), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(area->viewport(), &event);
    };
    bar->setValue(1000);
    wheel(-120);  // one notch down
    EXPECT_EQ(bar->value(), 1048);
    wheel(120);
    wheel(120);
    EXPECT_EQ(bar->value(), 952);
    wheel(-60);  // half notches add up
    EXPECT_EQ(bar->value(), 976);
    wheel(-60);
    EXPECT_EQ(bar->value(), 1000);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 1010);
}

// Alt+F opens the "file" menu; its title still reads "file".
TEST_F(QtWindowSystemTest, AltAndTheFirstLetterOpenTheMenu) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(system_.mainWindow()));
    QMenuBar* bar = system_.mainWindow()->menuBar();
    QTest::keyClick(system_.mainWindow(), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(waitUntil(
        [&] { return QApplication::activePopupWidget() == bar->actions().front()->menu(); }));
    EXPECT_EQ(bar->actions().front()->text(), "file");
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

}  // namespace
}  // namespace telvar
