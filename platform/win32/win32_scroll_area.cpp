// The scroll area: a sunken client edge, scroll bars where the contents do not fit, and one
// child window the size of the visible part holding the contents. Its controls are placed at
// their frames less the scroll positions. A canvas is zoomed: its window covers only what shows
// of it, and it draws its part with an offset, so that no window or coordinate comes near the
// 32767 limit of the system's (a 4x canvas is 64000 pixels high). The bars, the wheel, the
// scrolling keys and Ctrl with the wheel over a canvas inside are handled here.
#include "platform/win32/win32_internal.h"
// After windows.h, which the internal header brings.
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "platform/common/zoom.h"

namespace telvar {

namespace win32 {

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

SIZE visibleSize(HWND area) {
    RECT client{};
    GetClientRect(area, &client);
    return {client.right, client.bottom};
}

// The scroll area a control lies in, or nullptr.
HWND enclosingScrollArea(HWND control) {
    for (HWND w = GetParent(control); w != nullptr; w = GetParent(w)) {
        if (isOfClass(w, kScrollAreaClass)) return w;
    }
    return nullptr;
}

double displayScaleOf(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    static const auto dpiForWindow = reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    UINT dpi = dpiForWindow != nullptr ? dpiForWindow(window) : 0;
    if (dpi == 0) {
        if (HDC screen = GetDC(nullptr)) {
            dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
            ReleaseDC(nullptr, screen);
        }
    }
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

void rescale(HWND area, ScrollArea& data, POINT view) {
    const int before = data.scale;
    const int after = deviceScale(displayScaleOf(area), data.zoom);
    data.x = scrollKeeping(view.x, data.x, before, after);
    data.y = scrollKeeping(view.y, data.y, before, after);
    data.scale = after;
    updateScrollBars(area, data);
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
        canvas->scale = data.scale;
        // The zoomed frame in the visible part's coordinates, cut to the visible part.
        const long left = static_cast<long>(frame.x) * data.scale - data.x;
        const long top = static_cast<long>(frame.y) * data.scale - data.y;
        const long right = left + static_cast<long>(frame.width) * data.scale;
        const long bottom = top + static_cast<long>(frame.height) * data.scale;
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

void scrollTo(HWND area, ScrollArea& data, int x, int y, bool layOut) {
    const SIZE visible = visibleSize(area);
    x = std::clamp(x, 0, std::max(0, data.innerWidth * data.scale - static_cast<int>(visible.cx)));
    y = std::clamp(y, 0, std::max(0, data.innerHeight * data.scale - static_cast<int>(visible.cy)));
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
        info.nMax = data.innerWidth * data.scale - 1;
        info.nPage = static_cast<UINT>(std::max<LONG>(before.cx, 0));
        info.nPos = data.x;
        SetScrollInfo(area, SB_HORZ, &info, TRUE);
        info.nMax = data.innerHeight * data.scale - 1;
        info.nPage = static_cast<UINT>(std::max<LONG>(visibleSize(area).cy, 0));
        info.nPos = data.y;
        SetScrollInfo(area, SB_VERT, &info, TRUE);
        const SIZE after = visibleSize(area);
        if (after.cx == before.cx && after.cy == before.cy) break;
    }
    data.updatingBars = false;
    scrollTo(area, data, data.x, data.y, true);
}

namespace {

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
    const int maximum = vertical ? data.innerHeight * data.scale - visible.cy
                                 : data.innerWidth * data.scale - visible.cx;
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
            canvas->owner.events.push(
                canvasEvent(canvas->number, zoomEventType(notches),
                            unzoomed(at.x + canvas->originX, canvas->scale),
                            unzoomed(at.y + canvas->originY, canvas->scale),
                            heldButtons(GET_KEYSTATE_WPARAM(wParam), kButtonFlags)));
        }
        return;
    }
}

}  // namespace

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

}  // namespace win32

void Win32WindowSystem::createScrollArea(std::int32_t number, const Rect& frame,
                                         std::int32_t innerWidth, std::int32_t innerHeight) {
    win32::State& state = *state_;
    if (state.window == nullptr) return;
    auto* data = new win32::ScrollArea{.innerWidth = innerWidth, .innerHeight = innerHeight};
    // The client edge is the 2-pixel sunken border.
    HWND area = CreateWindowExW(
        WS_EX_CLIENTEDGE, win32::kScrollAreaClass, L"",
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, frame.x,
        frame.y, frame.width, frame.height, win32::parentForControl(state), nullptr,
        win32::instance(), data);
    if (area == nullptr) {
        delete data;
        return;
    }
    // The size of the visible part: updateScrollBars lays it out.
    data->contents = CreateWindowExW(0, win32::kScrollContentsClass, L"",
                                     WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, area,
                                     nullptr, win32::instance(), &state);
    data->scale = deviceScale(win32::displayScaleOf(area), 1);
    win32::updateScrollBars(area, *data);
    win32::place(state, number, area, frame);
    state.scrollContents = data->contents;
    state.lastScrollArea = area;
}

void Win32WindowSystem::endScrollArea() { state_->scrollContents = nullptr; }

}  // namespace telvar
