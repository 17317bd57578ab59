// What is Qt's own in the Qt backend, on the offscreen platform: the menu bar and the scroll
// area as Qt shows them, exact repaints and opaque pixels, list items as small icons, the
// status label drawn as a QLabel draws it, Alt with a menu's first letter, and the file
// dialogs and message boxes. The rules every backend keeps are in the contract suite
// (qt_contract.cpp).
#include <gtest/gtest.h>
#include <zlib.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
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
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <functional>
#include <utility>

#include "qt_application.h"
#include "qt_window_parts.h"
#include "support/picture_png.h"
#include "support/window_controls.h"

namespace telvar {

namespace {

using namespace testing_controls;
using namespace testing_support;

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

class QtWindowSystemTest : public ::testing::Test {
  protected:
    QtWindowSystemTest() {
        testing_support::ensureQtApplication();
        fixDesktopHeight(system_, 1080);
    }

    // The main window as the Windows build lays it out.
    void SetUp() override {
        system_.openWindow(Rect{0, 0, 660, system_.desktopHeight() - 128}, "test window");
        system_.setMenus({kFileMenu, kBrushMenu, kHelpMenu});
        height_ = system_.windowInnerHeight();
        system_.createScrollArea(kScrollArea, Rect{0, 0, 661, height_ - 64}, 640, 16000);
        system_.createCanvas(kCanvas, Rect{0, 0, 640, 16000}, canvas_);
        system_.endScrollArea();
        system_.createLabel(kStatusLabel, Rect{0, height_ - 64, 32, 32}, "init");
        system_.createImageDisplay(kPreview, Rect{64, height_ - 64, 96, 16}, strip_);
        for (std::int32_t i = 0; i < 4; ++i) {
            system_.createDropDown(kFirstPicker + i, Rect{192 + 64 * i, height_ - 64, 64, 24});
            for (int c = 0; c < 16; ++c) system_.appendItem(kFirstPicker + i, "", &swatch_, "");
        }
        system_.createDropDown(kModeSelector, Rect{448, height_ - 64, 209, 24});
        system_.appendItem(kModeSelector, "lighten", nullptr, "");
        system_.appendItem(kModeSelector, "darken", nullptr, "");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindowOf(system_)));
        // The layout and the first paint that showing the window asked for.
        QCoreApplication::processEvents();
    }

    QWidget* canvasWidget() { return controlOf(system_, kCanvas); }

    Surface canvas_ = makeSurface(640, 16000);
    Surface strip_ = makeSurface(96, 16);
    Surface swatch_ = makeSurface(32, 12);
    QtWindowSystem system_;
    std::int32_t height_ = 0;
};

// The menu bar lies inside the height asked for, and the scroll area is a sunken 2-pixel frame
// whose bars step 10 pixels and page one visible height; 640 fits in 661 without a bottom bar.
TEST_F(QtWindowSystemTest, MenuBarAndScrollAreaAsQtShowsThem) {
    QMainWindow* window = mainWindowOf(system_);
    ASSERT_EQ(height_, 952);
    EXPECT_EQ(window->windowTitle(), "test window");
    EXPECT_EQ(window->menuBar()->height() + window->centralWidget()->height(), 952);
    EXPECT_EQ(window->centralWidget()->y(), window->menuBar()->height());

    auto* area = qobject_cast<QScrollArea*>(controlOf(system_, kScrollArea));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isAncestorOf(canvasWidget()));
    EXPECT_EQ(area->frameWidth(), 2);
    EXPECT_EQ(area->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(area->verticalScrollBar()->singleStep(), 10);
    EXPECT_EQ(area->verticalScrollBar()->pageStep(), area->viewport()->height());
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 16000 - area->viewport()->height());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
}

TEST_F(QtWindowSystemTest, ImageItemsShowAsSmallIconsWithoutText) {
    auto* picker = qobject_cast<QComboBox*>(controlOf(system_, kFirstPicker));
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->count(), 16);
    EXPECT_TRUE(picker->itemText(0).isEmpty());
    EXPECT_FALSE(picker->itemIcon(0).isNull());
    const int smallIcon = picker->style()->pixelMetric(QStyle::PM_SmallIconSize);
    EXPECT_EQ(picker->iconSize(), QSize(smallIcon, smallIcon));
    EXPECT_EQ(qobject_cast<QComboBox*>(controlOf(system_, kModeSelector))->itemText(1), "darken");
}

