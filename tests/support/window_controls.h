// The control numbers and the menus the backend tests build their window with, the same as the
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

// A menu of check items and two radio groups: "outline" starts checked, "grid" not; "2" and
// "even levels" are the checked items of their groups.
inline constexpr std::int32_t kOutlineItem = 20;
inline constexpr std::int32_t kGridItem = 21;
inline constexpr std::int32_t kSizeOne = 30;
inline constexpr std::int32_t kSizeTwo = 31;
inline constexpr std::int32_t kSizeThree = 32;
inline constexpr std::int32_t kEvenLevels = 40;
inline constexpr std::int32_t kEvenLightness = 41;
inline const Menu kBrushMenu{"brush",
                             {{kOutlineItem, "outline", {}, true, true},
                              {kGridItem, "grid", {'G'}, true, false},
                              {-1, "", {}},
                              {kSizeOne, "1", {}, false, false, 1},
                              {kSizeTwo, "2", {}, false, true, 1},
                              {kSizeThree, "3", {'3'}, false, false, 1},
                              {-1, "", {}},
                              {kEvenLevels, "even levels", {}, false, true, 2},
                              {kEvenLightness, "even lightness", {}, false, false, 2}}};

inline constexpr std::int32_t kKeysItem = 50;
inline const Menu kHelpMenu{"help", {{kKeysItem, "keys", {}}}};

}  // namespace telvar::testing_controls
