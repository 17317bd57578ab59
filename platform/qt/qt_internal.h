// What lies behind QtWindowSystem: the state it keeps, the widgets whose kind matters to the
// code that drives the backend from inside (the Qt tests and benchmarks), and the requesters.
// A program's main needs only qt_window_system.h.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/common/event_queue.h"
#include "platform/qt/qt_window_system.h"

namespace telvar {

// File dialogs and message boxes as real Qt dialogs. The non-native dialogs behave the same on
// every desktop and under a virtual display.
class QtRequesters final : public Requesters {
  public:
    explicit QtRequesters(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    std::string openFile(const FileRequest& request) override;
    std::string saveFile(const FileRequest& request) override;
    void message(const std::string& title, const std::string& text) override;
    bool question(const std::string& title, const std::string& text, const std::string& acceptText,
                  const std::string& cancelText, EnterKey enter) override;

  private:
    std::string askForFile(const FileRequest& request, bool save);

    QPointer<QWidget> parent_;
};

// Scrolls a canvas's view toward the pointer while a button pressed on the canvas is held with
// the pointer above or below the visible part: a step of autoScrollStep at every timeout of its
// timer (a child of this object), every kAutoScrollTickMilliseconds. The pointer stays put on
// the screen while the view moves, so its distance beyond the edge is kept in the view's
// coordinates.
class CanvasAutoScroll final : public QObject {
  public:
    CanvasAutoScroll();

    // The pointer at `y` on `canvas` (in the widget's own pixels, floored) with `held` buttons
    // held after a press, move or release of a canvas.
    void follow(QWidget* canvas, std::int32_t y, Qt::MouseButtons held);
    void stop();
    // One step of the view toward the pointer, if one follows it.
    void tick();

  private:
    QTimer* timer_;
    QPointer<QScrollArea> area_;  // the view that follows the pointer; null when none does
    std::int32_t y_ = 0;          // the pointer in the view's coordinates
};

// Pictures decoded by Qt's image reader (QImageReader over the bytes in memory): PNG and JPEG
// only, with no gamma applied and no turn or flip from the picture's metadata, as straight
// 8-bit RGBA. The size is checked against kLargestPicturePixels before the pixels are decoded,
// and Qt's own allocation limit is raised so that it takes every picture up to that size.
class QtPictureReader final : public PictureReader {
  public:
    Result<Picture> read(std::span<const std::uint8_t> bytes) override;
};

class NumberText;

// The status label: plain text, left-aligned and wrapped at spaces when too wide, drawn as a
// QLabel draws it. It paints its own background and repaints only when its text changes (a
// QLabel asks for a new layout and repaints on every setText, a third of the cost of a painted
// cell), and draws digits from glyphs looked up once (NumberText): laying the text out anew for
// every change costs about as much as the rest of a painted cell.
class StatusLabel final : public QWidget {
  public:
    StatusLabel(const QString& text, QWidget* parent);
    ~StatusLabel() override;

    const QString& text() const { return text_; }
    void setText(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    std::unique_ptr<NumberText> numbers_;
};

// The state of one QtWindowSystem.
// The window and its widgets come last, so that they go first: the canvases and the main window
// hold on to the event queue and the view scrolling.
struct QtWindowParts {
    // Replaces the primary screen's height when set (tests use a fixed one).
    std::optional<std::int32_t> desktopHeight;
    EventQueue events;
    CanvasAutoScroll autoScroll;
    QtRequesters realRequesters;
    QtPictureReader pictureReader;
    Requesters* requesters = &realRequesters;
    std::unique_ptr<QMainWindow> window;
    QWidget* content = nullptr;         // the area below the menu bar
    QWidget* scrollContents = nullptr;  // set between createScrollArea and endScrollArea
    std::map<std::int32_t, QPointer<QWidget>> controls;
    QPointer<QScrollArea> canvasArea;  // the last scroll area made: it takes the wheel of lists

    // The widget behind a control number; nullptr when nothing has the number.
    QWidget* control(std::int32_t number) const;
};

QtWindowParts& partsOf(QtWindowSystem& windows);

}  // namespace telvar
