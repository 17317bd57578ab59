// Telling a picture by its content: the signatures of the picture files telvar reads. Every
// build has this, the Windows one too, whatever decodes the pictures there.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace telvar {

enum class PictureKind { None, Png, Jpeg };

// The first 8 bytes are enough: a PNG starts with its 8-byte signature, a JPEG with the start
// of image marker followed by another marker.
inline constexpr std::size_t kPictureSignatureSize = 8;

inline PictureKind pictureKindOf(std::span<const std::uint8_t> start) {
    static constexpr std::array<std::uint8_t, 8> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (start.size() >= png.size() && std::equal(png.begin(), png.end(), start.begin())) {
        return PictureKind::Png;
    }
    if (start.size() >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF) {
        return PictureKind::Jpeg;
    }
    return PictureKind::None;
}

}  // namespace telvar
