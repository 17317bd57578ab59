#include "platform/qt/qt_window_system.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRawFont>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "platform/common/file_names.h"
#include "platform/common/keys.h"
#include "platform/common/mouse.h"
#include "platform/common/outline.h"
#include "platform/common/overlay.h"
#include "platform/common/scrolling.h"
#include "platform/common/zoom.h"
#include "platform/qt/qt_internal.h"

namespace telvar {

CanvasAutoScroll::CanvasAutoScroll() : timer_(new QTimer(this)) {
    timer_->setInterval(kAutoScrollTickMilliseconds);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { tick(); });
}

void CanvasAutoScroll::follow(QWidget* canvas, std::int32_t y, Qt::MouseButtons held) {
    QScrollArea* area = nullptr;
    for (QWidget* w = canvas->parentWidget(); w != nullptr && area == nullptr;
         w = w->parentWidget())
        area = qobject_cast<QScrollArea*>(w);
    if (area == nullptr || held == Qt::NoButton) return stop();
    area_ = area;
    y_ = canvas->mapTo(area->viewport(), QPoint(0, y)).y();
    if (autoScrollStep(y_, area->viewport()->height()) == 0) return stop();
    if (!timer_->isActive()) timer_->start();
}

void CanvasAutoScroll::stop() {
    timer_->stop();
    area_ = nullptr;
}

void CanvasAutoScroll::tick() {
    if (!area_) return;
    QScrollBar* bar = area_->verticalScrollBar();
    bar->setValue(bar->value() + autoScrollStep(y_, area_->viewport()->height()));
}

namespace {

constexpr int kScrollFrameWidth = 2;

// Qt's flag of each MouseButton.
constexpr std::array<Qt::MouseButton, kMouseButtonCount> kQtButtons{Qt::LeftButton, Qt::RightButton,
                                                                    Qt::MiddleButton};

QRect toQRect(const Rect& r) { return QRect(r.x, r.y, r.width, r.height); }

// The surface's pixels seen as a QImage without copying: Colour keeps R, G, B, 0 in memory,
// which is RGBX8888. Qt carries that zero fourth byte along as alpha when it draws onto a
// target with an alpha channel (a Wayland or 32-bit X11 window, a grab), so the pixels are
// converted to RGB32, which is opaque, before they are drawn.
QImage wrapPixels(const Surface& surface) {
    if (!surface.pixels) return QImage();
    return QImage(reinterpret_cast<const uchar*>(surface.pixels.get()), surface.width,
                  surface.height, qsizetype{surface.width} * 4, QImage::Format_RGBX8888);
}

// An opaque copy of a whole image, for the small images of displays and lists.
QImage copyPixels(const Surface& surface) {
    return wrapPixels(surface).convertToFormat(QImage::Format_RGB32);
}

// The close box asks the program; the window stays until the program ends.
class MainWindow final : public QMainWindow {
  public:
    explicit MainWindow(EventQueue& events) : events_(events) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        events_.push(Event{.kind = EventKind::CloseRequest});
        event->ignore();
    }

  private:
    EventQueue& events_;
};

// How large a canvas shows at its zoom on a display of `ratio` device pixels a widget pixel:
// each surface pixel a square of `pixel` device pixels (deviceScale), and a surface length in
// widget pixels, enough to hold its device pixels.
struct CanvasScale {
    qreal ratio = 1;
    std::int32_t pixel = 1;

    std::int32_t widgetLength(std::int32_t surfaceLength) const {
        return static_cast<std::int32_t>(std::ceil(surfaceLength * pixel / ratio - 1e-9));
    }
    QSize widgetSize(QSize surface) const {
        return QSize(widgetLength(surface.width()), widgetLength(surface.height()));
    }
};

CanvasScale canvasScale(const QWidget& widget, std::int32_t zoom) {
    const qreal ratio = widget.devicePixelRatioF();
    return {ratio, deviceScale(ratio, zoom)};
}

// Shows a surface as it is, each pixel a square of whole device pixels, as many as the display's
// scale times the zoom rounds to (deviceScale), and reports the mouse in surface coordinates.
// The squares are laid on the device pixels from the one nearest to the widget's top-left corner,
// wherever the widget lies: at a fractional scale a widget pixel is no whole number of device
// pixels, and squares drawn in widget pixels would come out in uneven stripes.
class Canvas final : public QWidget {
  public:
    Canvas(EventQueue& events, CanvasAutoScroll& autoScroll, std::int32_t number, Surface& surface,
           const QRect& frame, QWidget* parent)
        : QWidget(parent),
          events_(events),
          autoScroll_(autoScroll),
          number_(number),
          image_(wrapPixels(surface)),
          frame_(frame) {
        // Every pixel is painted here, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Moves come without a button held too: the program follows the pointer with the
        // brush's outline.
        setMouseTracking(true);
        // Guarded: whichever of the surface and the widget goes first, nothing dangles.
        surface.onChanged = [self = QPointer<Canvas>(this)](const Rect& changed) {
            if (self) self->update(self->widgetRect(toQRect(changed)));
        };
    }

    std::int32_t zoom() const { return zoom_; }
    const QRect& frame() const { return frame_; }
    // Where the pointer was last seen on the screen, by any event of this canvas.
    std::optional<QPointF> lastPointer() const { return lastPointer_; }

