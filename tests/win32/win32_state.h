// What the Win32 tests read and set of the backend's own state (win32_internal.h): the windows
// behind the program's numbers, a canvas's frame and zoom, and the screen height and timer the
// tests fix.
#pragma once

#include <cstdint>

#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_window_system.h"

namespace telvar::testing_win32 {

// The window behind a number of the program's, and the main window; nullptr when there is none.
inline HWND controlOf(const Win32WindowSystem& system, std::int32_t number) {
    return win32::control(win32::State::of(system), number);
}
inline HWND mainWindowOf(const Win32WindowSystem& system) {
    return win32::State::of(system).window;
}

// A canvas's data, or nullptr when the number is no canvas.
inline const win32::Canvas* canvasOf(const Win32WindowSystem& system, std::int32_t number) {
    HWND canvas = controlOf(system, number);
    return canvas != nullptr && win32::isOfClass(canvas, win32::kCanvasClass)
               ? win32::windowData<win32::Canvas>(canvas)
               : nullptr;
}

// A backend that takes the screen's height as given, whatever the virtual screen's is; `timer`
// leaves the view's scrolling beyond the canvas's edge on its own timer, else time passes for
// it only as the timer's messages a test sends.
inline void setUpForTests(Win32WindowSystem& system, std::int32_t desktopHeight, bool timer) {
    win32::State::of(system).desktopHeight = desktopHeight;
    win32::State::of(system).autoScrollTimer = timer;
}

}  // namespace telvar::testing_win32
