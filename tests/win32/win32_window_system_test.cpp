// What is Win32's own in the Win32 backend, in a real window: the frame, menu bar and scroll
// area as Win32 shows them, the menu's texts with their keys, the scroll bar's own messages, the
// owner-drawn list items, and the requesters answered from a second thread as a user would. The
// rules every backend keeps are in the contract suite (win32_contract.cpp).
#include "platform/win32/win32_window_system.h"

// The backend's own state (win32_internal.h) brings windows.h, which the dialogs' headers need.
#include "win32_state.h"
// After windows.h.
#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/events.h"
#include "support/temp_folder.h"
#include "support/window_controls.h"

namespace telvar {

namespace {

using namespace testing_controls;
using testing_win32::controlOf;
using testing_win32::mainWindowOf;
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
        testing_win32::setUpForTests(system_, 1080, true);
        system_.openWindow(Rect{0, 0, 660, system_.desktopHeight() - 128}, "test window");
        system_.setMenus({Menu{"file",
                               {{0, "open", {'O', false}},
                                {1, "save", {'S', false}},
                                {-1, "", {}},
                                {3, "export", {'E', false}},
                                {-1, "", {}},
                                {2, "quit", {'Q', false}},
                                {-1, "", {}},
                                {4, "about", {}}}},
                          kBrushMenu, kHelpMenu});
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
            for (int c = 0; c < 16; ++c) system_.appendItem(kFirstPicker + i, "", &swatch_, "");
        }
        system_.createDropDown(kModeSelector, Rect{448, height_ - 64, 209, 24});
        system_.appendItem(kModeSelector, "lighten", nullptr, "");
        system_.appendItem(kModeSelector, "darken", nullptr, "");
    }

    HWND canvas() const { return controlOf(system_, kCanvas); }
    HWND area() const { return controlOf(system_, kScrollArea); }
    int scrollPosition() const { return GetScrollPos(area(), SB_VERT); }
    // The colour at (x, y) of the scroll area's visible part, where the canvas's window covers
    // it; -1 elsewhere. The canvas's window covers only what shows of the canvas.
    std::int64_t shownInView(int x, int y) const {
        POINT at{x, y};
        MapWindowPoints(area(), canvas(), &at, 1);
        RECT client{};
        GetClientRect(canvas(), &client);
        return PtInRect(&client, at) ? shownColour(canvas(), at.x, at.y) : -1;
    }

    Surface canvas_ = makeSurface(640, 16000);
    Surface strip_ = makeSurface(96, 16);
    Surface swatch_ = makeSurface(32, 12);
    Win32WindowSystem system_;
    std::int32_t height_ = 0;
};

// The menu bar lies inside the height asked for; the scroll area is a 2-pixel sunken client
// edge with a vertical bar and no horizontal one (640 fits in 661), its range the contents.
TEST_F(Win32WindowSystemTest, FrameMenuBarAndScrollAreaAsWin32ShowsThem) {
    HWND window = mainWindowOf(system_);
    ASSERT_EQ(height_, 952);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_EQ(std::wstring(title), L"test window");
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_CLIPCHILDREN);
    RECT client{};
    GetClientRect(window, &client);
    MENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetMenuBarInfo(window, OBJID_MENU, 0, &bar));
    EXPECT_GT(bar.rcBar.bottom - bar.rcBar.top, 0);
    EXPECT_LT(client.bottom, 952);
    EXPECT_GE(client.bottom + (bar.rcBar.bottom - bar.rcBar.top), 952);
    EXPECT_TRUE(IsChild(area(), canvas()));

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
}

// Each item shows its key after a tab; each title's first letter is marked for Alt.
TEST_F(Win32WindowSystemTest, MenuTextsShowTheKeysAfterATab) {
    HMENU bar = GetMenu(mainWindowOf(system_));
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    wchar_t text[64] = {};
    std::vector<std::wstring> titles;
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        GetMenuStringW(bar, i, text, 64, MF_BYPOSITION);
        titles.push_back(text);
    }
    // Shows "file", "brush" and "help"; Alt+F, Alt+B and Alt+H open them.
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"&file", L"&brush", L"&help"}));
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
}

