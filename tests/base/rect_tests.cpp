/*
 * Checks rectangle arithmetic where it is easiest to get wrong: empty operands, edges that only
 * touch, and coordinates near the 32-bit limit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/rect.h"

namespace telvar {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(Rect, UniteAndClip) {
    EXPECT_EQ(unite({}, {1, 2, 3, 4}), (Rect{1, 2, 3, 4}));
    // A rectangle with no width counts as empty whatever its height, so it adds nothing to the
    // union.
    EXPECT_EQ(unite({1, 2, 3, 4}, {0, 0, 0, 9}), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(unite({0, 0, 1, 1}, {9, 9, 1, 1}), (Rect{0, 0, 10, 10}));
    EXPECT_EQ(clipTo({-1, -1, 3, 3}, 10, 10), (Rect{0, 0, 2, 2}));
    EXPECT_TRUE(clipTo({kMax, kMax, kMax, kMax}, 10, 10).empty());
}

// Edges far off any surface must not overflow: x + width is taken in 64 bits.
TEST(Rect, IntersectAndContain) {
    EXPECT_EQ(intersect({0, 0, 10, 10}, {5, -5, 10, 10}), (Rect{5, 0, 5, 5}));
    EXPECT_TRUE(intersect({0, 0, 10, 10}, {10, 0, 5, 5}).empty());  // touching is not meeting
    EXPECT_TRUE(intersect({0, 0, 10, 10}, {2, 2, 0, 5}).empty());
    // The first right edge, 2 * kMax - 1, does not fit 32 bits; the overlap runs from kMax - 1 to
    // kMax, one pixel wide.
    EXPECT_EQ(intersect({kMax - 1, 0, kMax, 4}, {0, 0, kMax, 2}), (Rect{kMax - 1, 0, 1, 2}));
    EXPECT_TRUE(contains({2, 3, 4, 5}, 2, 3));
    // Right and bottom edges are outside: x runs from 2 to 5, y from 3 to 7.
    EXPECT_TRUE(contains({2, 3, 4, 5}, 5, 7));
    EXPECT_FALSE(contains({2, 3, 4, 5}, 6, 7));
    EXPECT_FALSE(contains({2, 3, 4, 5}, 5, 8));
    EXPECT_TRUE(contains({kMax - 1, 0, kMax, 1}, kMax, 0));
}

}  // namespace
}  // namespace telvar
