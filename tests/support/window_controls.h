// The control numbers the backend tests build their window with, the same as the program's, so
// that every suite speaks of the one layout.
#pragma once

#include <cstdint>

namespace telvar::testing_controls {

inline constexpr std::int32_t kScrollArea = 2;
inline constexpr std::int32_t kStatusLabel = 3;
inline constexpr std::int32_t kCanvas = 4;
inline constexpr std::int32_t kPreview = 12;
inline constexpr std::int32_t kFirstPicker = 13;
inline constexpr std::int32_t kModeSelector = 17;

}  // namespace telvar::testing_controls
