// The window side on the plain Win32 API: one top-level window with a menu bar and accelerator
// keys, child controls at fixed positions, the common file dialogs and message boxes, and an
// event queue filled by the window procedures and drained by the program.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/utf.h"
#include "platform/common/event_queue.h"
#include "platform/window_system.h"

namespace telvar {

// The text a menu item shows: its label, a tab, and its key ("open\tCtrl+O").
std::wstring menuItemText(const MenuEntry& entry);

// The common file dialogs and message boxes, owned by the main window once it is open.
class Win32Requesters : public Requesters {
  public:
    void setOwner(HWND owner) { owner_ = owner; }

    std::string openFile(const FileRequest& request) override;
    std::string saveFile(const FileRequest& request) override;
    void message(const std::string& title, const std::string& text) override;
    bool question(const std::string& title, const std::string& text, const std::string& acceptText,
                  const std::string& cancelText) override;

  private:
    std::string askForFile(const FileRequest& request, bool save);

    HWND owner_ = nullptr;
};

// Surfaces shown on a canvas must stay alive as long as the window system.
class Win32WindowSystem : public WindowSystem {
  public:
    // desktopHeight replaces the primary display's height when given (tests use a fixed one).
    explicit Win32WindowSystem(std::optional<std::int32_t> desktopHeight = std::nullopt);
    ~Win32WindowSystem() override;
    Win32WindowSystem(const Win32WindowSystem&) = delete;
    Win32WindowSystem& operator=(const Win32WindowSystem&) = delete;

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
    void setAutoScrollTimer(bool running) { autoScrollTimer_ = running; }
    bool autoScrollTimerRuns() const { return autoScrollTimer_; }
    void autoScrollTick();

    // The windows behind the program's numbers, for tests and diagnostics; nullptr when
    // nothing has the number or no window is open.
    HWND control(std::int32_t number) const;
    HWND mainWindow() const { return window_; }
    // A canvas's frame and zoom as its scroll area lays it out: its window covers only the part
    // that shows.
    std::optional<Rect> canvasFrame(std::int32_t number) const;
    std::int32_t canvasZoom(std::int32_t number) const;

    // Called by the window procedures; not for the program.
    struct Image {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<std::uint32_t> pixels;  // top-down rows in the device's B, G, R, 0 order
    };
    struct ListItem {
        std::wstring text;
        std::optional<Image> image{};
    };
    EventQueue& events() { return events_; }
    void push(const Event& event) { events_.push(event); }
    void onCommand(WPARAM wParam, LPARAM lParam);
    void onDrawItem(const DRAWITEMSTRUCT& item);
    void onMeasureItem(MEASUREITEMSTRUCT& item);
    void forwardToScrollArea(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    HWND parentForControl() const;
    void place(std::int32_t number, HWND control, const Rect& frame);
    void rebuildAccelerators();
    int listItemHeight() const;
    bool takeScrollKey(const MSG& message);
    void dispatch(MSG& message);

    std::optional<std::int32_t> desktopHeight_;
    EventQueue events_;
    HWND window_ = nullptr;
    HMENU menuBar_ = nullptr;
    HFONT font_ = nullptr;
    HACCEL accelerators_ = nullptr;
    std::map<WORD, std::int32_t> menuCommands_;  // command identifier to menu item number
    std::vector<ACCEL> menuKeys_;
    std::vector<Shortcut> shortcuts_;
    HWND scrollContents_ = nullptr;  // set between createScrollArea and endScrollArea
    HWND lastScrollArea_ = nullptr;  // takes the wheel and the scrolling keys of the window
    std::map<std::int32_t, HWND> controls_;
    std::map<std::int32_t, std::vector<ListItem>> listItems_;
    Win32Requesters realRequesters_;
    Requesters* requesters_ = &realRequesters_;
    bool autoScrollTimer_ = true;
};

}  // namespace telvar
