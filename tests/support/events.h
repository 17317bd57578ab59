// Events printed by name in test output.
#pragma once

#include <ostream>

#include "platform/window_system.h"

namespace telvar {

// Turns an Event into a short text such as {Menu 7}, so that a failed test shows names instead of
// raw bytes. PrintTo writes the event, and the two nameOf overloads give it the words for the kind
// and the control event type.
inline const char* nameOf(EventKind kind) {
    switch (kind) {
        case EventKind::Nothing:
            return "Nothing";
        case EventKind::CloseRequest:
            return "CloseRequest";
        case EventKind::Menu:
            return "Menu";
        case EventKind::Control:
            return "Control";
        case EventKind::Shortcut:
            return "Shortcut";
        case EventKind::Other:
            return "Other";
    }
    // Reached when the value matches no enumerator, as after a cast from a number. With no default
    // label above, a compiler that checks switches can warn when a new kind has no case.
    return "?";
}

inline const char* nameOf(ControlEventType type) {
    switch (type) {
        case ControlEventType::LeftPress:
            return "LeftPress";
        case ControlEventType::RightPress:
            return "RightPress";
        case ControlEventType::MiddlePress:
            return "MiddlePress";
        case ControlEventType::LeftRelease:
            return "LeftRelease";
        case ControlEventType::RightRelease:
            return "RightRelease";
        case ControlEventType::Move:
            return "Move";
        case ControlEventType::Enter:
            return "Enter";
        case ControlEventType::Leave:
            return "Leave";
        case ControlEventType::ZoomIn:
            return "ZoomIn";
        case ControlEventType::ZoomOut:
            return "ZoomOut";
        case ControlEventType::Changed:
            return "Changed";
        case ControlEventType::Other:
            return "Other";
    }
    return "?";
}

// Found by argument-dependent lookup: GoogleTest prints events with it.
inline void PrintTo(const Event& event, std::ostream* out) {
    *out << "{" << nameOf(event.kind) << " " << event.number;
    // The type, position, buttons and modifiers are printed for Control events alone. A left press
    // at 3, 4 with number 7, buttons 1 and shift gives {Control 7 LeftPress (3, 4) buttons 1
    // shift}.
    if (event.kind == EventKind::Control) {
        *out << " " << nameOf(event.type) << " (" << event.x << ", " << event.y << ") buttons "
             << event.buttons;
        if (event.shift) *out << " shift";
        if (event.control) *out << " control";
    }
    *out << "}";
}

}  // namespace telvar
