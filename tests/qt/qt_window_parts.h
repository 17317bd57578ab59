// What the Qt tests reach behind the backend's public header: the main window, the widget of a
// control number, the status label's text, a fixed desktop height, and the view scrolling timer
// replaced by ticks the test gives by hand.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/qt/qt_internal.h"

namespace telvar::testing_support {

inline QMainWindow* mainWindowOf(QtWindowSystem& windows) { return partsOf(windows).window.get(); }

// nullptr when nothing has the number.
inline QWidget* controlOf(QtWindowSystem& windows, std::int32_t number) {
    return partsOf(windows).control(number);
}

// The text a label shows; "" when the number is not a label.
inline std::string labelTextOf(QtWindowSystem& windows, std::int32_t number) {
    const auto* label = dynamic_cast<const StatusLabel*>(controlOf(windows, number));
    return label != nullptr ? label->text().toStdString() : std::string();
}

// The desktop is `height` pixels high, whatever the screen the test runs on.
inline void fixDesktopHeight(QtWindowSystem& windows, std::int32_t height) {
    partsOf(windows).desktopHeight = height;
}

// The view that follows a pointer held beyond the canvas moves only at autoScrollTick: its timer
// still runs, but its timeouts reach nothing.
inline void silenceAutoScrollTimer(QtWindowSystem& windows) {
    partsOf(windows).autoScroll.findChild<QTimer*>()->blockSignals(true);
}

inline void autoScrollTick(QtWindowSystem& windows) { partsOf(windows).autoScroll.tick(); }

}  // namespace telvar::testing_support
