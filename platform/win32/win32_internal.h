// What the Win32 backend keeps for itself: the state behind a Win32WindowSystem, the data each
// of its window classes carries, and the helpers its files share. Included only by the backend's
// own files and by its tests, which reach the window through it and through Win32 itself.
//
// Who holds what: the state (State) is owned by the Win32WindowSystem and is the creation
// parameter of the main window and the scroll areas' contents; a scroll area (ScrollArea), a
// canvas (Canvas) and an image display (Image) keep their data as their window's user data and
// delete it when the window goes; a drop-down list is the system's combo box, subclassed, with
// its items kept in the state.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/utf.h"
#include "platform/common/event_queue.h"
#include "platform/common/menu_marks.h"
#include "platform/common/mouse.h"
#include "platform/common/outline.h"
#include "platform/common/scrolling.h"
#include "platform/common/zoom.h"
#include "platform/win32/win32_window_system.h"
#include "platform/window_system.h"

namespace telvar::win32 {

// ---------------------------------------------------------------------------------------------
// Window classes, command identifiers and timers.

inline constexpr wchar_t kMainClass[] = L"TelvarWindow";
inline constexpr wchar_t kScrollAreaClass[] = L"TelvarScrollArea";
inline constexpr wchar_t kScrollContentsClass[] = L"TelvarScrollContents";
inline constexpr wchar_t kCanvasClass[] = L"TelvarCanvas";
inline constexpr wchar_t kImageClass[] = L"TelvarImage";

// Menu items and keys that are not menu items get command identifiers from these bases.
inline constexpr WORD kFirstMenuCommand = 0x1000;
inline constexpr WORD kFirstShortcutCommand = 0x2000;

// The canvas's timer that scrolls the view toward a pointer held beyond its visible part.
inline constexpr UINT_PTR kAutoScrollTimer = 1;

// The mouse message flag of each MouseButton.
inline constexpr std::array<WPARAM, kMouseButtonCount> kButtonFlags{MK_LBUTTON, MK_RBUTTON,
                                                                    MK_MBUTTON};

// ---------------------------------------------------------------------------------------------
// The state.

// The filters of a file dialog (OPENFILENAMEW's lpstrFilter): each pattern shown as it is and
// matched with its space-separated parts as the dialog takes them, separated by semicolons
// ("*.png *.jpg" matches "*.png;*.jpg"); each string ends in a zero, and c_str adds the closing
// one.
std::wstring fileFilterText(const std::vector<std::string>& patterns);

// The common file dialogs and message boxes, owned by the main window once it is open
// (win32_requesters.cpp).
class Win32Requesters : public Requesters {
  public:
    void setOwner(HWND owner) { owner_ = owner; }

    std::string openFile(const FileRequest& request) override;
    std::string saveFile(const FileRequest& request) override;
    void message(const std::string& title, const std::string& text) override;
    bool question(const std::string& title, const std::string& text, const std::string& acceptText,
                  const std::string& cancelText, EnterKey enter) override;

  private:
    std::string askForFile(const FileRequest& request, bool save);

    HWND owner_ = nullptr;
};

// Pictures decoded by the Windows Imaging Component (win32_picture_reader.cpp): PNG and JPEG
// only, the first frame, converted to straight 8-bit RGBA with no colour management; the size
// is checked against kLargestPicturePixels before the pixels are copied out.
class Win32PictureReader : public PictureReader {
  public:
    Result<Picture> read(std::span<const std::uint8_t> bytes) override;
};

// A copy of a surface in the device's pixel order, as an image display and a list item show it.
struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;  // top-down rows in the device's B, G, R, 0 order
};

// A drop-down list's item: its text, or its image. The list keeps each item's string too
// (CB_ADDSTRING): a text item's text, an image item's name, which is what screen readers say
// for an owner-drawn item; only the image is drawn.
struct ListItem {
    std::wstring text;
    std::optional<Image> image{};
};

// Everything a Win32WindowSystem keeps, reached by its window procedures.
struct State {
    // The state behind a window system, for the backend's tests.
    static State& of(Win32WindowSystem& system) { return *system.state_; }
    static const State& of(const Win32WindowSystem& system) { return *system.state_; }

    // Replaces the primary display's height when given (tests use a fixed one).
    std::optional<std::int32_t> desktopHeight;
    EventQueue events;
    HWND window = nullptr;
    HMENU menuBar = nullptr;
    HFONT font = nullptr;
    HACCEL accelerators = nullptr;
    // The menus as set, with their marks as the menu bar shows them, and where the item of each
    // command identifier lies in them.
    std::vector<Menu> menus;
    std::map<WORD, MenuItemPlace> menuCommands;
    std::vector<ACCEL> menuKeys;
    std::vector<Shortcut> shortcuts;
    HWND scrollContents = nullptr;  // set between createScrollArea and endScrollArea
    HWND lastScrollArea = nullptr;  // takes the wheel and the scrolling keys of the window
    std::map<std::int32_t, HWND> controls;
    std::map<std::int32_t, std::vector<ListItem>> listItems;
    // The names screen readers say for the controls, as the program gave them.
    std::map<std::int32_t, std::wstring> accessibleNames;
    Win32Requesters realRequesters;
    Requesters* requesters = &realRequesters;
    Win32PictureReader pictureReader;
    // While a button pressed on the canvas is held with the pointer above or below the visible
    // part, a timer scrolls the view toward it (autoScrollStep) every
    // kAutoScrollTickMilliseconds. Tests that let the time pass themselves turn it off and send
    // the timer's message by hand.
    bool autoScrollTimer = true;
};

// ---------------------------------------------------------------------------------------------
// The data of the backend's own windows.