// A named image item shows its name as its tooltip; a screen reader hears a list as its name
// and the chosen item's name, and the status label as "status" and the text it shows.
TEST_F(QtWindowSystemTest, ScreenReadersHearNamesAndTooltipsShowThem) {
    system_.appendItem(kFirstPicker + 1, "", &swatch_, "dark grey");
    system_.setAccessibleName(kFirstPicker + 1, "colour 2");
    system_.setAccessibleName(kStatusLabel, "status");
    auto* picker = qobject_cast<QComboBox*>(controlOf(system_, kFirstPicker + 1));
    EXPECT_EQ(picker->itemData(16, Qt::ToolTipRole).toString(), "dark grey");
    EXPECT_FALSE(picker->itemData(0, Qt::ToolTipRole).isValid()) << "an item with no name";
    system_.setSelection(kFirstPicker + 1, 16);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(picker);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::ComboBox);
    EXPECT_EQ(list->text(QAccessible::Name), "colour 2");
    EXPECT_EQ(list->text(QAccessible::Value), "dark grey");
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->object(), static_cast<QObject*>(picker->view()));

    system_.setLabelText(kStatusLabel, "12 345");
    QAccessibleInterface* label =
        QAccessible::queryAccessibleInterface(controlOf(system_, kStatusLabel));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->role(), QAccessible::StaticText);
    EXPECT_EQ(label->text(QAccessible::Name), "status");
    EXPECT_EQ(label->text(QAccessible::Value), "12 345");
}

// The lengths of the runs of one colour along a line of pixels, without the first and the last
// (the edges of what is shown may cut them).
std::vector<int> innerRuns(const std::vector<QRgb>& line) {
    std::vector<int> runs;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t end = i;
        while (end < line.size() && line[end] == line[i]) ++end;
        runs.push_back(static_cast<int>(end - i));
        i = end;
    }
    if (runs.size() < 2) return {};
    return std::vector<int>(runs.begin() + 1, runs.end() - 1);
}

