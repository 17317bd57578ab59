// The top-level window and its menu: the window system's making and ending, the window classes,
// the frame around the inner size, the menu bar, and the accelerator keys of the menu items and
// the shortcuts.
#include <utility>

#include "platform/win32/win32_internal.h"

namespace telvar {

namespace win32 {
namespace {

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

// The menu items' keys and then the shortcuts', in one table.
void rebuildAccelerators(State& state) {
    std::vector<ACCEL> keys = state.menuKeys;
    for (std::size_t i = 0; i < state.shortcuts.size(); ++i) {
        const KeyChord& key = state.shortcuts[i].key;
        if (key.character == 0) continue;
        addAccelerators(keys, key, static_cast<WORD>(kFirstShortcutCommand + i));
    }
    if (state.accelerators != nullptr) DestroyAcceleratorTable(state.accelerators);
    state.accelerators = keys.empty()
                             ? nullptr
                             : CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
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

}  // namespace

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

}  // namespace win32

Win32WindowSystem::Win32WindowSystem() : state_(std::make_unique<win32::State>()) {
    win32::registerClasses();
}

Win32WindowSystem::~Win32WindowSystem() {
    win32::State& state = *state_;
    if (state.window != nullptr) DestroyWindow(state.window);
    if (state.accelerators != nullptr) DestroyAcceleratorTable(state.accelerators);
    if (state.font != nullptr) DeleteObject(state.font);
}

std::int32_t Win32WindowSystem::desktopHeight() {
    if (state_->desktopHeight) return *state_->desktopHeight;
    return GetSystemMetrics(SM_CYSCREEN);
}

void Win32WindowSystem::openWindow(const Rect& inner, const std::string& title) {
    win32::State& state = *state_;
    if (state.window != nullptr) DestroyWindow(state.window);
    state.controls.clear();
    state.listItems.clear();
    state.menuCommands.clear();
    state.menuKeys.clear();
    win32::rebuildAccelerators(state);
    state.scrollContents = nullptr;
    state.lastScrollArea = nullptr;
    if (state.font == nullptr) state.font = win32::messageFont();

    // The menu bar is part of the inner size: frame only around it.
    state.menuBar = CreateMenu();
    const SIZE frame = win32::frameSize(win32::kMainStyle);
    state.window =
        CreateWindowExW(0, win32::kMainClass, wideFromUtf8(title).c_str(), win32::kMainStyle,
                        inner.x, inner.y, inner.width + frame.cx, inner.height + frame.cy, nullptr,
                        state.menuBar, win32::instance(), &state);
    state.realRequesters.setOwner(state.window);
    ShowWindow(state.window, SW_SHOW);
    UpdateWindow(state.window);
}

std::int32_t Win32WindowSystem::windowInnerWidth() {
    if (state_->window == nullptr) return 0;
    RECT r{};
    GetWindowRect(state_->window, &r);
    return (r.right - r.left) - win32::frameSize(win32::kMainStyle).cx;
}

std::int32_t Win32WindowSystem::windowInnerHeight() {
    if (state_->window == nullptr) return 0;
    RECT r{};
    GetWindowRect(state_->window, &r);
    return (r.bottom - r.top) - win32::frameSize(win32::kMainStyle).cy;
}

void Win32WindowSystem::setMenu(const Menu& menu) {
    win32::State& state = *state_;
    if (state.window == nullptr) return;
    HMENU items = CreatePopupMenu();
    for (const MenuEntry& entry : menu.entries) {
        if (entry.number == -1) {
            AppendMenuW(items, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const auto command =
            static_cast<WORD>(win32::kFirstMenuCommand + state.menuCommands.size());
        state.menuCommands[command] = entry.number;
        AppendMenuW(items, MF_STRING, command, win32::menuItemText(entry).c_str());
        if (entry.key.character != 0) win32::addAccelerators(state.menuKeys, entry.key, command);
    }
    // Alt with the title's first letter opens the menu (Alt+F for "file"); the mark shows only
    // as an underline while Alt is held.
    const std::wstring title = L"&" + win32::menuItemText(MenuEntry{0, menu.title, {}});
    AppendMenuW(state.menuBar, MF_POPUP, reinterpret_cast<UINT_PTR>(items), title.c_str());
    DrawMenuBar(state.window);
    win32::rebuildAccelerators(state);
}

void Win32WindowSystem::setShortcuts(const std::vector<Shortcut>& shortcuts) {
    state_->shortcuts = shortcuts;
    win32::rebuildAccelerators(*state_);
}

}  // namespace telvar