    // The zoom, and the size and place the display's scale gives it now; the scroll area's
    // contents follow (scale.widgetSize of its contents' size at 1x).
    void setZoom(std::int32_t zoom) {
        zoom_ = zoom;
        scale_ = canvasScale(*this, zoom_);
        setGeometry(QRect(QPoint(scale_.widgetLength(frame_.x()), scale_.widgetLength(frame_.y())),
                          scale_.widgetSize(frame_.size())));
        update();
    }
    const CanvasScale& scale() const { return scale_; }
    // Called, after the event that told of it, when the widget is on a screen of another scale
    // than it was laid out for: the scroll area and the canvas are laid out again.
    std::function<void()> onRescaled;

    // Repaints the old outline's lines and the new one's, and nothing else.
    void setOutline(const Rect& outline) {
        if (outline == outline_) return;
        QRegion changed;
        for (const Rect& strip : outlineStrips(zoomedOutline(outline_, scale_.pixel)))
            if (!strip.empty()) changed += widgetRectOfDevice(toQRect(strip));
        outline_ = outline;
        for (const Rect& strip : outlineStrips(zoomedOutline(outline_, scale_.pixel)))
            if (!strip.empty()) changed += widgetRectOfDevice(toQRect(strip));
        update(changed);
    }

    // Shows the image over the canvas at half opacity, or none; everything shown is painted again.
    void setOverlay(const Surface* overlay) {
        overlay_ = overlay != nullptr && overlay->pixels ? overlay : nullptr;
        update();
    }

