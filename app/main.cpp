// The window program. Built twice: TELVAR_MAC_BUILD picks the macOS build's constants.
#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/run_program.h"
#include "base/version.h"
#include "platform/qt/qt_window_system.h"

#ifndef TELVAR_MAC_BUILD
#define TELVAR_MAC_BUILD 0
#endif

namespace {

constexpr const char* kProgram = TELVAR_MAC_BUILD ? "telvar-mac" : "telvar";

[[noreturn]] void stopForNoDisplay(const char* command) {
    std::fprintf(stderr,
                 "%s is a window program and found no display. Run it from a desktop session, or "
                 "try it on a virtual screen: xvfb-run %s\n",
                 kProgram, command);
    std::fflush(stderr);
    std::_Exit(1);  // Qt is half set up: nothing of it may run at exit
}

// The platform Qt will load: "-platform NAME" among the arguments, else QT_QPA_PLATFORM.
// Empty means Qt's default, a desktop platform.
std::string chosenPlatform(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return argv[i + 1];
        }
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform ? platform : "";
}

// X11 and Wayland need a display server; offscreen, minimal, vnc and the like do not.
bool needsDisplayServer(const std::string& platform) {
    return platform.empty() || platform.starts_with("xcb") || platform.starts_with("wayland");
}

bool hasEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// While QApplication opens the display, Qt's messages are held: a display that cannot be
// reached ends in a fatal message, and the user gets one sentence instead of Qt's lines and an
// abort. Messages of a start-up that works are passed on afterwards. A message handler is a
// plain function, so what it needs lives here.
struct HeldMessage {
    QtMsgType type;
    // Where it came from, as the context gave it: constants of the program, they stay valid.
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;

    void passTo(QtMessageHandler handler) const {
        handler(type, QMessageLogContext(file, line, function, category), text);
    }
};
struct StartUpMessages {
    std::vector<HeldMessage> held;
    bool displayRefused = false;
    const char* command = kProgram;
    QtMessageHandler previous = nullptr;
};
StartUpMessages startUpMessages;

void holdStartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("could not connect to display")) ||
        text.contains(QLatin1String("Failed to create wl_display"))) {
        startUpMessages.displayRefused = true;
    }
    if (type == QtFatalMsg) {
        if (startUpMessages.displayRefused) stopForNoDisplay(startUpMessages.command);
        // Another failure: show everything as Qt would have, then Qt aborts.
        for (const HeldMessage& message : startUpMessages.held) {
            message.passTo(startUpMessages.previous);
        }
        startUpMessages.previous(type, context, text);
        return;
    }
    startUpMessages.held.push_back(
        {type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

int main(int argc, char** argv) {
    // The version alone, with no display and no window.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", kProgram, telvar::kTelvarVersion);
        return 0;
    }
    if (needsDisplayServer(chosenPlatform(argc, argv)) && !hasEnvironment("DISPLAY") &&
        !hasEnvironment("WAYLAND_DISPLAY")) {
        stopForNoDisplay(argv[0]);
    }
    startUpMessages.command = argv[0];
    startUpMessages.previous = qInstallMessageHandler(holdStartUpMessage);
    QApplication application(argc, argv);  // takes its own options out of argv
    qInstallMessageHandler(startUpMessages.previous);
    for (const HeldMessage& message : std::exchange(startUpMessages.held, {})) {
        message.passTo(qt_message_output);
    }

    telvar::AppState state(TELVAR_MAC_BUILD ? telvar::macBuild() : telvar::windowsBuild());
    telvar::QtWindowSystem windows;
    return telvar::runProgram(state, windows,
                              std::vector<std::filesystem::path>(argv + 1, argv + argc));
}
