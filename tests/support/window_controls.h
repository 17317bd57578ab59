// The control numbers and the menu the backend tests build their window with, the same as the
// program's, so that every suite speaks of the one layout.
#pragma once

#include <cstdint>

#include "platform/window_system.h"

namespace telvar::testing_controls {

inline constexpr std::int32_t kScrollArea = 2;
inline constexpr std::int32_t kStatusLabel = 3;
inline constexpr std::int32_t kCanvas = 4;
inline constexpr std::int32_t kPreview = 12;
inline constexpr std::int32_t kFirstPicker = 13;
inline constexpr std::int32_t kModeSelector = 17;

inline const Menu kFileMenu{"file",
                            {{0, "open", {'O'}},
                             {1, "save", {'S'}},
                             {-1, "", {}},
                             {3, "export", {'E'}},
                             {-1, "", {}},
                             {2, "quit", {'Q'}},
                             {-1, "", {}},
                             {4, "about", {}}}};

}  // namespace telvar::testing_controls
