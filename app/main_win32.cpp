// The Windows program: the Win32 window system with the Windows build's constants.
#include <filesystem>

#include "app/event_loop.h"
#include "app/file_commands.h"
#include "app/recovery.h"
#include "app/startup.h"
#include "platform/win32/win32_window_system.h"

// The command line as UTF-16.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

int main() {
    // The window shows the canvas in place: the state must outlive the window system.
    telvar::AppState state(telvar::windowsBuild());
    telvar::Win32WindowSystem windows;
    telvar::startUp(state, windows);
    // "telvar FILE.ast" opens that project, as "open" would. The name is taken as UTF-16, so
    // names in any script reach the file system unchanged.
    int count = 0;
    if (LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
        if (count > 1) telvar::openProjectFile(state, windows, std::filesystem::path(arguments[1]));
        LocalFree(arguments);
    }
    telvar::keepRecoveryFile(state, windows);
    return telvar::runEventLoop(state, windows);
}
