#include "model/gradient.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "model/lightness.h"
#include "model/line.h"

namespace telvar {

namespace {

// The levels an even-lightness gradient picks from, in the order it meets them, with their
// lightness.
struct LightnessScale {
    std::vector<ShadeLevel> levels;
    std::vector<double> lightness;

    // The level nearest in lightness to the point `t` (0-1) of the way from the first level's
    // lightness to the last's; the earlier on a tie. The ends give the first and last levels.
    ShadeLevel at(double t) const {
        const double target = (1.0 - t) * lightness.front() + t * lightness.back();
        std::size_t best = 0;
        double bestDistance = std::abs(lightness[0] - target);
        for (std::size_t i = 1; i < levels.size(); ++i) {
            const double distance = std::abs(lightness[i] - target);
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return levels[best];
    }
};

// The scale of an even-lightness gradient, or none where the levels are spread evenly.
std::optional<LightnessScale> lightnessScale(bool rising, GradientSpacing spacing,
                                             const Ramp& ramp) {
    if (spacing != GradientSpacing::EvenLightness) return std::nullopt;
    const std::array<double, kLevelCount> lightness = levelLightness(ramp);
    if (lightness.front() == lightness.back()) return std::nullopt;
    LightnessScale scale;
    scale.levels = evenLightnessLevels(lightness);
    if (!rising) std::reverse(scale.levels.begin(), scale.levels.end());
    for (ShadeLevel level : scale.levels) {
        scale.lightness.push_back(lightness[static_cast<std::size_t>(level)]);
    }
    return scale;
}

std::vector<ShadeLevel> levelsAlong(std::size_t count, bool rising,
                                    const std::optional<LightnessScale>& scale) {
    if (!scale || count <= 1) return lineLevels(count, rising);
    std::vector<ShadeLevel> levels;
    levels.reserve(count);
    const double last = static_cast<double>(count - 1);
    for (std::size_t i = 0; i < count; ++i) {
        levels.push_back(scale->at(static_cast<double>(i) / last));
    }
    return levels;
}

std::size_t distance(std::int32_t a, std::int32_t b) {
    return static_cast<std::size_t>(std::abs(static_cast<std::int64_t>(a) - b));
}

}  // namespace

std::vector<ShadeLevel> gradientLevels(std::size_t count, bool rising, GradientSpacing spacing,
                                       const Ramp& ramp) {
    return levelsAlong(count, rising, lightnessScale(rising, spacing, ramp));
}

CellRect gradientBoxCells(CellPosition pressed, CellPosition pointer) {
    const std::int32_t left = std::max(std::min(pressed.column, pointer.column), 0);
    const std::int32_t top = std::max(std::min(pressed.row, pointer.row), 0);
    const std::int32_t right = std::min(std::max(pressed.column, pointer.column) + 1, kGridColumns);
    const std::int32_t bottom = std::min(std::max(pressed.row, pointer.row) + 1, kGridRows);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

std::vector<GradientCell> gradientBox(CellPosition pressed, CellPosition pointer,
                                      GradientDirection direction, bool rising,
                                      GradientSpacing spacing, const Ramp& ramp) {
    const CellRect box = gradientBoxCells(pressed, pointer);
    std::vector<GradientCell> cells;
    if (box.empty()) return cells;
    cells.reserve(static_cast<std::size_t>(box.columns) * static_cast<std::size_t>(box.rows));
    const std::optional<LightnessScale> scale = lightnessScale(rising, spacing, ramp);
    const std::int32_t right = box.column + box.columns;
    const std::int32_t bottom = box.row + box.rows;

    if (direction == GradientDirection::Vertical || direction == GradientDirection::Horizontal) {
        const bool byRow = direction == GradientDirection::Vertical;
        const std::vector<ShadeLevel> levels =
            byRow ? levelsAlong(distance(pressed.row, pointer.row) + 1, rising, scale)
                  : levelsAlong(distance(pressed.column, pointer.column) + 1, rising, scale);
        for (std::int32_t row = box.row; row < bottom; ++row) {
            for (std::int32_t column = box.column; column < right; ++column) {
                const std::size_t step =
                    byRow ? distance(row, pressed.row) : distance(column, pressed.column);
                cells.push_back({{column, row}, levels[step]});
            }
        }
        return cells;
    }

    // Along the drag, in pixels: a cell is 8 wide and 16 high, so with everything divided by
    // 8 x 8 a row counts four times a column. A cell's centre lies num / span of the way; every
    // cell of the box lies between the two ends (each term is between 0 and its own square).
    const std::int64_t dc = static_cast<std::int64_t>(pointer.column) - pressed.column;
    const std::int64_t dr = static_cast<std::int64_t>(pointer.row) - pressed.row;
    const std::int64_t span = dc * dc + 4 * dr * dr;
    if (span == 0) {
        cells.push_back({pressed, levelsAlong(1, rising, scale).front()});
        return cells;
    }
    for (std::int32_t row = box.row; row < bottom; ++row) {
        const std::int64_t down = 4 * (row - static_cast<std::int64_t>(pressed.row)) * dr;
        for (std::int32_t column = box.column; column < right; ++column) {
            const std::int64_t num =
                (column - static_cast<std::int64_t>(pressed.column)) * dc + down;
            ShadeLevel level = 0;
            if (scale) {
                level = scale->at(static_cast<double>(num) / static_cast<double>(span));
            } else {
                // round(11 * num / span), halves up, as lineLevels rounds.
                level = static_cast<ShadeLevel>((2 * kHighestLevel * num + span) / (2 * span));
                if (!rising) level = kHighestLevel - level;
            }
            cells.push_back({{column, row}, level});
        }
    }
    return cells;
}

}  // namespace telvar
