// How well a grid of shades shows a picture: three greyscale pictures (a smooth radial gradient,
// a noisy photograph-like gradient, a hard-edged drawing) and their tone error. The tests of
// the conversion (tests/formats/picture_shading_tests.cpp) and the measurement beside chafa
// (bench/picture_quality.cpp) both use this header, so that they measure alike.
//
// Tone error: the mean over a picture's cells of |L(picture) − L(result)|, both fields of
// lightness first averaged over the 3 × 3 cells around each cell (positions past the edges
// taken from the nearest edge cell). L is the OKLab lightness of a cell's linear-light mix:
// for the picture the mean of the pixels the cell covers, for the result its background and
// foreground mixed at its glyph's share of ink.
#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "hash_unit.h"
#include "model/cell_grid.h"
#include "model/lightness.h"
#include "pixels/picture.h"

namespace telvar::quality {

// The size the measurement uses: a camera's 4 : 3 at a realistic resolution, 30 rows of cells.
inline constexpr std::int32_t kPictureWidth = 1280;
inline constexpr std::int32_t kPictureHeight = 960;

using bench::hashUnit;

// An opaque grey picture whose sRGB value at (x, y) the function gives, 0-255 (rounded, limited).
template <typename Grey>
Picture greyPicture(std::int32_t width, std::int32_t height, Grey grey) {
    Picture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    std::uint8_t* p = picture.rgba.data();
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x, p += 4) {
            const double v = std::clamp(std::round(grey(x, y)), 0.0, 255.0);
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(v);
            p[3] = 255;
        }
    }
    return picture;
}

// Black at the edge of a circle reaching the farthest corner, white at its centre, left of and
// above the middle.
inline Picture radialGradient(std::int32_t width, std::int32_t height) {
    const double cx = width * 0.42;
    const double cy = height * 0.45;
    const double reach = std::hypot(std::max(cx, width - cx), std::max(cy, height - cy));
    return greyPicture(width, height, [=](double x, double y) {
        return 255.0 * (1.0 - std::hypot(x + 0.5 - cx, y + 0.5 - cy) / reach);
    });
}

// A photograph's kind of tone: a diagonal gradient, a dozen soft light and dark blobs, and
// grain of about ±10 on every pixel.
inline Picture noisyGradient(std::int32_t width, std::int32_t height) {
    struct Blob {
        double x, y, radius, amount;
    };
    std::vector<Blob> blobs;
    for (std::uint64_t i = 0; i < 12; ++i) {
        blobs.push_back({hashUnit(i, 1, 7) * width, hashUnit(i, 2, 7) * height,
                         (0.05 + 0.15 * hashUnit(i, 3, 7)) * width,
                         (hashUnit(i, 4, 7) - 0.5) * 160.0});
    }
    const double diagonal = double(width) + double(height);
    return greyPicture(width, height, [=](std::int32_t x, std::int32_t y) {
        double v = 30.0 + 190.0 * (x + y) / diagonal;
        for (const Blob& b : blobs) {
            const double dx = (x - b.x) / b.radius;
            const double dy = (y - b.y) / b.radius;
            v += b.amount * std::exp(-(dx * dx + dy * dy));
        }
        const double grain = hashUnit(std::uint64_t(x), std::uint64_t(y), 11) +
                             hashUnit(std::uint64_t(x), std::uint64_t(y), 13) - 1.0;
        return v + 20.0 * grain;
    });
}

// A drawing of flat greys with hard edges: a light page, a black frame, filled rectangles, discs
// and a triangle, and lines of a few pixels across at several slants.
inline Picture hardDrawing(std::int32_t width, std::int32_t height) {
    const double w = width;
    const double h = height;
    return greyPicture(width, height, [=](std::int32_t xi, std::int32_t yi) {
        const double x = xi + 0.5;
        const double y = yi + 0.5;
        const double u = x / w;
        const double v = y / h;
        double grey = 235;
        if (u > 0.06 && u < 0.40 && v > 0.10 && v < 0.55) grey = 40;
        if (u > 0.12 && u < 0.30 && v > 0.20 && v < 0.42) grey = 150;
        if (std::hypot(x - 0.65 * w, y - 0.35 * h) < 0.18 * h) grey = 90;
        if (std::hypot(x - 0.70 * w, y - 0.32 * h) < 0.07 * h) grey = 255;
        // A triangle with its apex up, lower left.
        const double apexX = 0.25 * w;
        if (v > 0.62 && v < 0.92 && std::abs(x - apexX) < (v - 0.62) / 0.30 * 0.18 * w) grey = 0;
        if (u > 0.55 && u < 0.92 && v > 0.66 && v < 0.86) grey = 190;
        // Lines: through (x0, y0) at an angle, half-thickness in pixels.
        struct Line {
            double x0, y0, angle, half;
        };
        for (const Line& line : {Line{0.50, 0.50, 0.35, 1.5}, Line{0.80, 0.60, -1.1, 3.0},
                                 Line{0.10, 0.95, 0.0, 2.0}, Line{0.45, 0.05, 1.57, 4.0}}) {
            const double d = std::abs(-(x - line.x0 * w) * std::sin(line.angle) +
                                      (y - line.y0 * h) * std::cos(line.angle));
            if (d < line.half) grey = 20;
        }
        // The frame.
        if (x < 8 || y < 8 || x > w - 8 || y > h - 8) grey = 0;
        return grey;
    });
}

