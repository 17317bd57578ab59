// The shading tools' cell work: the cells a brush steps for a fast move, beside the one-cell
// brush, and the levels of a gradient box as wide as the canvas, beside filling the same cells.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/brush.h"
#include "model/gradient.h"

namespace telvar {
namespace {

// A fast move of the pointer: 20 cells across and 7 down between two events.
void BM_BrushMove(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const CellPosition from{30, 500};
    const CellPosition to{50, 507};
    std::size_t cells = 0;
    for (auto _ : state) {
        const std::vector<CellPosition> stepped = brushCellsOfMove(from, to, size);
        cells = stepped.size();
        benchmark::DoNotOptimize(stepped.data());
        benchmark::ClobberMemory();
    }
    state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_BrushMove)->Arg(1)->Arg(9);

// The box over the whole width of the canvas and 50 rows: more than a screen shows.
constexpr CellPosition kBoxPressed{0, 100};
constexpr CellPosition kBoxPointer{79, 149};

// Baseline: the same cells with one level each, into a vector of the same size.
void BM_FillBox(benchmark::State& state) {
    const CellRect box = gradientBoxCells(kBoxPressed, kBoxPointer);
    ShadeLevel level = 0;
    for (auto _ : state) {
        std::vector<GradientCell> cells;
        cells.reserve(static_cast<std::size_t>(box.columns * box.rows));
        for (std::int32_t row = box.row; row < box.row + box.rows; ++row) {
            for (std::int32_t column = box.column; column < box.column + box.columns; ++column) {
                cells.push_back({{column, row}, level});
            }
        }
        level = (level + 1) % kLevelCount;
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillBox)->Unit(benchmark::kMicrosecond);

// Arguments: the direction (0 vertical, 1 horizontal, 2 along the drag) and the spacing (0 even
// levels, 1 even lightness).
void BM_GradientBox(benchmark::State& state) {
    const auto direction = static_cast<GradientDirection>(state.range(0));
    const auto spacing = static_cast<GradientSpacing>(state.range(1));
    const Palette palette = buildPalette();
    const Ramp ramp{palette[0], palette[8], palette[7], palette[15]};
    for (auto _ : state) {
        const std::vector<GradientCell> cells =
            gradientBox(kBoxPressed, kBoxPointer, direction, true, spacing, ramp);
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GradientBox)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace telvar
