// The Win32 driver of the window contract: mouse messages go where the system would send them
// (the window under the pointer, or the one that holds it), as the system would send them; keys
// go in through SendInput and reach the window through the backend's own message loop; time
// passes for the view's scrolling beyond the canvas's edge as the canvas's timer message. The
// program's own tests under wine drive it the same way. The windows behind the program's numbers
// and a canvas's frame and zoom are read from the backend's own state (win32_internal.h).
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_window_system.h"
#include "win32_state.h"
#include "window_system_contract.h"

namespace telvar::testing_win32 {

struct ButtonMessages {
    UINT down;
    UINT up;
    UINT doubleClick;
    WPARAM flag;
};

inline ButtonMessages messagesOf(MouseButton button) {
    switch (button) {
        case MouseButton::Left:
            return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON};
        case MouseButton::Right:
            return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON};
        case MouseButton::Middle:
            return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON};
    }
    return {};
}

inline WORD virtualKey(ScrollKey key) {
    switch (key) {
        case ScrollKey::Home:
            return VK_HOME;
        case ScrollKey::End:
            return VK_END;
        case ScrollKey::PageUp:
            return VK_PRIOR;
        case ScrollKey::PageDown:
            return VK_NEXT;
        case ScrollKey::Up:
            return VK_UP;
        case ScrollKey::Down:
            return VK_DOWN;
    }
    return 0;
}

inline INPUT keyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

inline LPARAM pointParam(POINT p) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x)),
                      static_cast<WORD>(static_cast<SHORT>(p.y)));
}

// The actions waiting for their timers, by timer.
inline std::map<UINT_PTR, std::function<void()>>& idleActions() {
    static std::map<UINT_PTR, std::function<void()>> actions;
    return actions;
}

// A timer's message comes only when no other message waits: everything before has been handled.
inline void CALLBACK runIdleAction(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    auto action = idleActions().extract(timer);
    if (!action.empty()) action.mapped()();
}

class Win32Driver final : public BackendDriver {
  public:
    // The real pointer stays away from the window: only the messages sent here move it. Time
    // passes for the view's scrolling beyond the canvas's edge only by tick(), unless
    // `autoScrollTimer` leaves the backend's timer running.
    explicit Win32Driver(bool autoScrollTimer = false) {
        SetCursorPos(1900, 1070);
        setUpForTests(system_, 1080, autoScrollTimer);
    }
    ~Win32Driver() override {
        for (const auto& [timer, action] : idleActions()) KillTimer(nullptr, timer);
        idleActions().clear();
    }