// The scroll bar's own requests: an arrow moves 10 pixels, a click beside the thumb a page; the
// main window hands the wheel and the scroll keys it gets to the scroll area, where what went
// out of sight shows nothing and what came into it shows.
// A key as the keyboard gives it, pressed or let go.
INPUT keyboardInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// A user who gives up: Escape leaves an open menu and the menu bar, and the close box asks, so
// that input that opened no menu fails the test instead of leaving it waiting.
void CALLBACK giveUp(HWND window, UINT, UINT_PTR timer, DWORD) {
    KillTimer(window, timer);
    INPUT keys[] = {keyboardInput(VK_ESCAPE, false), keyboardInput(VK_ESCAPE, true),
                    keyboardInput(VK_ESCAPE, false), keyboardInput(VK_ESCAPE, true)};
    SendInput(4, keys, sizeof(INPUT));
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}
constexpr UINT_PTR kGiveUpTimer = 77;

// Alt with a menu's first letter opens that menu with its first item selected (Win32's way; Qt
// selects none); the down arrow walks the items (over the separators) and Return chooses one. A
// check item's mark has changed when its event arrives.
TEST_F(Win32WindowSystemTest, AltAndTheFirstLetterOpenEachMenuForTheKeyboard) {
    HWND window = mainWindowOf(system_);
    SetForegroundWindow(window);
    const struct {
        WORD letter;
        int downs;
        std::int32_t number;
        bool checkedAfter;
    } cases[] = {
        {'F', 0, 0, false},       {'H', 0, kKeysItem, false},   {'B', 0, kOutlineItem, false},
        {'B', 2, kSizeOne, true}, {'B', 0, kOutlineItem, true}, {'F', 1, 1, false},
    };
    for (const auto& c : cases) {
        std::vector<INPUT> keys{keyboardInput(VK_MENU, false), keyboardInput(c.letter, false),
                                keyboardInput(c.letter, true), keyboardInput(VK_MENU, true)};
        for (int i = 0; i < c.downs; ++i) {
            keys.push_back(keyboardInput(VK_DOWN, false));
            keys.push_back(keyboardInput(VK_DOWN, true));
        }
        keys.push_back(keyboardInput(VK_RETURN, false));
        keys.push_back(keyboardInput(VK_RETURN, true));
        SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
        SetTimer(window, kGiveUpTimer, 5000, giveUp);
        Event event = system_.waitEvent();
        // The pointer's own comings and goings are no menu's.
        while (event.kind == EventKind::Control) event = system_.waitEvent();
        KillTimer(window, kGiveUpTimer);
        EXPECT_EQ(event, (Event{.kind = EventKind::Menu, .number = c.number}))
            << static_cast<char>(c.letter) << " " << c.downs;
        EXPECT_EQ(system_.menuItemChecked(c.number), c.checkedAfter) << c.number;
    }
    EXPECT_FALSE(system_.menuItemChecked(kSizeTwo));
}