  protected:
    bool event(QEvent* event) override {
        // Moved to a screen of another scale: the squares keep the rule there.
        if (event->type() == QEvent::ScreenChangeInternal && parentWidget() != nullptr &&
            canvasScale(*this, zoom_).ratio != scale_.ratio) {
            QTimer::singleShot(0, this, [this] {
                if (onRescaled) onRescaled();
            });
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        // From here on in device pixels: the painter's own transform is undone, so that an
        // image drawn is copied pixel for pixel.
        const QTransform toDevice = painter.deviceTransform();
        const QPoint grid = gridOrigin(toDevice.map(QPointF(0, 0)));
        const QRect area = toDevice.mapRect(QRectF(event->rect())).toAlignedRect();
        painter.setWorldTransform(toDevice.inverted());
        const QRect whole(grid, image_.size() * scale_.pixel);
        if (!whole.contains(area)) painter.fillRect(area, Qt::black);
        const QRect shown = area & whole;
        if (!shown.isEmpty()) {
            painter.drawImage(shown.topLeft(), opaqueCopy(shown.translated(-grid)),
                              QRect(QPoint(), shown.size()));
        }
        // The outline on top, clipped to the part repainted, its lines a device pixel wide.
        const OutlineLines lines = outlineLines(zoomedOutline(outline_, scale_.pixel));
        for (const Rect& part : lines.outer)
            if (!part.empty())
                painter.fillRect(toQRect(part).translated(grid), QColor(0xFF, 0xFF, 0xFF));
        for (const Rect& part : lines.inner)
            if (!part.empty()) painter.fillRect(toQRect(part).translated(grid), QColor(0, 0, 0));
    }

    void mousePressEvent(QMouseEvent* event) override { press(event); }
    // The second click of a double click is one more press.
    void mouseDoubleClickEvent(QMouseEvent* event) override { press(event); }
    // Qt hands the release to the widget the button was pressed on, wherever the pointer is.
    void mouseReleaseEvent(QMouseEvent* event) override {
        lastPointer_ = event->globalPosition();
        if (const std::optional<MouseButton> button = mouseButton(event->button(), kQtButtons)) {
            if (const std::optional<ControlEventType> type = releaseType(*button)) {
                push(*type, exactPosition(*event), event->buttons());
            }
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        lastPointer_ = event->globalPosition();
        // Qt follows the enter of a pointer with a move to where it came in: the enter said so.
        const QPointF position = exactPosition(*event);
        const QPoint at = surfacePoint(position);
        const std::uint32_t held = heldButtons(event->buttons(), kQtButtons);
        if (entered_ && at.x() == entered_->x && at.y() == entered_->y &&
            held == entered_->buttons) {
            entered_.reset();
            return;
        }
        push(ControlEventType::Move, position, event->buttons());
    }
    void enterEvent(QEnterEvent* event) override {
        lastPointer_ = event->globalPosition();
        inside_ = true;
        const QPointF position = exactPosition(*event);
        push(ControlEventType::Enter, position, QGuiApplication::mouseButtons());
        const QPoint at = surfacePoint(position);
        entered_ = canvasEvent(number_, ControlEventType::Enter, at.x(), at.y(),
                               heldButtons(QGuiApplication::mouseButtons(), kQtButtons));
    }
    // Qt holds back the leave of a pointer that a press holds until its last button is let go.
    void leaveEvent(QEvent*) override {
        if (inside_) events_.push(canvasLeave(number_));
        inside_ = false;
        entered_.reset();
    }
    // Ctrl with the wheel zooms; without Ctrl the wheel goes on to the scroll area.
    void wheelEvent(QWheelEvent* event) override {
        lastPointer_ = event->globalPosition();
        if (!event->modifiers().testFlag(Qt::ControlModifier)) {
            event->ignore();
            return;
        }
        const std::int32_t notches = zoomWheel_.notchesFor(event->angleDelta().y());
        const QPoint at = surfacePoint(exactPosition(*event));
        for (std::int32_t i = 0; i < std::abs(notches); ++i) {
            events_.push(canvasEvent(number_, zoomEventType(notches), at.x(), at.y(),
                                     heldButtons(event->buttons(), kQtButtons)));
        }
        event->accept();
    }

  private:
    // The pointer in the widget's pixels, parts of a pixel kept: Qt hands a widget the position
    // (and the one on the screen) rounded to a whole widget pixel, which at a fractional scale
    // can be a device pixel away; the position in the window keeps the display's own pixel.
    // An event sent to the widget itself rather than through its window has its own position
    // as the window's: that position stands as it is.
    QPointF exactPosition(const QSinglePointEvent& event) const {
        const QPointF inWindow = event.scenePosition() - QPointF(mapTo(window(), QPoint(0, 0)));
        const QPointF off = inWindow - event.position();
        return std::abs(off.x()) < 1 && std::abs(off.y()) < 1 ? inWindow : event.position();
    }

    // The device pixel where the surface's top-left pixel starts: the one nearest to the
    // widget's top-left corner.
    static QPoint gridOrigin(QPointF corner) {
        return QPoint(static_cast<int>(std::floor(corner.x() + 0.5)),
                      static_cast<int>(std::floor(corner.y() + 0.5)));
    }
    // The widget's top-left corner in the device pixels of the window it is painted in.
    QPointF deviceCorner() const { return QPointF(mapTo(window(), QPoint(0, 0))) * scale_.ratio; }

    // The widget pixels that show a rectangle of the surface, at least.
    QRect widgetRect(const QRect& r) const {
        const int k = scale_.pixel;
        return widgetRectOfDevice(QRect(r.x() * k, r.y() * k, r.width() * k, r.height() * k));
    }
    // The widget pixels that show a rectangle of device pixels counted from the surface's
    // top-left pixel, at least.
    QRect widgetRectOfDevice(const QRect& r) const {
        const QPointF corner = deviceCorner();
        const QPoint grid = gridOrigin(corner);
        const qreal left = (grid.x() + r.x() - corner.x()) / scale_.ratio;
        const qreal top = (grid.y() + r.y() - corner.y()) / scale_.ratio;
        const qreal right = left + r.width() / scale_.ratio;
        const qreal bottom = top + r.height() / scale_.ratio;
        const auto low = [](qreal v) { return static_cast<int>(std::floor(v + 1e-6)); };
        const auto high = [](qreal v) { return static_cast<int>(std::ceil(v - 1e-6)); };
        return QRect(QPoint(low(left), low(top)), QPoint(high(right) - 1, high(bottom) - 1));
    }
    // The surface pixel under a point of the widget (rounded toward minus infinity, so that a
    // pointer held left of or above the canvas is on a negative pixel).
    QPoint surfacePoint(QPointF position) const {
        const QPointF corner = deviceCorner();
        const QPointF device = corner + position * scale_.ratio - QPointF(gridOrigin(corner));
        // A pointer on a device pixel arrives as that pixel divided by the scale: the small
        // amount keeps it from falling a pixel short.
        return QPoint(
            unzoomed(static_cast<std::int32_t>(std::floor(device.x() + 1e-4)), scale_.pixel),
            unzoomed(static_cast<std::int32_t>(std::floor(device.y() + 1e-4)), scale_.pixel));
    }

    void press(QMouseEvent* event) {
        lastPointer_ = event->globalPosition();
        if (const std::optional<MouseButton> button = mouseButton(event->button(), kQtButtons)) {
            push(pressType(*button), exactPosition(*event), event->buttons(),
                 event->modifiers().testFlag(Qt::ShiftModifier),
                 event->modifiers().testFlag(Qt::ControlModifier));
        }
    }

    void push(ControlEventType type, QPointF position, Qt::MouseButtons buttons, bool shift = false,
              bool control = false) {
        inside_ = true;
        entered_.reset();
        const QPoint at = surfacePoint(position);
        events_.push(canvasEvent(number_, type, at.x(), at.y(), heldButtons(buttons, kQtButtons),
                                 shift, control));
        // Qt hands moves and releases to the canvas a button was pressed on: buttons held here
        // were pressed here.
        if (type != ControlEventType::Enter) {
            autoScroll_.follow(this, static_cast<std::int32_t>(std::floor(position.y())), buttons);
        }
    }

    // A part of the surface's device pixels (from the surface's top-left pixel) as opaque RGB32,
    // each surface pixel repeated scale x scale times (the nearest pixel, never a blend), in a
    // buffer kept from one paint to the next: a stroke repaints a cell per mouse move, and a
    // fresh image each time would cost more than the drawing.
    const QImage& opaqueCopy(const QRect& part) {
        const int k = scale_.pixel;
        if (converted_.width() < part.width() || converted_.height() < part.height()) {
            converted_ = QImage(std::max(part.width(), converted_.width()),
                                std::max(part.height(), converted_.height()), QImage::Format_RGB32);
        }
        for (int y = 0; y < part.height(); ++y) {
            const int row = (part.y() + y) / k;
            const auto* from = reinterpret_cast<const Colour*>(image_.constScanLine(row));
            auto* to = reinterpret_cast<QRgb*>(converted_.scanLine(y));
            // Along the row each surface pixel is repeated `k` times, counted rather than
            // divided for at every pixel.
            const Colour* source = from + part.x() / k;
            int repeat = k - part.x() % k;
            // The overlay's pixels blend with the surface's as far as it reaches; beyond its
            // right edge, and below it, the surface shows alone.
            const Colour* over =
                overlay_ != nullptr && row < overlay_->height && part.x() / k < overlay_->width
                    ? overlay_->row(row) + part.x() / k
                    : nullptr;
            const int overWidth = over != nullptr ? overlay_->width - part.x() / k : 0;
            int column = 0;  // of the surface, from the part's first
            for (int x = 0; x < part.width(); ++x) {
                Colour c = *source;  // red in bits 0-7, blue in 16-23
                if (column < overWidth) c = canvasOverlayBlend(c, over[column]);
                to[x] = 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
                if (--repeat == 0) {
                    ++source;
                    ++column;
                    repeat = k;
                }
            }
        }
        return converted_;
    }

    EventQueue& events_;
    CanvasAutoScroll& autoScroll_;
    std::int32_t number_;
    QImage image_;
    QRect frame_;  // in the scroll area's contents at 1x
    std::int32_t zoom_ = 1;
    CanvasScale scale_;
    WheelNotches zoomWheel_;
    std::optional<QPointF> lastPointer_;
    QImage converted_;
    Rect outline_;                      // in canvas pixels; empty for none
    const Surface* overlay_ = nullptr;  // shown over the surface at half opacity; null for none
    bool inside_ = false;  // the program has heard of the pointer on the canvas since it left
    std::optional<Event> entered_;  // the enter, until the next event
};

}  // namespace

// Draws text made of digits, minus signs and single spaces ("12 345") as QStyle::drawItemText
// draws plain text wrapped at spaces, from glyphs looked up once: laying the text out anew for
// every change cost more than the rest of a painted cell. Lines hold as many words as fit; each
// line starts at the next whole pixel below the one above (its height plus the font's leading),
// and glyphs follow each other by their advances from the left edge.
class NumberText {
  public:
    explicit NumberText(const QFont& font) : font_(QRawFont::fromFont(font)) {
        if (!font_.isValid()) return;
        const QList<quint32> glyphs = font_.glyphIndexesForString(QString::fromLatin1(kCharacters));
        if (glyphs.size() != kCount) return;
        const QList<QPointF> advances = font_.advancesForGlyphIndexes(glyphs);
        for (int i = 0; i < kCount; ++i) {
            if (glyphs[i] == 0) return;
            glyphs_[i] = glyphs[i];
            advances_[i] = advances[i].x();
        }
        valid_ = true;
    }

