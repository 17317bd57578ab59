// The window side on Qt 6 Widgets: one main window with a menu bar, controls placed at fixed
// positions, non-native file dialogs, and an event queue that the program drains.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/common/event_queue.h"
#include "platform/window_system.h"

class QScrollArea;

namespace telvar {

class CanvasAutoScroll;

// File dialogs and message boxes as real Qt dialogs. The non-native dialogs behave the same on
// every desktop and under a virtual display.
class QtRequesters : public Requesters {
  public:
    explicit QtRequesters(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    std::string openFile(const FileRequest& request) override;
    std::string saveFile(const FileRequest& request) override;
    void message(const std::string& title, const std::string& text) override;
    bool question(const std::string& title, const std::string& text, const std::string& acceptText,
                  const std::string& cancelText) override;

  private:
    std::string askForFile(const FileRequest& request, bool save);

    QPointer<QWidget> parent_;
};

// Needs a QApplication that exists before it is made and after it is destroyed. Surfaces shown
// on a canvas must stay alive as long as the window system.
class QtWindowSystem : public WindowSystem {
  public:
    // desktopHeight replaces the primary screen's height when given (tests use a fixed one).
    explicit QtWindowSystem(std::optional<std::int32_t> desktopHeight = std::nullopt);
    ~QtWindowSystem() override;
    QtWindowSystem(const QtWindowSystem&) = delete;
    QtWindowSystem& operator=(const QtWindowSystem&) = delete;

    std::int32_t desktopHeight() override;
    void openWindow(const Rect& inner, const std::string& title) override;
    std::int32_t windowInnerWidth() override;
    std::int32_t windowInnerHeight() override;
    void setMenu(const Menu& menu) override;
    void setShortcuts(const std::vector<Shortcut>& shortcuts) override;

    void createScrollArea(std::int32_t number, const Rect& frame, std::int32_t innerWidth,
                          std::int32_t innerHeight) override;
    void endScrollArea() override;
    void createCanvas(std::int32_t number, const Rect& frame, Surface& surface) override;
    void setCanvasZoom(std::int32_t number, std::int32_t zoom, ZoomAnchor anchor) override;
    void createLabel(std::int32_t number, const Rect& frame, const std::string& text) override;
    void setLabelText(std::int32_t number, const std::string& text) override;
    void createImageDisplay(std::int32_t number, const Rect& frame, const Surface& image) override;
    void setImage(std::int32_t number, const Surface& image) override;
    void createDropDown(std::int32_t number, const Rect& frame) override;
    void appendItem(std::int32_t number, const std::string& text, const Surface* image) override;
    std::int32_t selection(std::int32_t number) override;
    void setSelection(std::int32_t number, std::int32_t index) override;

    Requesters& requesters() override;
    void setRequesters(Requesters* replacement) override;

    Event waitEvent() override;

    // While a button pressed on the canvas is held with the pointer above or below the visible
    // part, a timer scrolls the view toward it (autoScrollStep) every
    // kAutoScrollTickMilliseconds. Tests that let the time pass themselves stop the timer and
    // tick by hand.
    void setAutoScrollTimer(bool running);
    void autoScrollTick();

    // The Qt widgets behind the program's numbers, for tests and diagnostics; nullptr when
    // nothing has the number or no window is open.
    QWidget* widget(std::int32_t number) const;
    QMainWindow* mainWindow() const;
    // The text a label shows; "" when the number is not a label.
    std::string labelText(std::int32_t number) const;

  private:
    QWidget* parentForControl() const;
    void place(std::int32_t number, QWidget* control, const Rect& frame);

    std::optional<std::int32_t> desktopHeight_;
    EventQueue events_;
    std::unique_ptr<QMainWindow> window_;
    QWidget* content_ = nullptr;         // the area below the menu bar
    QWidget* scrollContents_ = nullptr;  // set between createScrollArea and endScrollArea
    std::map<std::int32_t, QPointer<QWidget>> controls_;
    QPointer<QScrollArea> canvasArea_;  // the last scroll area made: it takes the wheel of lists
    std::unique_ptr<CanvasAutoScroll> autoScroll_;
    QtRequesters realRequesters_;
    Requesters* requesters_ = &realRequesters_;
};

}  // namespace telvar
