// The Win32 backend in a real window: the window of a 1080-pixel desktop with every control, the
// menu and its keys, canvas mouse messages, the pixels shown, scrolling, lists, the close box and
// the requesters answered from a second thread as a user would.
#include "platform/win32/win32_window_system.h"

#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace telvar {

// Found by argument-dependent lookup, so it lives in the event's namespace.
static bool operator==(const Event& a, const Event& b) {
    return a.kind == b.kind && a.number == b.number && a.type == b.type && a.x == b.x &&
           a.y == b.y && a.buttons == b.buttons;
}

static void PrintTo(const Event& e, std::ostream* out) {
    *out << "{kind " << static_cast<int>(e.kind) << ", number " << e.number << ", type "
         << static_cast<int>(e.type) << ", (" << e.x << ", " << e.y << "), buttons " << e.buttons
         << "}";
}

namespace {

constexpr std::int32_t kScrollArea = 2;
constexpr std::int32_t kStatusLabel = 3;
constexpr std::int32_t kCanvas = 4;
constexpr std::int32_t kPreview = 11;
constexpr std::int32_t kFirstPicker = 13;
constexpr std::int32_t kModeSelector = 17;
constexpr std::int32_t kUndo = 1;

Event canvasEvent(ControlEventType type, std::int32_t x, std::int32_t y, std::uint32_t buttons) {
    return Event{.kind = EventKind::Control,
                 .number = kCanvas,
                 .type = type,
                 .x = x,
                 .y = y,
                 .buttons = buttons};
}

// A control's frame in its parent's client coordinates.
Rect frameOf(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

LPARAM at(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// The colour a window shows at a point, in Colour's packing (which COLORREF shares); -1 where
// nothing of the window is visible.
std::int64_t shownColour(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour == CLR_INVALID ? -1 : static_cast<std::int64_t>(colour);
}

// Acts on the top-level dialog with the given title from a second thread, once it shows, while
// the test's thread sits in the modal call. Gives up after five seconds.
class DialogHelper {
  public:
    DialogHelper(std::wstring title, std::function<void(HWND)> act)
        : title_(std::move(title)), act_(std::move(act)) {
        thread_ = CreateThread(nullptr, 0, &DialogHelper::run, this, 0, nullptr);
    }
    ~DialogHelper() {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    bool found() const { return found_; }

  private:
    static DWORD WINAPI run(void* self) {
        auto& helper = *static_cast<DialogHelper*>(self);
        for (int i = 0; i < 250; ++i) {
            if (HWND dialog = FindWindowW(L"#32770", helper.title_.c_str())) {
                if (IsWindowVisible(dialog)) {
                    Sleep(100);  // let it finish setting up its controls
                    helper.found_ = true;
                    helper.act_(dialog);
                    return 0;
                }
            }
            Sleep(20);
        }
        return 0;
    }

    std::wstring title_;
    std::function<void(HWND)> act_;
    HANDLE thread_ = nullptr;
    bool found_ = false;
};

std::wstring itemText(HWND dialog, int item) {
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, item, text, 256);
    return text;
}

// Types a name into a file dialog's name field and chooses the dialog's button.
void chooseFileName(HWND dialog, const std::wstring& name) {
    // The name field is a combo box (cmb13) in the explorer-style dialog, an edit (edt1) in
    // the old one.
    if (!SetDlgItemTextW(dialog, cmb13, name.c_str())) SetDlgItemTextW(dialog, edt1, name.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

class Win32WindowSystemTest : public ::testing::Test {
  protected:
    // The main window as the Windows build lays it out.
    void SetUp() override {
        // The real pointer stays away from the window: only the messages sent here move it.
        SetCursorPos(1900, 1070);
        system_.openWindow(Rect{0, 0, 660, system_.desktopHeight() - 128}, "test window");
        system_.setMenu(Menu{"file",
                             {{0, "open", {'O', false}},
                              {1, "save", {'S', false}},
                              {-1, "", {}},
                              {3, "export", {'E', false}},
                              {-1, "", {}},
                              {2, "quit", {'Q', false}},
                              {-1, "", {}},
                              {4, "about", {}}}});
        system_.setShortcuts({{kUndo, {'Z', false}}});
        height_ = system_.windowInnerHeight();
        system_.createScrollArea(kScrollArea, Rect{0, 0, 661, height_ - 64}, 640, 16000);
        system_.createCanvas(kCanvas, Rect{0, 0, 640, 16000}, canvas_);
        system_.endScrollArea();
        system_.createLabel(kStatusLabel, Rect{0, height_ - 64, 32, 32}, "init");
        Drawing(strip_).fillRect({0, 0, 96, 16}, 0x575757);
        system_.createImageDisplay(kPreview, Rect{64, height_ - 64, 96, 16}, strip_);
        Drawing(swatch_).fillRect({0, 0, 32, 12}, 0x0000AB);
        for (std::int32_t i = 0; i < 4; ++i) {
            system_.createDropDown(kFirstPicker + i, Rect{192 + 64 * i, height_ - 64, 64, 24});
            for (int c = 0; c < 16; ++c) system_.appendItem(kFirstPicker + i, "", &swatch_);
        }
        system_.createDropDown(kModeSelector, Rect{448, height_ - 64, 209, 24});
        system_.appendItem(kModeSelector, "lighten", nullptr);
        system_.appendItem(kModeSelector, "darken", nullptr);
        drain();
    }

    std::vector<Event> drain() {
        std::vector<Event> events;
        for (Event e = system_.pollEvent(); e.kind != EventKind::Nothing; e = system_.pollEvent()) {
            events.push_back(e);
        }
        return events;
    }

    HWND canvas() const { return system_.control(kCanvas); }
    HWND area() const { return system_.control(kScrollArea); }
    int scrollPosition() const { return GetScrollPos(area(), SB_VERT); }

    Surface canvas_ = makeSurface(640, 16000);
    Surface strip_ = makeSurface(96, 16);
    Surface swatch_ = makeSurface(32, 12);
    Win32WindowSystem system_{1080};
    std::int32_t height_ = 0;
};

TEST_F(Win32WindowSystemTest, WindowAndControlsSitWhereAskedAndStayOnResize) {
    HWND window = system_.mainWindow();
    EXPECT_EQ(system_.windowInnerWidth(), 660);
    ASSERT_EQ(height_, 952);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_EQ(std::wstring(title), L"test window");
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_CLIPCHILDREN);
    // The menu bar is part of the height asked for: the client area below it is the rest.
    RECT client{};
    GetClientRect(window, &client);
    MENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetMenuBarInfo(window, OBJID_MENU, 0, &bar));
    EXPECT_GT(bar.rcBar.bottom - bar.rcBar.top, 0);
    EXPECT_LT(client.bottom, 952);
    EXPECT_GE(client.bottom + (bar.rcBar.bottom - bar.rcBar.top), 952);

    const std::vector<std::pair<std::int32_t, Rect>> expected = {
        {kScrollArea, {0, 0, 661, 888}},     {kCanvas, {0, 0, 640, 16000}},
        {kStatusLabel, {0, 888, 32, 32}},    {kPreview, {64, 888, 96, 16}},
        {kFirstPicker, {192, 888, 64, 24}},  {kFirstPicker + 3, {384, 888, 64, 24}},
        {kModeSelector, {448, 888, 209, 24}}};
    auto checkFrames = [&] {
        for (const auto& [number, frame] : expected) {
            ASSERT_NE(system_.control(number), nullptr) << number;
            EXPECT_EQ(frameOf(system_.control(number)), frame) << number;
            EXPECT_TRUE(IsWindowVisible(system_.control(number))) << number;
        }
    };
    checkFrames();
    EXPECT_TRUE(IsChild(area(), canvas()));

    // A 2-pixel sunken border, a vertical bar and no horizontal one (640 fits in 661).
    EXPECT_TRUE(GetWindowLongW(area(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
    RECT view{};
    GetClientRect(area(), &view);
    EXPECT_EQ(view.right, 661 - 4 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(view.bottom, 888 - 4);
    const LONG style = GetWindowLongW(area(), GWL_STYLE);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_FALSE(style & WS_HSCROLL);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(area(), SB_VERT, &info));
    EXPECT_EQ(info.nMax, 15999);
    EXPECT_EQ(static_cast<int>(info.nPage), view.bottom);

    SetWindowPos(window, nullptr, 0, 0, 900, 500, SWP_NOZORDER | SWP_NOMOVE);
    drain();
    checkFrames();
}

TEST_F(Win32WindowSystemTest, MenuShowsItemsSeparatorsAndKeysAndReportsChoices) {
    HMENU bar = GetMenu(system_.mainWindow());
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    wchar_t text[64] = {};
    GetMenuStringW(bar, 0, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"&file");  // shows "file"; Alt+F opens it
    HMENU file = GetSubMenu(bar, 0);
    std::vector<std::wstring> items;
    for (int i = 0; i < GetMenuItemCount(file); ++i) {
        if (GetMenuState(file, i, MF_BYPOSITION) & MF_SEPARATOR) {
            items.push_back(L"-");
            continue;
        }
        GetMenuStringW(file, i, text, 64, MF_BYPOSITION);
        items.push_back(text);
    }
    EXPECT_EQ(items,
              (std::vector<std::wstring>{L"open\tCtrl+O", L"save\tCtrl+S", L"-", L"export\tCtrl+E",
                                         L"-", L"quit\tCtrl+Q", L"-", L"about"}));

    // Choosing "export" and "about" gives their numbers.
    PostMessageW(system_.mainWindow(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(file, 3), 0), 0);
    PostMessageW(system_.mainWindow(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(file, 7), 0), 0);
    EXPECT_EQ(drain(), (std::vector<Event>{{.kind = EventKind::Menu, .number = 3},
                                           {.kind = EventKind::Menu, .number = 4}}));

    // The keys, pressed with the focus on a list: Ctrl+S is "save", Ctrl+Z the shortcut.
    SetForegroundWindow(system_.mainWindow());
    SetFocus(system_.control(kModeSelector));
    std::vector<INPUT> keys;
    auto press = [&](WORD key, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = flags;
        keys.push_back(input);
    };
    press(VK_CONTROL, 0);
    press('S', 0);
    press('S', KEYEVENTF_KEYUP);
    press('Z', 0);
    press('Z', KEYEVENTF_KEYUP);
    press(VK_CONTROL, KEYEVENTF_KEYUP);
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
    EXPECT_EQ(drain(), (std::vector<Event>{{.kind = EventKind::Menu, .number = 1},
                                           {.kind = EventKind::Shortcut, .number = kUndo}}));
}

TEST_F(Win32WindowSystemTest, CanvasReportsMouseMessagesAndHoldsThePointerWhilePressed) {
    HWND c = canvas();
    PostMessageW(c, WM_MOUSEMOVE, 0, at(50, 20));
    PostMessageW(c, WM_LBUTTONDOWN, MK_LBUTTON, at(50, 20));
    PostMessageW(c, WM_MOUSEMOVE, MK_LBUTTON, at(60, 40));
    PostMessageW(c, WM_MOUSEMOVE, MK_LBUTTON, at(60, 40));  // the same again: not merged
    PostMessageW(c, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, at(61, 40));
    PostMessageW(c, WM_RBUTTONUP, MK_LBUTTON, at(61, 40));
    PostMessageW(c, WM_MOUSEMOVE, MK_LBUTTON, at(-10, -3));  // past the top-left corner
    using enum ControlEventType;
    EXPECT_EQ(
        drain(),
        (std::vector<Event>{
            canvasEvent(Enter, 50, 20, 0), canvasEvent(LeftPress, 50, 20, kLeftButtonHeld),
            canvasEvent(Move, 60, 40, kLeftButtonHeld), canvasEvent(Move, 60, 40, kLeftButtonHeld),
            canvasEvent(RightPress, 61, 40, kLeftButtonHeld | kRightButtonHeld),
            canvasEvent(Move, -10, -3, kLeftButtonHeld)}));
    // A press holds the pointer until no button is held, and gives the scroll area the keys.
    EXPECT_EQ(GetCapture(), c);
    EXPECT_EQ(GetFocus(), area());
    PostMessageW(c, WM_LBUTTONUP, 0, at(-10, -3));
    drain();
    EXPECT_EQ(GetCapture(), nullptr);
    // Let go outside: coming back is an enter again.
    PostMessageW(c, WM_MOUSEMOVE, 0, at(5, 5));
    EXPECT_EQ(drain(), std::vector<Event>{canvasEvent(Enter, 5, 5, 0)});
    // No double-click messages: the second click of a double click is one more press.
    EXPECT_FALSE(GetClassLongPtrW(c, GCL_STYLE) & CS_DBLCLKS);
}

TEST_F(Win32WindowSystemTest, CanvasShowsItsSurfaceScrolledByKeysBarAndWheel) {
    // Colours keep their channels on the way to the screen: a dark red cell shows dark red.
    Drawing(canvas_).fillRect({8, 16, 8, 16}, 0x0000AB);
    EXPECT_EQ(shownColour(canvas(), 10, 20), 0x0000AB);
    EXPECT_EQ(shownColour(canvas(), 2, 2), 0);
    EXPECT_EQ(shownColour(system_.control(kPreview), 5, 5), 0x575757);
    Drawing(strip_).fillRect({0, 0, 96, 16}, 0xFF5757);
    system_.setImage(kPreview, strip_);
    EXPECT_EQ(shownColour(system_.control(kPreview), 5, 5), 0xFF5757);

    RECT view{};
    GetClientRect(area(), &view);
    const int page = view.bottom;
    const int last = 16000 - page;
    SendMessageW(area(), WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(scrollPosition(), last);
    Drawing(canvas_).fillRect({0, 15984, 8, 16}, 0xABAB00);
    EXPECT_EQ(shownColour(canvas(), 3, 15990), 0xABAB00);
    EXPECT_EQ(shownColour(canvas(), 10, 20), -1);  // scrolled out of sight
    SendMessageW(area(), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(scrollPosition(), 0);
    SendMessageW(area(), WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(scrollPosition(), page);
    SendMessageW(area(), WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(scrollPosition(), 0);
    SendMessageW(area(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(scrollPosition(), 10);
    SendMessageW(area(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(scrollPosition(), 10 + page);
    // One notch down moves three rows; the main window hands the wheel to the scroll area.
    SendMessageW(system_.mainWindow(), WM_MOUSEWHEEL,
                 MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(scrollPosition(), 10 + page + 48);
    SendMessageW(system_.mainWindow(), WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(scrollPosition(), last);
}

TEST_F(Win32WindowSystemTest, ListsReportUserChoicesOnlyAndDrawTheirItems) {
    HWND picker = system_.control(kFirstPicker);
    EXPECT_EQ(SendMessageW(picker, CB_GETCOUNT, 0, 0), 16);
    system_.setSelection(kFirstPicker + 1, 8);
    EXPECT_EQ(system_.selection(kFirstPicker + 1), 8);
    EXPECT_EQ(system_.selection(kModeSelector), -1);
    EXPECT_TRUE(drain().empty());

    // The user steps the first picker down by one: one event, the new entry selected.
    system_.setSelection(kFirstPicker, 0);
    SendMessageW(picker, WM_KEYDOWN, VK_DOWN, 0);
    const Event changed{
        .kind = EventKind::Control, .number = kFirstPicker, .type = ControlEventType::Changed};
    EXPECT_EQ(drain(), std::vector<Event>{changed});
    EXPECT_EQ(system_.selection(kFirstPicker), 1);

    // The closed list shows its swatch at the small-icon size: 32 x 12 fits as 16 x 6.
    RedrawWindow(picker, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT field{};
    GetClientRect(picker, &field);
    const int middle = field.bottom / 2;
    EXPECT_EQ(shownColour(picker, 3 + 2 + 8, middle), 0x0000AB);
    EXPECT_NE(shownColour(picker, 3 + 2 + 8, middle - 6), 0x0000AB);
}

TEST_F(Win32WindowSystemTest, CloseBoxAsksAndTheWindowStays) {
    PostMessageW(system_.mainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(system_.waitEvent().kind, EventKind::CloseRequest);
    EXPECT_TRUE(IsWindowVisible(system_.mainWindow()));
}

TEST_F(Win32WindowSystemTest, QuestionBoxNamesItsButtonsAndEscapeCancels) {
    Requesters& requesters = system_.requesters();
    std::wstring accept;
    std::wstring cancel;
    {
        DialogHelper helper(L"replace?", [&](HWND box) {
            accept = itemText(box, IDOK);
            cancel = itemText(box, IDCANCEL);
            PostMessageW(GetDlgItem(box, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
        });
        EXPECT_FALSE(requesters.question("replace?", "line one\rline two", "open", "cancel"));
        EXPECT_TRUE(helper.found());
    }
    EXPECT_EQ(accept, L"open");
    EXPECT_EQ(cancel, L"cancel");
    {
        DialogHelper helper(L"replace?", [](HWND box) {
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        EXPECT_TRUE(requesters.question("replace?", "text", "open", "cancel"));
    }
}

TEST_F(Win32WindowSystemTest, FileRequestersTakeNamesAsTheyStand) {
    testing_support::TempFolder folder;
    Requesters& requesters = system_.requesters();
    // "open" takes a name that does not exist, with letters beyond ASCII.
    const std::filesystem::path missing = folder.path() / std::filesystem::path(L"caf\u00e9.ast");
    {
        DialogHelper helper(L"open file",
                            [&](HWND dialog) { chooseFileName(dialog, missing.wstring()); });
        EXPECT_EQ(requesters.openFile({"open file", "*.ast", "*.ast", 0}),
                  toUtf8(missing.wstring()));
        EXPECT_TRUE(helper.found());
    }
    // "save" adds no extension and replaces a file without asking.
    const std::filesystem::path existing = folder / "art";
    std::FILE* file = _wfopen(existing.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    {
        DialogHelper helper(L"save file",
                            [&](HWND dialog) { chooseFileName(dialog, existing.wstring()); });
        EXPECT_EQ(requesters.saveFile({"save file", "*.ast", "*.ast", 0}),
                  toUtf8(existing.wstring()));
    }
    // Cancelled: an empty name.
    {
        DialogHelper helper(L"export ANSI file", [](HWND dialog) {
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        EXPECT_EQ(requesters.saveFile({"export ANSI file", "*.ans", "*.ans", 0}), "");
    }
}

TEST(Win32Text, Utf8AndUtf16AndMenuItemTexts) {
    const std::string utf8 = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E";
    EXPECT_EQ(toWide(utf8), std::wstring(L"caf\u00e9 \u20ac \U0001D11E"));
    EXPECT_EQ(toUtf8(toWide(utf8)), utf8);
    EXPECT_EQ(menuItemText({0, "a&b", {'Z', true}}), L"a&&b\tCtrl+Shift+Z");
    EXPECT_EQ(menuItemText({0, "about", {}}), L"about");
}

}  // namespace
}  // namespace telvar
