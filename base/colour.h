// The colour every level works in: one 32-bit value per pixel, as cells, surfaces and files
// hold it.
#pragma once

#include <cstdint>

namespace telvar {

// A 24-bit colour: red in bits 0-7, green in 8-15, blue in 16-23, bits 24-31 zero.
// In memory on a little-endian host this is the byte order R, G, B, X.
using Colour = std::uint32_t;

}  // namespace telvar