// On a display of any scale (the test runs at 125%, 150% and 200% too) a one-pixel checkerboard,
// the finest pattern a shade has, shows each canvas pixel as an equal square of k x k device
// pixels, k = round(scale x zoom): in the canvas's own grab, and in the window at any scroll
// position, where the canvas may start part of the way into a device pixel.
TEST_F(QtWindowSystemTest, AtTheDisplaysScaleShadesShowAsEqualSquaresScrolledOrNot) {
    constexpr Colour kOdd = 0xAB00AB;
    constexpr Colour kEven = 0x00AB00;
    const auto colourAt = [](int x, int y) { return ((x ^ y) & 1) != 0 ? kOdd : kEven; };
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < canvas_.width; ++x) canvas_.row(y)[x] = colourAt(x, y);
    }
    Drawing(canvas_).markChanged({0, 0, canvas_.width, 400});
    const auto rgb = [](Colour c) {
        return qRgb(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                    static_cast<int>(c >> 16 & 0xFF));
    };
    QMainWindow* window = mainWindowOf(system_);
    const qreal scale = window->devicePixelRatioF();
    auto* area = qobject_cast<QScrollArea*>(controlOf(system_, kScrollArea));
    for (std::int32_t zoom = 1; zoom <= 4; ++zoom) {
        SCOPED_TRACE(zoom);
        const int k = std::max(1, static_cast<int>(std::lround(scale * zoom)));
        system_.setCanvasZoom(kCanvas, zoom, ZoomAnchor::TopLeft);
        area->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();

        // The canvas's own device pixels from its top-left corner.
        const QImage grabbed = canvasWidget()->grab(QRect(0, 0, 120, 90)).toImage();
        const int columns = grabbed.width() / k;
        const int rows = grabbed.height() / k;
        ASSERT_GE(columns, 20);
        int wrong = 0;
        for (int y = 0; y < rows * k; ++y) {
            for (int x = 0; x < columns * k; ++x) {
                if (grabbed.pixel(x, y) != rgb(colourAt(x / k, y / k))) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "device pixels that are not their canvas pixel's";

        // The window's device pixels, scrolled by whole window pixels.
        for (const int scrolled : {0, 1, 2, 3, 7}) {
            SCOPED_TRACE(scrolled);
            area->verticalScrollBar()->setValue(scrolled);
            QCoreApplication::processEvents();
            const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
            const QPoint view = area->viewport()->mapTo(window, QPoint(0, 0));
            const int left = static_cast<int>(std::ceil(view.x() * scale)) + 1;
            const int top = static_cast<int>(std::ceil(view.y() * scale)) + 1;
            for (int line = 0; line < 3; ++line) {
                std::vector<QRgb> across;
                std::vector<QRgb> down;
                for (int i = 0; i < 40 * k; ++i) {
                    across.push_back(screen.pixel(left + i, top + 5 * k + line));
                    down.push_back(screen.pixel(left + 5 * k + line, top + i));
                }
                for (const std::vector<int>& runs : {innerRuns(across), innerRuns(down)}) {
                    EXPECT_GE(runs.size(), 38u);
                    EXPECT_EQ(runs, std::vector<int>(runs.size(), k)) << "across, then down";
                }
            }
        }
    }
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

// A drawing that ends repaints exactly its rectangle, and the pixels are opaque even painted over
// a transparent image: the zero fourth byte of every stored Colour is not taken for alpha.
TEST_F(QtWindowSystemTest, EndOfDrawingRepaintsJustItsRectangleOpaque) {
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
    EXPECT_EQ(recorder.painted, QRegion(cell));

    QImage overTransparent(cell.size(), QImage::Format_ARGB32);
    overTransparent.fill(Qt::transparent);
    canvas->render(&overTransparent, QPoint(), QRegion(cell));
    EXPECT_EQ(overTransparent.pixel(0, 0), qRgba(0xAB, 0, 0, 0xFF));
    EXPECT_EQ(overTransparent.pixel(1, 1), qRgba(0x34, 0xAB, 0x12, 0xFF));
}

// Moving the brush's outline repaints the old outline's lines and the new one's, two pixels
// deep, and nothing inside them: a move costs little on the tall canvas, at any zoom.
TEST_F(QtWindowSystemTest, MovingTheOutlineRepaintsOnlyItsLines) {
    QWidget* canvas = canvasWidget();
    for (const std::int32_t zoom : {1, 4}) {
        SCOPED_TRACE(zoom);
        system_.setCanvasZoom(kCanvas, zoom, ZoomAnchor::TopLeft);
        system_.setCanvasOutline(kCanvas, Rect{8, 16, 24, 48});
        QCoreApplication::processEvents();
        PaintRecorder recorder;
        canvas->installEventFilter(&recorder);
        system_.setCanvasOutline(kCanvas, Rect{16, 32, 24, 48});
        ASSERT_TRUE(waitUntil([&] { return !recorder.painted.isEmpty(); }));
        const auto lines = [zoom](const QRect& r) {
            const QRect z(r.x() * zoom, r.y() * zoom, r.width() * zoom, r.height() * zoom);
            return QRegion(z) - QRegion(z.adjusted(2, 2, -2, -2));
        };
        EXPECT_EQ(recorder.painted, lines(QRect(8, 16, 24, 48)) + lines(QRect(16, 32, 24, 48)));
        canvas->removeEventFilter(&recorder);
        system_.setCanvasOutline(kCanvas, Rect{});
        QCoreApplication::processEvents();
    }
}

// When a dialog closes the main window is active again, and the widget that had the keyboard
// has it again: the window's keys work at once after a save.
TEST_F(QtWindowSystemTest, TheKeyboardComesBackAfterEveryDialog) {
    QMainWindow* window = mainWindowOf(system_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget* focused = controlOf(system_, kScrollArea);
    focused->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == focused; }));
    Requesters& real = system_.requesters();
    const std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
        {"message", [&] { real.message("saved", "text"); }},
        {"question", [&] { real.question("replace?", "text", "replace", "cancel"); }},
        {"save",
         [&] {
             real.saveFile(FileRequest{"save", "art.ast", {"*.ast"}, 0});
         }},
        {"open", [&] {
             real.openFile(FileRequest{"open", "*.ast", {"*.ast"}, 0});
         }}};
    for (const auto& [what, open] : dialogs) {
        SCOPED_TRACE(what);
        QWidget* shown = nullptr;
        answerNextDialog([&](QWidget* dialog) {
            shown = dialog;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        open();
        EXPECT_NE(shown, nullptr);
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
        EXPECT_EQ(QApplication::focusWidget(), focused);
    }
}

TEST_F(QtWindowSystemTest, ImageDisplayPaintsOpaque) {
    Drawing(strip_).fillRect(Rect{0, 0, 96, 16}, 0x00AB00);
    system_.setImage(kPreview, strip_);
    QWidget* preview = controlOf(system_, kPreview);
    QImage overTransparent(preview->size(), QImage::Format_ARGB32);
    overTransparent.fill(Qt::transparent);
    preview->render(&overTransparent);
    EXPECT_EQ(overTransparent.pixel(10, 5), qRgba(0, 0xAB, 0, 0xFF));
}

TEST_F(QtWindowSystemTest, TheOwnRequestersAreQtDialogs) {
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
    // The filters are offered in their order, the first one chosen.
    QString shownName = "unset";
    QStringList filters;
    QString chosenFilter;
    answerNextDialog([&](QWidget* dialog) {
        shownName = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        filters = qobject_cast<QFileDialog*>(dialog)->nameFilters();
        chosenFilter = qobject_cast<QFileDialog*>(dialog)->selectedNameFilter();
        typeFileName(dialog, dir.filePath("new"));
    });
    EXPECT_EQ(real.openFile(
                  FileRequest{"open file", "*.ast", {"*.ast", "*.ans", "*.png *.jpg *.jpeg"}, 0}),
              dir.filePath("new").toStdString());
    EXPECT_EQ(shownName, "");
    EXPECT_EQ(filters, QStringList({"*.ast", "*.ans", "*.png *.jpg *.jpeg"}));
    EXPECT_EQ(chosenFilter, "*.ast");

    // Save: the default name is offered, and an existing file is replaced without a question.
    answerNextDialog([&](QWidget* dialog) {
        shownName = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        typeFileName(dialog, existing);
    });
    EXPECT_EQ(real.saveFile(FileRequest{"save", "art.ast", {"*.ast"}, 0}), existing.toStdString());
    EXPECT_EQ(shownName, "art.ast");

    answerNextDialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    EXPECT_EQ(real.saveFile(FileRequest{"save", "art.ast", {"*.ast"}, 0}), "");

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

// The status label looks exactly like a word-wrapping QLabel of the same size and text, on one
// line or two, and repaints only when its text changes.
TEST_F(QtWindowSystemTest, StatusLabelLooksLikeALabelAndRepaintsOnlyOnChange) {
    QWidget* status = controlOf(system_, kStatusLabel);
    auto* reference = new QLabel(mainWindowOf(system_)->centralWidget());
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
            EXPECT_EQ(labelTextOf(system_, kStatusLabel), text.toStdString());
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
    system_.setLabelText(kStatusLabel, labelTextOf(system_, kStatusLabel));
    QTest::qWait(50);
    EXPECT_TRUE(recorder.painted.isEmpty());
    system_.setLabelText(kStatusLabel, "1 2");
    EXPECT_TRUE(waitUntil([&] { return !recorder.painted.isEmpty(); }));
    status->removeEventFilter(&recorder);
}

// Alt with a menu's first letter opens that menu (Alt+F "file", Alt+B "brush", Alt+H "help");
// the titles still read as they are.
TEST_F(QtWindowSystemTest, AltAndTheFirstLetterOpenEachMenu) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindowOf(system_)));
    QMenuBar* bar = mainWindowOf(system_)->menuBar();
    ASSERT_EQ(bar->actions().size(), 3);
    const std::array<std::pair<Qt::Key, QString>, 3> menus = {
        {{Qt::Key_F, "file"}, {Qt::Key_B, "brush"}, {Qt::Key_H, "help"}}};
    for (std::size_t i = 0; i < menus.size(); ++i) {
        const auto& [key, title] = menus[i];
        QMenu* menu = bar->actions().at(static_cast<qsizetype>(i))->menu();
        QTest::keyClick(mainWindowOf(system_), key, Qt::AltModifier);
        EXPECT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == menu; }))
            << title.toStdString();
        EXPECT_EQ(bar->actions().at(static_cast<qsizetype>(i))->text(), title);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        EXPECT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    }
}

