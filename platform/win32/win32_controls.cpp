// The controls by their numbers, and the simple ones: where a new control goes and how it is
// kept, the labels, and the image display (a copy of an image, taken each time it is set).
#include <algorithm>

#include "platform/win32/win32_internal.h"
// After windows.h: the accessibility annotation service and its identifiers, defined here.
#include <initguid.h>
#include <oleacc.h>

namespace telvar {

namespace win32 {

Image copyImage(const Surface& surface) {
    Image image;
    if (!surface.pixels) return image;
    image.width = surface.width;
    image.height = surface.height;
    image.pixels.resize(surface.pixelCount());
    std::transform(surface.pixels.get(), surface.pixels.get() + surface.pixelCount(),
                   image.pixels.begin(), toDevicePixel);
    return image;
}

HWND control(const State& state, std::int32_t number) {
    const auto found = state.controls.find(number);
    return found != state.controls.end() && IsWindow(found->second) ? found->second : nullptr;
}

HWND parentForControl(const State& state) {
    return state.scrollContents != nullptr ? state.scrollContents : state.window;
}

void place(State& state, std::int32_t number, HWND control, const Rect& frame) {
    if (control == nullptr) return;
    // A control inside a scroll area moves with its scrolling.
    if (HWND contents = GetParent(control);
        contents != nullptr && contents == state.scrollContents) {
        HWND area = GetParent(contents);
        if (auto* data = windowData<ScrollArea>(area)) {
            data->children.emplace_back(control, frame);
            layOutContents(area, *data);
        }
    }
    if (state.font != nullptr)
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), TRUE);
    HWND& slot = state.controls[number];
    if (slot != nullptr && IsWindow(slot)) DestroyWindow(slot);  // a number given again replaces
    slot = control;
}

LRESULT CALLBACK imageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    keepCreationData(window, message, lParam);
    auto* image = windowData<Image>(window);
    if (image == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (!image->pixels.empty()) {
                const BITMAPINFO info = bitmapInfo(image->width, image->height);
                SetDIBitsToDevice(dc, 0, 0, image->width, image->height, 0, 0, 0, image->height,
                                  image->pixels.data(), &info, DIB_RGB_COLORS);
            }
            EndPaint(window, &paint);
            return 0;
        }
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete image;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

namespace {

// Gives a standard control that shows no text of its own a name through the system's
// annotation service (a drop-down list's window text is its choice, so it cannot carry one).
void annotateName(HWND control, const std::wstring& name) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccPropServices* services = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
        services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                 PROPID_ACC_NAME, name.c_str());
        services->Release();
    }
    if (SUCCEEDED(com)) CoUninitialize();
}

bool isComboBox(HWND window) {
    wchar_t name[64];
    return GetClassNameW(window, name, 64) > 0 && lstrcmpiW(name, L"ComboBox") == 0;
}

}  // namespace

}  // namespace win32

void Win32WindowSystem::setAccessibleName(std::int32_t number, const std::string& name) {
    HWND control = win32::control(*state_, number);
    if (control == nullptr) return;
    const std::wstring wide = wideFromUtf8(name);
    state_->accessibleNames[number] = wide;
    // A label's window text is the text it shows, which is what screen readers say for it.
    if (win32::isOfClass(control, L"Static")) return;
    if (win32::isComboBox(control)) return win32::annotateName(control, wide);
    // The backend's own windows draw no text: their window text is what readers say.
    SetWindowTextW(control, wide.c_str());
}

void Win32WindowSystem::createLabel(std::int32_t number, const Rect& frame,
                                    const std::string& text) {
    win32::State& state = *state_;
    if (state.window == nullptr) return;
    // SS_LEFT wraps at spaces; SS_NOPREFIX shows '&' as it stands.
    win32::place(state, number,
                 CreateWindowExW(0, L"STATIC", wideFromUtf8(text).c_str(),
                                 WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, frame.x, frame.y,
                                 frame.width, frame.height, win32::parentForControl(state), nullptr,
                                 win32::instance(), nullptr),
                 frame);
}

void Win32WindowSystem::setLabelText(std::int32_t number, const std::string& text) {
    if (HWND label = win32::control(*state_, number))
        SetWindowTextW(label, wideFromUtf8(text).c_str());
}

void Win32WindowSystem::createImageDisplay(std::int32_t number, const Rect& frame,
                                           const Surface& image) {
    win32::State& state = *state_;
    if (state.window == nullptr) return;
    auto* data = new win32::Image(win32::copyImage(image));
    HWND display = CreateWindowExW(
        0, win32::kImageClass, L"", WS_CHILD | WS_VISIBLE, frame.x, frame.y, frame.width,
        frame.height, win32::parentForControl(state), nullptr, win32::instance(), data);
    if (display == nullptr) {
        delete data;
        return;
    }
    win32::place(state, number, display, frame);
}

void Win32WindowSystem::setImage(std::int32_t number, const Surface& image) {
    HWND display = win32::control(*state_, number);
    auto* data = display != nullptr ? win32::windowData<win32::Image>(display) : nullptr;
    if (data == nullptr) return;
    *data = win32::copyImage(image);
    InvalidateRect(display, nullptr, TRUE);
    UpdateWindow(display);
}

}  // namespace telvar
