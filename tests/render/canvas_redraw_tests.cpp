/*
 * These tests paint a grid of shaded cells onto a canvas and compare the pixels with cell pictures
 * built from glyph masks, with a slow reference painter and with a full redraw. A cell's level
 * carries two choices: its low two bits pick one of four shade glyphs, and the rest picks a pair
 * of neighbouring colours. A level without a pair takes the one last used in row order, so what a
 * cell looks like can depend on cells before it. Most expected values are therefore worked out
 * from the cell and its predecessors together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "cell_pixels.h"
#include "pixels/image_store.h"
#include "render/canvas_redraw.h"
#include "render/cp437_font.h"
#include "render/glyphs.h"

namespace telvar {
namespace {

using testing_support::cellOf;
using testing_support::picture;
using testing_support::solid;

// As levels, both extremes lie outside the four colour pairs, yet their low two bits still pick a
// glyph: 0 for kMin and 3 for kMax.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Red is in the lowest byte and blue in the third. The colours all differ and none is black, so a
// swapped pair or an unpainted background changes the comparison.
constexpr Colour kRed = 0x0000AB;
constexpr Colour kGreen = 0x00AB00;
constexpr Colour kBlue = 0xAB0000;
constexpr Colour kYellow = 0x57FFFF;
constexpr Colour kWhite = 0xFFFFFF;

// The grid lives on the heap because its many thousands of cells could exhaust a test's stack.
// make_unique value-initialises it, which gives level 0 and four black colours in each cell.
std::unique_ptr<CellGrid> zeroGrid() { return std::make_unique<CellGrid>(); }

// A canvas whose every pixel holds a colour the redraw never produces from a zero grid.
Surface dirtyCanvas() {
    Surface canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    std::fill_n(canvas.pixels.get(), canvas.pixelCount(), Colour{0x00FF00FF});
    return canvas;
}

// Painting over the dirty canvas makes a skipped pixel visible: it keeps the filler colour instead
// of passing for black.
Surface redrawn(const CellGrid& grid) {
    Surface canvas = dirtyCanvas();
    redrawCanvas(grid, canvas);
    return canvas;
}

// The redraw done the long way, one operation at a time: black fill, then every glyph image
// drawn in black and white (a kept character's font glyph written pixel by pixel over it), then
// every pixel read and rewritten in its cell's pair colours.
void referenceRedraw(const CellGrid& grid, Surface& canvas, const ImageStore& glyphs) {
    {
        // The braces end this drawing before the next one is opened on the same canvas.
        Drawing drawing(canvas);
        drawing.fillRect({0, 0, kCanvasWidth, kCanvasHeight}, 0);
    }
    Drawing drawing(canvas);
    for (int row = 0; row < kShownRows; ++row) {
        for (int column = 0; column < kShownColumns; ++column) {
            // The mask also works for negative levels in two's complement: -1 & 3 is 3 and -3 & 3
            // is 1, so a damaged level still has a glyph.
            const std::int32_t level = grid.at({column, row}).level;
            // The lookup result is dereferenced unchecked, so the caller must have loaded the
            // glyph images first.
            drawing.drawImage(*findImage(glyphs, kFirstGlyphImage + (level & 3)),
                              column * kCellWidth, row * kCellHeight);
            const std::uint8_t kept = grid.keptAt({column, row});
            // Zero means that no character is kept here, and the shade glyph just drawn stays.
            if (kept == 0) continue;
            for (int y = 0; y < kCellHeight; ++y) {
                for (int x = 0; x < kCellWidth; ++x) {
                    // The highest bit of a mask row is the leftmost pixel. Clear bits are written
                    // as well as set ones, so nothing of the shade glyph beneath shows through the
                    // character.
                    const bool set = (kCp437Glyphs[kept][y] & (0x80 >> x)) != 0;
                    drawing.writePixel(column * kCellWidth + x, row * kCellHeight + y,
                                       set ? kWhite : 0u);
                }
            }
        }
    }
    // The pair is declared outside both loops so that it survives from cell to cell and from row
    // to row. It starts as black on black for damaged cells that come before any usable pair.
    Colour background = 0;
    Colour foreground = 0;
    for (int row = 0; row < kShownRows; ++row) {
        for (int column = 0; column < kShownColumns; ++column) {
            const Cell& cell = grid.at({column, row});
            const std::int32_t colours[] = {cell.c1, cell.c2, cell.c3, cell.c4};
            // The shift keeps the sign, so -1 gives -1 and 16 gives 4. Both fail the range test
            // below and leave the previous pair in force.
            const std::int32_t pair = cell.level >> 2;
            if (pair >= 0 && pair <= 3) {
                background = static_cast<Colour>(colours[pair]);
                // The last pair has no fifth colour to go to, so it uses c4 twice. Levels 12 to 15
                // thus come out as one flat colour whatever their glyph.
                foreground = static_cast<Colour>(colours[std::min(pair + 1, 3)]);
            }
            for (int y = 0; y < kCellHeight; ++y) {
                for (int x = 0; x < kCellWidth; ++x) {
                    const std::int32_t px = column * kCellWidth + x;
                    const std::int32_t py = row * kCellHeight + y;
                    // Reading the canvas back works because the first pass left only black and
                    // white, and each pixel is read once, before it is recoloured. Black stands
                    // for background and anything else for foreground.
                    drawing.writePixel(px, py,
                                       drawing.readPixel(px, py) == 0 ? background : foreground);
                }
            }
        }
    }
}

TEST(CanvasRedraw, ZeroGridGivesBlackCanvasReportedOnce) {
    Surface canvas = dirtyCanvas();
    std::vector<Rect> changes;
    // The listener is attached after the canvas has been filled, so the list holds changes made by
    // the redraw alone.
    canvas.onChanged = [&changes](const Rect& r) { changes.push_back(r); };
    const auto grid = zeroGrid();
    redrawCanvas(*grid, canvas);
    EXPECT_EQ(std::count(canvas.pixels.get(), canvas.pixels.get() + canvas.pixelCount(), 0u),
              static_cast<std::ptrdiff_t>(canvas.pixelCount()));
    // The whole canvas is expected as a single rectangle, not one report per cell or row.
    EXPECT_EQ(changes, (std::vector<Rect>{{0, 0, kCanvasWidth, kCanvasHeight}}));
}

TEST(CanvasRedraw, LightShadeInBlackAndWhite) {
    auto grid = zeroGrid();
    // Level 1 is glyph 1 in pair 0, so c1 is the background and c2 the foreground.
    grid->at({0, 0}) = makeCell(1, {0, kWhite, 0, 0});
    grid->at({37, 412}) = makeCell(1, {0, kWhite, 0, 0});
    const Surface canvas = redrawn(*grid);
    for (const CellPosition at : {CellPosition{0, 0}, CellPosition{37, 412}}) {
        // Cells are 8 pixels wide and 16 high, so cell 37, 412 starts at pixel 296, 6592. The
        // light shade alternates two rows: pixels 2 and 6 are set in the first, 0 and 4 in the
        // second.
        const Colour* top = canvas.row(at.row * 16) + at.column * 8;
        const Colour* second = canvas.row(at.row * 16 + 1) + at.column * 8;
        EXPECT_EQ(top[2], kWhite);
        EXPECT_EQ(top[6], kWhite);
        EXPECT_EQ(second[0], kWhite);
        EXPECT_EQ(second[4], kWhite);
        const auto cell = cellOf(canvas, at.column, at.row);
        EXPECT_EQ(std::count(cell.begin(), cell.end(), kWhite), 32);  // 2 of every 8
        EXPECT_EQ(std::count(cell.begin(), cell.end(), 0u), 96);
        EXPECT_EQ(cell, picture(1, 0, kWhite));
    }
}

TEST(CanvasRedraw, MediumShadeStartsWithBackground) {
    auto grid = zeroGrid();
    grid->at({3, 2}) = makeCell(2, {0, kWhite, 0, 0});
    const Surface canvas = redrawn(*grid);
    // Column 3 starts at x = 24 and row 2 at y = 32, so these are the first two pixels of the
    // cell's top row.
    EXPECT_EQ(canvas.row(32)[24], 0u);
    EXPECT_EQ(canvas.row(32)[25], kWhite);
}

TEST(CanvasRedraw, EachLevelPicksItsGlyphAndPair) {
    struct Case {
        std::int32_t level;
        testing_support::CellPixels expected;
    };
    // Level 6, for example, is 4 + 2: pair 1 gives green under blue, and glyph 2 is the medium
    // shade. Glyph 0 has no set pixels, so levels 0, 4 and 8 show just the background of their
    // pair.
    const Case cases[] = {
        {0, solid(kRed)},     {3, picture(3, kRed, kGreen)},
        {4, solid(kGreen)},   {6, picture(2, kGreen, kBlue)},
        {8, solid(kBlue)},    {11, picture(3, kBlue, kYellow)},
        {12, solid(kYellow)}, {13, solid(kYellow)},
        {14, solid(kYellow)}, {15, solid(kYellow)},
    };
    auto grid = zeroGrid();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        // Each case gets a column of its own in row 7. All these levels have a pair, so no result
        // depends on the neighbour to the left.
        grid->at({i, 7}) = makeCell(cases[i].level, {kRed, kGreen, kBlue, kYellow});
    }
    const Surface canvas = redrawn(*grid);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        EXPECT_EQ(cellOf(canvas, i, 7), cases[i].expected) << "level " << cases[i].level;
    }
}

TEST(CanvasRedraw, ColumnEightyAndRowThousandAreNeverDrawn) {
    auto grid = zeroGrid();
    // The grid stores cells beyond the 80 columns and 1000 rows that are shown. All four colours
    // are white, so a stray cell would show up whichever glyph or pair it was painted with.
    for (int row = 0; row < kGridRows; ++row)
        grid->at({80, row}) = makeCell(7, {kWhite, kWhite, kWhite, kWhite});
    for (int column = 0; column < kGridColumns; ++column) {
        grid->at({column, 1000}) = makeCell(9, {kWhite, kWhite, kWhite, kWhite});
    }
    const Surface canvas = redrawn(*grid);
    EXPECT_EQ(std::count(canvas.pixels.get(), canvas.pixels.get() + canvas.pixelCount(), 0u),
              static_cast<std::ptrdiff_t>(canvas.pixelCount()));
}

TEST(CanvasRedraw, LevelWithoutPairKeepsThePreviousCellsPair) {
    auto grid = zeroGrid();
    // Before any cell has a pair, the pair is black on black.
    grid->at({0, 0}) = makeCell(-1, {kWhite, kWhite, kWhite, kWhite});
    // Level 5 sets the pair to green and blue, which the next two cells inherit. Their own white
    // colours must not appear, since a level without a pair ignores c1 to c4.
    grid->at({1, 0}) = makeCell(5, {kRed, kGreen, kBlue, kYellow});
    grid->at({2, 0}) = makeCell(16, {kWhite, kWhite, kWhite, kWhite});
    grid->at({3, 0}) = makeCell(kMax, {kWhite, kWhite, kWhite, kWhite});
    // The pair carries from the end of one row to the start of the next.
    grid->at({79, 0}) = makeCell(9, {kRed, kGreen, kBlue, kYellow});
    // The zero cells between columns 3 and 79 have a pair themselves, black on black, so column 79
    // has to set blue and yellow again before the row ends.
    grid->at({0, 1}) = makeCell(kMin, {kWhite, kWhite, kWhite, kWhite});
    grid->at({1, 1}) = makeCell(-6, {kWhite, kWhite, kWhite, kWhite});
    const Surface canvas = redrawn(*grid);
    EXPECT_EQ(cellOf(canvas, 0, 0), solid(0));
    EXPECT_EQ(cellOf(canvas, 1, 0), picture(1, kGreen, kBlue));
    EXPECT_EQ(cellOf(canvas, 2, 0), solid(kGreen));              // glyph 0
    EXPECT_EQ(cellOf(canvas, 3, 0), picture(3, kGreen, kBlue));  // glyph 3
    EXPECT_EQ(cellOf(canvas, 79, 0), picture(1, kBlue, kYellow));
    EXPECT_EQ(cellOf(canvas, 0, 1), solid(kBlue));
    // -6 & 3 is 2 and -6 >> 2 is -2, so this is the medium shade in the pair inherited across the
    // row break.
    EXPECT_EQ(cellOf(canvas, 1, 1), picture(2, kBlue, kYellow));
}

TEST(CanvasRedraw, HighBitsOfCellColoursAreDropped) {
    auto grid = zeroGrid();
    // The two colours become 0xFF123456 and 0x80ABCDEF in memory. Only the lower 24 bits are
    // expected on the canvas, with c1 as background and c2 as foreground.
    grid->at({0, 0}) = Cell{1, static_cast<std::int32_t>(0xFF123456u), kMin + 0x00ABCDEF, 0, 0};
    const Surface canvas = redrawn(*grid);
    EXPECT_EQ(cellOf(canvas, 0, 0), picture(1, 0x123456, 0xABCDEF));
}

TEST(CanvasRedraw, KeptCellsShowTheirCharacterInTheLookOfTheCellBeneath) {
    auto grid = zeroGrid();
    const Ramp ramp{kRed, kGreen, kBlue, kYellow};
    auto keep = [&grid](CellPosition at, std::uint8_t character) {
        grid->kept[CellGrid::keptIndex(at)] = character;
    };
    // Before any cell with colours of its own: black on black, ink and all.
    grid->at({0, 0}) = makeCell(-1, ramp);
    keep({0, 0}, 0xDB - 1);                // 0xDA, a box corner
    // The kept character replaces the medium shade but not the colours: level 6 still supplies
    // green as background and blue as ink.
    grid->at({0, 3}) = makeCell(6, ramp);  // green under blue, a medium shade beneath
    keep({0, 3}, 0xDF);
    grid->at({1, 3}) = makeCell(0, ramp);  // red under green
    keep({1, 3}, 0xC9);
    grid->at({2, 3}) = makeCell(9, ramp);  // blue under yellow
    keep({2, 3}, 'A');
    // -2 has no pair, so this cell takes blue and yellow from column 2, although a kept character
    // covers that cell. Column 4 then takes the same pair through this one.
    grid->at({3, 3}) = makeCell(-2, {kWhite, kWhite, kWhite, kWhite});  // damaged: blue, yellow
    keep({3, 3}, 0xDC);
    grid->at({4, 3}) = makeCell(-3, {kWhite, kWhite, kWhite, kWhite});  // an ordinary cell after
    grid->at({79, 999}) = makeCell(1, ramp);                            // red under green
    keep({79, 999}, 0xDD);
    const Surface canvas = redrawn(*grid);

    // Half blocks, drawn here without the font: a half of each colour.
    testing_support::CellPixels upperHalf = solid(kGreen);
    // The first 64 of the 128 pixels are the upper eight rows of the cell.
    std::fill_n(upperHalf.begin(), kCellWidth * kCellHeight / 2, kBlue);
    testing_support::CellPixels lowerHalf = solid(kYellow);
    std::fill_n(lowerHalf.begin(), kCellWidth * kCellHeight / 2, kBlue);
    testing_support::CellPixels leftHalf = solid(kRed);
    for (int y = 0; y < kCellHeight; ++y) std::fill_n(leftHalf.begin() + y * kCellWidth, 4, kGreen);
    EXPECT_EQ(cellOf(canvas, 0, 3), upperHalf);
    EXPECT_EQ(cellOf(canvas, 3, 3), lowerHalf);
    EXPECT_EQ(cellOf(canvas, 79, 999), leftHalf);

    EXPECT_EQ(cellOf(canvas, 0, 0), solid(0));
    EXPECT_EQ(cellOf(canvas, 1, 3), picture(kCp437Glyphs[0xC9], kRed, kGreen));
    EXPECT_EQ(cellOf(canvas, 2, 3), picture(kCp437Glyphs['A'], kBlue, kYellow));
    EXPECT_EQ(cellOf(canvas, 4, 3), picture(1, kBlue, kYellow));  // level -3: a light shade
    // Level 0 is a usable level, so this cell sets its own black pair and ends the run of blue and
    // yellow.
    EXPECT_EQ(cellOf(canvas, 5, 3), solid(0));                    // a zero cell
    EXPECT_EQ(cellOf(canvas, 0, 4), solid(0));
    // The redraw of those cells alone paints them the same.
    Surface again = dirtyCanvas();
    const CellPosition cells[] = {{0, 0}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {79, 999}};
    // Cells 3, 3 and 4, 3 still need the pair of a cell before them, so painting a short list must
    // look back in the grid just as the full pass does.
    redrawCells(*grid, again, cells);
    for (const CellPosition cell : cells) {
        EXPECT_EQ(cellOf(again, cell.column, cell.row), cellOf(canvas, cell.column, cell.row))
            << cell.column << ", " << cell.row;
    }
}

// Cells of every kind: usual levels, the solid levels 12-15, damaged levels, colours with stray
// high bits, and in about half of the rows kept characters of every kind over any of those.
std::unique_ptr<CellGrid> randomGrid(std::uint32_t seed) {
    // The standard fixes the output of mt19937 for a given seed, so a failing grid can be
    // reproduced on any platform.
    std::mt19937 random(seed);
    // These all shift to a pair outside 0 to 3, while their low bits cover all four glyphs.
    const std::int32_t damagedLevels[] = {-1,  -2,   -4,   -5,       16,   17,      19,
                                          100, -100, kMin, kMin + 3, kMax, kMax - 2};
    const std::int32_t paletteColours[] = {
        0x000000, 0xAB0000, 0x00AB00, 0xABAB00, 0x0000AB, 0xAB00AB, 0x0057AB, 0xABABAB,
        0x575757, 0xFF5757, 0x57FF57, 0xFFFF57, 0x5757FF, 0xFF57FF, 0x57FFFF, 0xFFFFFF};
    // A plain remainder is used because the results of the standard distributions differ between
    // library implementations. Its slight bias does not matter here, but n must not be zero.
    auto pick = [&random](std::uint32_t n) { return static_cast<std::size_t>(random() % n); };
    auto grid = zeroGrid();
    for (Cell& cell : grid->cells) {
        // Of ten kinds, seven give levels 0 to 11, one gives 12 to 15, one takes a listed damaged
        // level and one uses any 32-bit value.
        const std::size_t kind = pick(10);
        cell.level = kind < 7   ? static_cast<std::int32_t>(pick(12))
                     : kind < 8 ? static_cast<std::int32_t>(12 + pick(4))
                     : kind < 9 ? damagedLevels[pick(std::size(damagedLevels))]
                                : static_cast<std::int32_t>(random());
        for (std::int32_t* colour : {&cell.c1, &cell.c2, &cell.c3, &cell.c4}) {
            *colour = pick(2) == 0 ? paletteColours[pick(16)] : static_cast<std::int32_t>(random());
        }
    }
    grid->at({0, 0}).level = -3;  // the first cell starts from black on black
    std::vector<std::uint8_t> keepable;
    // The counter is an int because an eight-bit one would wrap from 255 to 0 and the loop would
    // not end.
    for (int byte = 0; byte < 256; ++byte) {
        if (needsKeeping(static_cast<std::uint8_t>(byte))) keepable.push_back(byte & 0xFF);
    }
    for (int row = 0; row < kShownRows; ++row) {
        // About half of the rows are left without kept characters; in the others roughly every
        // third cell gets one.
        if (pick(2) == 0) continue;
        for (int column = 0; column < kShownColumns; ++column) {
            if (pick(3) == 0) {
                grid->kept[CellGrid::keptIndex({column, row})] = keepable[pick(keepable.size())];
            }
        }
    }
    return grid;
}

TEST(CanvasRedraw, MatchesThePixelByPixelRedrawOnARandomGrid) {
    const auto grid = randomGrid(20240611);
    ImageStore glyphs;
    // This must stop the test on failure, since the reference painter dereferences the images it
    // looks up.
    ASSERT_TRUE(loadGlyphImages(glyphs).ok);
    Surface expected = dirtyCanvas();
    referenceRedraw(*grid, expected, glyphs);
    const Surface actual = redrawn(*grid);

    // The canvas has over ten million pixels, so one search for the first difference replaces a
    // check per pixel.
    const auto mismatch = std::mismatch(
        actual.pixels.get(), actual.pixels.get() + actual.pixelCount(), expected.pixels.get());
    if (mismatch.first != actual.pixels.get() + actual.pixelCount()) {
        // Rows lie one after another without gaps, so on a canvas 640 wide index 641 is pixel 1,
        // 1.
        const auto index = mismatch.first - actual.pixels.get();
        FAIL() << "first difference at pixel " << index % kCanvasWidth << ", "
               << index / kCanvasWidth << ": " << std::hex << *mismatch.first << " instead of "
               << *mismatch.second;
    }
}

// Chosen cells are painted exactly as the full redraw paints them, damaged levels taking the pair
// of the nearest cell before them, even across other chosen cells; nothing else is touched.
TEST(CanvasRedraw, RedrawOfChosenCellsMatchesTheFullRedraw) {
    auto grid = randomGrid(20261215);
    // A run of levels without a pair after a red-green cell, two of them chosen.
    grid->at({9, 500}) = makeCell(1, {kRed, kGreen, kBlue, kYellow});
    for (int column = 10; column < 30; ++column) grid->at({column, 500}).level = -1;
    const Surface full = redrawn(*grid);

    std::mt19937 random(7);
    // The list holds the first and the last shown cell, two cells inside the run and one
    // duplicate. The corner cells also fix the rectangle that is expected to be reported.
    std::vector<CellPosition> chosen = {{0, 0}, {79, 999}, {12, 500}, {25, 500}, {12, 500}};
    for (int i = 0; i < 300; ++i) {
        chosen.push_back({static_cast<std::int32_t>(random() % kShownColumns),
                          static_cast<std::int32_t>(random() % kShownRows)});
    }
    Surface canvas = dirtyCanvas();
    std::memcpy(canvas.pixels.get(), full.pixels.get(), full.pixelCount() * sizeof(Colour));
    // Scribbling writes straight into the pixels, so each chosen cell is wrong until it is
    // repainted.
    const auto scribble = [&canvas](CellPosition cell) {
        for (int y = 0; y < kCellHeight; ++y) {
            std::fill_n(canvas.row(cell.row * kCellHeight + y) + cell.column * kCellWidth,
                        kCellWidth, Colour{0x123456});
        }
    };
    for (const CellPosition cell : chosen) scribble(cell);
    // This cell must stay out of the random picks. The fixed seed ensures that, so changing the
    // seed or the number of picks means checking it again.
    const CellPosition notChosen{40, 501};
    scribble(notChosen);
    std::vector<Rect> changes;
    canvas.onChanged = [&changes](const Rect& r) { changes.push_back(r); };

    // Cells that are not on the canvas are passed over.
    std::vector<CellPosition> asked = chosen;
    asked.insert(asked.end(), {{80, 3}, {3, 1000}, {-1, 2}, {2, -1}});
    redrawCells(*grid, canvas, asked);

    for (const CellPosition cell : chosen) {
        ASSERT_EQ(cellOf(canvas, cell.column, cell.row), cellOf(full, cell.column, cell.row))
            << cell.column << ", " << cell.row;
    }
    EXPECT_EQ(cellOf(canvas, 25, 500), picture(3, kRed, kGreen));  // level -1: glyph 3
    EXPECT_EQ(cellOf(canvas, notChosen.column, notChosen.row), solid(0x123456));
    // One rectangle encloses all painted cells, and with 0, 0 and 79, 999 among them it is the
    // whole canvas.
    EXPECT_EQ(changes, (std::vector<Rect>{{0, 0, kCanvasWidth, kCanvasHeight}}));

    // One cell alone reports just its own rectangle.
    changes.clear();
    const CellPosition one{5, 6};
    redrawCells(*grid, canvas, std::span<const CellPosition>(&one, 1));
    // Column 5 times 8 is 40 and row 6 times 16 is 96.
    EXPECT_EQ(changes, (std::vector<Rect>{{40, 96, 8, 16}}));
}

TEST(CanvasRedraw, SmallerCanvasIsClippedNotOverrun) {
    auto grid = zeroGrid();
    for (Cell& cell : grid->cells) cell = makeCell(6, {kRed, kGreen, kBlue, kYellow});
    // 45 pixels are five whole cells and 5 pixels of a sixth; 20 lines are one whole row and 4
    // lines of the next.
    Surface canvas = makeSurface(45, 20);
    redrawCanvas(*grid, canvas);
    const auto full = picture(2, kGreen, kBlue);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 45; ++x) {
            // The expected cell repeats across the canvas: pixel 41, 17 is pixel 1, 1 of its cell,
            // index 9.
            ASSERT_EQ(canvas.row(y)[x], full[(y % 16) * 8 + x % 8]) << x << ", " << y;
        }
    }
    // Rows with kept characters too, the second cut off after 4 of its lines, the sixth column
    // after 5 of its pixels.
    for (int column = 0; column < kShownColumns; ++column) {
        grid->kept[CellGrid::keptIndex({column, 0})] = 0xC9;
        grid->kept[CellGrid::keptIndex({column, 1})] = 0x01;
    }
    // The canvas is not cleared in between, so the second redraw has to replace the shades with
    // the characters by itself.
    redrawCanvas(*grid, canvas);
    const auto box = picture(kCp437Glyphs[0xC9], kGreen, kBlue);
    const auto face = picture(kCp437Glyphs[0x01], kGreen, kBlue);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 45; ++x) {
            ASSERT_EQ(canvas.row(y)[x], (y < 16 ? box : face)[(y % 16) * 8 + x % 8])
                << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace telvar
