// The window program. Built twice: TELVAR_MAC_BUILD picks the macOS build's constants.
#include <QApplication>

#include "app/event_loop.h"
#include "app/file_commands.h"
#include "app/recovery.h"
#include "app/startup.h"
#include "platform/qt/qt_window_system.h"

#ifndef TELVAR_MAC_BUILD
#define TELVAR_MAC_BUILD 0
#endif

int main(int argc, char** argv) {
    QApplication application(argc, argv);  // takes its own options out of argv
    // The window shows the canvas in place: the state must outlive the window system.
    telvar::AppState state(TELVAR_MAC_BUILD ? telvar::macBuild() : telvar::windowsBuild());
    telvar::QtWindowSystem windows;
    telvar::startUp(state, windows);
    // "telvar FILE.ast" opens that project, as "open" would.
    if (argc > 1) telvar::openProjectFile(state, windows, argv[1]);
    telvar::keepRecoveryFile(state, windows);
    return telvar::runEventLoop(state, windows);
}