// Through the keyboard: Alt+B opens "brush", the arrows walk its items (over the separators)
// and Return chooses one; the mark has changed when its event arrives.
TEST_F(QtWindowSystemTest, TheKeyboardThroughTheMenuChoosesCheckAndRadioItems) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindowOf(system_)));
    QMenu* brush = mainWindowOf(system_)->menuBar()->actions().at(1)->menu();
    struct Case {
        int downs;  // presses of the down arrow from the menu as it opens
        std::int32_t number;
        bool checkedAfter;
    };
    for (const Case& c :
         {Case{1, kOutlineItem, false}, Case{3, kSizeOne, true}, Case{1, kOutlineItem, true}}) {
        QTest::keyClick(mainWindowOf(system_), Qt::Key_B, Qt::AltModifier);
        ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == brush; }));
        for (int i = 0; i < c.downs; ++i) QTest::keyClick(brush, Qt::Key_Down);
        QTest::keyClick(brush, Qt::Key_Return);
        // The pointer may come back onto the canvas as the menu closes.
        Event event = system_.waitEvent();
        while (event.kind == EventKind::Control) event = system_.waitEvent();
        EXPECT_EQ(event, (Event{.kind = EventKind::Menu, .number = c.number}));
        EXPECT_EQ(system_.menuItemChecked(c.number), c.checkedAfter) << c.number;
        EXPECT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    }
    EXPECT_FALSE(system_.menuItemChecked(kSizeTwo));
}

