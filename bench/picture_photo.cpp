// Writes a photograph-like JPEG for the import's speed measurement (picture_speed.sh): a sky
// graded from deep blue to haze, a sun with its glow, two ranges of hills, a field with grain
// at several scales, and a camera's noise, so that the file is as dense as a photograph's
// (650 KB at 1920 x 1080, quality 90) and the same on every machine.
//
// telvar-picture-photo OUT.jpg [WIDTH HEIGHT]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// After <cstdio>: jpeglib.h takes FILE and size_t as declared.
#include <jpeglib.h>

#include "hash_unit.h"

namespace {

using telvar::bench::hashUnit;

// Smooth noise 0-1: the hashes of a grid of the given cell size, blended across each cell.
double valueNoise(double x, double y, double cell, std::uint64_t seed) {
    const double gx = x / cell, gy = y / cell;
    const auto ix = static_cast<std::uint64_t>(gx), iy = static_cast<std::uint64_t>(gy);
    const double fx = gx - std::floor(gx), fy = gy - std::floor(gy);
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = hashUnit(ix, iy, seed) * (1 - sx) + hashUnit(ix + 1, iy, seed) * sx;
    const double bottom =
        hashUnit(ix, iy + 1, seed) * (1 - sx) + hashUnit(ix + 1, iy + 1, seed) * sx;
    return top * (1 - sy) + bottom * sy;
}

double grain(double x, double y, std::uint64_t seed) {
    return 0.45 * valueNoise(x, y, 64, seed) + 0.25 * valueNoise(x, y, 16, seed + 1) +
           0.2 * valueNoise(x, y, 4, seed + 2) + 0.1 * valueNoise(x, y, 1.5, seed + 3);
}

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb pixel(int x, int y, int width, int height) {
    const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
    // Sky, then the sun's glow over it.
    Rgb colour = mix({30, 60, 140}, {200, 210, 225}, std::pow(v / 0.6, 1.5));
    const double sun = std::hypot((u - 0.7) * width, (v - 0.25) * height) / height;
    colour = mix(colour, {255, 240, 200}, std::clamp(1.2 - sun * 4, 0.0, 1.0));
    if (sun < 0.05) colour = {255, 250, 235};
    // Far hills, blue with distance; near hills, green; both with grain.
    const double far = 0.5 + 0.05 * std::sin(u * 9) + 0.03 * std::sin(u * 23 + 1);
    const double near = 0.62 + 0.07 * std::sin(u * 5 + 2) + 0.02 * std::sin(u * 31);
    if (v > far) colour = mix({90, 110, 140}, {70, 90, 110}, grain(x, y, 10));
    if (v > near) {
        const double g = grain(x, y, 20);
        colour = mix({40, 90, 30}, {150, 140, 60}, g * std::min(1.0, (v - near) * 4));
    }
    // The camera's noise: mostly in lightness, a little in each channel.
    auto noise = [x, y](std::uint64_t seed, double amplitude) {
        return (hashUnit(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y), seed) -
                0.5) *
               amplitude;
    };
    const double light = noise(96, 24);
    return {colour.r + light + noise(97, 8), colour.g + light + noise(98, 8),
            colour.b + light + noise(99, 8)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: telvar-picture-photo OUT.jpg [WIDTH HEIGHT]\n");
        return 2;
    }
    const int width = argc == 4 ? std::atoi(argv[2]) : 1920;
    const int height = argc == 4 ? std::atoi(argv[3]) : 1080;
    if (width <= 0 || height <= 0 || width > 65000 || height > 65000) {
        std::fprintf(stderr, "telvar-picture-photo: a size of 1 to 65000 pixels a side\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, out);
    jpeg.image_width = static_cast<JDIMENSION>(width);
    jpeg.image_height = static_cast<JDIMENSION>(height);
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 90, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y, width, height);
            std::uint8_t* p = &row[static_cast<std::size_t>(x) * 3];
            p[0] = static_cast<std::uint8_t>(std::clamp(std::lround(c.r), 0L, 255L));
            p[1] = static_cast<std::uint8_t>(std::clamp(std::lround(c.g), 0L, 255L));
            p[2] = static_cast<std::uint8_t>(std::clamp(std::lround(c.b), 0L, 255L));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
