// CRC-32 with zlib's polynomial and conventions, so that a value equals zlib's crc32() of the
// same bytes. The project file's trailer of kept characters carries one; the Windows build has
// no zlib, so the program computes it here.
#pragma once

#include <cstdint>
#include <span>

namespace telvar {

// The CRC-32 of the bytes. Given the value of the bytes before them as crc, the value of the
// two parts together, as zlib's crc32(crc, ...) continues a running value; 0 to start.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace telvar