// Qt refuses by its own allocation limit (128 MB here) pictures far below the largest telvar
// takes in: the reader raises it. 6000 x 6000 RGB is 36 megapixels, 144 MB as Qt decodes it; the
// PNG is compressed with zlib here so that the test holds only a row of it at a time.
TEST(QtPictureReader, TakesPicturesBeyondQtsOwnAllocationLimit) {
    constexpr std::uint32_t kSide = 6000;
    std::vector<std::uint8_t> png = pngSignature();
    appendPngChunk(png, "IHDR", pngHeaderData(kSide, kSide, 8, PngColour::Rgb, false));
    std::vector<std::uint8_t> row(1 + kSide * 3);
    for (std::uint32_t x = 0; x < kSide; ++x) {
        row[1 + x * 3] = 0x20;
        row[2 + x * 3] = static_cast<std::uint8_t>(x % 251);
        row[3 + x * 3] = 0x60;
    }
    std::vector<std::uint8_t> compressed(1 << 20);
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, 1), Z_OK);
    stream.next_out = compressed.data();
    stream.avail_out = static_cast<uInt>(compressed.size());
    for (std::uint32_t y = 0; y < kSide; ++y) {
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        ASSERT_EQ(deflate(&stream, y + 1 == kSide ? Z_FINISH : Z_NO_FLUSH),
                  y + 1 == kSide ? Z_STREAM_END : Z_OK);
        ASSERT_GT(stream.avail_out, 0u) << "the compressed rows fit";
    }
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    appendPngChunk(png, "IDAT", compressed);
    appendPngChunk(png, "IEND", {});

    ensureQtApplication();
    QtWindowSystem system;
    const Result<Picture> read = system.pictureReader().read(png);
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(read.value().width, 6000);
    EXPECT_EQ(read.value().height, 6000);
    const std::uint8_t* last = read.value().rgba.data() + read.value().rgba.size() - 4;
    EXPECT_EQ((std::vector<std::uint8_t>(last, last + 4)),
              (std::vector<std::uint8_t>{0x20, (kSide - 1) % 251, 0x60, 255}));
}

}  // namespace
}  // namespace telvar
