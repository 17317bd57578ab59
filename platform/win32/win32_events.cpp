// The event queue and the messages that fill it: the message loop the program waits in, the keys
// it takes before the window with the keyboard sees them, and the window procedures of the main
// window and the scroll area's contents, which turn the close box, menu choices, accelerator
// keys and list changes into events.
#include "platform/win32/win32_internal.h"

namespace telvar {

namespace win32 {
namespace {

// True for a drop-down list whose list is open: it keeps the keys that close or move it.
bool isDroppedList(HWND window) {
    wchar_t name[16] = {};
    return GetClassNameW(window, name, 16) > 0 && lstrcmpiW(name, L"ComboBox") == 0 &&
           SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

// Home, End, Page Up and Page Down scroll the canvas wherever the focus is in the window: they
// go to the scroll area before the control with the keyboard sees them (a closed list would take
// them as a choice). An open list keeps them.
bool takeScrollKey(State& state, const MSG& message) {
    if (message.message != WM_KEYDOWN || state.lastScrollArea == nullptr || state.window == nullptr)
        return false;
    const std::optional<ScrollKey> key = scrollKeyOf(message.wParam);
    if (!key || !scrollKeyBinding(*key).anyFocus) return false;
    if (message.hwnd != state.window && !IsChild(state.window, message.hwnd)) return false;
    if (isDroppedList(message.hwnd)) return false;
    forwardToScrollArea(state, message.message, message.wParam, message.lParam);
    return true;
}

void dispatch(State& state, MSG& message) {
    // Menu keys and shortcuts work wherever the focus is in the window; an open list keeps
    // Escape, which closes it, and the keys without Ctrl.
    const bool listKeepsKey = message.message == WM_KEYDOWN &&
                              (message.wParam == VK_ESCAPE || GetKeyState(VK_CONTROL) >= 0) &&
                              isDroppedList(message.hwnd);
    if (state.accelerators != nullptr && state.window != nullptr && !listKeepsKey &&
        TranslateAcceleratorW(state.window, state.accelerators, &message)) {
        return;
    }
    if (takeScrollKey(state, message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// The top-level window and the scroll area's contents pass menu choices, list changes and
// owner-drawn list items on.
LRESULT forwardCommon(State* state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (state != nullptr) {
        switch (message) {
            case WM_COMMAND:
                onCommand(*state, wParam, lParam);
                return 0;
            case WM_DRAWITEM:
                onDrawItem(*state, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
                return TRUE;
            case WM_MEASUREITEM:
                onMeasureItem(*state, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
                return TRUE;
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// WM_DPICHANGED, which headers for Windows before 8.1 lack.
constexpr UINT kDpiChanged = 0x02E0;

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    keepCreationData(window, message, lParam);
    auto* state = windowData<State>(window);
    switch (message) {
        case WM_CLOSE:
            // The close box asks the program; the window stays until the program ends.
            if (state != nullptr) state->events.push(Event{.kind = EventKind::CloseRequest});
            return 0;
        case WM_MOUSEWHEEL:
            if (state != nullptr) forwardToScrollArea(*state, message, wParam, lParam);
            return 0;
        case WM_KEYDOWN:
            if (state != nullptr && scrollKeyOf(wParam)) {
                forwardToScrollArea(*state, message, wParam, lParam);
                return 0;
            }
            break;
        case kDpiChanged:
            // On a monitor of another DPI the canvas's pixels take the whole number of screen
            // pixels nearest to its scale there; the window and the other controls keep their
            // sizes.
            if (state != nullptr && state->lastScrollArea != nullptr) {
                if (auto* data = windowData<ScrollArea>(state->lastScrollArea))
                    rescale(state->lastScrollArea, *data, POINT{0, 0});
            }
            return 0;
        default:
            break;
    }
    return forwardCommon(state, window, message, wParam, lParam);
}

LRESULT CALLBACK scrollContentsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    keepCreationData(window, message, lParam);
    return forwardCommon(windowData<State>(window), window, message, wParam, lParam);
}

void onCommand(State& state, WPARAM wParam, LPARAM lParam) {
    const WORD command = LOWORD(wParam);
    if (lParam == 0) {  // a menu item, or an accelerator key
        if (const std::optional<std::int32_t> item = chooseMenuCommand(state, command)) {
            state.events.push(Event{.kind = EventKind::Menu, .number = *item});
        } else if (command >= kFirstShortcutCommand &&
                   command < kFirstShortcutCommand + state.shortcuts.size()) {
            state.events.push(
                Event{.kind = EventKind::Shortcut,
                      .number = state.shortcuts[command - kFirstShortcutCommand].number});
        }
        return;
    }
    if (HIWORD(wParam) != CBN_SELCHANGE) return;
    const auto sender = reinterpret_cast<HWND>(lParam);
    for (const auto& [number, window] : state.controls) {
        if (window == sender) {
            state.events.push(Event{
                .kind = EventKind::Control, .number = number, .type = ControlEventType::Changed});
            return;
        }
    }
}

void forwardToScrollArea(State& state, UINT message, WPARAM wParam, LPARAM lParam) {
    if (state.lastScrollArea != nullptr)
        SendMessageW(state.lastScrollArea, message, wParam, lParam);
}

}  // namespace win32

Event Win32WindowSystem::waitEvent() {
    // Sleeps in GetMessage until something arrives, so an idle window costs nothing.
    while (state_->events.empty()) {
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0)
            return Event{.kind = EventKind::CloseRequest};
        win32::dispatch(*state_, message);
    }
    return state_->events.pop();
}

}  // namespace telvar