// The scroll area (win32_scroll_area.cpp): a sunken client edge, scroll bars where the contents
// do not fit, and one child window the size of the visible part holding the contents.
struct ScrollArea {
    HWND contents = nullptr;
    int innerWidth = 0;  // as asked; the contents are this times the scale
    int innerHeight = 0;
    int zoom = 1;  // as the program set it
    // The screen pixels a side of a canvas pixel takes: the zoom at the window's DPI
    // (deviceScale), the zoom itself at 96 DPI.
    int scale = 1;
    int x = 0;  // scroll positions in the zoomed contents, 32-bit
    int y = 0;
    WheelScroll wheel{};
    WheelNotches zoomWheel{};
    bool updatingBars = false;
    std::vector<std::pair<HWND, Rect>> children{};  // the controls inside, with their frames
    // Where the pointer was last seen over a canvas inside, on the screen.
    std::optional<POINT> lastPointer{};
};

// The canvas (win32_canvas.cpp): shows the visible part of its surface and reports the mouse.
struct Canvas {
    Canvas(State& system, std::int32_t number, Surface& shown, const Rect& place)
        : owner(system),
          number(number),
          surface(&shown),
          frame(place),
          pointer(system.events, number) {}

    State& owner;
    std::int32_t number;
    Surface* surface;
    Rect frame;     // in the scroll area's contents at 1x
    int scale = 1;  // its scroll area's
    // The zoomed canvas coordinates of the window's top-left pixel: the window shows only the
    // visible part of the canvas.
    int originX = 0;
    int originY = 0;
    CanvasPointer pointer;
    std::vector<std::uint32_t> rows{};  // the part being painted, in the device's pixel order
    Rect outline{};                     // in canvas pixels; empty for none
    const Surface* overlay = nullptr;   // shown over the surface at half opacity; null for none
    // The view follows the pointer, which is at viewY in the scroll area's visible part: it
    // stays put on the screen while the view moves.
    bool followed = false;
    bool timerSet = false;
    int viewY = 0;
};

// ---------------------------------------------------------------------------------------------
// Helpers every file uses.

inline HINSTANCE instance() { return GetModuleHandleW(nullptr); }

template <typename T>
T* windowData(HWND window) {
    return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Stores the creation parameter as the window's data when the window is made.
inline void keepCreationData(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
}

inline bool isOfClass(HWND window, const wchar_t* className) {
    wchar_t name[64];
    return GetClassNameW(window, name, 64) > 0 && lstrcmpW(name, className) == 0;
}

// A top-down 32-bit DIB of the given size: rows from the top, B, G, R, unused.
inline BITMAPINFO bitmapInfo(std::int32_t width, std::int32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Colour keeps red in the low byte; a DIB pixel keeps blue there. Inline: the canvas's paint
// converts every pixel it shows.
inline std::uint32_t toDevicePixel(Colour colour) {
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

Image copyImage(const Surface& surface);

// ---------------------------------------------------------------------------------------------
// Controls (win32_controls.cpp).

// The window behind the program's number; nullptr when nothing has the number.
HWND control(const State& state, std::int32_t number);
// The window a new control goes in: the open scroll area's contents, else the main window.
HWND parentForControl(const State& state);
// Keeps a new control under its number (replacing one given the number before), gives it the
// font, and lets a scroll area it lies in place it.
void place(State& state, std::int32_t number, HWND control, const Rect& frame);

// ---------------------------------------------------------------------------------------------
// The main window and its menu (win32_main_window.cpp).

// The text a menu item shows: its label, a tab, and its key ("open\tCtrl+O").
std::wstring menuItemText(const MenuEntry& entry);
// The user chose a menu item by its command identifier (with the mouse, its key or the keyboard
// through the menu): a check item's mark flips and a radio item is checked, on the menu bar
// too. The item's number; none for a command of no menu item.
std::optional<std::int32_t> chooseMenuCommand(State& state, WORD command);

// ---------------------------------------------------------------------------------------------
// Events (win32_events.cpp): the main window and the scroll area's contents pass menu choices,
// list changes and owner-drawn list items on.

void onCommand(State& state, WPARAM wParam, LPARAM lParam);
// The scroll area last made takes the window's wheel and scrolling keys.
void forwardToScrollArea(State& state, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------------------------
// The scroll area (win32_scroll_area.cpp).

// The window's screen pixels per pixel of a 96-DPI screen (1.5 at 144 DPI): its monitor's DPI
// where the system tells it (Windows 10 1607 and later), else the system's.
double displayScaleOf(HWND window);
// Sets a scroll area's scale for its zoom at its window's DPI now, keeping the point `view` of
// its visible part on the same canvas pixel, and lays it out.
void rescale(HWND area, ScrollArea& data, POINT view);

// The scrolling key of a key's virtual-key code, if it is one.
std::optional<ScrollKey> scrollKeyOf(WPARAM key);
SIZE visibleSize(HWND area);
// The scroll area a control lies in, or nullptr.
HWND enclosingScrollArea(HWND control);
// Places the controls inside at their frames less the scroll positions.
void layOutContents(HWND area, ScrollArea& data);
void scrollTo(HWND area, ScrollArea& data, int x, int y, bool layOut = false);
void updateScrollBars(HWND area, ScrollArea& data);

// ---------------------------------------------------------------------------------------------
// Drop-down lists (win32_drop_down.cpp): their items are drawn by their owner.

void onDrawItem(State& state, const DRAWITEMSTRUCT& item);
void onMeasureItem(const State& state, MEASUREITEMSTRUCT& item);

// ---------------------------------------------------------------------------------------------
// The window procedures, registered by the window system's constructor.

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK scrollContentsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK scrollAreaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK canvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK imageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace telvar::win32
