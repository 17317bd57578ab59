// The canvas: shows the visible part of its surface, each pixel a square of scale x scale screen
// pixels (the zoom at the window's DPI, deviceScale), and reports the mouse in surface
// coordinates. A press captures the pointer until no button is held; while a button is held
// with the pointer above or below the visible part, a timer scrolls the view toward it. Its
// scale is its scroll area's.
#include "platform/win32/win32_internal.h"
// After windows.h, which the internal header brings.
#include <windowsx.h>

#include <algorithm>

#include "platform/common/overlay.h"
#include "platform/common/zoom.h"

namespace telvar {

namespace win32 {
namespace {

std::uint32_t heldButtonsOf(WPARAM keys) { return heldButtons(keys, kButtonFlags); }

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
        const Surface* overlay = canvas.overlay;
        for (int y = area.top; y < area.bottom; ++y) {
            const int from = unzoomed(y + canvas.originY, canvas.scale);
            const Colour* row = from >= 0 && from < surface.height ? surface.row(from) : nullptr;
            // The overlay's row, blended with the surface's as far as it reaches.
            const Colour* over = overlay != nullptr && from >= 0 && from < overlay->height
                                     ? overlay->row(from)
                                     : nullptr;
            const int overWidth = over != nullptr ? overlay->width : 0;
            for (int x = area.left; x < area.right; ++x) {
                const int column = unzoomed(x + canvas.originX, canvas.scale);
                if (row == nullptr || column < 0 || column >= surface.width) {
                    *out++ = 0;
                    continue;
                }
                const Colour shown = column < overWidth
                                         ? canvasOverlayBlend(row[column], over[column])
                                         : row[column];
                *out++ = toDevicePixel(shown);
            }
        }
        // The outline on top, where it meets the part painted.
        const Rect painted{area.left + canvas.originX, area.top + canvas.originY, width, height};
        const OutlineLines lines = outlineLines(zoomedOutline(canvas.outline, canvas.scale));
        const auto drawLines = [&](const std::array<Rect, 4>& parts, Colour colour) {
            for (const Rect& part : parts) {
                const Rect shown = intersect(part, painted);
                for (int y = shown.y; y < shown.y + shown.height; ++y) {
                    std::uint32_t* row = canvas.rows.data() +
                                         static_cast<std::size_t>(y - painted.y) * width +
                                         (shown.x - painted.x);
                    std::fill(row, row + shown.width, toDevicePixel(colour));
                }
            }
        };
        drawLines(lines.outer, kOutlineOuterColour);
        drawLines(lines.inner, kOutlineInnerColour);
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
    return {unzoomed(at.x + canvas.originX, canvas.scale),
            unzoomed(at.y + canvas.originY, canvas.scale)};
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
    const bool timer = canvas.followed && canvas.owner.autoScrollTimer;
    if (timer && !canvas.timerSet)
        SetTimer(window, kAutoScrollTimer, kAutoScrollTickMilliseconds, nullptr);
    if (!timer && canvas.timerSet) KillTimer(window, kAutoScrollTimer);
    canvas.timerSet = timer;
}

// A step of the view toward a pointer held beyond the visible part (the timer's).
void autoScroll(HWND window, Canvas& canvas) {
    HWND area = canvas.followed ? enclosingScrollArea(window) : nullptr;
    auto* data = area != nullptr ? windowData<ScrollArea>(area) : nullptr;
    if (data == nullptr) return;
    scrollTo(area, *data, data->x, data->y + autoScrollStep(canvas.viewY, visibleSize(area).cy));
}

}  // namespace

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
            // A canvas holding the pointer keeps it until the release, which says where it is.
            if (GetCapture() != window) canvas->pointer.leave();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            // The press holds the pointer until no button is held.
            SetCapture(window);
            focusScrollArea(window);
            const POINT at = canvasPoint(window, *canvas, lParam);
            canvas->pointer.press(buttonOf(message), at.x, at.y, heldButtonsOf(wParam),
                                  (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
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

}  // namespace win32

void Win32WindowSystem::createCanvas(std::int32_t number, const Rect& frame, Surface& surface) {
    win32::State& state = *state_;
    if (state.window == nullptr) return;
    auto* data = new win32::Canvas(state, number, surface, frame);
    // Placed by its scroll area, which shows only its visible part; elsewhere at its frame.
    const bool inScrollArea = state.scrollContents != nullptr;
    HWND canvas =
        CreateWindowExW(0, win32::kCanvasClass, L"", WS_CHILD | WS_VISIBLE, frame.x, frame.y,
                        inScrollArea ? 0 : frame.width, inScrollArea ? 0 : frame.height,
                        win32::parentForControl(state), nullptr, win32::instance(), data);
    if (canvas == nullptr) {
        delete data;
        return;
    }
    // A drawing that ends shows its change at once: its zoomed rectangle, where it shows.
    surface.onChanged = [canvas, data](const Rect& changed) {
        const RECT zoomed{changed.x * data->scale - data->originX,
                          changed.y * data->scale - data->originY,
                          (changed.x + changed.width) * data->scale - data->originX,
                          (changed.y + changed.height) * data->scale - data->originY};
        RECT client{};
        GetClientRect(canvas, &client);
        RECT shown{};
        if (!IntersectRect(&shown, &zoomed, &client)) return;
        InvalidateRect(canvas, &shown, FALSE);
        UpdateWindow(canvas);
    };
    win32::place(state, number, canvas, frame);
}

void Win32WindowSystem::setCanvasOutline(std::int32_t number, const Rect& outline) {
    HWND canvas = win32::control(*state_, number);
    if (canvas == nullptr || !win32::isOfClass(canvas, win32::kCanvasClass)) return;
    auto* data = win32::windowData<win32::Canvas>(canvas);
    if (data == nullptr || data->outline == outline) return;
    // The old outline's lines and the new one's are painted again, and nothing else.
    const auto invalidate = [&] {
        for (const Rect& strip : outlineStrips(zoomedOutline(data->outline, data->scale))) {
            if (strip.empty()) continue;
            const RECT shown{strip.x - data->originX, strip.y - data->originY,
                             strip.x + strip.width - data->originX,
                             strip.y + strip.height - data->originY};
            InvalidateRect(canvas, &shown, FALSE);
        }
    };
    invalidate();
    data->outline = outline;
    invalidate();
    UpdateWindow(canvas);
}

void Win32WindowSystem::setCanvasOverlay(std::int32_t number, const Surface* overlay) {
    HWND canvas = win32::control(*state_, number);
    if (canvas == nullptr || !win32::isOfClass(canvas, win32::kCanvasClass)) return;
    auto* data = win32::windowData<win32::Canvas>(canvas);
    if (data == nullptr) return;
    data->overlay = overlay != nullptr && overlay->pixels ? overlay : nullptr;
    InvalidateRect(canvas, nullptr, FALSE);
    UpdateWindow(canvas);
}

void Win32WindowSystem::setCanvasZoom(std::int32_t number, std::int32_t zoom, ZoomAnchor anchor) {
    HWND canvas = win32::control(*state_, number);
    HWND area = canvas != nullptr && win32::isOfClass(canvas, win32::kCanvasClass)
                    ? win32::enclosingScrollArea(canvas)
                    : nullptr;
    auto* data = area != nullptr ? win32::windowData<win32::ScrollArea>(area) : nullptr;
    if (data == nullptr) return;
    // The point of the visible part that keeps showing the same surface pixel.
    POINT kept{0, 0};
    if (anchor == ZoomAnchor::Pointer && data->lastPointer) {
        POINT at = *data->lastPointer;
        ScreenToClient(area, &at);
        const SIZE visible = win32::visibleSize(area);
        if (at.x >= 0 && at.y >= 0 && at.x < visible.cx && at.y < visible.cy) kept = at;
    }
    data->zoom = validZoom(zoom);
    win32::rescale(area, *data, kept);
}

}  // namespace telvar
