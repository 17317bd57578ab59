// The Qt backend keeps every rule of the window contract, on the offscreen platform. Input goes
// through Qt's own routing: mouse and keys as the window system would hand them to the window.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "picture_reader_contract.h"
#include "qt_application.h"
#include "qt_window_parts.h"
#include "window_system_contract.h"

namespace telvar {
namespace {

using namespace testing_support;

// The driver names Qt's buttons and keys itself rather than borrowing the backend's mapping: a
// wrong mapping in the backend must make the contract fail, not pass with it.
constexpr std::array<Qt::MouseButton, kMouseButtonCount> kQtButtons{Qt::LeftButton, Qt::RightButton,
                                                                    Qt::MiddleButton};

Qt::MouseButton qtButton(MouseButton button) { return kQtButtons[static_cast<int>(button)]; }

Qt::Key qtKey(ScrollKey key) {
    switch (key) {
        case ScrollKey::Home:
            return Qt::Key_Home;
        case ScrollKey::End:
            return Qt::Key_End;
        case ScrollKey::PageUp:
            return Qt::Key_PageUp;
        case ScrollKey::PageDown:
            return Qt::Key_PageDown;
        case ScrollKey::Up:
            return Qt::Key_Up;
        case ScrollKey::Down:
            return Qt::Key_Down;
    }
    return Qt::Key_unknown;
}

// The key typing a KeyChord's character: letters by their upper case, the others as they are.
Qt::Key qtKeyOf(char character) {
    if (character >= 'A' && character <= 'Z') return Qt::Key(Qt::Key_A + (character - 'A'));
    switch (character) {
        case '[':
            return Qt::Key_BracketLeft;
        case ']':
            return Qt::Key_BracketRight;
        case '=':
            return Qt::Key_Equal;
        case '+':
            return Qt::Key_Plus;
        case '-':
            return Qt::Key_Minus;
        default:
            return Qt::Key(Qt::Key_0 + (character - '0'));
    }
}

class QtDriver final : public BackendDriver {
  public:
    QtDriver() {
        testing_support::ensureQtApplication();
        fixDesktopHeight(system_, 1080);
        silenceAutoScrollTimer(system_);
    }
    ~QtDriver() override {
        // QTest remembers the buttons held from one call to the next: let go of them.
        for (std::size_t i = 0; i < kMouseButtonCount; ++i) {
            if (held_ & kHeldBits[i]) release(static_cast<MouseButton>(i));
        }
    }

    WindowSystem& system() override { return system_; }
    void whenIdle(std::function<void()> action) override {
        QTimer::singleShot(0, qApp, std::move(action));
    }

