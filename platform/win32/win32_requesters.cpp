// The file requesters and message boxes: the common open and save dialogs with the request's
// filters, the message box, and the question box with its two buttons named as asked.
#include "platform/win32/win32_internal.h"
// After windows.h, which the internal header brings.
#include <commdlg.h>

#include <algorithm>

#include "platform/common/file_names.h"

namespace telvar {

namespace win32 {
namespace {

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

// While a dialog is up, and after: the window that opened it has the keyboard again when it
// closes, on the control that had it.
class KeyboardComesBack {
  public:
    explicit KeyboardComesBack(HWND owner) : owner_(owner), focus_(GetFocus()) {}
    ~KeyboardComesBack() {
        if (owner_ == nullptr || IsWindow(owner_) == FALSE) return;
        SetForegroundWindow(owner_);
        SetActiveWindow(owner_);
        const bool inWindow = focus_ != nullptr && IsWindow(focus_) != FALSE &&
                              (focus_ == owner_ || IsChild(owner_, focus_) != FALSE);
        SetFocus(inWindow ? focus_ : owner_);
    }
    KeyboardComesBack(const KeyboardComesBack&) = delete;
    KeyboardComesBack& operator=(const KeyboardComesBack&) = delete;

  private:
    HWND owner_;
    HWND focus_;
};

}  // namespace

std::wstring fileFilterText(const std::vector<std::string>& patterns) {
    std::wstring filter;
    for (const std::string& pattern : patterns) {
        const std::wstring shown = wideFromUtf8(pattern);
        std::wstring matched = shown;
        std::replace(matched.begin(), matched.end(), L' ', L';');
        filter += shown + L'\0' + matched + L'\0';
    }
    return filter;
}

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
    const std::wstring filter = fileFilterText(request.filterPatterns);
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
    const KeyboardComesBack keyboard(owner_);
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) return {};
    return utf8FromWide(name.data());
}

void Win32Requesters::message(const std::string& title, const std::string& text) {
    const KeyboardComesBack keyboard(owner_);
    MessageBoxW(owner_, withLineBreaks(text).c_str(), wideFromUtf8(title).c_str(), MB_OK);
}

bool Win32Requesters::question(const std::string& title, const std::string& text,
                               const std::string& acceptText, const std::string& cancelText,
                               EnterKey enter) {
    const ButtonTexts texts{wideFromUtf8(acceptText), wideFromUtf8(cancelText)};
    pendingButtonTexts = &texts;
    HHOOK hook = SetWindowsHookExW(WH_CBT, renameButtons, nullptr, GetCurrentThreadId());
    // Enter takes the harmless answer unless asked otherwise; Escape and the close box answer
    // IDCANCEL whichever button Enter takes.
    const UINT defaultButton = enter == EnterKey::Accepts ? MB_DEFBUTTON1 : MB_DEFBUTTON2;
    const KeyboardComesBack keyboard(owner_);
    const int answer = MessageBoxW(owner_, withLineBreaks(text).c_str(),
                                   wideFromUtf8(title).c_str(), MB_OKCANCEL | defaultButton);
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    pendingButtonTexts = nullptr;
    return answer == IDOK;
}

}  // namespace win32

Requesters& Win32WindowSystem::requesters() { return *state_->requesters; }

void Win32WindowSystem::setRequesters(Requesters* replacement) {
    state_->requesters = replacement != nullptr ? replacement : &state_->realRequesters;
}

}  // namespace telvar
