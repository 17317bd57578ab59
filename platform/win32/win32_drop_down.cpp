// The drop-down lists: the system's combo box with owner-drawn items (a text, or an image at the
// small-icon size), its closed field as high as its frame, and the wheel: a list takes the wheel
// as a choice only while it has the keyboard; otherwise the wheel over it scrolls the canvas, as
// over the canvas.
#include "platform/win32/win32_internal.h"
// After windows.h, which the internal header brings.
#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace telvar {

namespace win32 {
namespace {

// A drop-down list's field is its item height plus this much border, above and below.
constexpr int kDropDownBorder = 6;
constexpr int kDropDownVisibleItems = 16;

LRESULT CALLBACK dropDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR state) {
    // Ctrl with the wheel zooms the canvas, over the canvas only.
    if (message == WM_MOUSEWHEEL && (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0) return 0;
    if (message == WM_MOUSEWHEEL && GetFocus() != window) {
        forwardToScrollArea(*reinterpret_cast<State*>(state), message, wParam, lParam);
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, dropDownProc, 0);
    return DefSubclassProc(window, message, wParam, lParam);
}

int listItemHeight(const State& state) {
    int text = 16;
    if (HDC dc = GetDC(nullptr)) {
        HGDIOBJ old = state.font != nullptr ? SelectObject(dc, state.font) : nullptr;
        TEXTMETRICW metrics{};
        if (GetTextMetricsW(dc, &metrics)) text = metrics.tmHeight;
        if (old != nullptr) SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    return std::max(text, GetSystemMetrics(SM_CYSMICON)) + 2;
}

}  // namespace

void onMeasureItem(const State& state, MEASUREITEMSTRUCT& item) {
    if (item.CtlType == ODT_COMBOBOX) item.itemHeight = static_cast<UINT>(listItemHeight(state));
}

void onDrawItem(State& state, const DRAWITEMSTRUCT& item) {
    if (item.CtlType != ODT_COMBOBOX) return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    HDC dc = item.hDC;
    RECT area = item.rcItem;
    FillRect(dc, &area, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const auto found = state.listItems.find(static_cast<std::int32_t>(item.CtlID));
    if (found != state.listItems.end() && item.itemID < found->second.size()) {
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

}  // namespace win32

void Win32WindowSystem::createDropDown(std::int32_t number, const Rect& frame) {
    win32::State& state = *state_;
    if (state.window == nullptr) return;
    state.listItems[number].clear();
    // A drop-down list's height includes its opened list; the closed field is sized below.
    const int listHeight = win32::kDropDownVisibleItems * win32::listItemHeight(state) +
                           4 * GetSystemMetrics(SM_CYEDGE);
    HWND list = CreateWindowExW(
        0, L"COMBOBOX", L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
            CBS_HASSTRINGS,
        frame.x, frame.y, frame.width, frame.height + listHeight, win32::parentForControl(state),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(number)), win32::instance(), nullptr);
    win32::place(state, number, list, frame);
    if (list == nullptr) return;
    SetWindowSubclass(list, win32::dropDownProc, 0, reinterpret_cast<DWORD_PTR>(&state));
    // The closed field is as high as the frame: set its item height, then mend by what the
    // border turned out to be.
    int field = std::max(1, frame.height - win32::kDropDownBorder);
    SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    RECT shown{};
    GetWindowRect(list, &shown);
    field += frame.height - static_cast<int>(shown.bottom - shown.top);
    SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, field));
    SendMessageW(list, CB_SETITEMHEIGHT, 0, win32::listItemHeight(state));
}

void Win32WindowSystem::appendItem(std::int32_t number, const std::string& text,
                                   const Surface* image, const std::string& name) {
    HWND list = win32::control(*state_, number);
    if (list == nullptr) return;
    std::vector<win32::ListItem>& items = state_->listItems[number];
    win32::ListItem item{.text = image != nullptr ? std::wstring() : wideFromUtf8(text)};
    if (image != nullptr) item.image = win32::copyImage(*image);
    items.push_back(std::move(item));
    // The list's own string of the item is what accessibility reads (CBS_HASSTRINGS): the
    // name when given, else the text. The drawing shows the image or the text.
    const std::wstring called =
        !name.empty() || image != nullptr ? wideFromUtf8(name) : items.back().text;
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(called.c_str()));
}

std::int32_t Win32WindowSystem::selection(std::int32_t number) {
    HWND list = win32::control(*state_, number);
    if (list == nullptr) return -1;
    return static_cast<std::int32_t>(SendMessageW(list, CB_GETCURSEL, 0, 0));
}

void Win32WindowSystem::setSelection(std::int32_t number, std::int32_t index) {
    // CB_SETCURSEL sends no notification: the program's own change is no event.
    if (HWND list = win32::control(*state_, number)) SendMessageW(list, CB_SETCURSEL, index, 0);
}

}  // namespace telvar