    // False for text it cannot draw; the caller draws that the usual way.
    bool draw(QPainter& painter, const QRect& area, const QString& text) const {
        if (!valid_ || text.isEmpty() || text.front() == u' ' || text.back() == u' ' ||
            text.contains(QStringLiteral("  "))) {
            return false;
        }
        QList<quint32> glyphs;
        QList<QPointF> positions;
        glyphs.reserve(text.size());
        positions.reserve(text.size());
        qreal lineTop = -font_.leading();
        qreal lineWidth = 0;
        std::size_t lineStart = 0;  // index into glyphs of the line's first glyph
        const qreal lineHeight = font_.ascent() + font_.descent();
        auto startLine = [&] {
            lineTop = std::ceil(lineTop + font_.leading());
            lineWidth = 0;
            lineStart = static_cast<std::size_t>(glyphs.size());
        };
        startLine();
        for (const QStringView word : QStringView(text).split(u' ')) {
            qreal wordWidth = 0;
            for (const QChar c : word) {
                const int i = indexOf(c);
                if (i < 0) return false;
                wordWidth += advances_[i];
            }
            const qreal space = advances_[kSpace];
            if (static_cast<std::size_t>(glyphs.size()) > lineStart &&
                lineWidth + space + wordWidth > area.width()) {
                lineTop += lineHeight;
                startLine();
            } else if (static_cast<std::size_t>(glyphs.size()) > lineStart) {
                lineWidth += space;
            }
            for (const QChar c : word) {
                const int i = indexOf(c);
                glyphs.append(glyphs_[i]);
                positions.append(
                    QPointF(area.x() + lineWidth, area.y() + lineTop + font_.ascent()));
                lineWidth += advances_[i];
            }
        }
        QGlyphRun run;
        run.setRawFont(font_);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter.save();
        painter.setClipRect(area);
        painter.drawGlyphRun(QPointF(), run);
        painter.restore();
        return true;
    }

  private:
    static constexpr char kCharacters[] = "0123456789- ";
    static constexpr int kCount = 12;
    static constexpr int kSpace = 11;

    static int indexOf(QChar c) {
        if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
        if (c == u'-') return 10;
        return -1;
    }

    QRawFont font_;
    std::array<quint32, kCount> glyphs_{};
    std::array<qreal, kCount> advances_{};
    bool valid_ = false;
};

namespace {

// The canvas's scroll area: the wheel moves three rows a notch, while the arrows of the scroll
// bar keep their 10-pixel step.
class CanvasScrollArea final : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;

    // Also the wheel over a drop-down list without the keyboard. With Ctrl it scrolls nothing:
    // over the canvas it zooms, and the canvas takes it before this.
    void wheelEvent(QWheelEvent* event) override {
        if (event->modifiers().testFlag(Qt::ControlModifier)) {
            event->accept();
            return;
        }
        // Touchpads that report pixels move by those; wheels by their turn, in eighths of a degree.
        const int pixels = event->pixelDelta().y() != 0 ? -event->pixelDelta().y()
                                                        : wheel_.pixelsFor(event->angleDelta().y());
        if (pixels == 0 && event->angleDelta().y() == 0) {
            QScrollArea::wheelEvent(event);
            return;
        }
        verticalScrollBar()->setValue(verticalScrollBar()->value() + pixels);
        event->accept();
    }

    QSize innerSize;  // the contents' size at 1x

  private:
    WheelScroll wheel_;
};

// A drop-down list that takes the wheel as a choice only while it has the keyboard: the wheel
// over it otherwise goes to `wheelElsewhere` (the canvas's scroll area). It takes the keyboard
// from a click or Tab but not from the wheel, which a QComboBox would: the first notch would give
// it the keyboard and change the choice.
class DropDown final : public QComboBox {
  public:
    DropDown(std::function<void(QWheelEvent*)> wheelElsewhere, QWidget* parent)
        : QComboBox(parent), wheelElsewhere_(std::move(wheelElsewhere)) {
        setFocusPolicy(Qt::StrongFocus);
    }