    WindowSystem& system() override { return system_; }
    void whenIdle(std::function<void()> action) override {
        const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, runIdleAction);
        idleActions()[timer] = std::move(action);
    }

    // A canvas's window covers only what shows of it: its frame is the one its scroll area lays
    // it out by.
    Rect frameOf(std::int32_t number) override {
        if (const win32::Canvas* canvas = canvasOf(system_, number)) return canvas->frame;
        HWND control = controlOf(system_, number);
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    bool windowShown() override { return IsWindowVisible(mainWindowOf(system_)) != FALSE; }
    std::vector<std::string> menuTitles() override {
        HMENU bar = GetMenu(mainWindowOf(system_));
        std::vector<std::string> titles;
        for (int i = 0; i < GetMenuItemCount(bar); ++i) {
            wchar_t text[128] = {};
            GetMenuStringW(bar, i, text, 128, MF_BYPOSITION);
            std::wstring shown = text;
            if (shown.starts_with(L'&')) shown.erase(0, 1);  // marks the letter for Alt
            titles.push_back(utf8FromWide(shown));
        }
        return titles;
    }
    // The mark and its shape (a dot for a radio item) as the menu shows them. A check item
    // without its mark looks like any other item: the backend's record says which it is.
    std::vector<std::string> menuMarks(std::size_t menu) override {
        HMENU items = GetSubMenu(GetMenu(mainWindowOf(system_)), static_cast<int>(menu));
        const win32::State& state = win32::State::of(system_);
        std::vector<std::string> marks;
        for (int i = 0; i < GetMenuItemCount(items); ++i) {
            MENUITEMINFOW item{};
            item.cbSize = sizeof item;
            item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
            GetMenuItemInfoW(items, static_cast<UINT>(i), TRUE, &item);
            const bool checked = (item.fState & MFS_CHECKED) != 0;
            const auto recorded = state.menuCommands.find(static_cast<WORD>(item.wID));
            const bool checkItem =
                (item.fType & MFT_SEPARATOR) == 0 && recorded != state.menuCommands.end() &&
                isCheckItem(
                    state.menus.at(recorded->second.menu).entries.at(recorded->second.entry));
            if ((item.fType & MFT_SEPARATOR) != 0) {
                marks.emplace_back();
            } else if ((item.fType & MFT_RADIOCHECK) != 0) {
                marks.emplace_back(checked ? "(o)" : "( )");
            } else if (checked) {
                marks.emplace_back("[x]");
            } else {
                marks.emplace_back(checkItem ? "[ ]" : "");
            }
        }
        return marks;
    }
    std::vector<std::string> menuEntries(std::size_t menu) override {
        HMENU items = GetSubMenu(GetMenu(mainWindowOf(system_)), static_cast<int>(menu));
        std::vector<std::string> texts;
        for (int i = 0; i < GetMenuItemCount(items); ++i) {
            if (GetMenuState(items, i, MF_BYPOSITION) & MF_SEPARATOR) {
                texts.push_back("-");
                continue;
            }
            wchar_t text[128] = {};
            GetMenuStringW(items, i, text, 128, MF_BYPOSITION);
            std::wstring shown = text;
            shown = shown.substr(0, shown.find(L'\t'));  // the key follows a tab
            for (std::size_t at = shown.find(L"&&"); at != std::wstring::npos;
                 at = shown.find(L"&&", at + 1)) {
                shown.erase(at, 1);
            }
            texts.push_back(utf8FromWide(shown));
        }
        return texts;
    }
    std::string labelText(std::int32_t number) override {
        wchar_t text[256] = {};
        GetWindowTextW(controlOf(system_, number), text, 256);
        return utf8FromWide(text);
    }
    // The test program is aware of the DPI, as telvar.exe is: its windows' pixels are the
    // display's, and the screen's DPI is the system's.
    double displayScale() override {
        HDC dc = GetDC(mainWindowOf(system_));
        const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
        ReleaseDC(mainWindowOf(system_), dc);
        return dpi / 96.0;
    }
    std::vector<std::optional<Colour>> displayPixels(std::int32_t canvas,
                                                     const Rect& area) override {
        std::vector<std::optional<Colour>> shown;
        for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
            for (std::int32_t x = area.x; x < area.x + area.width; ++x)
                shown.push_back(shownColourInView(canvas, x, y));
        }
        return shown;
    }
    void pointerToDisplayPixel(std::int32_t canvas, std::int32_t x, std::int32_t y) override {
        pointerToView(canvas, x, y);
    }
    // The backend's own windows carry the name as their window text, which readers say. A
    // drop-down list's window text is its choice: its name goes to the system's accessibility
    // annotations, which wine does not keep, so the backend's record stands for them.
    std::string accessibleName(std::int32_t number) override {
        HWND control = controlOf(system_, number);
        wchar_t name[64] = {};
        if (GetClassNameW(control, name, 64) > 0 && lstrcmpiW(name, L"ComboBox") == 0) {
            const auto& names = win32::State::of(system_).accessibleNames;
            const auto found = names.find(number);
            return found != names.end() ? utf8FromWide(found->second) : std::string();
        }
        wchar_t text[256] = {};
        GetWindowTextW(control, text, 256);
        return utf8FromWide(text);
    }
    // The item's string in the list, which is what accessibility reads of an owner-drawn item.
    std::string itemName(std::int32_t list, std::int32_t index) override {
        HWND control = controlOf(system_, list);
        const LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, index, 0);
        if (length == CB_ERR) return "(no item)";
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(control, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        return utf8FromWide(text);
    }
    std::optional<Colour> shownColour(std::int32_t number, std::int32_t x,
                                      std::int32_t y) override {
        if (canvasOf(system_, number) != nullptr) {
            const POINT at = viewPointOf(number, x, y);
            return shownColourInView(number, at.x, at.y);
        }
        return pixelOf(controlOf(system_, number), POINT{x, y});
    }
    std::optional<Colour> shownColourInView(std::int32_t canvas, std::int32_t x,
                                            std::int32_t y) override {
        HWND area = areaOf(canvas);
        RECT view{};
        GetClientRect(area, &view);
        if (x < 0 || y < 0 || x >= view.right || y >= view.bottom) return std::nullopt;
        // The canvas's window covers the part of the view that shows it.
        HWND shown = controlOf(system_, canvas);
        POINT at{x, y};
        MapWindowPoints(area, shown, &at, 1);
        RECT client{};
        GetClientRect(shown, &client);
        if (!PtInRect(&client, at)) return std::nullopt;
        return pixelOf(shown, at);
    }
    std::int32_t scrollPosition(std::int32_t area) override {
        return scrollInfo(area, SB_VERT).nPos;
    }
    Rect visiblePart(std::int32_t area) override {
        RECT view{};
        GetClientRect(controlOf(system_, area), &view);
        return {scrollInfo(area, SB_HORZ).nPos, scrollInfo(area, SB_VERT).nPos, view.right,
                view.bottom};
    }
    std::int32_t horizontalScrollMaximum(std::int32_t area) override {
        const SCROLLINFO info = scrollInfo(area, SB_HORZ);
        return std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
    }
    std::int32_t pageHeight(std::int32_t area) override {
        RECT view{};
        GetClientRect(controlOf(system_, area), &view);
        return view.bottom;
    }

    void pointerTo(std::int32_t canvas, std::int32_t x, std::int32_t y) override {
        const POINT at = viewPointOf(canvas, x, y);
        pointerToView(canvas, at.x, at.y);
    }
    void pointerToView(std::int32_t canvas, std::int32_t x, std::int32_t y) override {
        POINT at{x, y};
        ClientToScreen(areaOf(canvas), &at);
        movePointer(at);
    }
    void pointerOnto(std::int32_t control) override {
        RECT r{};
        GetWindowRect(controlOf(system_, control), &r);
        movePointer({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    void press(MouseButton button) override {
        held_ |= messagesOf(button).flag;
        sendMouse(messagesOf(button).down);
    }
    // Mouse messages carry Shift and Ctrl among their flags.
    void pressWith(MouseButton button, bool shift, bool control) override {
        held_ |= messagesOf(button).flag;
        sendMouse(messagesOf(button).down,
                  static_cast<WPARAM>((shift ? MK_SHIFT : 0) | (control ? MK_CONTROL : 0)));
    }
    void release(MouseButton button) override {
        held_ &= ~messagesOf(button).flag;
        sendMouse(messagesOf(button).up);
    }
    // The second press of a double click is a double-click message only for windows whose
    // class asks for them.
    void doubleClick(MouseButton button) override {
        const ButtonMessages messages = messagesOf(button);
        press(button);
        release(button);
        held_ |= messages.flag;
        const bool wantsDoubleClicks = (GetClassLongPtrW(target(), GCL_STYLE) & CS_DBLCLKS) != 0;
        sendMouse(wantsDoubleClicks ? messages.doubleClick : messages.down);
        release(button);
    }
    // The wheel goes to the window under the pointer, which passes it on to its parents.
    void turnWheel(std::int32_t delta) override { wheel(delta, 0); }
    void turnWheelWithCtrl(std::int32_t delta) override { wheel(delta, MK_CONTROL); }
    // The message the canvas's timer would bring, to the canvas of this window system that holds
    // the pointer.
    void tick() override {
        HWND holder = GetCapture();
        if (holder == nullptr || !win32::isOfClass(holder, win32::kCanvasClass)) return;
        const auto* canvas = win32::windowData<win32::Canvas>(holder);
        if (canvas != nullptr && &canvas->owner == &win32::State::of(system_))
            SendMessageW(holder, WM_TIMER, win32::kAutoScrollTimer, 0);
    }
    void typeChord(const KeyChord& chord) override {
        activate();
        // '=', '+', '-', '[' and ']' as a US keyboard types them: '+' is Shift with the '=' key.
        WORD key = static_cast<WORD>(chord.character);
        bool shift = chord.shift;
        if (chord.character == kEscapeKey) key = VK_ESCAPE;
        if (chord.character == '=' || chord.character == '+') key = VK_OEM_PLUS;
        if (chord.character == '-') key = VK_OEM_MINUS;
        if (chord.character == '[') key = VK_OEM_4;
        if (chord.character == ']') key = VK_OEM_6;
        if (chord.character == '+') shift = true;
        std::vector<INPUT> keys;
        if (chord.control) keys.push_back(keyInput(VK_CONTROL, false));
        if (shift) keys.push_back(keyInput(VK_SHIFT, false));
        keys.push_back(keyInput(key, false));
        keys.push_back(keyInput(key, true));
        if (shift) keys.push_back(keyInput(VK_SHIFT, true));
        if (chord.control) keys.push_back(keyInput(VK_CONTROL, true));
        SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
    }
    void typeKey(ScrollKey key) override {
        activate();
        INPUT keys[] = {keyInput(virtualKey(key), false), keyInput(virtualKey(key), true)};
        SendInput(2, keys, sizeof(INPUT));
    }
    void giveFocus(std::int32_t number) override {
        activate();
        SetFocus(controlOf(system_, number));
    }
    void openList(std::int32_t number) override {
        activate();
        HWND list = controlOf(system_, number);
        SetFocus(list);
        SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
    }
    void chooseMenuEntry(std::size_t menu, std::size_t position) override {
        HMENU items = GetSubMenu(GetMenu(mainWindowOf(system_)), static_cast<int>(menu));
        const UINT command = GetMenuItemID(items, static_cast<int>(position));
        SendMessageW(mainWindowOf(system_), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
    void useCloseBox() override { SendMessageW(mainWindowOf(system_), WM_SYSCOMMAND, SC_CLOSE, 0); }
    void resizeWindow(std::int32_t width, std::int32_t height) override {
        const LONG style = GetWindowLongW(mainWindowOf(system_), GWL_STYLE);
        RECT outer{0, 0, width, height};
        AdjustWindowRectEx(&outer, static_cast<DWORD>(style), FALSE, 0);
        SetWindowPos(mainWindowOf(system_), nullptr, 0, 0, outer.right - outer.left,
                     outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
    }

  private:
    // The wheel goes to the window under the pointer, which passes it on to its parents.
    void wheel(std::int32_t delta, WPARAM keys) {
        if (HWND under = ours(WindowFromPoint(pointer_))) {
            SendMessageW(under, WM_MOUSEWHEEL,
                         MAKEWPARAM(static_cast<WORD>(held_ | keys), static_cast<WORD>(delta)),
                         pointParam(pointer_));
        }
    }
    SCROLLINFO scrollInfo(std::int32_t area, int bar) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(controlOf(system_, area), bar, &info);
        return info;
    }
    // The scroll area a canvas lies in.
    HWND areaOf(std::int32_t canvas) {
        HWND area = GetParent(GetParent(controlOf(system_, canvas)));
        return area != nullptr ? area : mainWindowOf(system_);
    }
    // The point of the scroll area's visible part that shows (x, y) of a canvas: the top-left
    // screen pixel of that canvas pixel.
    POINT viewPointOf(std::int32_t canvas, std::int32_t x, std::int32_t y) {
        const win32::Canvas& shown = *canvasOf(system_, canvas);
        const Rect frame = shown.frame;
        const std::int32_t zoom = shown.scale;
        SCROLLINFO across{};
        across.cbSize = sizeof across;
        across.fMask = SIF_POS;
        SCROLLINFO down = across;
        GetScrollInfo(areaOf(canvas), SB_HORZ, &across);
        GetScrollInfo(areaOf(canvas), SB_VERT, &down);
        return {(frame.x + x) * zoom - across.nPos, (frame.y + y) * zoom - down.nPos};
    }
    static std::optional<Colour> pixelOf(HWND window, POINT at) {
        HDC dc = GetDC(window);
        const COLORREF colour = GetPixel(dc, at.x, at.y);
        ReleaseDC(window, dc);
        // COLORREF keeps red in the low byte, as Colour does.
        if (colour == CLR_INVALID) return std::nullopt;
        return static_cast<Colour>(colour);
    }
    // A window of this program, or nullptr.
    static HWND ours(HWND window) {
        DWORD process = 0;
        if (window == nullptr) return nullptr;
        GetWindowThreadProcessId(window, &process);
        return process == GetCurrentProcessId() ? window : nullptr;
    }
    // Where mouse messages go: the window holding the pointer, else the one under it.
    HWND target() {
        if (HWND holder = GetCapture()) return holder;
        return ours(WindowFromPoint(pointer_));
    }
    void sendMouse(UINT message, WPARAM keys = 0) {
        HWND to = target();
        if (to == nullptr) return;
        POINT local = pointer_;
        ScreenToClient(to, &local);
        SendMessageW(to, message, held_ | keys, pointParam(local));
    }
    // Moves the pointer to a screen point: the window the pointer was over hears of it leaving
    // (the canvas asks to whenever the pointer comes in; the real pointer, far away, tells wine
    // nothing), and the window under the pointer (or holding it) gets the move.
    void movePointer(POINT at) {
        pointer_ = at;
        HWND to = target();
        if (hovered_ != nullptr && hovered_ != to && IsWindow(hovered_) &&
            GetCapture() == nullptr) {
            TRACKMOUSEEVENT tracking{};
            tracking.cbSize = sizeof tracking;
            tracking.dwFlags = TME_CANCEL | TME_LEAVE;
            tracking.hwndTrack = hovered_;
            TrackMouseEvent(&tracking);
            SendMessageW(hovered_, WM_MOUSELEAVE, 0, 0);
        }
        if (GetCapture() == nullptr) hovered_ = to;
        sendMouse(WM_MOUSEMOVE);
    }
    void activate() {
        if (GetForegroundWindow() != mainWindowOf(system_))
            SetForegroundWindow(mainWindowOf(system_));
    }

    Win32WindowSystem system_;
    POINT pointer_{1900, 1070};  // on the screen
    WPARAM held_ = 0;
    HWND hovered_ = nullptr;  // the window the pointer last moved over, held by no capture
};

}  // namespace telvar::testing_win32
