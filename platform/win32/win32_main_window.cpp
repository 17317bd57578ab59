// The top-level window and its menus: the window system's making and ending, the window classes,
// the frame around the inner size, the menu bar with its check items' marks, and the accelerator
// keys of the menu items and the shortcuts.
#include <utility>

#include "platform/common/keys.h"
#include "platform/win32/win32_internal.h"

namespace telvar {

namespace win32 {
namespace {

// The accelerator entries of a key: the key typing the character, with Ctrl unless the key
// is one without, and Shift when asked; Escape with Shift and Ctrl in every combination. Letters
// and digits have keys of their own; '=', '+', '-', '[' and ']' are found on the keyboard's
// layout, with Shift where it needs that ('+' on a US keyboard), and the keypad's digits, '+'
// and '-' answer too.
void addAccelerators(std::vector<ACCEL>& keys, const KeyChord& key, WORD command) {
    const char c = key.character;
    if (c == kEscapeKey) {
        for (const KeyChord& chord : chordsAnswering(key)) {
            const BYTE modifiers = static_cast<BYTE>(FVIRTKEY | (chord.control ? FCONTROL : 0) |
                                                     (chord.shift ? FSHIFT : 0));
            keys.push_back(ACCEL{modifiers, VK_ESCAPE, command});
        }
        return;
    }
    if (!isKeyCharacter(c)) return;
    const BYTE modifiers =
        static_cast<BYTE>(FVIRTKEY | (key.control ? FCONTROL : 0) | (key.shift ? FSHIFT : 0));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        keys.push_back(ACCEL{modifiers, static_cast<WORD>(c), command});
    } else {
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
    // The program's icon (resource 1, app/telvar.rc) in the title bar and the taskbar, in the
    // sizes Windows asks for; a program without one gets the system's.
    windowClass.hIcon =
        static_cast<HICON>(LoadImageW(instance(), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance(), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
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

// The menu bar shows the marks of one menu's check items as the state keeps them.
void showMarks(const State& state, std::size_t menu) {
    for (const auto& [command, place] : state.menuCommands) {
        if (place.menu != menu) continue;
        const MenuEntry& entry = state.menus[place.menu].entries[place.entry];
        if (!isCheckItem(entry)) continue;
        CheckMenuItem(state.menuBar, command,
                      MF_BYCOMMAND | (entry.checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

// A menu's items, appended to its drop-down menu, with their command identifiers and keys. A
// radio item shows its mark as a dot.
HMENU menuItems(State& state, std::size_t menu) {
    HMENU items = CreatePopupMenu();
    const std::vector<MenuEntry>& entries = state.menus[menu].entries;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const MenuEntry& entry = entries[e];
        if (entry.number == -1) {
            AppendMenuW(items, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const auto command = static_cast<WORD>(kFirstMenuCommand + state.menuCommands.size());
        state.menuCommands[command] = MenuItemPlace{menu, e};
        std::wstring text = menuItemText(entry);
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        item.fType = entry.radioGroup != 0 ? MFT_RADIOCHECK : MFT_STRING;
        item.wID = command;
        item.dwTypeData = text.data();
        InsertMenuItemW(items, static_cast<UINT>(GetMenuItemCount(items)), TRUE, &item);
        if (entry.key.character != 0) addAccelerators(state.menuKeys, entry.key, command);
    }
    return items;
}

}  // namespace

std::wstring menuItemText(const MenuEntry& entry) {
    // '&' would mark a mnemonic; the text is shown as it stands.
    std::wstring text;
    for (wchar_t c : wideFromUtf8(entry.text)) {
        text += c;
        if (c == L'&') text += L'&';
    }
    if (entry.key.character == kEscapeKey) {
        text += L"\tEsc";
    } else if (entry.key.character != 0) {
        text += L'\t';
        if (entry.key.control) text += L"Ctrl+";
        if (entry.key.shift) text += L"Shift+";
        text += static_cast<wchar_t>(entry.key.character);
    }
    return text;
}

std::optional<std::int32_t> chooseMenuCommand(State& state, WORD command) {
    const auto found = state.menuCommands.find(command);
    if (found == state.menuCommands.end()) return std::nullopt;
    const MenuItemPlace place = found->second;
    chooseMarked(state.menus[place.menu], place.entry);
    showMarks(state, place.menu);
    return state.menus[place.menu].entries[place.entry].number;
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
    state.menus.clear();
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

void Win32WindowSystem::setMenus(const std::vector<Menu>& menus) {
    win32::State& state = *state_;
    if (state.window == nullptr) return;
    // The menus before go with their items (DeleteMenu destroys a drop-down menu) and keys.
    while (GetMenuItemCount(state.menuBar) > 0) DeleteMenu(state.menuBar, 0, MF_BYPOSITION);
    state.menuCommands.clear();
    state.menuKeys.clear();
    state.menus = menus;
    settleRadioGroups(state.menus);
    for (std::size_t m = 0; m < state.menus.size(); ++m) {
        HMENU items = win32::menuItems(state, m);
        // Alt with the title's first letter opens the menu (Alt+F for "file"); the mark shows
        // only as an underline while Alt is held.
        const std::wstring title =
            L"&" + win32::menuItemText(MenuEntry{0, state.menus[m].title, {}});
        AppendMenuW(state.menuBar, MF_POPUP, reinterpret_cast<UINT_PTR>(items), title.c_str());
        win32::showMarks(state, m);
    }
    DrawMenuBar(state.window);
    win32::rebuildAccelerators(state);
}

void Win32WindowSystem::setMenuItemChecked(std::int32_t number, bool checked) {
    win32::State& state = *state_;
    const std::optional<MenuItemPlace> place = findMenuItem(state.menus, number);
    if (!place) return;
    setMark(state.menus[place->menu], place->entry, checked);
    win32::showMarks(state, place->menu);
}

bool Win32WindowSystem::menuItemChecked(std::int32_t number) {
    const win32::State& state = *state_;
    const std::optional<MenuItemPlace> place = findMenuItem(state.menus, number);
    if (!place) return false;
    const MenuEntry& entry = state.menus[place->menu].entries[place->entry];
    return isCheckItem(entry) && entry.checked;
}

void Win32WindowSystem::setShortcuts(const std::vector<Shortcut>& shortcuts) {
    state_->shortcuts = shortcuts;
    win32::rebuildAccelerators(*state_);
}

}  // namespace telvar