    // Escape in the open list closes it before Qt looks for a shortcut of the key, which would
    // then find the window's: until the events pending when a list closed are handled, the keys
    // an open list keeps are still its own.
    void hidePopup() override {
        justClosed_ = true;
        QTimer::singleShot(0, [] { justClosed_ = false; });
        QComboBox::hidePopup();
    }
    static bool listJustClosed() { return justClosed_; }

  protected:
    void wheelEvent(QWheelEvent* event) override {
        if (event->modifiers().testFlag(Qt::ControlModifier)) {
            event->accept();  // Ctrl with the wheel zooms the canvas, over the canvas only
        } else if (hasFocus()) {
            QComboBox::wheelEvent(event);
        } else {
            wheelElsewhere_(event);
        }
    }

  private:
    std::function<void(QWheelEvent*)> wheelElsewhere_;
    static inline bool justClosed_ = false;
};

// What a screen reader hears of a drop-down list: its name as the program gave it (Qt's own
// combo box gives the current text as the name on Linux, which for an image item is nothing),
// and as its value the current item's name, or its text. Its one child is the list it opens, and
// its actions open it and take the keyboard.
class DropDownAccessible final : public QAccessibleWidget {
  public:
    explicit DropDownAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && !list()->accessibleName().isEmpty())
            return list()->accessibleName();
        if (kind == QAccessible::Name || kind == QAccessible::Value) {
            const QString name = list()->currentData(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? list()->currentText() : name;
        }
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(popup()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == popup() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return {showMenuAction(), pressAction(), setFocusAction()};
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            list()->showPopup();
        } else if (action == setFocusAction()) {
            QAccessibleWidget::doAction(action);
        }
    }

  private:
    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
    QObject* popup() const { return list()->view(); }
};

// What a screen reader hears of the status label: its name, and the text it shows as its value.
class StatusLabelAccessible final : public QAccessibleWidget {
  public:
    explicit StatusLabelAccessible(StatusLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        const QString& shown = static_cast<const StatusLabel*>(widget())->text();
        if (kind == QAccessible::Value) return shown;
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return shown;
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    if (auto* list = dynamic_cast<DropDown*>(object)) return new DropDownAccessible(list);
    if (auto* label = dynamic_cast<StatusLabel*>(object)) return new StatusLabelAccessible(label);
    return nullptr;
}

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

// Shows a copy of an image, taken each time the image is set.
class ImageDisplay final : public QWidget {
  public:
    using QWidget::QWidget;

    void setImage(const Surface& image) {
        image_ = copyPixels(image);
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
    }

  private:
    QImage image_;
};

// The key sequences a key answers (Escape with Shift and Ctrl in every combination). Qt names
// keys by the character they type, as KeyChord does, and its letters by their upper case.
QList<QKeySequence> keySequences(const KeyChord& key) {
    QList<QKeySequence> sequences;
    for (const KeyChord& chord : chordsAnswering(key)) {
        const Qt::Key qtKey =
            chord.character == kEscapeKey ? Qt::Key_Escape : Qt::Key(chord.character);
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        if (chord.control) modifiers |= Qt::ControlModifier;
        if (chord.shift) modifiers |= Qt::ShiftModifier;
        sequences.append(QKeySequence(QKeyCombination(modifiers, qtKey)));
    }
    return sequences;
}

// While a dialog is up, and after: the window that opened it has the keyboard again when it
// closes, on the widget that had it, with or without a window manager. Without one, X leaves the
// keyboard with the closed dialog and the window's keys would do nothing until a click.
class KeyboardComesBack {
  public:
    explicit KeyboardComesBack(QWidget* window)
        : window_(window), focus_(QApplication::focusWidget()) {}
    ~KeyboardComesBack() {
        if (!window_) return;
        window_->raise();
        window_->activateWindow();  // on X without a window manager: the keyboard's focus itself
        if (focus_ && window_->isAncestorOf(focus_)) focus_->setFocus(Qt::ActiveWindowFocusReason);
    }
    KeyboardComesBack(const KeyboardComesBack&) = delete;
    KeyboardComesBack& operator=(const KeyboardComesBack&) = delete;

  private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

// Qt shows a carriage return as it stands; the boxes take it as a line break.
QString boxText(const std::string& text) {
    QString body = QString::fromStdString(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return body;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

StatusLabel::StatusLabel(const QString& text, QWidget* parent)
    : QWidget(parent), text_(text), numbers_(std::make_unique<NumberText>(font())) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

StatusLabel::~StatusLabel() = default;

void StatusLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
    // Only while a screen reader listens: the label changes at every painted cell.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, text_);
        QAccessible::updateAccessibility(&changed);
    }
}

void StatusLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(backgroundRole()));
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    if (numbers_->draw(painter, contentsRect(), text_)) return;
    style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          palette(), isEnabled(), text_, foregroundRole());
}

// ---------------------------------------------------------------------------------------------

std::string QtRequesters::openFile(const FileRequest& request) {
    return askForFile(request, false);
}

std::string QtRequesters::saveFile(const FileRequest& request) { return askForFile(request, true); }

