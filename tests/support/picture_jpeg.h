// Test helper: JPEGs made with libjpeg itself, for the tests of the converter's decoding (Linux
// builds only, where libjpeg-turbo is).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

// After <cstdio>: jpeglib.h takes FILE and size_t as declared.
#include <jpeglib.h>

namespace telvar::testing_support {

struct JpegMaking {
    J_COLOR_SPACE input = JCS_RGB;  // the samples given: RGB, grey or CMYK
    bool progressive = false;
    int quality = 95;
};

// A JPEG of the samples (3 a pixel for RGB, 1 for grey, 4 for CMYK), row-major.
inline std::vector<std::uint8_t> encodeJpeg(int width, int height,
                                            const std::vector<std::uint8_t>& samples,
                                            JpegMaking making = {}) {
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &out, &size);
    jpeg.image_width = static_cast<JDIMENSION>(width);
    jpeg.image_height = static_cast<JDIMENSION>(height);
    jpeg.in_color_space = making.input;
    jpeg.input_components = making.input == JCS_GRAYSCALE ? 1 : making.input == JCS_CMYK ? 4 : 3;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, making.quality, TRUE);
    if (making.progressive) jpeg_simple_progression(&jpeg);
    jpeg_start_compress(&jpeg, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * jpeg.input_components;
    while (jpeg.next_scanline < jpeg.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + jpeg.next_scanline * stride);
        jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

}  // namespace telvar::testing_support
