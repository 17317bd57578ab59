// Pictures turned into shading, on a colourful 1920 x 1080 picture: the conversion with each
// dithering and the scaled picture, beside one pass over the same pixels through the sRGB table
// (the least any average in linear light does); and the auto ramp beside the conversion.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "bench/picture_quality.h"
#include "formats/picture_shading.h"

namespace telvar {
namespace {

// A photograph's kind of colour: hues across, saturation down, soft blobs of light and shade,
// and grain.
const Picture& colourPicture() {
    static const Picture picture = [] {
        constexpr std::int32_t kWidth = 1920;
        constexpr std::int32_t kHeight = 1080;
        Picture p{kWidth, kHeight, std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 4)};
        std::uint8_t* out = p.rgba.data();
        for (std::int32_t y = 0; y < kHeight; ++y) {
            for (std::int32_t x = 0; x < kWidth; ++x, out += 4) {
                const double hue = 6.0 * x / kWidth;
                const double saturation = 0.2 + 0.8 * y / kHeight;
                const double light = 0.55 + 0.35 * std::sin(x * 0.004) * std::cos(y * 0.006);
                for (int c = 0; c < 3; ++c) {
                    const double phase = std::abs(std::fmod(hue + 2.0 * c, 6.0) - 3.0) - 1.0;
                    const double tint = std::clamp(phase, 0.0, 1.0);
                    const double grain =
                        (quality::hashUnit(std::uint64_t(x), std::uint64_t(y), std::uint64_t(c)) -
                         0.5) *
                        0.08;
                    const double v = light * (1 - saturation + saturation * tint) + grain;
                    out[c] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5);
                }
                out[3] = 255;
            }
        }
        return p;
    }();
    return picture;
}

const Ramp& greyRamp() {
    static const Ramp ramp = [] {
        const Palette palette = buildPalette();
        return Ramp{palette[0], palette[8], palette[7], palette[15]};
    }();
    return ramp;
}

// Baseline: every pixel's three channels through a 256-entry table into linear light, summed.
void BM_PictureTablePass(benchmark::State& state) {
    const Picture& picture = colourPicture();
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) table[std::size_t(i)] = float(quality::linearOf(Colour(i)));
    for (auto _ : state) {
        float sum[3] = {0, 0, 0};
        const std::uint8_t* p = picture.rgba.data();
        const std::uint8_t* end = p + picture.rgba.size();
        for (; p != end; p += 4) {
            sum[0] += table[p[0]];
            sum[1] += table[p[1]];
            sum[2] += table[p[2]];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PictureTablePass)->Unit(benchmark::kMillisecond);

// Argument: the dithering (0 ordered, 1 none, 2 diffusion).
void BM_ShadePicture(benchmark::State& state) {
    const auto dithering = static_cast<Dithering>(state.range(0));
    const Picture& picture = colourPicture();
    for (auto _ : state) {
        PictureShading shading = shadePicture(picture, greyRamp(), dithering);
        benchmark::DoNotOptimize(shading.grid.get());
    }
}
BENCHMARK(BM_ShadePicture)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ScaledPicture(benchmark::State& state) {
    const Picture& picture = colourPicture();
    for (auto _ : state) {
        Surface scaled = scaledPicture(picture);
        benchmark::DoNotOptimize(scaled.pixels.get());
    }
}
BENCHMARK(BM_ScaledPicture)->Unit(benchmark::kMillisecond);

void BM_BestRamp(benchmark::State& state) {
    const Picture& picture = colourPicture();
    std::array<std::int32_t, 4> ramp{};
    for (auto _ : state) {
        ramp = bestRamp(picture);
        benchmark::DoNotOptimize(ramp);
    }
    state.SetLabel(std::string(kColourNames[std::size_t(ramp[0])]) + "," +
                   std::string(kColourNames[std::size_t(ramp[1])]) + "," +
                   std::string(kColourNames[std::size_t(ramp[2])]) + "," +
                   std::string(kColourNames[std::size_t(ramp[3])]));
}
BENCHMARK(BM_BestRamp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace telvar