std::string QtRequesters::askForFile(const FileRequest& request, bool save) {
    QFileDialog dialog(parent_, QString::fromStdString(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile: "open" takes a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.filterPatterns.empty()) {
        QStringList filters;
        for (const std::string& pattern : request.filterPatterns) {
            filters << QString::fromStdString(pattern);
        }
        dialog.setNameFilters(filters);
        if (request.filterPosition >= 0 && request.filterPosition < filters.size()) {
            dialog.selectNameFilter(filters[request.filterPosition]);
        }
    }
    const QString name = QFile::decodeName(request.defaultName.c_str());
    if (!name.isEmpty() && !hasWildcard(request.defaultName)) dialog.selectFile(name);
    const KeyboardComesBack keyboard(parent_);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return {};
    return QFile::encodeName(QFileInfo(chosen.front()).absoluteFilePath()).toStdString();
}

void QtRequesters::message(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), boxText(text),
                    QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    const KeyboardComesBack keyboard(parent_);
    box.exec();
}

bool QtRequesters::question(const std::string& title, const std::string& text,
                            const std::string& acceptText, const std::string& cancelText,
                            EnterKey enter) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), boxText(text),
                    QMessageBox::NoButton, parent_);
    box.setTextFormat(Qt::PlainText);
    QPushButton* accept =
        box.addButton(QString::fromStdString(acceptText), QMessageBox::AcceptRole);
    QPushButton* cancel =
        box.addButton(QString::fromStdString(cancelText), QMessageBox::RejectRole);
    // Enter takes the harmless answer unless asked otherwise; Escape and the close box cancel.
    box.setDefaultButton(enter == EnterKey::Accepts ? accept : cancel);
    box.setEscapeButton(cancel);
    const KeyboardComesBack keyboard(parent_);
    box.exec();
    return box.clickedButton() == accept;
}

// ---------------------------------------------------------------------------------------------

QWidget* QtWindowParts::control(std::int32_t number) const {
    const auto found = controls.find(number);
    return found != controls.end() ? found->second.data() : nullptr;
}

QtWindowParts& partsOf(QtWindowSystem& windows) { return *windows.parts_; }

namespace {

QWidget* parentForControl(const QtWindowParts& parts) {
    return parts.scrollContents != nullptr ? parts.scrollContents : parts.content;
}

void place(QtWindowParts& parts, std::int32_t number, QWidget* control, const Rect& frame) {
    control->setGeometry(toQRect(frame));
    control->show();
    QPointer<QWidget>& slot = parts.controls[number];
    delete slot.data();  // a number given again replaces its control
    slot = control;
}

}  // namespace

QtWindowSystem::QtWindowSystem() : parts_(std::make_unique<QtWindowParts>()) {}

QtWindowSystem::~QtWindowSystem() = default;

std::int32_t QtWindowSystem::desktopHeight() {
    if (parts_->desktopHeight) return *parts_->desktopHeight;
    return QGuiApplication::primaryScreen()->geometry().height();
}

void QtWindowSystem::openWindow(const Rect& inner, const std::string& title) {
    // After QApplication's own, which it installs when made: the factory installed last is
    // asked first.
    static const bool accessibles = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)accessibles;
    parts_->controls.clear();
    parts_->scrollContents = nullptr;
    parts_->window = std::make_unique<MainWindow>(parts_->events);
    parts_->window->setWindowTitle(QString::fromStdString(title));
    parts_->content = new QWidget;
    parts_->window->setCentralWidget(parts_->content);
    // The menu bar lies inside the window's own size: menu bar + content = the height asked.
    parts_->window->menuBar();
    parts_->window->move(inner.x, inner.y);
    parts_->window->resize(inner.width, inner.height);
    parts_->window->show();
    parts_->realRequesters.setParent(parts_->window.get());
    QCoreApplication::processEvents();
}

std::int32_t QtWindowSystem::windowInnerWidth() {
    return parts_->window ? parts_->window->width() : 0;
}

std::int32_t QtWindowSystem::windowInnerHeight() {
    return parts_->window ? parts_->window->height() : 0;
}

namespace {

// The menu item with this number; nullptr for none. Every item holds its number as its data.
QAction* menuAction(QtWindowParts& parts, std::int32_t number) {
    if (!parts.window || number == -1) return nullptr;
    for (QAction* title : parts.window->menuBar()->actions()) {
        if (title->menu() == nullptr) continue;
        for (QAction* item : title->menu()->actions()) {
            if (!item->isSeparator() && item->data().toInt() == number) return item;
        }
    }
    return nullptr;
}

// The checked item of an exclusive group keeps its mark until another of the group is checked.
bool isRadio(const QAction* item) {
    return item->actionGroup() != nullptr &&
           item->actionGroup()->exclusionPolicy() == QActionGroup::ExclusionPolicy::Exclusive;
}

void addMenu(QtWindowParts& parts, QMenuBar* bar, const Menu& menu) {
    const QString title = QString::fromStdString(menu.title);
    QMenu* qMenu = bar->addMenu(title);
    // Alt with the title's first letter opens the menu; the title itself stays as it is.
    if (!title.isEmpty() && title.front().toUpper() >= QLatin1Char('A') &&
        title.front().toUpper() <= QLatin1Char('Z')) {
        const auto letter = Qt::Key(Qt::Key_A + (title.front().toUpper().unicode() - 'A'));
        auto* key = new QShortcut(QKeySequence(Qt::ALT | letter), bar);
        key->setContext(Qt::WindowShortcut);
        QObject::connect(key, &QShortcut::activated, bar,
                         [bar, qMenu] { bar->setActiveAction(qMenu->menuAction()); });
    }
    // A radio group is an exclusive QActionGroup of the menu: choosing one of its items checks
    // it and unchecks the others, and choosing the checked one leaves it checked.
    std::map<std::int32_t, QActionGroup*> groups;
    for (const MenuEntry& entry : menu.entries) {
        if (entry.number == -1) {
            qMenu->addSeparator();
            continue;
        }
        // '&' would mark a mnemonic; the text is shown as it stands.
        QString text = QString::fromStdString(entry.text);
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = qMenu->addAction(text);
        action->setData(entry.number);
        action->setShortcuts(keySequences(entry.key));
        if (entry.checkable || entry.radioGroup != 0) {
            action->setCheckable(true);
            if (entry.radioGroup != 0) {
                QActionGroup*& group = groups[entry.radioGroup];
                if (group == nullptr) {
                    group = new QActionGroup(qMenu);
                    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
                }
                group->addAction(action);
            }
            // After joining the group: checking it then unchecks the group's checked item, so
            // that the last of those given checked keeps the mark.
            action->setChecked(entry.checked);
        }
        // Qt flips the mark before it reports the choice.
        QObject::connect(action, &QAction::triggered, action, [&parts, number = entry.number] {
            parts.events.push(Event{.kind = EventKind::Menu, .number = number});
        });
    }
}

}  // namespace