TEST_F(Win32WindowSystemTest, ScrollBarRequestsAndTheMainWindowsWheelAndKeys) {
    Drawing(canvas_).fillRect({8, 16, 8, 16}, 0x0000AB);
    RECT view{};
    GetClientRect(area(), &view);
    const int page = view.bottom;
    SendMessageW(area(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(scrollPosition(), 10);
    SendMessageW(area(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(scrollPosition(), 10 + page);
    SendMessageW(area(), WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(scrollPosition(), page);
    SendMessageW(mainWindowOf(system_), WM_MOUSEWHEEL,
                 MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(scrollPosition(), page + 48);
    SendMessageW(mainWindowOf(system_), WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(scrollPosition(), 16000 - page);
    Drawing(canvas_).fillRect({0, 15984, 8, 16}, 0xABAB00);
    EXPECT_EQ(shownInView(3, 15990 - scrollPosition()), 0xABAB00);
    EXPECT_EQ(shownInView(10, 20 - scrollPosition()), -1);
    SendMessageW(mainWindowOf(system_), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(shownInView(10, 20), 0x0000AB);
}

// At 4x the canvas is 2560 x 64000 pixels, beyond the 32767 the system allows a window: the
// canvas's window covers only the visible part, the scroll ranges and positions are 32-bit, and
// the last row shows its pixels as squares of 4 x 4.
TEST_F(Win32WindowSystemTest, AtFourTimesTheCanvasWindowIsNoLargerThanTheView) {
    Drawing(canvas_).fillRect({0, 15984, 8, 16}, 0xABAB00);
    system_.setCanvasZoom(kCanvas, 4, ZoomAnchor::TopLeft);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(area(), SB_VERT, &info));
    EXPECT_EQ(info.nMax, 63999);
    ASSERT_TRUE(GetScrollInfo(area(), SB_HORZ, &info));
    EXPECT_EQ(info.nMax, 2559);
    SendMessageW(area(), WM_VSCROLL, SB_BOTTOM, 0);
    RECT view{};
    GetClientRect(area(), &view);
    EXPECT_EQ(scrollPosition(), 64000 - view.bottom);
    RECT shown{};
    GetClientRect(canvas(), &shown);
    EXPECT_LE(shown.right, view.right);
    EXPECT_LE(shown.bottom, view.bottom);
    EXPECT_EQ(shownInView(0, view.bottom - 1), 0xABAB00);
    EXPECT_EQ(shownInView(31, view.bottom - 64), 0xABAB00);
    EXPECT_EQ(shownInView(32, view.bottom - 1), 0);
    EXPECT_EQ(shownInView(0, view.bottom - 65), 0);
    // A drawing down there shows at once, zoomed.
    Drawing(canvas_).writePixel(9, 15999, 0x0000AB);
    EXPECT_EQ(shownInView(36, view.bottom - 1), 0x0000AB);
    EXPECT_EQ(shownInView(39, view.bottom - 4), 0x0000AB);
    EXPECT_EQ(shownInView(40, view.bottom - 1), 0);
}

// The program is aware of the DPI (its manifest says so, as telvar.exe's does), so that the
// system does not stretch it; the canvas's contents are the zoom at the screen's DPI in whole
// screen pixels a canvas pixel. Run at 96 DPI with the other tests, and at 144 (TELVAR_TEST_DPI)
// in a wine setup of that DPI.
TEST_F(Win32WindowSystemTest, AtTheDisplaysScaleTheCanvasTakesWholeScreenPixels) {
    EXPECT_TRUE(IsProcessDPIAware());
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    if (const char* asked = std::getenv("TELVAR_TEST_DPI")) {
        EXPECT_EQ(dpi, std::atoi(asked));
    }
    RecordProperty("dpi", dpi);
    for (std::int32_t zoom = 1; zoom <= 4; ++zoom) {
        SCOPED_TRACE(zoom);
        const int k = std::max(1, static_cast<int>(std::lround(dpi / 96.0 * zoom)));
        system_.setCanvasZoom(kCanvas, zoom, ZoomAnchor::TopLeft);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(area(), SB_VERT, &info));
        EXPECT_EQ(info.nMax, 16000 * k - 1);
        ASSERT_TRUE(GetScrollInfo(area(), SB_HORZ, &info));
        EXPECT_EQ(info.nMax, 640 * k - 1);
    }
}

// The closed list shows its swatch at the small-icon size: 32 x 12 fits as 16 x 6.
TEST_F(Win32WindowSystemTest, ListItemsDrawTheirSwatchesAtTheSmallIconSize) {
    HWND picker = controlOf(system_, kFirstPicker);
    EXPECT_EQ(SendMessageW(picker, CB_GETCOUNT, 0, 0), 16);
    system_.setSelection(kFirstPicker, 0);
    RedrawWindow(picker, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT field{};
    GetClientRect(picker, &field);
    const int middle = field.bottom / 2;
    EXPECT_EQ(shownColour(picker, 3 + 2 + 8, middle), 0x0000AB);
    EXPECT_NE(shownColour(picker, 3 + 2 + 8, middle - 6), 0x0000AB);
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
    // Enter, where a key goes (the button with the focus as the box opens), takes the button the
    // question names for it; Escape and the close box cancel even when Enter accepts.
    enum class Act { Enter, Escape, CloseBox };
    const struct {
        EnterKey enter;
        Act act;
        bool accepted;
    } cases[] = {
        {EnterKey::Cancels, Act::Enter, false},    {EnterKey::Accepts, Act::Enter, true},
        {EnterKey::Accepts, Act::Escape, false},   {EnterKey::Cancels, Act::CloseBox, false},
        {EnterKey::Accepts, Act::CloseBox, false},
    };
    for (const auto& c : cases) {
        DialogHelper helper(L"restore?", [&c](HWND box) {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
            HWND focus = info.hwndFocus != nullptr ? info.hwndFocus : box;
            if (c.act == Act::Enter) PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0);
            if (c.act == Act::Escape) PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0);
            if (c.act == Act::CloseBox) PostMessageW(box, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(requesters.question("restore?", "text", "restore", "start empty", c.enter),
                  c.accepted)
            << static_cast<int>(c.enter) << " " << static_cast<int>(c.act);
        EXPECT_TRUE(helper.found());
    }
}

// When a message or question box closes, the main window is in front and the control that had
// the keyboard has it again: the window's keys work at once after a save.
TEST_F(Win32WindowSystemTest, TheKeyboardComesBackAfterABox) {
    HWND window = mainWindowOf(system_);
    SetForegroundWindow(window);
    SetFocus(area());
    ASSERT_EQ(GetFocus(), area());
    Requesters& requesters = system_.requesters();
    for (const bool question : {false, true}) {
        SCOPED_TRACE(question ? "question" : "message");
        DialogHelper helper(L"saved", [](HWND box) {
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        if (question) {
            requesters.question("saved", "text", "yes", "no");
        } else {
            requesters.message("saved", "text");
        }
        EXPECT_TRUE(helper.found());
        EXPECT_EQ(GetForegroundWindow(), window);
        EXPECT_EQ(GetActiveWindow(), window);
        EXPECT_EQ(GetFocus(), area());
    }
}

// Moving the brush's outline asks the canvas to paint again only the old outline's lines and
// the new one's, two pixels deep, and nothing inside them.
TEST_F(Win32WindowSystemTest, MovingTheOutlineRepaintsOnlyItsLines) {
    UpdateWindow(canvas());
    system_.setCanvasOutline(kCanvas, Rect{8, 16, 24, 48});
    // The region asked for, read as the canvas starts to paint it.
    static HRGN asked = nullptr;
    static WNDPROC own = nullptr;
    asked = CreateRectRgn(0, 0, 0, 0);
    own = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        canvas(), GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_PAINT) {
                HRGN now = CreateRectRgn(0, 0, 0, 0);
                GetUpdateRgn(window, now, FALSE);
                CombineRgn(asked, asked, now, RGN_OR);
                DeleteObject(now);
            }
            return CallWindowProcW(own, window, message, wParam, lParam);
        })));
    system_.setCanvasOutline(kCanvas, Rect{16, 32, 24, 48});
    SetWindowLongPtrW(canvas(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
    const auto lines = [](int x, int y, int width, int height) {
        HRGN outer = CreateRectRgn(x, y, x + width, y + height);
        HRGN inner = CreateRectRgn(x + 2, y + 2, x + width - 2, y + height - 2);
        CombineRgn(outer, outer, inner, RGN_DIFF);
        DeleteObject(inner);
        return outer;
    };
    HRGN expected = lines(8, 16, 24, 48);
    HRGN second = lines(16, 32, 24, 48);
    CombineRgn(expected, expected, second, RGN_OR);
    EXPECT_TRUE(EqualRgn(asked, expected));
    RECT box{};
    GetRgnBox(asked, &box);
    EXPECT_EQ(box.left, 8);
    EXPECT_EQ(box.bottom, 80);
    for (HRGN region : {asked, expected, second}) DeleteObject(region);
    EXPECT_EQ(shownColour(canvas(), 16, 32), 0xFFFFFF);
    EXPECT_EQ(shownColour(canvas(), 17, 33), 0);
    EXPECT_EQ(shownColour(canvas(), 8, 16), 0);  // where the outline was: the black surface
}

TEST_F(Win32WindowSystemTest, FileRequestersTakeNamesAsTheyStand) {
    testing_support::TempFolder folder;
    Requesters& requesters = system_.requesters();
    // "open" takes a name that does not exist, with letters beyond ASCII. The filters are
    // offered in their order, the first one chosen.
    const std::filesystem::path missing = folder.path() / std::filesystem::path(L"caf\u00e9.ast");
    std::vector<std::wstring> filters;
    LRESULT chosenFilter = -1;
    {
        DialogHelper helper(L"open file", [&](HWND dialog) {
            HWND types = GetDlgItem(dialog, cmb1);
            const LRESULT count = SendMessageW(types, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                wchar_t text[64] = {};
                if (SendMessageW(types, CB_GETLBTEXTLEN, i, 0) < 64) {
                    SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                }
                filters.emplace_back(text);
            }
            chosenFilter = SendMessageW(types, CB_GETCURSEL, 0, 0);
            chooseFileName(dialog, missing.wstring());
        });
        EXPECT_EQ(requesters.openFile(
                      {"open file", "*.ast", {"*.ast", "*.ans", "*.png *.jpg *.jpeg"}, 0}),
                  utf8FromWide(missing.wstring()));
        EXPECT_TRUE(helper.found());
    }
    EXPECT_EQ(filters, (std::vector<std::wstring>{L"*.ast", L"*.ans", L"*.png *.jpg *.jpeg"}));
    EXPECT_EQ(chosenFilter, 0);
    // "save" adds no extension and replaces a file without asking.
    const std::filesystem::path existing = folder / "art";
    std::FILE* file = _wfopen(existing.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    {
        DialogHelper helper(L"save file",
                            [&](HWND dialog) { chooseFileName(dialog, existing.wstring()); });
        EXPECT_EQ(requesters.saveFile({"save file", "*.ast", {"*.ast"}, 0}),
                  utf8FromWide(existing.wstring()));
    }
    // Cancelled: an empty name.
    {
        DialogHelper helper(L"export ANSI file", [](HWND dialog) {
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        EXPECT_EQ(requesters.saveFile({"export ANSI file", "*.ans", {"*.ans"}, 0}), "");
    }
}

TEST(Win32Text, Utf8AndUtf16AndMenuItemTexts) {
    const std::string utf8 = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E";
    EXPECT_EQ(wideFromUtf8(utf8), std::wstring(L"caf\u00e9 \u20ac \U0001D11E"));
    EXPECT_EQ(utf8FromWide(wideFromUtf8(utf8)), utf8);
    EXPECT_EQ(win32::menuItemText({0, "a&b", {'Z', true}}), L"a&&b\tCtrl+Shift+Z");
    EXPECT_EQ(win32::menuItemText({0, "about", {}}), L"about");
    EXPECT_EQ(win32::menuItemText({0, "smaller", {'[', false, false}}), L"smaller\t[");
    EXPECT_EQ(win32::menuItemText({0, "cancel", {kEscapeKey}}), L"cancel\tEsc");
    // A choice of several patterns is shown as given and matched with the dialog's semicolons.
    using namespace std::string_literals;
    EXPECT_EQ(win32::fileFilterText({"*.ast", "*.png *.jpg *.jpeg"}),
              L"*.ast\0*.ast\0*.png *.jpg *.jpeg\0*.png;*.jpg;*.jpeg\0"s);
}

}  // namespace
}  // namespace telvar
