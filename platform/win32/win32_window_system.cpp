#include "platform/win32/win32_window_system.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/common/file_names.h"
#include "platform/common/mouse.h"
#include "platform/common/scrolling.h"
#include "platform/common/zoom.h"

namespace telvar {

namespace {

constexpr wchar_t kMainClass[] = L"TelvarWindow";
constexpr wchar_t kScrollAreaClass[] = L"TelvarScrollArea";
constexpr wchar_t kScrollContentsClass[] = L"TelvarScrollContents";
constexpr wchar_t kCanvasClass[] = L"TelvarCanvas";
constexpr wchar_t kImageClass[] = L"TelvarImage";

// Menu items and keys that are not menu items get command identifiers from these bases.
constexpr WORD kFirstMenuCommand = 0x1000;
constexpr WORD kFirstShortcutCommand = 0x2000;
// A drop-down list's field is its item height plus this much border, above and below.
constexpr int kDropDownBorder = 6;
constexpr int kDropDownVisibleItems = 16;

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

// A top-down 32-bit DIB of the given size: rows from the top, B, G, R, unused.
BITMAPINFO bitmapInfo(std::int32_t width, std::int32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Colour keeps red in the low byte; a DIB pixel keeps blue there.
std::uint32_t toDevicePixel(Colour colour) {
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

Win32WindowSystem::Image copyImage(const Surface& surface) {
    Win32WindowSystem::Image image;
    if (!surface.pixels) return image;
    image.width = surface.width;
    image.height = surface.height;
    image.pixels.resize(surface.pixelCount());
    std::transform(surface.pixels.get(), surface.pixels.get() + surface.pixelCount(),
                   image.pixels.begin(), toDevicePixel);
    return image;
}

template <typename T>
T* windowData(HWND window) {
    return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Stores the creation parameter as the window's data when the window is made.
void keepCreationData(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
}

std::optional<ScrollKey> scrollKeyOf(WPARAM key) {
    switch (key) {
        case VK_HOME:
            return ScrollKey::Home;
        case VK_END:
            return ScrollKey::End;
        case VK_PRIOR:
            return ScrollKey::PageUp;
        case VK_NEXT:
            return ScrollKey::PageDown;
        case VK_UP:
            return ScrollKey::Up;
        case VK_DOWN:
            return ScrollKey::Down;
        default:
            return std::nullopt;
    }
}

// The mouse message flag of each MouseButton.
constexpr std::array<WPARAM, kMouseButtonCount> kButtonFlags{MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};

std::uint32_t heldButtonsOf(WPARAM keys) { return heldButtons(keys, kButtonFlags); }

// The accelerator entries of a key: Ctrl (and Shift) with the key typing the character, or
// Escape alone. Letters and digits have keys of their own; '=', '+' and '-' are found on the
// keyboard's layout, with Shift where it needs that ('+' on a US keyboard), and the keypad's
// digits, '+' and '-' answer too.
void addAccelerators(std::vector<ACCEL>& keys, const KeyChord& key, WORD command) {
    const char c = key.character;
    if (c == kEscapeKey) {
        keys.push_back(ACCEL{FVIRTKEY, VK_ESCAPE, command});
        return;
    }
    const BYTE modifiers = FVIRTKEY | FCONTROL | (key.shift ? FSHIFT : 0);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        keys.push_back(ACCEL{modifiers, static_cast<WORD>(c), command});
    } else if (c == '=' || c == '+' || c == '-') {
        const SHORT found = VkKeyScanW(static_cast<WCHAR>(c));
        if (found != -1) {
            const BYTE shift = (HIBYTE(found) & 1) != 0 ? FSHIFT : 0;
            keys.push_back(ACCEL{static_cast<BYTE>(modifiers | shift), LOBYTE(found), command});
        }
    }
    if (c >= '0' && c <= '9')
        keys.push_back(ACCEL{modifiers, static_cast<WORD>(VK_NUMPAD0 + (c - '0')), command});
    if (c == '+') keys.push_back(ACCEL{modifiers, VK_ADD, command});
    if (c == '-') keys.push_back(ACCEL{modifiers, VK_SUBTRACT, command});
}

// True for a drop-down list whose list is open: it keeps the keys that close or move it.
bool isDroppedList(HWND window) {
    wchar_t name[16] = {};
    return GetClassNameW(window, name, 16) > 0 && lstrcmpiW(name, L"ComboBox") == 0 &&
           SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

// The button of a press or release message.
MouseButton buttonOf(UINT message) {
    switch (message) {
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            return MouseButton::Right;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            return MouseButton::Middle;
        default:
            return MouseButton::Left;
    }
}

// ---------------------------------------------------------------------------------------------
// The top-level window and the scroll area's contents: they pass menu choices, list changes and
// owner-drawn list items on to the window system.

LRESULT forwardCommon(Win32WindowSystem* system, HWND window, UINT message, WPARAM wParam,
                      LPARAM lParam) {
    if (system != nullptr) {
        switch (message) {
            case WM_COMMAND:
                system->onCommand(wParam, lParam);
                return 0;
            case WM_DRAWITEM:
                system->onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
                return TRUE;
            case WM_MEASUREITEM:
                system->onMeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
                return TRUE;
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    keepCreationData(window, message, lParam);
    auto* system = windowData<Win32WindowSystem>(window);
    switch (message) {
        case WM_CLOSE:
            // The close box asks the program; the window stays until the program ends.
            if (system != nullptr) system->push(Event{.kind = EventKind::CloseRequest});
            return 0;
        case WM_MOUSEWHEEL:
            if (system != nullptr) system->forwardToScrollArea(message, wParam, lParam);
            return 0;
        case WM_KEYDOWN:
            if (system != nullptr && scrollKeyOf(wParam)) {
                system->forwardToScrollArea(message, wParam, lParam);
                return 0;
            }
            break;
        default:
            break;
    }
    return forwardCommon(system, window, message, wParam, lParam);
}

LRESULT CALLBACK scrollContentsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    keepCreationData(window, message, lParam);
    return forwardCommon(windowData<Win32WindowSystem>(window), window, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// The scroll area: a sunken client edge, scroll bars where the contents do not fit, and one
// child window the size of the visible part holding the contents. Its controls are placed at
// their frames less the scroll positions. A canvas is zoomed: its window covers only what shows
// of it, and it draws its part with an offset, so that no window or coordinate comes near the
// 32767 limit of the system's (a 4x canvas is 64000 pixels high).

struct ScrollArea {
    HWND contents = nullptr;
    int innerWidth = 0;  // as asked; the contents are this times the zoom
    int innerHeight = 0;
    int zoom = 1;
    int x = 0;  // scroll positions in the zoomed contents, 32-bit
    int y = 0;
    WheelScroll wheel{};
    WheelNotches zoomWheel{};
    bool updatingBars = false;
    std::vector<std::pair<HWND, Rect>> children{};  // the controls inside, with their frames
    // Where the pointer was last seen over a canvas inside, on the screen.
    std::optional<POINT> lastPointer{};
};

constexpr UINT_PTR kAutoScrollTimer = 1;

struct Canvas {
    Canvas(Win32WindowSystem& system, std::int32_t number, Surface& shown, const Rect& place)
        : owner(system),
          number(number),
          surface(&shown),
          frame(place),
          pointer(system.events(), number) {}

    Win32WindowSystem& owner;
    std::int32_t number;
    Surface* surface;
    Rect frame;  // in the scroll area's contents at 1x
    int zoom = 1;
    // The zoomed canvas coordinates of the window's top-left pixel: the window shows only the
    // visible part of the canvas.
    int originX = 0;
    int originY = 0;
    CanvasPointer pointer;
    std::vector<std::uint32_t> rows{};  // the part being painted, in the device's pixel order
    // The view follows the pointer, which is at viewY in the scroll area's visible part: it
    // stays put on the screen while the view moves.
    bool followed = false;
    bool timerSet = false;
    int viewY = 0;
};

bool isOfClass(HWND window, const wchar_t* className) {
    wchar_t name[64];
    return GetClassNameW(window, name, 64) > 0 && lstrcmpW(name, className) == 0;
}

SIZE visibleSize(HWND area) {
    RECT client{};
    GetClientRect(area, &client);
    return {client.right, client.bottom};
}

// Places the controls inside at their frames less the scroll positions; a canvas's window covers
// the part of its zoomed frame that shows, and is drawn anew.
void layOutContents(HWND area, ScrollArea& data) {
    const SIZE visible = visibleSize(area);
    SetWindowPos(data.contents, nullptr, 0, 0, visible.cx, visible.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    std::erase_if(data.children, [](const auto& child) { return !IsWindow(child.first); });
    for (const auto& [child, frame] : data.children) {
        auto* canvas = isOfClass(child, kCanvasClass) ? windowData<Canvas>(child) : nullptr;
        if (canvas == nullptr) {
            SetWindowPos(child, nullptr, frame.x - data.x, frame.y - data.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            continue;
        }
        canvas->zoom = data.zoom;
        // The zoomed frame in the visible part's coordinates, cut to the visible part.
        const long left = static_cast<long>(frame.x) * data.zoom - data.x;
        const long top = static_cast<long>(frame.y) * data.zoom - data.y;
        const long right = left + static_cast<long>(frame.width) * data.zoom;
        const long bottom = top + static_cast<long>(frame.height) * data.zoom;
        const int shownLeft = static_cast<int>(std::clamp<long>(left, 0, visible.cx));
        const int shownTop = static_cast<int>(std::clamp<long>(top, 0, visible.cy));
        const int shownRight = static_cast<int>(std::clamp<long>(right, 0, visible.cx));
        const int shownBottom = static_cast<int>(std::clamp<long>(bottom, 0, visible.cy));
        canvas->originX = static_cast<int>(shownLeft - left);
        canvas->originY = static_cast<int>(shownTop - top);
        SetWindowPos(child, nullptr, shownLeft, shownTop, shownRight - shownLeft,
                     shownBottom - shownTop, SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(child, nullptr, FALSE);
    }
}

void scrollTo(HWND area, ScrollArea& data, int x, int y, bool layOut = false) {
    const SIZE visible = visibleSize(area);
    x = std::clamp(x, 0, std::max(0, data.innerWidth * data.zoom - static_cast<int>(visible.cx)));
    y = std::clamp(y, 0, std::max(0, data.innerHeight * data.zoom - static_cast<int>(visible.cy)));
    SetScrollPos(area, SB_HORZ, x, TRUE);
    SetScrollPos(area, SB_VERT, y, TRUE);
    if (x == data.x && y == data.y && !layOut) return;
    data.x = x;
    data.y = y;
    layOutContents(area, data);
    RedrawWindow(area, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Ranges and pages follow the visible size; a bar shows only where the contents do not fit.
// Showing or hiding one bar changes the room left for the other, so this runs until the
// visible size holds still (twice at most), ignoring the size changes it causes itself.
void updateScrollBars(HWND area, ScrollArea& data) {
    if (data.updatingBars) return;
    data.updatingBars = true;
    for (int pass = 0; pass < 3; ++pass) {
        const SIZE before = visibleSize(area);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMax = data.innerWidth * data.zoom - 1;
        info.nPage = static_cast<UINT>(std::max<LONG>(before.cx, 0));
        info.nPos = data.x;
        SetScrollInfo(area, SB_HORZ, &info, TRUE);
        info.nMax = data.innerHeight * data.zoom - 1;
        info.nPage = static_cast<UINT>(std::max<LONG>(visibleSize(area).cy, 0));
        info.nPos = data.y;
        SetScrollInfo(area, SB_VERT, &info, TRUE);
        const SIZE after = visibleSize(area);
        if (after.cx == before.cx && after.cy == before.cy) break;
    }
    data.updatingBars = false;
    scrollTo(area, data, data.x, data.y, true);
}

void scrollAlong(HWND area, ScrollArea& data, int bar, int target) {
    if (bar == SB_VERT) {
        scrollTo(area, data, data.x, target);
    } else {
        scrollTo(area, data, target, data.y);
    }
}

void scrollBy(HWND area, ScrollArea& data, int bar, ScrollAction action) {
    const SIZE visible = visibleSize(area);
    const bool vertical = bar == SB_VERT;
    const int position = vertical ? data.y : data.x;
    const int page = vertical ? visible.cy : visible.cx;
    const int maximum = vertical ? data.innerHeight * data.zoom - visible.cy
                                 : data.innerWidth * data.zoom - visible.cx;
    scrollAlong(area, data, bar, scrolledTo(action, position, page, maximum));
}

void scrollByBar(HWND area, ScrollArea& data, int bar, WORD request) {
    switch (request) {
        case SB_LINEUP:
            return scrollBy(area, data, bar, ScrollAction::StepUp);
        case SB_LINEDOWN:
            return scrollBy(area, data, bar, ScrollAction::StepDown);
        case SB_PAGEUP:
            return scrollBy(area, data, bar, ScrollAction::PageUp);
        case SB_PAGEDOWN:
            return scrollBy(area, data, bar, ScrollAction::PageDown);
        case SB_TOP:
            return scrollBy(area, data, bar, ScrollAction::ToTop);
        case SB_BOTTOM:
            return scrollBy(area, data, bar, ScrollAction::ToBottom);
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The 32-bit position: the message's own is 16 bits.
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(area, bar, &info);
            return scrollAlong(area, data, bar, info.nTrackPos);
        }
        default:
            return;
    }
}

// Ctrl with the wheel over a canvas inside: its ZoomIn or ZoomOut, a notch each, where the
// pointer is. Elsewhere it does nothing.
void zoomWheel(ScrollArea& data, WPARAM wParam, POINT screen) {
    const std::int32_t notches = data.zoomWheel.notchesFor(GET_WHEEL_DELTA_WPARAM(wParam));
    for (const auto& [child, frame] : data.children) {
        auto* canvas = isOfClass(child, kCanvasClass) ? windowData<Canvas>(child) : nullptr;
        if (canvas == nullptr) continue;
        POINT at = screen;
        ScreenToClient(child, &at);
        RECT client{};
        GetClientRect(child, &client);
        if (!PtInRect(&client, at)) continue;
        for (std::int32_t i = 0; i < std::abs(notches); ++i) {
            canvas->owner.push(canvasEvent(canvas->number, zoomEventType(notches),
                                           unzoomed(at.x + canvas->originX, canvas->zoom),
                                           unzoomed(at.y + canvas->originY, canvas->zoom),
                                           heldButtons(GET_KEYSTATE_WPARAM(wParam), kButtonFlags)));
        }
        return;
    }
}

LRESULT CALLBACK scrollAreaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    keepCreationData(window, message, lParam);
    auto* data = windowData<ScrollArea>(window);
    if (data == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_SIZE:
            if (data->contents != nullptr) updateScrollBars(window, *data);
            return 0;
        case WM_VSCROLL:
            scrollByBar(window, *data, SB_VERT, LOWORD(wParam));
            return 0;
        case WM_HSCROLL:
            scrollByBar(window, *data, SB_HORZ, LOWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL:
            if ((GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0) {
                const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                data->lastPointer = screen;
                zoomWheel(*data, wParam, screen);
                return 0;
            }
            scrollTo(window, *data, data->x,
                     data->y + data->wheel.pixelsFor(GET_WHEEL_DELTA_WPARAM(wParam)));
            return 0;
        case WM_KEYDOWN:
            if (const std::optional<ScrollKey> key = scrollKeyOf(wParam)) {
                scrollBy(window, *data, SB_VERT, scrollKeyBinding(*key).action);
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
            SetFocus(window);
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete data;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// The canvas: shows the visible part of its surface, each pixel a square of zoom x zoom, and
// reports the mouse in surface coordinates. A press captures the pointer until no button is
// held; while a button is held with the pointer above or below the visible part, a timer scrolls
// the view toward it.

void paintCanvas(HWND window, Canvas& canvas) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const RECT& area = paint.rcPaint;
    const Surface& surface = *canvas.surface;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (surface.pixels && width > 0 && height > 0) {
        // The nearest surface pixel of every screen pixel, never a blend; black beyond the
        // surface.
        canvas.rows.resize(static_cast<std::size_t>(width) * height);
        std::uint32_t* out = canvas.rows.data();
        for (int y = area.top; y < area.bottom; ++y) {
            const int from = unzoomed(y + canvas.originY, canvas.zoom);
            const Colour* row = from >= 0 && from < surface.height ? surface.row(from) : nullptr;
            for (int x = area.left; x < area.right; ++x) {
                const int column = unzoomed(x + canvas.originX, canvas.zoom);
                *out++ = row != nullptr && column >= 0 && column < surface.width
                             ? toDevicePixel(row[column])
                             : 0;
            }
        }
        const BITMAPINFO info = bitmapInfo(width, height);
        SetDIBitsToDevice(dc, area.left, area.top, width, height, 0, 0, 0, height,
                          canvas.rows.data(), &info, DIB_RGB_COLORS);
    }
    EndPaint(window, &paint);
}

void watchForLeave(HWND window) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    TrackMouseEvent(&track);
}

// The scroll area a control lies in, or nullptr.
HWND enclosingScrollArea(HWND control) {
    for (HWND w = GetParent(control); w != nullptr; w = GetParent(w)) {
        if (isOfClass(w, kScrollAreaClass)) return w;
    }
    return nullptr;
}

// The scroll area holding a control takes the keyboard when the control is clicked.
void focusScrollArea(HWND control) {
    if (HWND area = enclosingScrollArea(control)) SetFocus(area);
}

// The canvas pixel of a point of the canvas window, and where the scroll area last saw the
// pointer.
POINT canvasPoint(HWND window, const Canvas& canvas, LPARAM lParam) {
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (HWND area = enclosingScrollArea(window)) {
        POINT screen = at;
        ClientToScreen(window, &screen);
        if (auto* data = windowData<ScrollArea>(area)) data->lastPointer = screen;
    }
    return {unzoomed(at.x + canvas.originX, canvas.zoom),
            unzoomed(at.y + canvas.originY, canvas.zoom)};
}

// After a press, move or release on the canvas with the pointer at `y` of the window: the view
// follows the pointer while a button pressed here is held beyond the visible part.
void followPointer(HWND window, Canvas& canvas, int y, bool held) {
    HWND area = held ? enclosingScrollArea(window) : nullptr;
    canvas.followed = false;
    if (area != nullptr) {
        POINT at{0, y};
        MapWindowPoints(window, area, &at, 1);
        canvas.viewY = at.y;
        canvas.followed = autoScrollStep(at.y, visibleSize(area).cy) != 0;
    }
    const bool timer = canvas.followed && canvas.owner.autoScrollTimerRuns();
    if (timer && !canvas.timerSet)
        SetTimer(window, kAutoScrollTimer, kAutoScrollTickMilliseconds, nullptr);
    if (!timer && canvas.timerSet) KillTimer(window, kAutoScrollTimer);
    canvas.timerSet = timer;
}

void autoScroll(HWND window, Canvas& canvas) {
    HWND area = canvas.followed ? enclosingScrollArea(window) : nullptr;
    auto* data = area != nullptr ? windowData<ScrollArea>(area) : nullptr;
    if (data == nullptr) return;
    scrollTo(area, *data, data->x, data->y + autoScrollStep(canvas.viewY, visibleSize(area).cy));
}

LRESULT CALLBACK canvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    keepCreationData(window, message, lParam);
    auto* canvas = windowData<Canvas>(window);
    if (canvas == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            paintCanvas(window, *canvas);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // every pixel is painted by WM_PAINT
        // GET_X_LPARAM keeps the sign: a captured pointer left of or above the canvas is negative.
        case WM_MOUSEMOVE: {
            const POINT at = canvasPoint(window, *canvas, lParam);
            if (canvas->pointer.move(at.x, at.y, heldButtonsOf(wParam), GetCapture() == window)) {
                watchForLeave(window);
            }
            followPointer(window, *canvas, GET_Y_LPARAM(lParam),
                          GetCapture() == window && heldButtonsOf(wParam) != 0);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kAutoScrollTimer) autoScroll(window, *canvas);
            return 0;
        case WM_CAPTURECHANGED:
            followPointer(window, *canvas, 0, false);
            return 0;
        case WM_MOUSELEAVE:
            canvas->pointer.leave();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            // The press holds the pointer until no button is held.
            SetCapture(window);
            focusScrollArea(window);
            const POINT at = canvasPoint(window, *canvas, lParam);
            canvas->pointer.press(buttonOf(message), at.x, at.y, heldButtonsOf(wParam),
                                  (wParam & MK_SHIFT) != 0);
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            // Only a button pressed here: the canvas holds the pointer since.
            if (GetCapture() == window) {
                const std::uint32_t held = heldButtonsOf(wParam);
                if (held == 0) ReleaseCapture();
                RECT client{};
                GetClientRect(window, &client);
                const POINT local{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                const POINT at = canvasPoint(window, *canvas, lParam);
                if (canvas->pointer.release(buttonOf(message), at.x, at.y, held,
                                            PtInRect(&client, local) != FALSE) &&
                    held == 0) {
                    watchForLeave(window);
                }
                followPointer(window, *canvas, local.y, held != 0);
            }
            return 0;
        case WM_NCDESTROY:
            if (canvas->timerSet) KillTimer(window, kAutoScrollTimer);
            if (canvas->surface != nullptr) canvas->surface->onChanged = nullptr;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete canvas;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// A drop-down list takes the wheel as a choice only while it has the keyboard; otherwise the
// wheel over it scrolls the canvas, as over the canvas.

LRESULT CALLBACK dropDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR system) {
    // Ctrl with the wheel zooms the canvas, over the canvas only.
    if (message == WM_MOUSEWHEEL && (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0) return 0;
    if (message == WM_MOUSEWHEEL && GetFocus() != window) {
        reinterpret_cast<Win32WindowSystem*>(system)->forwardToScrollArea(message, wParam, lParam);
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, dropDownProc, 0);
    return DefSubclassProc(window, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// The image display: a copy of an image, taken each time the image is set.

LRESULT CALLBACK imageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    keepCreationData(window, message, lParam);
    auto* image = windowData<Win32WindowSystem::Image>(window);
    if (image == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (!image->pixels.empty()) {
                const BITMAPINFO info = bitmapInfo(image->width, image->height);
                SetDIBitsToDevice(dc, 0, 0, image->width, image->height, 0, 0, 0, image->height,
                                  image->pixels.data(), &info, DIB_RGB_COLORS);
            }
            EndPaint(window, &paint);
            return 0;
        }
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete image;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerClass(const wchar_t* name, WNDPROC procedure, HBRUSH background, UINT style = 0) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);  // a second window system finds the classes registered
}

void registerClasses() {
    const auto face = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    registerClass(kMainClass, mainWindowProc, face);
    registerClass(kScrollAreaClass, scrollAreaProc, face);
    registerClass(kScrollContentsClass, scrollContentsProc, face);
    // No CS_DBLCLKS: the second click of a double click arrives as one more press.
    registerClass(kCanvasClass, canvasProc, nullptr);
    registerClass(kImageClass, imageProc, face);
}

HFONT messageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        if (HFONT font = CreateFontIndirectW(&metrics.lfMessageFont)) return font;
    }
    return nullptr;
}

// The outer size of the frame around an inner area; the menu bar lies inside the inner area.
SIZE frameSize(DWORD style) {
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    return {r.right - r.left, r.bottom - r.top};
}

constexpr DWORD kMainStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// A carriage return starts a new line: the boxes break lines at CR LF.
std::wstring withLineBreaks(const std::string& text) {
    std::wstring in = wideFromUtf8(text);
    std::wstring out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == L'\r' || in[i] == L'\n') {
            out += L"\r\n";
            if (in[i] == L'\r' && i + 1 < in.size() && in[i + 1] == L'\n') ++i;
        } else {
            out += in[i];
        }
    }
    return out;
}

// The two buttons of a question box take the texts asked for. A message box cannot be told its
// button texts, so a hook renames them as the box becomes active; the hook lives only while the
// box is up, on this thread.
struct ButtonTexts {
    std::wstring accept;
    std::wstring cancel;
};
thread_local const ButtonTexts* pendingButtonTexts = nullptr;

LRESULT CALLBACK renameButtons(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && pendingButtonTexts != nullptr) {
        const auto box = reinterpret_cast<HWND>(wParam);
        SetDlgItemTextW(box, IDOK, pendingButtonTexts->accept.c_str());
        SetDlgItemTextW(box, IDCANCEL, pendingButtonTexts->cancel.c_str());
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::wstring menuItemText(const MenuEntry& entry) {
    // '&' would mark a mnemonic; the text is shown as it stands.
    std::wstring text;
    for (wchar_t c : wideFromUtf8(entry.text)) {
        text += c;
        if (c == L'&') text += L'&';
    }
    if (entry.key.character != 0) {
        text += entry.key.shift ? L"\tCtrl+Shift+" : L"\tCtrl+";
        text += static_cast<wchar_t>(entry.key.character);
    }
    return text;
}

// ---------------------------------------------------------------------------------------------

std::string Win32Requesters::openFile(const FileRequest& request) {
    return askForFile(request, false);
}

std::string Win32Requesters::saveFile(const FileRequest& request) {
    return askForFile(request, true);
}

std::string Win32Requesters::askForFile(const FileRequest& request, bool save) {
    // Long enough for any path the system can open.
    std::vector<wchar_t> name(32768, L'\0');
    if (!hasWildcard(request.defaultName)) {
        const std::wstring given = wideFromUtf8(request.defaultName);
        std::copy_n(given.begin(), std::min(given.size(), name.size() - 1), name.begin());
    }
    // Description and pattern of each filter, each ending in a zero; c_str adds the closing zero.
    std::wstring filter;
    for (const std::string& pattern : request.filterPatterns) {
        const std::wstring wide = wideFromUtf8(pattern);
        filter += wide + L'\0' + wide + L'\0';
    }
    const std::wstring title = wideFromUtf8(request.title);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = static_cast<DWORD>(request.filterPosition) + 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrTitle = title.c_str();
    // No default extension, no question before replacing, and "open" takes a name that does
    // not exist; the working folder stays as it is.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) return {};
    return utf8FromWide(name.data());
}

void Win32Requesters::message(const std::string& title, const std::string& text) {
    MessageBoxW(owner_, withLineBreaks(text).c_str(), wideFromUtf8(title).c_str(), MB_OK);
}

bool Win32Requesters::question(const std::string& title, const std::string& text,
                               const std::string& acceptText, const std::string& cancelText) {
    const ButtonTexts texts{wideFromUtf8(acceptText), wideFromUtf8(cancelText)};
    pendingButtonTexts = &texts;
    HHOOK hook = SetWindowsHookExW(WH_CBT, renameButtons, nullptr, GetCurrentThreadId());
    // Enter takes the harmless answer; Escape and the close box answer IDCANCEL too.
    const int answer = MessageBoxW(owner_, withLineBreaks(text).c_str(),
                                   wideFromUtf8(title).c_str(), MB_OKCANCEL | MB_DEFBUTTON2);
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    pendingButtonTexts = nullptr;
    return answer == IDOK;
}

// ---------------------------------------------------------------------------------------------

Win32WindowSystem::Win32WindowSystem(std::optional<std::int32_t> desktopHeight)
    : desktopHeight_(desktopHeight) {
    registerClasses();
}

Win32WindowSystem::~Win32WindowSystem() {
    if (window_ != nullptr) DestroyWindow(window_);
    if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
    if (font_ != nullptr) DeleteObject(font_);
}

std::int32_t Win32WindowSystem::desktopHeight() {
    if (desktopHeight_) return *desktopHeight_;
    return GetSystemMetrics(SM_CYSCREEN);
}

void Win32WindowSystem::openWindow(const Rect& inner, const std::string& title) {
    if (window_ != nullptr) DestroyWindow(window_);
    controls_.clear();
    listItems_.clear();
    menuCommands_.clear();
    menuKeys_.clear();
    rebuildAccelerators();
    scrollContents_ = nullptr;
    lastScrollArea_ = nullptr;
    if (font_ == nullptr) font_ = messageFont();

    // The menu bar is part of the inner size: frame only around it.
    menuBar_ = CreateMenu();
    const SIZE frame = frameSize(kMainStyle);
    window_ = CreateWindowExW(0, kMainClass, wideFromUtf8(title).c_str(), kMainStyle, inner.x,
                              inner.y, inner.width + frame.cx, inner.height + frame.cy, nullptr,
                              menuBar_, instance(), this);
    realRequesters_.setOwner(window_);
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
}

std::int32_t Win32WindowSystem::windowInnerWidth() {
    if (window_ == nullptr) return 0;
    RECT r{};
    GetWindowRect(window_, &r);
    return (r.right - r.left) - frameSize(kMainStyle).cx;
}

std::int32_t Win32WindowSystem::windowInnerHeight() {
    if (window_ == nullptr) return 0;
    RECT r{};
    GetWindowRect(window_, &r);
    return (r.bottom - r.top) - frameSize(kMainStyle).cy;
}

void Win32WindowSystem::setMenu(const Menu& menu) {
    if (window_ == nullptr) return;
    HMENU items = CreatePopupMenu();
    for (const MenuEntry& entry : menu.entries) {
        if (entry.number == -1) {
            AppendMenuW(items, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const auto command = static_cast<WORD>(kFirstMenuCommand + menuCommands_.size());
        menuCommands_[command] = entry.number;
        AppendMenuW(items, MF_STRING, command, menuItemText(entry).c_str());
        if (entry.key.character != 0) addAccelerators(menuKeys_, entry.key, command);
    }
    // Alt with the title's first letter opens the menu (Alt+F for "file"); the mark shows only
    // as an underline while Alt is held.
    const std::wstring title = L"&" + menuItemText(MenuEntry{0, menu.title, {}});
    AppendMenuW(menuBar_, MF_POPUP, reinterpret_cast<UINT_PTR>(items), title.c_str());
    DrawMenuBar(window_);
    rebuildAccelerators();
}

void Win32WindowSystem::setShortcuts(const std::vector<Shortcut>& shortcuts) {
    shortcuts_ = shortcuts;
    rebuildAccelerators();
}

void Win32WindowSystem::rebuildAccelerators() {
    std::vector<ACCEL> keys = menuKeys_;
    for (std::size_t i = 0; i < shortcuts_.size(); ++i) {
        const KeyChord& key = shortcuts_[i].key;
        if (key.character == 0) continue;
        addAccelerators(keys, key, static_cast<WORD>(kFirstShortcutCommand + i));
    }
    if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
    accelerators_ = keys.empty()
                        ? nullptr
                        : CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

HWND Win32WindowSystem::parentForControl() const {
    return scrollContents_ != nullptr ? scrollContents_ : window_;
}

void Win32WindowSystem::place(std::int32_t number, HWND control, const Rect& frame) {
    if (control == nullptr) return;
    // A control inside a scroll area moves with its scrolling.
    if (HWND contents = GetParent(control); contents != nullptr && contents == scrollContents_) {
        HWND area = GetParent(contents);
        if (auto* data = windowData<ScrollArea>(area)) {
            data->children.emplace_back(control, frame);
            layOutContents(area, *data);
        }
    }
    if (font_ != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    HWND& slot = controls_[number];
    if (slot != nullptr && IsWindow(slot)) DestroyWindow(slot);  // a number given again replaces
    slot = control;
}

void Win32WindowSystem::createScrollArea(std::int32_t number, const Rect& frame,
                                         std::int32_t innerWidth, std::int32_t innerHeight) {
    if (window_ == nullptr) return;
    auto* data = new ScrollArea{.innerWidth = innerWidth, .innerHeight = innerHeight};
    // The client edge is the 2-pixel sunken border.
    HWND area = CreateWindowExW(
        WS_EX_CLIENTEDGE, kScrollAreaClass, L"",
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, frame.x,
        frame.y, frame.width, frame.height, parentForControl(), nullptr, instance(), data);
    if (area == nullptr) {
        delete data;
        return;
    }
    // The size of the visible part: updateScrollBars lays it out.
    data->contents =
        CreateWindowExW(0, kScrollContentsClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                        0, 0, area, nullptr, instance(), this);
    updateScrollBars(area, *data);
    place(number, area, frame);
    scrollContents_ = data->contents;
    lastScrollArea_ = area;
}

void Win32WindowSystem::endScrollArea() { scrollContents_ = nullptr; }

void Win32WindowSystem::createCanvas(std::int32_t number, const Rect& frame, Surface& surface) {
    if (window_ == nullptr) return;
    auto* data = new Canvas(*this, number, surface, frame);
    // Placed by its scroll area, which shows only its visible part; elsewhere at its frame.
    HWND canvas = CreateWindowExW(0, kCanvasClass, L"", WS_CHILD | WS_VISIBLE, frame.x, frame.y,
                                  scrollContents_ != nullptr ? 0 : frame.width,
                                  scrollContents_ != nullptr ? 0 : frame.height, parentForControl(),
                                  nullptr, instance(), data);
    if (canvas == nullptr) {
        delete data;
        return;
    }
    // A drawing that ends shows its change at once: its zoomed rectangle, where it shows.
    surface.onChanged = [canvas, data](const Rect& changed) {
        const RECT zoomed{changed.x * data->zoom - data->originX,
                          changed.y * data->zoom - data->originY,
                          (changed.x + changed.width) * data->zoom - data->originX,
                          (changed.y + changed.height) * data->zoom - data->originY};
        RECT client{};
        GetClientRect(canvas, &client);
        RECT shown{};
        if (!IntersectRect(&shown, &zoomed, &client)) return;
        InvalidateRect(canvas, &shown, FALSE);
        UpdateWindow(canvas);
    };
    place(number, canvas, frame);
}

void Win32WindowSystem::setCanvasZoom(std::int32_t number, std::int32_t zoom, ZoomAnchor anchor) {
    HWND canvas = control(number);
    HWND area = canvas != nullptr && isOfClass(canvas, kCanvasClass) ? enclosingScrollArea(canvas)
                                                                     : nullptr;
    auto* data = area != nullptr ? windowData<ScrollArea>(area) : nullptr;
    if (data == nullptr) return;
    const int before = data->zoom;
    const int after = validZoom(zoom);
    // The point of the visible part that keeps showing the same surface pixel.
    POINT kept{0, 0};
    if (anchor == ZoomAnchor::Pointer && data->lastPointer) {
        POINT at = *data->lastPointer;
        ScreenToClient(area, &at);
        const SIZE visible = visibleSize(area);
        if (at.x >= 0 && at.y >= 0 && at.x < visible.cx && at.y < visible.cy) kept = at;
    }
    data->x = scrollKeeping(kept.x, data->x, before, after);
    data->y = scrollKeeping(kept.y, data->y, before, after);
    data->zoom = after;
    updateScrollBars(area, *data);
}

std::optional<Rect> Win32WindowSystem::canvasFrame(std::int32_t number) const {
    HWND canvas = control(number);
    auto* data =
        canvas != nullptr && isOfClass(canvas, kCanvasClass) ? windowData<Canvas>(canvas) : nullptr;
    if (data == nullptr) return std::nullopt;
    return data->frame;
}

std::int32_t Win32WindowSystem::canvasZoom(std::int32_t number) const {
    HWND canvas = control(number);
    auto* data =
        canvas != nullptr && isOfClass(canvas, kCanvasClass) ? windowData<Canvas>(canvas) : nullptr;
    return data != nullptr ? data->zoom : 1;
}

void Win32WindowSystem::createLabel(std::int32_t number, const Rect& frame,
                                    const std::string& text) {
    if (window_ == nullptr) return;
    // SS_LEFT wraps at spaces; SS_NOPREFIX shows '&' as it stands.
    place(number,
          CreateWindowExW(0, L"STATIC", wideFromUtf8(text).c_str(),
                          WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, frame.x, frame.y,
                          frame.width, frame.height, parentForControl(), nullptr, instance(),
                          nullptr),
          frame);
}

void Win32WindowSystem::setLabelText(std::int32_t number, const std::string& text) {
    if (HWND label = control(number)) SetWindowTextW(label, wideFromUtf8(text).c_str());
}

void Win32WindowSystem::createImageDisplay(std::int32_t number, const Rect& frame,
                                           const Surface& image) {
    if (window_ == nullptr) return;
    auto* data = new Image(copyImage(image));
    HWND display =
        CreateWindowExW(0, kImageClass, L"", WS_CHILD | WS_VISIBLE, frame.x, frame.y, frame.width,
                        frame.height, parentForControl(), nullptr, instance(), data);
    if (display == nullptr) {
        delete data;
        return;
    }
    place(number, display, frame);
}

void Win32WindowSystem::setImage(std::int32_t number, const Surface& image) {
    HWND display = control(number);
    auto* data = display != nullptr ? windowData<Image>(display) : nullptr;
    if (data == nullptr) return;
    *data = copyImage(image);
    InvalidateRect(display, nullptr, TRUE);
    UpdateWindow(display);
}

void Win32WindowSystem::createDropDown(std::int32_t number, const Rect& frame) {
    if (window_ == nullptr) return;
    listItems_[number].clear();
    // A drop-down list's height includes its opened list; the closed field is sized below.
    const int listHeight =
        kDropDownVisibleItems * listItemHeight() + 4 * GetSystemMetrics(SM_CYEDGE);
    HWND list = CreateWindowExW(
        0, L"COMBOBOX", L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
            CBS_HASSTRINGS,
        frame.x, frame.y, frame.width, frame.height + listHeight, parentForControl(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(number)), instance(), nullptr);
    place(number, list, frame);
    if (list == nullptr) return;
    SetWindowSubclass(list, dropDownProc, 0, reinterpret_cast<DWORD_PTR>(this));
    // The closed field is as high as the frame: set its item height, then mend by what the
    // border turned out to be.
    int field = std::max(1, frame.height - kDropDownBorder);
    SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    RECT shown{};
    GetWindowRect(list, &shown);
    field += frame.height - static_cast<int>(shown.bottom - shown.top);
    SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, field));
    SendMessageW(list, CB_SETITEMHEIGHT, 0, listItemHeight());
}

void Win32WindowSystem::appendItem(std::int32_t number, const std::string& text,
                                   const Surface* image) {
    HWND list = control(number);
    if (list == nullptr) return;
    std::vector<ListItem>& items = listItems_[number];
    ListItem item{.text = image != nullptr ? std::wstring() : wideFromUtf8(text)};
    if (image != nullptr) item.image = copyImage(*image);
    items.push_back(std::move(item));
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items.back().text.c_str()));
}

std::int32_t Win32WindowSystem::selection(std::int32_t number) {
    HWND list = control(number);
    if (list == nullptr) return -1;
    return static_cast<std::int32_t>(SendMessageW(list, CB_GETCURSEL, 0, 0));
}

void Win32WindowSystem::setSelection(std::int32_t number, std::int32_t index) {
    // CB_SETCURSEL sends no notification: the program's own change is no event.
    if (HWND list = control(number)) SendMessageW(list, CB_SETCURSEL, index, 0);
}

int Win32WindowSystem::listItemHeight() const {
    int text = 16;
    if (HDC dc = GetDC(nullptr)) {
        HGDIOBJ old = font_ != nullptr ? SelectObject(dc, font_) : nullptr;
        TEXTMETRICW metrics{};
        if (GetTextMetricsW(dc, &metrics)) text = metrics.tmHeight;
        if (old != nullptr) SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    return std::max(text, GetSystemMetrics(SM_CYSMICON)) + 2;
}

void Win32WindowSystem::onMeasureItem(MEASUREITEMSTRUCT& item) {
    if (item.CtlType == ODT_COMBOBOX) item.itemHeight = static_cast<UINT>(listItemHeight());
}

void Win32WindowSystem::onDrawItem(const DRAWITEMSTRUCT& item) {
    if (item.CtlType != ODT_COMBOBOX) return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    HDC dc = item.hDC;
    RECT area = item.rcItem;
    FillRect(dc, &area, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const auto found = listItems_.find(static_cast<std::int32_t>(item.CtlID));
    if (found != listItems_.end() && item.itemID < found->second.size()) {
        const ListItem& entry = found->second[item.itemID];
        if (entry.image && !entry.image->pixels.empty()) {
            // Images show at the system's small-icon size, scaled to fit with their shape kept.
            const Image& image = *entry.image;
            const int box = GetSystemMetrics(SM_CXSMICON);
            const int boxHeight = GetSystemMetrics(SM_CYSMICON);
            int width = box;
            int height = image.height * box / image.width;
            if (height > boxHeight) {
                height = boxHeight;
                width = image.width * boxHeight / image.height;
            }
            const int x = area.left + 3;
            const int y = area.top + (area.bottom - area.top - height) / 2;
            const BITMAPINFO info = bitmapInfo(image.width, image.height);
            SetStretchBltMode(dc, COLORONCOLOR);
            StretchDIBits(dc, x, y, width, height, 0, 0, image.width, image.height,
                          image.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        } else {
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            RECT text = area;
            text.left += 3;
            DrawTextW(dc, entry.text.c_str(), static_cast<int>(entry.text.size()), &text,
                      DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &area);
}

void Win32WindowSystem::onCommand(WPARAM wParam, LPARAM lParam) {
    const WORD command = LOWORD(wParam);
    if (lParam == 0) {  // a menu item, or an accelerator key
        if (const auto item = menuCommands_.find(command); item != menuCommands_.end()) {
            push(Event{.kind = EventKind::Menu, .number = item->second});
        } else if (command >= kFirstShortcutCommand &&
                   command < kFirstShortcutCommand + shortcuts_.size()) {
            push(Event{.kind = EventKind::Shortcut,
                       .number = shortcuts_[command - kFirstShortcutCommand].number});
        }
        return;
    }
    if (HIWORD(wParam) != CBN_SELCHANGE) return;
    const auto sender = reinterpret_cast<HWND>(lParam);
    for (const auto& [number, window] : controls_) {
        if (window == sender) {
            push(Event{
                .kind = EventKind::Control, .number = number, .type = ControlEventType::Changed});
            return;
        }
    }
}

void Win32WindowSystem::autoScrollTick() {
    HWND holder = GetCapture();
    if (holder == nullptr || !isOfClass(holder, kCanvasClass)) return;
    if (auto* canvas = windowData<Canvas>(holder); canvas != nullptr && &canvas->owner == this)
        autoScroll(holder, *canvas);
}

void Win32WindowSystem::forwardToScrollArea(UINT message, WPARAM wParam, LPARAM lParam) {
    if (lastScrollArea_ != nullptr) SendMessageW(lastScrollArea_, message, wParam, lParam);
}

Requesters& Win32WindowSystem::requesters() { return *requesters_; }

void Win32WindowSystem::setRequesters(Requesters* replacement) {
    requesters_ = replacement != nullptr ? replacement : &realRequesters_;
}

// Home, End, Page Up and Page Down scroll the canvas wherever the focus is in the window: they
// go to the scroll area before the control with the keyboard sees them (a closed list would take
// them as a choice). An open list keeps them.
bool Win32WindowSystem::takeScrollKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || lastScrollArea_ == nullptr || window_ == nullptr)
        return false;
    const std::optional<ScrollKey> key = scrollKeyOf(message.wParam);
    if (!key || !scrollKeyBinding(*key).anyFocus) return false;
    if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
    if (isDroppedList(message.hwnd)) return false;
    forwardToScrollArea(message.message, message.wParam, message.lParam);
    return true;
}

void Win32WindowSystem::dispatch(MSG& message) {
    // Menu keys and shortcuts work wherever the focus is in the window; Escape closes an open
    // list first.
    const bool listKeepsKey =
        message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && isDroppedList(message.hwnd);
    if (accelerators_ != nullptr && window_ != nullptr && !listKeepsKey &&
        TranslateAcceleratorW(window_, accelerators_, &message)) {
        return;
    }
    if (takeScrollKey(message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

Event Win32WindowSystem::waitEvent() {
    // Sleeps in GetMessage until something arrives, so an idle window costs nothing.
    while (events_.empty()) {
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0)
            return Event{.kind = EventKind::CloseRequest};
        dispatch(message);
    }
    return events_.pop();
}

HWND Win32WindowSystem::control(std::int32_t number) const {
    const auto found = controls_.find(number);
    return found != controls_.end() && IsWindow(found->second) ? found->second : nullptr;
}

}  // namespace telvar
