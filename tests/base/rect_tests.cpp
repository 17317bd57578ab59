#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/rect.h"

namespace telvar {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(Rect, UniteAndClip) {
    EXPECT_EQ(unite({}, {1, 2, 3, 4}), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(unite({1, 2, 3, 4}, {0, 0, 0, 9}), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(unite({0, 0, 1, 1}, {9, 9, 1, 1}), (Rect{0, 0, 10, 10}));
    EXPECT_EQ(clipTo({-1, -1, 3, 3}, 10, 10), (Rect{0, 0, 2, 2}));
    EXPECT_TRUE(clipTo({kMax, kMax, kMax, kMax}, 10, 10).empty());
}

}  // namespace
}  // namespace telvar