void QtWindowSystem::setMenus(const std::vector<Menu>& menus) {
    if (!parts_->window) return;
    QMenuBar* bar = parts_->window->menuBar();
    // The menus before, their items and the Alt keys that opened them.
    for (QMenu* old : bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
    for (QShortcut* old : bar->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    bar->clear();
    for (const Menu& menu : menus) addMenu(*parts_, bar, menu);
}

void QtWindowSystem::setMenuItemChecked(std::int32_t number, bool checked) {
    QAction* item = menuAction(*parts_, number);
    if (item == nullptr || !item->isCheckable()) return;
    if (!checked && isRadio(item)) return;
    item->setChecked(checked);
}

bool QtWindowSystem::menuItemChecked(std::int32_t number) {
    const QAction* item = menuAction(*parts_, number);
    return item != nullptr && item->isCheckable() && item->isChecked();
}

void QtWindowSystem::setShortcuts(const std::vector<Shortcut>& shortcuts) {
    if (!parts_->window) return;
    for (QShortcut* old :
         parts_->window->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    for (const Shortcut& shortcut : shortcuts) {
        // An open list (a popup) keeps Escape, which closes it, and the keys without Ctrl.
        const bool popupKeepsIt = !shortcut.key.control || shortcut.key.character == kEscapeKey;
        for (const QKeySequence& sequence : keySequences(shortcut.key)) {
            auto* key = new QShortcut(sequence, parts_->window.get());
            key->setContext(Qt::WindowShortcut);
            QObject::connect(
                key, &QShortcut::activated, key, [this, popupKeepsIt, number = shortcut.number] {
                    if (popupKeepsIt && (QApplication::activePopupWidget() != nullptr ||
                                         DropDown::listJustClosed()))
                        return;
                    parts_->events.push(Event{.kind = EventKind::Shortcut, .number = number});
                });
        }
    }
}

void QtWindowSystem::createScrollArea(std::int32_t number, const Rect& frame,
                                      std::int32_t innerWidth, std::int32_t innerHeight) {
    auto* area = new CanvasScrollArea(parentForControl(*parts_));
    area->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    area->setLineWidth(kScrollFrameWidth);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page step follows the visible height on its own; the arrow step is set once. The
    // scroll area's own key handling moves it by that step for the arrow keys.
    area->verticalScrollBar()->setSingleStep(kScrollArrowStep);
    area->horizontalScrollBar()->setSingleStep(kScrollArrowStep);
    auto* contents = new QWidget;
    contents->setFixedSize(innerWidth, innerHeight);
    area->innerSize = QSize(innerWidth, innerHeight);
    area->setWidget(contents);
    // The scroll keys that work wherever the focus is in the window.
    for (const ScrollKeyBinding& binding : kScrollKeys) {
        if (!binding.anyFocus) continue;
        auto* shortcut = new QShortcut(QKeySequence(qtKey(binding.key)), area);
        shortcut->setContext(Qt::WindowShortcut);
        QScrollBar* bar = area->verticalScrollBar();
        QObject::connect(shortcut, &QShortcut::activated, bar, [bar, action = binding.action] {
            bar->setValue(scrolledTo(action, bar->value(), bar->pageStep(), bar->maximum()));
        });
    }
    place(*parts_, number, area, frame);
    parts_->scrollContents = contents;
    parts_->canvasArea = area;
}

void QtWindowSystem::endScrollArea() { parts_->scrollContents = nullptr; }

void QtWindowSystem::setAccessibleName(std::int32_t number, const std::string& name) {
    if (QWidget* control = parts_->control(number))
        control->setAccessibleName(QString::fromStdString(name));
}

namespace {

// The scroll area a canvas lies in; nullptr for none.
QScrollArea* scrollAreaOf(const QWidget* canvas) {
    for (QWidget* w = canvas != nullptr ? canvas->parentWidget() : nullptr; w != nullptr;
         w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    }
    return nullptr;
}

// Lays the canvas and its scroll area's contents out at the zoom and the display's scale now.
void fitCanvas(Canvas& canvas, std::int32_t zoom) {
    canvas.setZoom(zoom);
    if (auto* area = dynamic_cast<CanvasScrollArea*>(scrollAreaOf(&canvas)))
        area->widget()->setFixedSize(canvas.scale().widgetSize(area->innerSize));
}

}  // namespace

void QtWindowSystem::createCanvas(std::int32_t number, const Rect& frame, Surface& surface) {
    auto* canvas = new Canvas(parts_->events, parts_->autoScroll, number, surface, toQRect(frame),
                              parentForControl(*parts_));
    place(*parts_, number, canvas, frame);
    canvas->onRescaled = [canvas] { fitCanvas(*canvas, canvas->zoom()); };
    fitCanvas(*canvas, 1);
}

void QtWindowSystem::setCanvasZoom(std::int32_t number, std::int32_t zoom, ZoomAnchor anchor) {
    auto* canvas = dynamic_cast<Canvas*>(parts_->control(number));
    QScrollArea* area = scrollAreaOf(canvas);
    if (area == nullptr) return;
    // The point of the visible part that keeps showing the same surface pixel.
    QPoint kept(0, 0);
    if (anchor == ZoomAnchor::Pointer && canvas->lastPointer()) {
        const QPoint at = area->viewport()->mapFromGlobal(*canvas->lastPointer()).toPoint();
        if (area->viewport()->rect().contains(at)) kept = at;
    }
    // Kept in device pixels, where a surface pixel is a whole square before and after.
    const CanvasScale before = canvas->scale();
    const std::int32_t after = deviceScale(before.ratio, validZoom(zoom));
    const auto keeping = [&](int view, int scroll) {
        const auto device = [&](int v) {
            return static_cast<std::int32_t>(std::lround(v * before.ratio));
        };
        return static_cast<int>(std::lround(
            scrollKeeping(device(view), device(scroll), before.pixel, after) / before.ratio));
    };
    QScrollBar* horizontal = area->horizontalScrollBar();
    QScrollBar* vertical = area->verticalScrollBar();
    const int x = keeping(kept.x(), horizontal->value());
    const int y = keeping(kept.y(), vertical->value());
    // The contents grow with the zoom, as their scroll ranges do.
    fitCanvas(*canvas, validZoom(zoom));
    horizontal->setValue(x);
    vertical->setValue(y);
}

void QtWindowSystem::setCanvasOutline(std::int32_t number, const Rect& outline) {
    if (auto* canvas = dynamic_cast<Canvas*>(parts_->control(number))) canvas->setOutline(outline);
}

void QtWindowSystem::setCanvasOverlay(std::int32_t number, const Surface* overlay) {
    if (auto* canvas = dynamic_cast<Canvas*>(parts_->control(number))) canvas->setOverlay(overlay);
}

PictureReader& QtWindowSystem::pictureReader() { return parts_->pictureReader; }

void QtWindowSystem::createLabel(std::int32_t number, const Rect& frame, const std::string& text) {
    place(*parts_, number, new StatusLabel(QString::fromStdString(text), parentForControl(*parts_)),
          frame);
}

void QtWindowSystem::setLabelText(std::int32_t number, const std::string& text) {
    if (auto* label = dynamic_cast<StatusLabel*>(parts_->control(number))) {
        label->setText(QString::fromStdString(text));
    }
}

void QtWindowSystem::createImageDisplay(std::int32_t number, const Rect& frame,
                                        const Surface& image) {
    auto* display = new ImageDisplay(parentForControl(*parts_));
    display->setImage(image);
    place(*parts_, number, display, frame);
}

void QtWindowSystem::setImage(std::int32_t number, const Surface& image) {
    if (auto* display = dynamic_cast<ImageDisplay*>(parts_->control(number)))
        display->setImage(image);
}

void QtWindowSystem::createDropDown(std::int32_t number, const Rect& frame) {
    // Image items show at the combo box's default icon size, the style's small-icon size, so
    // a list with images needs nothing of its own.
    auto* list = new DropDown(
        [area = &parts_->canvasArea](QWheelEvent* event) {
            if (auto* canvasArea = dynamic_cast<CanvasScrollArea*>(area->data())) {
                canvasArea->wheelEvent(event);
            } else {
                event->ignore();
            }
        },
        parentForControl(*parts_));
    // activated comes from the user's choices only, never from setCurrentIndex.
    QObject::connect(list, &QComboBox::activated, list, [this, number](int) {
        parts_->events.push(
            Event{.kind = EventKind::Control, .number = number, .type = ControlEventType::Changed});
    });
    place(*parts_, number, list, frame);
}

void QtWindowSystem::appendItem(std::int32_t number, const std::string& text, const Surface* image,
                                const std::string& name) {
    auto* list = qobject_cast<QComboBox*>(parts_->control(number));
    if (list == nullptr) return;
    if (image != nullptr) {
        list->addItem(QIcon(QPixmap::fromImage(copyPixels(*image))), QString());
    } else {
        list->addItem(QString::fromStdString(text));
    }
    if (name.empty()) return;
    // The list's item view gives screen readers an item's accessible text role, and shows
    // its tooltip role when the pointer rests on it.
    const int item = list->count() - 1;
    const QString called = QString::fromStdString(name);
    list->setItemData(item, called, Qt::ToolTipRole);
    list->setItemData(item, called, Qt::AccessibleTextRole);
}

std::int32_t QtWindowSystem::selection(std::int32_t number) {
    auto* list = qobject_cast<QComboBox*>(parts_->control(number));
    return list != nullptr ? list->currentIndex() : -1;
}

void QtWindowSystem::setSelection(std::int32_t number, std::int32_t index) {
    if (auto* list = qobject_cast<QComboBox*>(parts_->control(number)))
        list->setCurrentIndex(index);
}

Requesters& QtWindowSystem::requesters() { return *parts_->requesters; }

void QtWindowSystem::setRequesters(Requesters* replacement) {
    parts_->requesters = replacement != nullptr ? replacement : &parts_->realRequesters;
}

Event QtWindowSystem::waitEvent() {
    // Sleeps in the toolkit until something arrives, so an idle window costs nothing.
    while (parts_->events.empty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return parts_->events.pop();
}

}  // namespace telvar