    Rect frameOf(std::int32_t number) override {
        const QRect r = controlOf(system_, number)->geometry();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    bool windowShown() override { return mainWindowOf(system_)->isVisible(); }
    std::vector<std::string> menuTitles() override {
        std::vector<std::string> titles;
        for (const QAction* title : mainWindowOf(system_)->menuBar()->actions())
            titles.push_back(title->text().toStdString());
        return titles;
    }
    // A radio item is a checkable item of an exclusive group.
    std::vector<std::string> menuMarks(std::size_t menu) override {
        std::vector<std::string> marks;
        const QMenu* shown = mainWindowOf(system_)->menuBar()->actions().at(menu)->menu();
        for (const QAction* action : shown->actions()) {
            const QActionGroup* group = action->actionGroup();
            if (action->isSeparator() || !action->isCheckable()) {
                marks.emplace_back();
            } else if (group != nullptr &&
                       group->exclusionPolicy() == QActionGroup::ExclusionPolicy::Exclusive) {
                marks.emplace_back(action->isChecked() ? "(o)" : "( )");
            } else {
                marks.emplace_back(action->isChecked() ? "[x]" : "[ ]");
            }
        }
        return marks;
    }
    std::vector<std::string> menuEntries(std::size_t menu) override {
        std::vector<std::string> texts;
        const QMenu* shown = mainWindowOf(system_)->menuBar()->actions().at(menu)->menu();
        for (const QAction* action : shown->actions()) {
            QString text = action->text();
            text.replace(QStringLiteral("&&"), QStringLiteral("&"));
            texts.push_back(action->isSeparator() ? "-" : text.toStdString());
        }
        return texts;
    }
    std::string labelText(std::int32_t number) override { return labelTextOf(system_, number); }
    // What Qt's accessibility layer gives a screen reader.
    std::string accessibleName(std::int32_t number) override {
        QAccessibleInterface* shown =
            QAccessible::queryAccessibleInterface(controlOf(system_, number));
        return shown != nullptr ? shown->text(QAccessible::Name).toStdString() : std::string();
    }
    // An item of the list's popup, as Qt's accessibility layer names it.
    std::string itemName(std::int32_t list, std::int32_t index) override {
        auto* shown = qobject_cast<QComboBox*>(controlOf(system_, list));
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(shown->view());
        QAccessibleTableInterface* table = view != nullptr ? view->tableInterface() : nullptr;
        QAccessibleInterface* item = table != nullptr ? table->cellAt(index, 0) : nullptr;
        return item != nullptr ? item->text(QAccessible::Name).toStdString() : "(no item)";
    }
    std::optional<Colour> shownColour(std::int32_t number, std::int32_t x,
                                      std::int32_t y) override {
        QWidget* control = controlOf(system_, number);
        if (!control->visibleRegion().contains(QPoint(x, y))) return std::nullopt;
        // The repaints asked for are done when Qt has handled what is pending.
        return screenColour(control->mapTo(mainWindowOf(system_), QPoint(x, y)));
    }
    double displayScale() override { return mainWindowOf(system_)->devicePixelRatioF(); }
    // The window's backing store holds the display's pixels.
    std::vector<std::optional<Colour>> displayPixels(std::int32_t canvas,
                                                     const Rect& area) override {
        QCoreApplication::processEvents();
        QMainWindow* window = mainWindowOf(system_);
        const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
        const QPoint corner = displayCorner(canvas);
        QWidget* view = viewOf(canvas);
        QWidget* shown = controlOf(system_, canvas);
        std::vector<std::optional<Colour>> pixels;
        for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
            for (std::int32_t x = area.x; x < area.x + area.width; ++x) {
                const QPoint pixel = corner + QPoint(x, y);
                const QPointF middle = (QPointF(pixel) + QPointF(0.5, 0.5)) / displayScale();
                const QPointF inView = view->mapFrom(window, middle);
                const QPointF onCanvas = shown->mapFrom(window, middle);
                if (!QRectF(view->rect()).contains(inView) ||
                    !QRectF(shown->rect()).contains(onCanvas) || !screen.rect().contains(pixel)) {
                    pixels.emplace_back();
                    continue;
                }
                pixels.emplace_back(colourOf(screen.pixel(pixel)));
            }
        }
        return pixels;
    }
    std::int32_t scrollPosition(std::int32_t area) override {
        return scrollArea(area)->verticalScrollBar()->value();
    }
    std::int32_t pageHeight(std::int32_t area) override {
        return scrollArea(area)->viewport()->height();
    }
    Rect visiblePart(std::int32_t area) override {
        QScrollArea* shown = scrollArea(area);
        return {shown->horizontalScrollBar()->value(), shown->verticalScrollBar()->value(),
                shown->viewport()->width(), shown->viewport()->height()};
    }
    std::int32_t horizontalScrollMaximum(std::int32_t area) override {
        return scrollArea(area)->horizontalScrollBar()->maximum();
    }
    std::optional<Colour> shownColourInView(std::int32_t canvas, std::int32_t x,
                                            std::int32_t y) override {
        QWidget* view = viewOf(canvas);
        if (!view->rect().contains(x, y)) return std::nullopt;
        const QPoint onCanvas = controlOf(system_, canvas)->mapFrom(view, QPoint(x, y));
        if (!controlOf(system_, canvas)->rect().contains(onCanvas)) return std::nullopt;
        return screenColour(view->mapTo(mainWindowOf(system_), QPoint(x, y)));
    }

