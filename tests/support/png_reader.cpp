/*
 * Decodes through libpng's simplified API in two steps, header then pixels, and sets ok at the
 * end, so an early return leaves it false.
 */
#include "support/png_reader.h"

#include <png.h>

namespace telvar::testing {

DecodedPng decodePng(const std::vector<std::uint8_t>& bytes) {
    DecodedPng result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return result;
    result.width = image.width;
    result.height = image.height;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return result;
    result.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < result.pixels.size(); ++i) {
        // Red is the lowest byte and alpha is dropped: 0x12, 0x34, 0x56 give 0x563412.
        result.pixels[i] =
            Colour{rgba[4 * i]} | Colour{rgba[4 * i + 1]} << 8 | Colour{rgba[4 * i + 2]} << 16;
    }
    // The IHDR facts: bit depth at byte 24, colour type at byte 25 of the file.
    if (bytes.size() > 25) {
        result.bitDepth = bytes[24];
        result.colourType = bytes[25];
    }
    result.ok = true;
    return result;
}

}  // namespace telvar::testing
