// The Windows program: the Win32 window system with the Windows build's constants.
#include <filesystem>
#include <vector>

#include "app/run_program.h"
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
    // The arguments are taken as UTF-16, so that names in any script reach the file system
    // unchanged.
    std::vector<std::filesystem::path> arguments;
    int count = 0;
    if (LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count)) {
        if (count > 1) arguments.assign(words + 1, words + count);
        LocalFree(words);
    }
    telvar::AppState state(telvar::windowsBuild());
    telvar::Win32WindowSystem windows;
    return telvar::runProgram(state, windows, arguments);
}