    void pointerTo(std::int32_t canvas, std::int32_t x, std::int32_t y) override {
        pointer_ = controlOf(system_, canvas)->mapTo(mainWindowOf(system_), QPoint(x, y));
        mouse(QTest::MouseMove, Qt::NoButton);
    }
    void pointerToView(std::int32_t canvas, std::int32_t x, std::int32_t y) override {
        pointer_ = viewOf(canvas)->mapTo(mainWindowOf(system_), QPoint(x, y));
        mouse(QTest::MouseMove, Qt::NoButton);
    }
    // As the window system gives it: the display pixel over the display's scale, which need
    // not be a whole window pixel.
    void pointerToDisplayPixel(std::int32_t canvas, std::int32_t x, std::int32_t y) override {
        const QPoint pixel = displayCorner(canvas) + QPoint(x, y);
        pointer_ = QPointF(pixel) / displayScale();
        mouse(QTest::MouseMove, Qt::NoButton);
    }
    void pointerOnto(std::int32_t control) override {
        QWidget* onto = controlOf(system_, control);
        pointer_ = onto->mapTo(mainWindowOf(system_), onto->rect().center());
        mouse(QTest::MouseMove, Qt::NoButton);
    }
    void press(MouseButton button) override {
        held_ |= heldBit(button);
        mouse(QTest::MousePress, qtButton(button));
    }
    void pressWith(MouseButton button, bool shift, bool control) override {
        held_ |= heldBit(button);
        mouse(QTest::MousePress, qtButton(button), modifiers(shift, control));
    }
    void release(MouseButton button) override {
        held_ &= ~heldBit(button);
        mouse(QTest::MouseRelease, qtButton(button));
    }
    void doubleClick(MouseButton button) override { mouse(QTest::MouseDClick, qtButton(button)); }
    // A wheel turn as the window system hands it to the window: Qt gives it to the widget under
    // the pointer (which takes the keyboard if its focus policy asks for that) and on to its
    // parents until one takes it.
    void turnWheel(std::int32_t delta) override { wheel(delta, Qt::NoModifier); }
    void turnWheelWithCtrl(std::int32_t delta) override { wheel(delta, Qt::ControlModifier); }
    void wheel(std::int32_t delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(pointer_);
        QWheelEvent wheel(at, mainWindowOf(system_)->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        // notify, not sendEvent: sendEvent would make it a synthesized event, which Qt neither
        // propagates nor lets give the keyboard.
        qApp->notify(window(), &wheel);
    }
    void tick() override { autoScrollTick(system_); }
    // Keys go to the window with the keyboard: the list's entries while they are open.
    void typeChord(const KeyChord& chord) override {
        activate();
        const Qt::Key key =
            chord.character == kEscapeKey ? Qt::Key_Escape : qtKeyOf(chord.character);
        QWindow* to =
            QGuiApplication::focusWindow() != nullptr ? QGuiApplication::focusWindow() : window();
        QTest::keyClick(to, key, modifiers(chord.shift, chord.control));
    }
    void typeKey(ScrollKey key) override {
        activate();
        QTest::keyClick(window(), qtKey(key));
    }
    void giveFocus(std::int32_t number) override {
        activate();
        controlOf(system_, number)->setFocus(Qt::TabFocusReason);
    }
    void openList(std::int32_t number) override {
        activate();
        auto* list = qobject_cast<QComboBox*>(controlOf(system_, number));
        list->setFocus(Qt::MouseFocusReason);
        list->showPopup();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list->view()->window()));
    }
    void chooseMenuEntry(std::size_t menu, std::size_t position) override {
        mainWindowOf(system_)
            ->menuBar()
            ->actions()
            .at(menu)
            ->menu()
            ->actions()
            .at(position)
            ->trigger();
    }
    void useCloseBox() override { mainWindowOf(system_)->close(); }
    void resizeWindow(std::int32_t width, std::int32_t height) override {
        mainWindowOf(system_)->resize(width, height);
    }

