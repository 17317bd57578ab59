/*
 * Computes the CRC-32 a byte at a time, from a 256-entry table built at compile time.
 */
#include "base/crc32.h"

#include <array>

namespace telvar {
namespace {

// The reflected polynomial 0x04C11DB7, as zlib uses it.
constexpr std::uint32_t kPolynomial = 0xEDB88320u;

constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        // Runs the eight shift steps for one byte value in advance.
        std::uint32_t value = byte;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ kPolynomial : value >> 1;
        table[byte] = value;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    // Undoes the inversion of the previous return, so parts can be chained; 0 starts from
    // 0xFFFFFFFF.
    std::uint32_t value = ~crc;
    for (const std::uint8_t byte : bytes) value = kTable[(value ^ byte) & 0xFF] ^ (value >> 8);
    return ~value;
}

}  // namespace telvar
