// Little-endian integers in byte buffers, whatever the host's byte order. The project file's
// values, the SAUCE record's numbers and the BMP headers (the image store's decoder reads them, the
// glyph images are built with them) are stored this way; nothing else in the program is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace telvar {

constexpr void putLe16(std::span<std::uint8_t> out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr void putLe32(std::span<std::uint8_t> out, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr std::uint16_t getLe16(std::span<const std::uint8_t> in, std::size_t at) {
    return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}

constexpr std::uint32_t getLe32(std::span<const std::uint8_t> in, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    return value;
}

}  // namespace telvar
