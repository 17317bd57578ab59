// A decoded picture, as every picture reader gives it: the PNG and JPEG decoders of the
// converter, and the toolkits' own readers in the window programs.
#pragma once

#include <cstdint>
#include <vector>

namespace telvar {

// The largest picture taken in: 64 megapixels (8000 x 8000), 256 MB as RGBA.
inline constexpr std::int64_t kLargestPicturePixels = 64'000'000;
inline constexpr const char* kLargestPictureText = "64 megapixels";

// width x height pixels, 8-bit RGBA in the byte order R, G, B, A, row-major with no padding,
// alpha straight (not premultiplied); a picture without alpha has 255 everywhere.
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;
    friend bool operator==(const Picture&, const Picture&) = default;
};

}  // namespace telvar
