/*
 * Turns a decoded picture into a grid of shaded cells. scaledSize fixes how tall the picture
 * becomes at canvas width, and boxAverage then averages its pixels in linear light, either over
 * whole cells or over single canvas pixels for a preview surface. For a grid, the cell means go to
 * OKLab and one of three ditherings picks a shade level for each. bestRamp takes the same cell
 * means and searches every choice of four palette colours for the one whose levels lie closest to
 * them. boxAverage reads pixels without bounds checks, so isConvertible has to pass before it
 * runs.
 */
#include "formats/picture_shading.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include "model/lightness.h"

namespace telvar {

namespace {

// Held in 64 bits so that the edge products in boxAverage and scaledSize are worked out in 64 bits
// too.
constexpr std::int64_t kScaledWidth = kCanvasWidth;  // 640
constexpr std::int64_t kKeptHeight = kCanvasHeight;  // 16,000

struct Lab {
    double l = 0;
    double a = 0;
    double b = 0;
};

// Linear sRGB to OKLab. The lightness row is the one model/lightness.cpp uses, term for term.
Lab oklab(double red, double green, double blue) {
    // The weights in each of these three sums add up to 1, so a grey gives three equal roots and
    // lands on a and b of about 0, and white gets a lightness of about 1.
    const double l = std::cbrt(0.4122214708 * red + 0.5363325363 * green + 0.0514459929 * blue);
    const double m = std::cbrt(0.2119034982 * red + 0.6806995451 * green + 0.1073969566 * blue);
    const double s = std::cbrt(0.0883024619 * red + 0.2817188376 * green + 0.6299787005 * blue);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Lab oklab(const LinearColour& c) { return oklab(c.red, c.green, c.blue); }

// Left squared because finding the nearest colour needs no root. bestRamp takes the root itself,
// as it adds distances up.
double squaredDistance(const Lab& x, const Lab& y) {
    const double dl = x.l - y.l;
    const double da = x.a - y.a;
    const double db = x.b - y.b;
    return dl * dl + da * da + db * db;
}

double decodeChannel(int value) {
    // The curve is a straight line near black and a power above it: byte 10 (0.0392) takes the
    // first branch, byte 11 (0.0431) the second.
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// sRGB byte to linear light, and alpha byte to its share.
struct ChannelTables {
    std::array<float, 256> linear{};
    std::array<float, 256> alpha{};
};

// Filled on the first call and shared from then on. Both tables have an entry for every byte
// value, so a pixel's byte indexes them directly.
const ChannelTables& channelTables() {
    static const ChannelTables tables = [] {
        ChannelTables t;
        for (int i = 0; i < 256; ++i) {
            t.linear[static_cast<std::size_t>(i)] = static_cast<float>(decodeChannel(i));
            t.alpha[static_cast<std::size_t>(i)] = static_cast<float>(i / 255.0);
        }
        return t;
    }();
    return tables;
}

// Linear light back to the nearest sRGB byte: a coarse table gives a byte at or below the
// answer, and the midpoints between the bytes' linear values finish it exactly.
class SrgbEncoder {
  public:
    SrgbEncoder() {
        // The midpoints come first because the coarse table below is built from them.
        for (int k = 0; k < 255; ++k) {
            midpoints_[static_cast<std::size_t>(k)] = decodeMidpoint(k);
        }
        // Not reset between steps: v only grows, so the byte only climbs and one pass fills the
        // table.
        int byte = 0;
        for (int i = 0; i < kSteps; ++i) {
            const double v = static_cast<double>(i) / kSteps;
            while (byte < 255 && v >= midpoints_[static_cast<std::size_t>(byte)]) ++byte;
            coarse_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(byte);
        }
    }

    Colour encode(double linear) const {
        // Written as a negated test so that NaN ends here too, before it could be turned into an
        // index.
        if (!(linear > 0)) return 0;
        // Besides capping bright values, this keeps linear * kSteps below kSteps, the end of the
        // table.
        if (linear >= 1) return 255;
        // For 0.0002 the index is 0 and the coarse byte 0. The first midpoint, about 0.00015, is
        // passed and the second, about 0.00046, is not, so the answer is 1. A step is narrower
        // than the gap between two midpoints, so the loop climbs by one at most.
        int byte = coarse_[static_cast<std::size_t>(linear * kSteps)];
        while (byte < 255 && linear >= midpoints_[static_cast<std::size_t>(byte)]) ++byte;
        return static_cast<Colour>(byte);
    }

  private:
    // A power of two, so dividing and multiplying by it is exact in a double and the constructor
    // and encode agree on where a step begins.
    static constexpr int kSteps = 4096;
    // The linear value halfway (in sRGB) between bytes k and k + 1.
    static double decodeMidpoint(int k) {
        const double c = (k + 0.5) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    // Entry k parts byte k from k + 1, hence 255 entries for 256 bytes. The loops test byte < 255
    // before they index it.
    std::array<double, 255> midpoints_{};
    std::array<std::uint8_t, kSteps> coarse_{};
};

const SrgbEncoder& srgbEncoder() {
    static const SrgbEncoder encoder;
    return encoder;
}

// The source columns an output column covers, first to last: the first and the last by the share
// of them it covers (one share when they are the same column), those between whole.
struct ColumnSpan {
    std::int32_t first = 0;
    std::int32_t last = 0;
    double firstShare = 0;
    double lastShare = 0;
};

// The box average of the picture over a grid of areas, a row of areas at a time. Output column
// x covers scaled columns [x × stepX, (x + 1) × stepX); output row y covers scaled rows
// [y × stepY, min((y + 1) × stepY, keptHeight)), for y below outputRows. In exact integers: a
// scaled column edge e lies at e × width / 640 source columns, a scaled row edge at
// e × height / H source rows. `emit(y, means)` gets the row's linear means, three doubles an
// area.
template <typename Emit>
void boxAverage(const Picture& picture, std::int64_t scaledHeight, std::int64_t keptHeight,
                std::int32_t stepX, std::int32_t stepY, std::int32_t outputRows, Emit&& emit) {
    // Both sides must be positive and stepX must divide 640, or the columns left over at the right
    // would be dropped.
    const std::int64_t width = picture.width;
    const std::int64_t height = picture.height;
    const std::int32_t outputColumns = static_cast<std::int32_t>(kScaledWidth / stepX);
    const ChannelTables& tables = channelTables();

    // Columns in units of 1/640 source pixel: source column i covers [i × 640, (i + 1) × 640).
    std::vector<ColumnSpan> spans(static_cast<std::size_t>(outputColumns));
    for (std::int32_t x = 0; x < outputColumns; ++x) {
        // With a width of 1000 and a stepX of 8, output column 1 runs from 8000 to 16000. It
        // covers half of source column 12 and the whole of 13 to 24, which makes 12.5 columns, the
        // same as areaWidth.
        const std::int64_t from = std::int64_t{x} * stepX * width;
        const std::int64_t to = std::int64_t{x + 1} * stepX * width;
        const std::int64_t first = from / kScaledWidth;
        // The end is exclusive, hence the - 1. Without it an edge that falls exactly on a column
        // border would take in the next column, which for the last area lies past the end of the
        // row.
        const std::int64_t last = (to - 1) / kScaledWidth;
        ColumnSpan& span = spans[static_cast<std::size_t>(x)];
        span.first = static_cast<std::int32_t>(first);
        span.last = static_cast<std::int32_t>(last);
        if (first == last) {
            // The usual case when a narrow picture is enlarged: at a width of 64 and a stepX of 1
            // each output column covers a tenth of one source column.
            span.firstShare = static_cast<double>(to - from) / kScaledWidth;
        } else {
            span.firstShare = static_cast<double>((first + 1) * kScaledWidth - from) / kScaledWidth;
            span.lastShare = static_cast<double>(to - last * kScaledWidth) / kScaledWidth;
        }
    }
    const double areaWidth = static_cast<double>(stepX) * static_cast<double>(width) / kScaledWidth;

    const auto columns = static_cast<std::size_t>(outputColumns);
    // One source row already summed across into the output columns, three channels each, before
    // its share of the height is applied.
    std::vector<double> sourceRow(columns * 3);
    std::vector<double> sums(columns * 3);
    // -1 is no source row, so the first call of readRow always reads.
    std::int64_t rowInBuffer = -1;
    const float* linear = tables.linear.data();
    const float* alpha = tables.alpha.data();
    const auto readRow = [&](std::int64_t j) {
        // Source rows are asked for in rising order, and one that straddles two output rows is the
        // last of the first and the first of the second. A buffer of one row therefore spares the
        // second summing, and many more when the picture is enlarged.
        if (j == rowInBuffer) return;
        const std::uint8_t* pixels = picture.rgba.data() + static_cast<std::size_t>(j * width * 4);
        double* out = sourceRow.data();
        for (const ColumnSpan& span : spans) {
            const std::uint8_t* p = pixels + static_cast<std::size_t>(span.first) * 4;
            // Colour is weighted by alpha as well as by coverage, so the hidden colour of a
            // transparent pixel adds nothing to the sums.
            double a = span.firstShare * alpha[p[3]];
            double red = linear[p[0]] * a;
            double green = linear[p[1]] * a;
            double blue = linear[p[2]] * a;
            // Needed for more than speed: with a single column, p would step past end and the
            // loop's != test would not stop it.
            if (span.last != span.first) {
                const std::uint8_t* end = pixels + static_cast<std::size_t>(span.last) * 4;
                for (p += 4; p != end; p += 4) {
                    const float w = alpha[p[3]];
                    red += linear[p[0]] * w;
                    green += linear[p[1]] * w;
                    blue += linear[p[2]] * w;
                }
                a = span.lastShare * alpha[p[3]];
                red += linear[p[0]] * a;
                green += linear[p[1]] * a;
                blue += linear[p[2]] * a;
            }
            out[0] = red;
            out[1] = green;
            out[2] = blue;
            out += 3;
        }
        rowInBuffer = j;
    };

    // Rows in units of 1/H source row: source row j covers [j × H, (j + 1) × H).
    for (std::int32_t y = 0; y < outputRows; ++y) {
        // Edges are cut at keptHeight, so the last row may be shorter: with 100 kept rows and a
        // stepY of 16, row 6 covers rows 96 to 99.
        const std::int64_t from =
            std::min<std::int64_t>(std::int64_t{y} * stepY, keptHeight) * height;
        const std::int64_t to =
            std::min<std::int64_t>(std::int64_t{y + 1} * stepY, keptHeight) * height;
        std::fill(sums.begin(), sums.end(), 0.0);
        for (std::int64_t j = from / scaledHeight; j * scaledHeight < to && j < height; ++j) {
            // The part of source row j inside this output row. With 3 source rows scaled to 2 and
            // a stepY of 1, output row 0 runs from 0 to 3: it takes 2 of 2 units from source row 0
            // and 1 of 2 from row 1, weights 1 and 0.5.
            const std::int64_t overlap =
                std::min(to, (j + 1) * scaledHeight) - std::max(from, j * scaledHeight);
            const double w = static_cast<double>(overlap) / static_cast<double>(scaledHeight);
            readRow(j);
            for (std::size_t k = 0; k < sums.size(); ++k) sums[k] += sourceRow[k] * w;
        }
        // Taken from the real edges, so a last row that was cut short is averaged over what it
        // covers and does not come out darker.
        const double area =
            areaWidth * static_cast<double>(to - from) / static_cast<double>(scaledHeight);
        // Divided by the full area, not by the alpha gathered, so transparency counts as black: a
        // half transparent white area gives about 0.5.
        for (double& sum : sums) sum /= area;
        emit(y, sums.data());
    }
}

// The rows of scaled pixels the conversion keeps.
std::int64_t keptHeightOf(const ScaledSize& size) { return std::min(size.height, kKeptHeight); }

// The colour of each level of a ramp, in OKLab.
std::array<Lab, kLevelCount> levelColours(const Ramp& ramp) {
    std::array<Lab, kLevelCount> colours{};
    for (ShadeLevel level = 0; level < kLevelCount; ++level) {
        const CellLook look = cellLook(level, ramp, CellLook{});
        // The share of the cell in the foreground colour: shade 0 is pure background, shade 2 an
        // even mix. Mixing is done on linear values, as light from fine dots adds up.
        const double share = look.shade / 4.0;
        const auto mix = [share](Colour back, Colour ink, int shift) {
            const double b = decodeChannel(static_cast<int>((back >> shift) & 0xFFu));
            const double f = decodeChannel(static_cast<int>((ink >> shift) & 0xFFu));
            return b + share * (f - b);
        };
        // Red is in the lowest byte of a Colour, then green, then blue, which gives the shifts 0,
        // 8 and 16.
        colours[static_cast<std::size_t>(level)] = oklab(mix(look.background, look.foreground, 0),
                                                         mix(look.background, look.foreground, 8),
                                                         mix(look.background, look.foreground, 16));
    }
    return colours;
}

// The 4 × 4 Bayer matrix, row by row.
constexpr std::array<int, 16> kBayer{0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

double bayerThreshold(std::int32_t column, std::int32_t row) {
    // The half keeps thresholds between 1/32 and 31/32, so a lightness that falls exactly on a
    // level (t of 0) is not pushed to the next. The & 3 repeats the matrix every four cells both
    // ways.
    return (kBayer[static_cast<std::size_t>((row & 3) * 4 + (column & 3))] + 0.5) / 16.0;
}

// The usable levels (evenLightnessLevels) and their lightness, in the run's order.
struct LightnessRun {
    // Parallel to lightness: position k in both is the same level.
    std::vector<ShadeLevel> levels;
    std::vector<double> lightness;
    // +1 when the run gets lighter, -1 when it darkens.
    double way = 1;
};

LightnessRun lightnessRun(const Ramp& ramp) {
    const std::array<double, kLevelCount> all = levelLightness(ramp);
    LightnessRun run;
    run.levels = evenLightnessLevels(all);
    for (ShadeLevel level : run.levels)
        run.lightness.push_back(all[static_cast<std::size_t>(level)]);
    // Reads both ends, so the run must hold at least one level. Equal ends count as getting
    // lighter.
    run.way = run.lightness.back() < run.lightness.front() ? -1.0 : 1.0;
    return run;
}

ShadeLevel orderedLevel(const LightnessRun& run, double lightness, double threshold) {
    const std::vector<double>& ls = run.lightness;
    // Multiplying by way makes a darkening run rise as well, so one set of comparisons serves both
    // directions.
    const double s = run.way * lightness;
    // Lightness beyond either end takes the end level. A run of one lightness stops here too, as
    // it has no interval to divide by below.
    if (s <= run.way * ls.front() || ls.front() == ls.back()) return run.levels.front();
    if (s >= run.way * ls.back()) return run.levels.back();
    // The search ends inside the run because s is below the last level's value. It also steps over
    // equal neighbours, so the divisor below is not zero.
    std::size_t k = 0;
    while (run.way * ls[k + 1] <= s) ++k;
    // Between levels of 0.4 and 0.6 a lightness of 0.45 gives t = 0.25. Four of the 16 thresholds
    // lie below that, so a flat area shows the next level in a quarter of its cells.
    const double t = (lightness - ls[k]) / (ls[k + 1] - ls[k]);
    return t > threshold ? run.levels[k + 1] : run.levels[k];
}

// The position in the run of the level nearest in lightness, the earlier on a tie.
std::size_t nearestInRun(const LightnessRun& run, double lightness) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < run.lightness.size(); ++k) {
        if (std::abs(lightness - run.lightness[k]) < std::abs(lightness - run.lightness[best])) {
            best = k;
        }
    }
    return best;
}

std::vector<ShadeLevel> diffusedLevels(const LightnessRun& run, const std::vector<Lab>& cells,
                                       std::int32_t rows) {
    // The run may darken, so its first level is not necessarily the lowest.
    const double low = std::min(run.lightness.front(), run.lightness.back());
    const double high = std::max(run.lightness.front(), run.lightness.back());
    std::vector<ShadeLevel> levels(cells.size());
    // Error carried to this row and the next, with a cell of margin on each side.
    std::vector<double> here(kShownColumns + 2, 0.0);
    // Column c is kept at index c + 1. Error pushed past either edge falls into the margin, which
    // is not read, so the loop needs no edge tests.
    std::vector<double> below(kShownColumns + 2, 0.0);
    for (std::int32_t row = 0; row < rows; ++row) {
        // Rows run alternately right and left, so that the error does not drift to one side and
        // leave slanting streaks.
        const bool rightward = row % 2 == 0;
        const int step = rightward ? 1 : -1;
        for (int i = 0; i < kShownColumns; ++i) {
            const int column = rightward ? i : kShownColumns - 1 - i;
            const std::size_t cell =
                static_cast<std::size_t>(row) * kShownColumns + static_cast<std::size_t>(column);
            const auto at = static_cast<std::size_t>(column + 1);
            const auto ahead = static_cast<std::size_t>(column + 1 + step);
            const auto behind = static_cast<std::size_t>(column + 1 - step);
            // The cell's own lightness is clamped before the error is added. A region brighter or
            // darker than the ramp can show would otherwise build up error without end and smear
            // it over its neighbours.
            const double value = std::clamp(cells[cell].l, low, high) + here[at];
            const std::size_t nearest = nearestInRun(run, value);
            levels[cell] = run.levels[nearest];
            const double error = value - run.lightness[nearest];
            // The four shares make 16/16, so the whole error is passed on: 0.16 becomes 0.07
            // ahead, 0.03, 0.05 and 0.01 below. Ahead and behind follow step, which mirrors the
            // pattern on leftward rows.
            here[ahead] += error * 7.0 / 16.0;
            below[behind] += error * 3.0 / 16.0;
            below[at] += error * 5.0 / 16.0;
            below[ahead] += error * 1.0 / 16.0;
        }
        // The next row starts with the error gathered for it. The old row's buffer must be
        // cleared, or its spent error would be counted again.
        std::swap(here, below);
        std::fill(below.begin(), below.end(), 0.0);
    }
    return levels;
}

ShadeLevel nearestLevel(const std::array<Lab, kLevelCount>& colours, const Lab& cell) {
    // Compares full colour over all levels, not just those of the lightness run. On a tie the
    // lowest level stays.
    ShadeLevel best = 0;
    double bestDistance = squaredDistance(colours[0], cell);
    for (ShadeLevel level = 1; level < kLevelCount; ++level) {
        const double d = squaredDistance(colours[static_cast<std::size_t>(level)], cell);
        if (d < bestDistance) {
            bestDistance = d;
            best = level;
        }
    }
    return best;
}

}  // namespace

std::optional<Dithering> ditheringNamed(std::string_view name) {
    for (std::size_t i = 0; i < kDitheringNames.size(); ++i) {
        // A name's position is the enum's value, so kDitheringNames and Dithering must keep the
        // same order. The match is exact, case included.
        if (kDitheringNames[i] == name) return static_cast<Dithering>(i);
    }
    return std::nullopt;
}

std::string_view ditheringName(Dithering dithering) {
    return kDitheringNames[static_cast<std::size_t>(dithering)];
}

ScaledSize scaledSize(std::int32_t width, std::int32_t height) {
    assert(width > 0 && height > 0);
    // Where asserts are compiled out this still keeps a zero width from the division below.
    if (width <= 0 || height <= 0) return {};
    const std::int64_t w = width;
    const std::int64_t h = height;
    // round(h × 640 / w), halves up.
    const std::int64_t scaled = std::max<std::int64_t>(1, (2 * h * kScaledWidth + w) / (2 * w));
    // A part-filled cell row counts as a whole one: 1000 x 333 pixels scale to 213 rows, which
    // need 14 cell rows, the last with 5 rows of picture.
    const std::int64_t rows = (scaled + kCellHeight - 1) / kCellHeight;
    const std::int64_t kept = std::min<std::int64_t>(rows, kShownRows);
    // An extremely tall, thin picture can leave out more rows than 32 bits hold, so the count
    // stops at the largest value.
    const std::int64_t left =
        std::min<std::int64_t>(rows - kept, std::numeric_limits<std::int32_t>::max());
    return {scaled, static_cast<std::int32_t>(kept), static_cast<std::int32_t>(left)};
}

bool isConvertible(const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return false;
    // Multiplied in 64 bits, and after the sign test, so that two negative sides cannot pass as a
    // positive count.
    const std::int64_t pixels = std::int64_t{picture.width} * picture.height;
    // The buffer has to match the size exactly, four bytes a pixel, because boxAverage trusts
    // width and height alone.
    return pixels <= kLargestPicturePixels &&
           picture.rgba.size() == static_cast<std::size_t>(pixels) * 4;
}

std::vector<LinearColour> pictureCellColours(const Picture& picture) {
    if (!isConvertible(picture)) return {};
    const ScaledSize size = scaledSize(picture.width, picture.height);
    std::vector<LinearColour> cells(static_cast<std::size_t>(size.rows) * kShownColumns);
    boxAverage(
        picture, size.height, keptHeightOf(size), kCellWidth, kCellHeight, size.rows,
        [&](std::int32_t row, const double* means) {
            LinearColour* out = cells.data() + static_cast<std::size_t>(row) * kShownColumns;
            for (int column = 0; column < kShownColumns; ++column) {
                // Copied out at once, since boxAverage reuses the buffer behind means for its next
                // row.
                out[column] = {means[column * 3], means[column * 3 + 1], means[column * 3 + 2]};
            }
        });
    return cells;
}

Surface scaledPicture(const Picture& picture) {
    if (!isConvertible(picture)) return {};
    const ScaledSize size = scaledSize(picture.width, picture.height);
    const std::int64_t kept = keptHeightOf(size);
    Surface surface =
        makeSurface(static_cast<std::int32_t>(kScaledWidth), static_cast<std::int32_t>(kept));
    const SrgbEncoder& encoder = srgbEncoder();
    // Steps of 1 make each area one scaled pixel, so this goes through the same averaging as the
    // cells do.
    boxAverage(picture, size.height, kept, 1, 1, static_cast<std::int32_t>(kept),
               [&](std::int32_t y, const double* means) {
                   Colour* out = surface.row(y);
                   for (std::int64_t x = 0; x < kScaledWidth; ++x) {
                       const double* m = means + x * 3;
                       out[x] = encoder.encode(m[0]) | encoder.encode(m[1]) << 8 |
                                encoder.encode(m[2]) << 16;
                   }
               });
    return surface;
}

PictureShading shadePicture(const Picture& picture, const Ramp& ramp, Dithering dithering) {
    // A picture that cannot be converted still gets a grid, with both row counts at 0.
    PictureShading shading{makeCellGrid(), 0, 0};
    if (!isConvertible(picture)) return shading;
    const ScaledSize size = scaledSize(picture.width, picture.height);
    shading.rows = size.rows;
    shading.rowsLeftOut = size.rowsLeftOut;

    const std::vector<LinearColour> means = pictureCellColours(picture);
    std::vector<Lab> cells(means.size());
    std::transform(means.begin(), means.end(), cells.begin(),
                   [](const LinearColour& c) { return oklab(c); });

    std::vector<ShadeLevel> levels(cells.size());
    // Ordered and Diffusion look at lightness alone and use the ramp's lightness run. None
    // compares whole colours.
    switch (dithering) {
        case Dithering::Ordered: {
            const LightnessRun run = lightnessRun(ramp);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const auto column = static_cast<std::int32_t>(i % kShownColumns);
                const auto row = static_cast<std::int32_t>(i / kShownColumns);
                levels[i] = orderedLevel(run, cells[i].l, bayerThreshold(column, row));
            }
            break;
        }
        case Dithering::None: {
            const std::array<Lab, kLevelCount> colours = levelColours(ramp);
            for (std::size_t i = 0; i < cells.size(); ++i)
                levels[i] = nearestLevel(colours, cells[i]);
            break;
        }
        case Dithering::Diffusion:
            levels = diffusedLevels(lightnessRun(ramp), cells, size.rows);
            break;
    }

    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Cells lie in reading order, 80 to a row, so i = 165 is column 5 of row 2. scaledSize
        // caps the rows at kShownRows, which keeps positions inside the grid.
        const CellPosition position{static_cast<std::int32_t>(i % kShownColumns),
                                    static_cast<std::int32_t>(i / kShownColumns)};
        shading.grid->at(position) = makeCell(levels[i], ramp);
    }
    return shading;
}

std::array<std::int32_t, 4> bestRamp(const Picture& picture) {
    const std::vector<LinearColour> means = pictureCellColours(picture);

    // The cells gathered into bins of OKLab; each bin stands for its cells by their mean colour,
    // weighted by their count.
    struct Binned {
        std::int32_t key = 0;
        Lab colour;
    };
    std::vector<Binned> binned(means.size());
    const auto bin = [](double value, double from, double step, int count) {
        // The clamp puts values on or past the ends into the outer bins: a lightness of 1.0 would
        // be bin 32 and goes into 31.
        return std::clamp(static_cast<int>(std::floor((value - from) / step)), 0, count - 1);
    };
    for (std::size_t i = 0; i < means.size(); ++i) {
        const Lab c = oklab(means[i]);
        const int l = bin(c.l, 0.0, 1.0 / 32, 32);
        const int a = bin(c.a, -0.5, 0.025, 40);
        const int b = bin(c.b, -0.5, 0.025, 40);
        // a and b stay below 40, so no two bins share a key. Lightness 0.5 with a and b at 0.01
        // gives bins 16, 20 and 20, and the key 26420.
        binned[i] = {(l * 40 + a) * 40 + b, c};
    }
    // Brings each bin's cells together for the loop below. Being stable, it keeps them in reading
    // order, so the sums add up in the same order every time.
    std::stable_sort(binned.begin(), binned.end(),
                     [](const Binned& x, const Binned& y) { return x.key < y.key; });
    struct Representative {
        Lab colour;
        double weight = 0;
    };
    std::vector<Representative> representatives;
    for (std::size_t i = 0; i < binned.size();) {
        // The group starts at i itself, so it holds at least one cell and n is not zero.
        std::size_t j = i;
        Lab sum;
        for (; j < binned.size() && binned[j].key == binned[i].key; ++j) {
            sum.l += binned[j].colour.l;
            sum.a += binned[j].colour.a;
            sum.b += binned[j].colour.b;
        }
        const double n = static_cast<double>(j - i);
        representatives.push_back({{sum.l / n, sum.a / n, sum.b / n}, n});
        i = j;
    }
    // The heaviest first, so that a poor ramp's sum passes the best so far early.
    std::stable_sort(
        representatives.begin(), representatives.end(),
        [](const Representative& x, const Representative& y) { return x.weight > y.weight; });
    const std::size_t count = representatives.size();

    // For each ordered pair of palette colours (background p, foreground q, pair p × 16 + q),
    // each representative's weighted distance to the nearest of the pair's four levels.
    const Palette palette = buildPalette();
    std::vector<float> nearest(static_cast<std::size_t>(kColourCount * kColourCount) * count);
    for (int p = 0; p < kColourCount; ++p) {
        for (int q = 0; q < kColourCount; ++q) {
            // The last two colours merely fill the ramp: just the first kShadeCount levels are
            // read below.
            const Ramp pairRamp{palette[static_cast<std::size_t>(p)],
                                palette[static_cast<std::size_t>(q)], 0, 0};
            const std::array<Lab, kLevelCount> colours = levelColours(pairRamp);
            float* out = nearest.data() + static_cast<std::size_t>(p * kColourCount + q) * count;
            for (std::size_t r = 0; r < count; ++r) {
                const Lab& colour = representatives[r].colour;
                double d = squaredDistance(colours[0], colour);
                for (std::size_t s = 1; s < kShadeCount; ++s) {
                    d = std::min(d, squaredDistance(colours[s], colour));
                }
                // Weighted by the cells in the bin, so the cost is close to the summed distance
                // over all cells. It cannot be negative, which the early stop below relies on.
                out[r] = static_cast<float>(representatives[r].weight * std::sqrt(d));
            }
        }
    }
    const auto pairValues = [&](int p, int q) {
        return nearest.data() + static_cast<std::size_t>(p * kColourCount + q) * count;
    };

    // A ramp's cost: the sum over representatives of the least of its three pairs' values.
    std::array<std::int32_t, 4> best{0, 0, 0, 0};
    // Infinity lets the first ramp be summed in full and taken. With no cells every cost is 0, so
    // the result stays four times colour 0.
    float bestCost = std::numeric_limits<float>::infinity();
    std::vector<float> firstTwo(count);
    for (int c1 = 0; c1 < kColourCount; ++c1) {
        for (int c2 = 0; c2 < kColourCount; ++c2) {
            const float* pair0 = pairValues(c1, c2);
            for (int c3 = 0; c3 < kColourCount; ++c3) {
                const float* pair1 = pairValues(c2, c3);
                // The least of the first two pairs does not depend on c4, so it is worked out once
                // for all 16 last colours.
                for (std::size_t r = 0; r < count; ++r) firstTwo[r] = std::min(pair0[r], pair1[r]);
                for (int c4 = 0; c4 < kColourCount; ++c4) {
                    const float* pair2 = pairValues(c3, c4);
                    // Summed in blocks, given up as soon as it reaches the best so far: the
                    // terms are never negative, so the sum only grows.
                    float cost = 0;
                    std::size_t r = 0;
                    // The limit is tested once per 64 terms, which leaves the inner loop a plain
                    // sum without a branch on the cost.
                    while (r < count && cost < bestCost) {
                        const std::size_t end = std::min(count, r + 64);
                        for (; r < end; ++r) cost += std::min(firstTwo[r], pair2[r]);
                    }
                    // A sum that was given up is not below bestCost and fails here. On equal costs
                    // the ramp found first stays.
                    if (cost < bestCost) {
                        bestCost = cost;
                        best = {c1, c2, c3, c4};
                    }
                }
            }
        }
    }
    return best;
}

}  // namespace telvar
