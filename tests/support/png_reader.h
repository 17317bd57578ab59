// Test helper: decodes a PNG from memory into Colours with libpng, keeping its header facts.
#pragma once

#include <cstdint>
#include <vector>

#include "model/palette.h"

namespace telvar::testing {

struct DecodedPng {
    bool ok = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colourType = -1;
    int bitDepth = 0;
    std::vector<Colour> pixels;  // row-major
};

DecodedPng decodePng(const std::vector<std::uint8_t>& bytes);

}  // namespace telvar::testing
