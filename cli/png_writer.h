// PNG encoding of a surface with libpng: indexed when the surface holds few colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixels/surface.h"

namespace telvar {

struct PngEncoding {
    bool ok = false;
    std::string reason;
    std::vector<std::uint8_t> bytes;
};

// A palette PNG (4 bits a pixel up to 16 colours, 8 up to 256) when the surface holds at most
// 256 colours, 8-bit RGB otherwise. The pixels decode to exactly the surface's colours.
PngEncoding encodePng(const Surface& surface);

}  // namespace telvar