  private:
    static Qt::KeyboardModifiers modifiers(bool shift, bool control) {
        Qt::KeyboardModifiers held = Qt::NoModifier;
        if (shift) held |= Qt::ShiftModifier;
        if (control) held |= Qt::ControlModifier;
        return held;
    }
    QWindow* window() { return mainWindowOf(system_)->windowHandle(); }
    // The display pixel at the top-left corner of the visible part a canvas lies in: the one
    // nearest to it.
    QPoint displayCorner(std::int32_t canvas) {
        const QPointF corner =
            QPointF(viewOf(canvas)->mapTo(mainWindowOf(system_), QPoint(0, 0))) * displayScale();
        return QPoint(static_cast<int>(std::floor(corner.x() + 0.5)),
                      static_cast<int>(std::floor(corner.y() + 0.5)));
    }
    // The mouse as QTest gives it (through Qt's window system interface, with the simulated
    // clock that keeps separate clicks from making a double click), at a point of the window
    // that need not be a whole window pixel.
    void mouse(QTest::MouseAction action, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = {}) {
        QWindow* to = window();
        QTest::lastMouseTimestamp += 1;
        const QPointF global = to->mapToGlobal(pointer_);
        Qt::MouseButtons& held = QTestPrivate::qtestMouseButtons;
        const auto send = [&](QEvent::Type type, Qt::MouseButton which) {
            qt_handleMouseEvent(to, pointer_, global, held, which, type, modifiers,
                                QTest::lastMouseTimestamp);
        };
        switch (action) {
            case QTest::MouseDClick:
                held.setFlag(button, true);
                send(QEvent::MouseButtonPress, button);
                held.setFlag(button, false);
                send(QEvent::MouseButtonRelease, button);
                held.setFlag(button, true);
                send(QEvent::MouseButtonPress, button);
                held.setFlag(button, false);
                send(QEvent::MouseButtonRelease, button);
                QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
                break;
            case QTest::MousePress:
                held.setFlag(button, true);
                send(QEvent::MouseButtonPress, button);
                break;
            case QTest::MouseRelease:
                held.setFlag(button, false);
                send(QEvent::MouseButtonRelease, button);
                QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
                break;
            default:
                send(QEvent::MouseMove, Qt::NoButton);
                break;
        }
        qApp->processEvents();
    }
    static Colour colourOf(QRgb shown) {
        return static_cast<Colour>(qRed(shown)) | static_cast<Colour>(qGreen(shown)) << 8 |
               static_cast<Colour>(qBlue(shown)) << 16;
    }
    // The visible part of the scroll area a canvas lies in.
    QWidget* viewOf(std::int32_t canvas) {
        for (QWidget* w = controlOf(system_, canvas)->parentWidget(); w != nullptr;
             w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) return area->viewport();
        }
        return nullptr;
    }
    // The colour of the window's pixel at `at`, once the repaints asked for are done.
    Colour screenColour(QPoint at) {
        QCoreApplication::processEvents();
        QMainWindow* window = mainWindowOf(system_);
        const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
        const QRgb shown = screen.pixel(at);
        return static_cast<Colour>(qRed(shown)) | static_cast<Colour>(qGreen(shown)) << 8 |
               static_cast<Colour>(qBlue(shown)) << 16;
    }
    QScrollArea* scrollArea(std::int32_t number) {
        return qobject_cast<QScrollArea*>(controlOf(system_, number));
    }
    // Keys go to the active window.
    void activate() {
        if (!active_) active_ = QTest::qWaitForWindowActive(mainWindowOf(system_));
    }

    QtWindowSystem system_;
    QPointF pointer_;
    std::uint32_t held_ = 0;
    bool active_ = false;
};

INSTANTIATE_TEST_SUITE_P(Qt, WindowSystemContract,
                         ::testing::Values(ContractBackend{
                             "offscreen", [] { return std::make_unique<QtDriver>(); }}),
                         [](const auto& info) { return info.param.name; });

// Qt's image reader: the pixels it gives are the ones the PNG was written with, as the Windows
// Imaging Component's are in telvar.exe and libpng's in the converter.
INSTANTIATE_TEST_SUITE_P(Qt, PictureReaderContract,
                         ::testing::Values(PictureReaderBackend{
                             "qt",
                             []() -> std::unique_ptr<WindowSystem> {
                                 testing_support::ensureQtApplication();
                                 return std::make_unique<QtWindowSystem>();
                             }}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace telvar
