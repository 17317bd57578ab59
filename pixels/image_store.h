// Images known by number: chosen by the caller (glyphs 2-5, preview strip 11) or by the store.
#pragma once

#include <cstdint>
#include <map>
#include <span>

#include "base/status.h"
#include "pixels/surface.h"

namespace telvar {

struct ImageStore {
    std::map<std::int32_t, Surface> images;
    // Numbers the store chooses start here, well above the caller's small numbers.
    std::int32_t nextFreeNumber = 1000;
};

inline constexpr std::int32_t kNewImage = -1;

// Creates a black image; kNewImage asks the store for a fresh number. A number in use is
// replaced. Returns the image's number.
std::int32_t createImage(ImageStore& store, std::int32_t number, std::int32_t width,
                         std::int32_t height);

// Decodes an uncompressed 24-bit BMP into image `number` (replacing one in use). Fails, and
// leaves the store as it was, when the bytes are not such a BMP (decodeBmp24 says why).
Status imageFromBmp(ImageStore& store, std::int32_t number, std::span<const std::uint8_t> bmp);

// Decodes an uncompressed 24-bit BMP (bottom-up or top-down rows, each padded to 4 bytes).
// Every size and offset is checked against the bytes; anything else gives no image but the
// reason: "not a BMP file", "not an uncompressed 24-bit BMP", "image size outside 1 to 16384
// pixels" or "pixel data outside the file".
Result<Surface> decodeBmp24(std::span<const std::uint8_t> bmp);

// The image of that number, or nullptr.
Surface* findImage(ImageStore& store, std::int32_t number);
const Surface* findImage(const ImageStore& store, std::int32_t number);

void releaseImage(ImageStore& store, std::int32_t number);

}  // namespace telvar
