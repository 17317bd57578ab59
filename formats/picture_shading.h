// A picture turned into shading: scaled to the canvas's width, each cell averaged in linear light
// and given the level of a four-colour ramp that looks most like it; and the ramp of palette
// colours that fits a picture best.
//
// Geometry. The picture is scaled to 640 pixels wide keeping its shape: its scaled height is
// H = max(1, round(height × 640 / width)), so each cell covers 8 × 16 scaled pixels. The picture
// covers rows = ceil(H / 16) rows, at most 1000; rowsLeftOut are the rows of a taller picture
// past row 1000, which are cut. A cell of a last, partial row averages the scaled pixels it has.
// Cells below the picture (and the stored column 80 and row 1000) stay as a new grid's.
//
// Scaling is an area (box) average in linear light: every scaled pixel, and every cell, is the
// mean of the source area it covers, each source pixel weighted by its share of that area, its
// colour decoded from sRGB through a 256-entry table and multiplied by alpha / 255 (transparent
// pixels over black). It runs a row at a time, columns first, and reads only the source rows
// that reach the kept rows.
//
// Colours are compared in OKLab. A cell's colour is the OKLab of its linear mean; a level's
// colour the OKLab of its background and foreground (kPairSlots) mixed in linear light at its
// glyph's ink share, 0, 1/4, 1/2 or 3/4 (as levelLightness in model/lightness.h).
//
// Standard C++ only, no files and no toolkit: every build has it, the Windows build too.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "model/cell_grid.h"
#include "model/palette.h"
#include "pixels/picture.h"
#include "pixels/surface.h"

namespace telvar {

// How a cell's colour becomes a level.
enum class Dithering {
    // The two usable levels on either side of the cell's OKLab lightness, chosen between by a
    // 4 × 4 Bayer threshold over the cells. The usable levels are evenLightnessLevels (the run
    // whose lightness goes one way from level 0 to level 11; the others are skipped). With
    // t = (L − La) / (Lb − La) between consecutive usable levels a and b, the cell takes b when
    // t > (index + 0.5) / 16 of the Bayer matrix at (column mod 4, row mod 4); a cell lighter or
    // darker than the run's ends takes the nearer end. Each cell depends on itself alone.
    Ordered,
    // The nearest of all 12 levels in OKLab (Euclidean; the lowest level on a tie).
    None,
    // Floyd–Steinberg over the cells on lightness, serpentine (even rows left to right, odd
    // rows right to left): each cell's lightness, limited to the usable levels' range, plus the
    // error carried to it, takes the usable level nearest in lightness (the earlier one in the
    // run on a tie); the difference goes on 7/16 ahead, 3/16 behind below, 5/16 below and 1/16
    // ahead below. Error carried past the picture's edges is dropped.
    Diffusion,
};

// The names `--dither` takes, in the order of the enumeration.
inline constexpr std::array<std::string_view, 3> kDitheringNames{"ordered", "none", "diffusion"};

// The dithering of a name of kDitheringNames (exactly, lower case); none for any other text.
std::optional<Dithering> ditheringNamed(std::string_view name);
std::string_view ditheringName(Dithering dithering);

// The scaled size of a picture of width × height pixels (both at least 1).
struct ScaledSize {
    // H, which can exceed the 16,000 rows of pixels the canvas has.
    std::int64_t height = 0;
    // The rows the picture covers (ceil(H / 16), at most 1000) and the rows past them, the
    // latter saturated at the largest int32.
    std::int32_t rows = 0;
    std::int32_t rowsLeftOut = 0;
    friend bool operator==(const ScaledSize&, const ScaledSize&) = default;
};
ScaledSize scaledSize(std::int32_t width, std::int32_t height);

// Whether the picture is one the conversion takes: width and height at least 1, at most
// kLargestPicturePixels pixels, and rgba holding exactly width × height × 4 bytes. The decoders
// refuse every other picture; the functions below give an empty result for one.
bool isConvertible(const Picture& picture);

struct PictureShading {
    // A new grid with the picture's rows painted: each cell makeCell(level, ramp), as a stroke
    // paints it. Never null.
    std::unique_ptr<CellGrid> grid;
    std::int32_t rows = 0;
    std::int32_t rowsLeftOut = 0;
};

// The picture shaded on the ramp. A picture that is not convertible gives a new grid, 0 rows.
PictureShading shadePicture(const Picture& picture, const Ramp& ramp, Dithering dithering);

// The `auto` ramp: palette indices (PC order, buildPalette()) of the four colours c1-c4 whose
// levels fit the picture best, the least mean over its cells of the OKLab distance from the cell
// to the nearest of the ramp's 12 level colours. Every ordered choice of four palette colours is
// tried, repeats included (a picture of few colours may be served best by a ramp that repeats
// one; the pickers allow it). The cells are first gathered into bins of OKLab (L in steps of
// 1/32, a and b in steps of 0.025), each bin standing for its cells by their mean colour and
// count. On a tie the ramp whose indices come first (c1, then c2, ...) wins, so a picture that
// is not convertible, with no cells, gives {0, 0, 0, 0}.
std::array<std::int32_t, 4> bestRamp(const Picture& picture);

// The picture scaled as the conversion scales it: 640 pixels wide and min(H, 16000) high (the
// rows it keeps), each pixel the linear-light mean of its area encoded back to sRGB (rounded to
// the nearest 8-bit value), a Colour with bits 24-31 zero, transparency over black. A picture
// that is not convertible gives an empty Surface (0 × 0, no pixels).
Surface scaledPicture(const Picture& picture);

// The linear-light mean colour (channels 0-1) of each cell the picture covers, row by row, 80
// to a row: what shadePicture compares with the levels. Empty for a picture that is not
// convertible.
struct LinearColour {
    double red = 0;
    double green = 0;
    double blue = 0;
};
std::vector<LinearColour> pictureCellColours(const Picture& picture);

}  // namespace telvar