struct NamedPicture {
    std::string name;
    Picture picture;
};

inline std::vector<NamedPicture> greyPictures(std::int32_t width = kPictureWidth,
                                              std::int32_t height = kPictureHeight) {
    return {{"radial", radialGradient(width, height)},
            {"noisy", noisyGradient(width, height)},
            {"drawing", hardDrawing(width, height)}};
}

// One sRGB channel in linear light.
inline double linearOf(std::uint32_t channel) {
    const double c = static_cast<double>(channel & 0xFFu) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The lightness of a cell showing `ink` (0-1) of foreground over background, mixed in linear
// light.
inline double mixLightness(Colour background, Colour foreground, double ink) {
    double mixed[3];
    for (int i = 0; i < 3; ++i) {
        const double b = linearOf(background >> (8 * i));
        const double f = linearOf(foreground >> (8 * i));
        mixed[i] = b + ink * (f - b);
    }
    return oklabLightness(mixed[0], mixed[1], mixed[2]);
}

// The lightness of each cell of a picture, 80 to a row, worked out plainly pixel by pixel. The
// picture must scale to whole cells of whole pixels (its width a multiple of 80, its height a
// multiple of a cell's height in its pixels, width / 40), as the measurement's pictures do.
inline std::vector<double> pictureLightness(const Picture& picture) {
    const std::int32_t cellWidth = picture.width / kShownColumns;
    const std::int32_t cellHeight = picture.width / (kShownColumns / 2);
    assert(cellWidth * kShownColumns == picture.width && cellHeight == 2 * cellWidth &&
           picture.height % cellHeight == 0);
    const std::int32_t rows = picture.height / cellHeight;
    std::vector<double> lightness;
    for (std::int32_t row = 0; row < rows; ++row) {
        for (std::int32_t column = 0; column < kShownColumns; ++column) {
            double sum[3] = {0, 0, 0};
            for (std::int32_t y = row * cellHeight; y < (row + 1) * cellHeight; ++y) {
                for (std::int32_t x = column * cellWidth; x < (column + 1) * cellWidth; ++x) {
                    const std::uint8_t* p =
                        picture.rgba.data() + (std::size_t(y) * picture.width + x) * 4;
                    for (int i = 0; i < 3; ++i) sum[i] += linearOf(p[i]) * p[3] / 255.0;
                }
            }
            const double n = double(cellWidth) * cellHeight;
            lightness.push_back(oklabLightness(sum[0] / n, sum[1] / n, sum[2] / n));
        }
    }
    return lightness;
}

// The lightness of each cell of the grid's first `rows` rows, as its level and ramp show it.
inline std::vector<double> gridLightness(const CellGrid& grid, std::int32_t rows) {
    std::vector<double> lightness;
    for (std::int32_t row = 0; row < rows; ++row) {
        for (std::int32_t column = 0; column < kShownColumns; ++column) {
            const Cell& cell = grid.at({column, row});
            const CellLook look = cellLook(cell, CellLook{});
            lightness.push_back(mixLightness(look.background, look.foreground, look.shade / 4.0));
        }
    }
    return lightness;
}

// The tone error between two fields of lightness of the same cells, 80 to a row.
inline double toneError(const std::vector<double>& picture, const std::vector<double>& result) {
    assert(picture.size() == result.size() && picture.size() % kShownColumns == 0);
    const auto rows = static_cast<std::int32_t>(picture.size() / kShownColumns);
    if (rows == 0) return 0;
    const auto blurred = [rows](const std::vector<double>& field, std::int32_t column,
                                std::int32_t row) {
        double sum = 0;
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                const std::int32_t c = std::clamp(column + dx, 0, kShownColumns - 1);
                const std::int32_t r = std::clamp(row + dy, 0, rows - 1);
                sum += field[std::size_t(r) * kShownColumns + std::size_t(c)];
            }
        }
        return sum / 9;
    };
    double total = 0;
    for (std::int32_t row = 0; row < rows; ++row) {
        for (std::int32_t column = 0; column < kShownColumns; ++column) {
            total += std::abs(blurred(picture, column, row) - blurred(result, column, row));
        }
    }
    return total / static_cast<double>(picture.size());
}

}  // namespace telvar::quality
