// The noise the made-up pictures of the benchmarks are drawn with: a number 0-1 from a position
// and a seed, the same on every machine. Used by the photograph of the speed measurement
// (picture_photo.cpp) and the pictures of the quality measurement (picture_quality.h).
#pragma once

#include <cstdint>

namespace telvar::bench {

// SplitMix64's finaliser of the position and the seed, its upper 53 bits as a fraction.
inline double hashUnit(std::uint64_t x, std::uint64_t y, std::uint64_t seed) {
    std::uint64_t z = x * 0x9E3779B97F4A7C15u ^ (y + 0x632BE59BD9B4E5Du) * 0xBF58476D1CE4E5B9u ^
                      seed * 0x94D049BB133111EBu;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / 9007199254740992.0;  // 2^53
}

}  // namespace telvar::bench
