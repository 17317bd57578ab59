// The one QApplication of a Qt test program, on the offscreen platform unless the caller picked
// another one.
#pragma once

#include <QApplication>

namespace telvar::testing_support {

// Made on first use and never torn down, so that no Qt object outlives it.
inline void ensureQtApplication() {
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qt_window_system_test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
}

}  // namespace telvar::testing_support
