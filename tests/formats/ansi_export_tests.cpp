#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "formats/ansi_export.h"
#include "formats/sauce.h"
#include "support/temp_folder.h"

namespace telvar {
namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;
using Bytes = std::vector<std::uint8_t>;

// PC colours by name.
constexpr Colour kBlack = 0x000000, kBlue = 0xAB0000, kRed = 0x0000AB, kLightGrey = 0xABABAB,
                 kDarkGrey = 0x575757, kLightBlue = 0xFF5757, kYellow = 0x57FFFF, kWhite = 0xFFFFFF,
                 kNotInPalette = 0x123456;

const Bytes kBlankRecord{0x1B, 0x5B, 0x30, 0x3B, 0x20, 0x3B, 0x30, 0x3B,
                         0x34, 0x30, 0x3B, 0x33, 0x30, 0x6D, 0x00};

Bytes recordAt(const Bytes& file, int column, int row) {
    const auto start = file.begin() + (row * kShownColumns + column) * 15;
    return Bytes(start, start + 15);
}

TEST(AnsiExport, UnpaintedGridIsBlackBlankEverywhere) {
    const Bytes file = encodeAnsi(*makeCellGrid());
    ASSERT_EQ(file.size(), 1'200'000u);
    for (std::size_t i = 0; i < file.size(); ++i) {
        ASSERT_EQ(file[i], kBlankRecord[i % 15]) << "byte " << i;
    }
}

TEST(AnsiExport, EncodesColoursBrightnessAndShade) {
    struct Case {
        Cell cell;
        Bytes record;
    };
    const Case cases[] = {
        // Light blue on yellow: both bright, "[0;5;1;44;33m" and a dark shade.
        {makeCell(7, {kBlue, kLightBlue, kYellow, kWhite}),
         {0x1B, 0x5B, 0x30, 0x3B, 0x35, 0x3B, 0x31, 0x3B, 0x34, 0x34, 0x3B, 0x33, 0x33, 0x6D,
          0xB2}},
        // Black and red, neither bright.
        {makeCell(2, {kBlack, kRed, kWhite, kWhite}),
         {0x1B, 0x5B, 0x30, 0x3B, 0x20, 0x3B, 0x30, 0x3B, 0x34, 0x30, 0x3B, 0x33, 0x31, 0x6D,
          0xB1}},
        // Bright background only: dark grey under light grey.
        {makeCell(4, {kBlack, kDarkGrey, kLightGrey, kWhite}),
         {0x1B, 0x5B, 0x30, 0x3B, 0x30, 0x3B, 0x35, 0x3B, 0x34, 0x30, 0x3B, 0x33, 0x37, 0x6D,
          0x00}},
        // Bright foreground only; a colour outside the palette is bright 7.
        {makeCell(1, {kBlack, kNotInPalette, kWhite, kWhite}),
         {0x1B, 0x5B, 0x30, 0x3B, 0x20, 0x3B, 0x31, 0x3B, 0x34, 0x30, 0x3B, 0x33, 0x37, 0x6D,
          0xB0}},
        {makeCell(0, {kNotInPalette, kBlack, kBlack, kBlack}),
         {0x1B, 0x5B, 0x30, 0x3B, 0x30, 0x3B, 0x35, 0x3B, 0x34, 0x37, 0x3B, 0x33, 0x30, 0x6D,
          0x00}},
        // Pair 3 (only from files): c4 on c4.
        {makeCell(15, {kBlack, kBlack, kBlack, kNotInPalette}),
         {0x1B, 0x5B, 0x30, 0x3B, 0x35, 0x3B, 0x31, 0x3B, 0x34, 0x37, 0x3B, 0x33, 0x37, 0x6D,
          0xB2}},
    };
    const CellPosition places[] = {{0, 0}, {79, 999}, {37, 412}};
    for (const Case& c : cases) {
        for (CellPosition at : places) {
            auto grid = makeCellGrid();
            grid->at(at) = c.cell;
            const Bytes file = encodeAnsi(*grid);
            EXPECT_EQ(recordAt(file, at.column, at.row), c.record)
                << "level " << c.cell.level << " at " << at.column << "," << at.row;
            // Only that cell differs from the blank grid (the next cell reverts to black).
            Bytes expected = encodeAnsi(*makeCellGrid());
            std::copy(c.record.begin(), c.record.end(),
                      expected.begin() + (at.row * kShownColumns + at.column) * 15);
            EXPECT_TRUE(file == expected) << "level " << c.cell.level;
        }
    }
}

TEST(AnsiExport, StoredOnlyColumnAndRowAreNeverWritten) {
    auto grid = makeCellGrid();
    const Cell bright = makeCell(9, {kWhite, kYellow, kLightBlue, kWhite});
    for (int row = 0; row < kGridRows; ++row) grid->at({80, row}) = bright;
    for (int column = 0; column < kGridColumns; ++column) grid->at({column, 1000}) = bright;
    EXPECT_TRUE(encodeAnsi(*grid) == encodeAnsi(*makeCellGrid()));
}

TEST(AnsiExport, DamagedLevelRepeatsThePreviousShownCellsColours) {
    auto grid = makeCellGrid();
    const Ramp greys{kBlack, kDarkGrey, kLightGrey, kWhite};
    grid->at({0, 0}) = makeCell(-1, greys);  // first cell: black on black, shade 3
    grid->at({1, 0}) = makeCell(5, greys);   // dark grey on light grey
    grid->at({2, 0}) = makeCell(16, greys);  // repeats dark grey on light grey, shade 0
    grid->at({3, 0}) = makeCell(INT_MIN + 2, {kRed, kRed, kRed, kRed});   // again, shade 2
    grid->at({79, 1}) = makeCell(2, {kBlue, kRed, kWhite, kWhite});       // blue under red
    grid->at({80, 1}) = makeCell(11, {kWhite, kWhite, kWhite, kYellow});  // not shown
    grid->at({0, 2}) = makeCell(INT_MAX, greys);  // follows (79, 1), not (80, 1)

    const Bytes file = encodeAnsi(*grid);
    const Bytes greyPair{0x1B, 0x5B, 0x30, 0x3B, 0x30, 0x3B, 0x35,
                         0x3B, 0x34, 0x30, 0x3B, 0x33, 0x37, 0x6D};
    const Bytes bluePair{0x1B, 0x5B, 0x30, 0x3B, 0x20, 0x3B, 0x30,
                         0x3B, 0x34, 0x34, 0x3B, 0x33, 0x31, 0x6D};
    auto with = [](Bytes prefix, std::uint8_t character) {
        prefix.push_back(character);
        return prefix;
    };
    EXPECT_EQ(recordAt(file, 0, 0),
              with(Bytes(kBlankRecord.begin(), kBlankRecord.end() - 1), 0xB2));
    EXPECT_EQ(recordAt(file, 1, 0), with(greyPair, 0xB0));
    EXPECT_EQ(recordAt(file, 2, 0), with(greyPair, 0x00));
    EXPECT_EQ(recordAt(file, 3, 0), with(greyPair, 0xB1));
    EXPECT_EQ(recordAt(file, 4, 0), kBlankRecord);
    EXPECT_EQ(recordAt(file, 79, 1), with(bluePair, 0xB1));
    EXPECT_EQ(recordAt(file, 0, 2), with(bluePair, 0xB2));
}

// A kept cell is its grid cell's record with its own character in place of the shade's; the
// cells around it are as they would be without it.
TEST(AnsiExport, KeptCellWritesItsOwnCharacter) {
    struct Case {
        const char* what;
        Cell cell;
        std::uint8_t kept;
        Bytes record;
    };
    const Case cases[] = {
        // Level 2 (a medium shade, as the import puts beneath a half block): yellow on blue.
        {"a lower half block at level 2",
         makeCell(2, {kBlue, kYellow, kYellow, kYellow}),
         0xDC,
         {0x1B, 0x5B, 0x30, 0x3B, 0x20, 0x3B, 0x31, 0x3B, 0x34, 0x34, 0x3B, 0x33, 0x33, 0x6D,
          0xDC}},
        // Level 0 (a blank, as the import puts beneath any other character): white on red.
        {"a letter at level 0",
         makeCell(0, {kRed, kWhite, kWhite, kWhite}),
         'A',
         {0x1B, 0x5B, 0x30, 0x3B, 0x20, 0x3B, 0x31, 0x3B, 0x34, 0x31, 0x3B, 0x33, 0x37, 0x6D,
          0x41}},
    };
    const CellPosition places[] = {{0, 0}, {79, 999}, {37, 412}};
    for (const Case& c : cases) {
        for (CellPosition at : places) {
            auto grid = makeCellGrid();
            grid->at(at) = c.cell;
            Bytes expected = encodeAnsi(*grid);
            grid->kept[CellGrid::keptIndex(at)] = c.kept;
            const Bytes file = encodeAnsi(*grid);
            ASSERT_EQ(file.size(), 1'200'000u);
            EXPECT_EQ(recordAt(file, at.column, at.row), c.record)
                << c.what << " at " << at.column << "," << at.row;
            expected[(at.row * kShownColumns + at.column) * 15 + 14] = c.kept;
            EXPECT_TRUE(file == expected) << c.what;
        }
    }
}

// The export rules applied one cell at a time, with no lookup tables or caching.
Bytes referenceEncoding(const CellGrid& grid) {
    const AnsiPalette ansi = buildAnsiPalette(buildPalette());
    Bytes file;
    CellLook look{};
    for (int row = 0; row < kShownRows; ++row) {
        for (int column = 0; column < kShownColumns; ++column) {
            look = cellLook(grid.at({column, row}), look);
            const int background = ansiIndex(ansi, look.background);
            const int foreground = ansiIndex(ansi, look.foreground);
            const bool brightBackground = (background & 8) != 0;
            const bool brightForeground = (foreground & 8) != 0;
            const char p2 = !brightBackground ? ' ' : brightForeground ? '5' : '0';
            const char p3 =
                !brightBackground ? (brightForeground ? '1' : '0') : (brightForeground ? '1' : '5');
            const Bytes record{0x1B,
                               '[',
                               '0',
                               ';',
                               static_cast<std::uint8_t>(p2),
                               ';',
                               static_cast<std::uint8_t>(p3),
                               ';',
                               '4',
                               static_cast<std::uint8_t>('0' + (background & 7)),
                               ';',
                               '3',
                               static_cast<std::uint8_t>('0' + (foreground & 7)),
                               'm',
                               grid.keptAt({column, row}) != 0 ? grid.keptAt({column, row})
                                                               : shadeCharacter(look.shade)};
            file.insert(file.end(), record.begin(), record.end());
        }
    }
    return file;
}

TEST(AnsiExport, MatchesTheRulesCellByCellOnMixedGrids) {
    const Palette palette = buildPalette();
    std::mt19937 random(4242);
    // A few ramps reused in runs (as painting makes them), some with colours outside the
    // palette, and levels that include every pair and damaged values.
    std::vector<Ramp> ramps;
    for (int i = 0; i < 6; ++i) {
        Ramp ramp{};
        for (Colour& colour : ramp) colour = palette[random() % 16];
        ramps.push_back(ramp);
    }
    ramps.push_back({kNotInPalette, palette[9], 0xFF000000u, palette[3]});
    const ShadeLevel levels[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,       10,
                                 11, 12, 13, 14, 15, 16, 19, -1, -4, INT_MIN, INT_MAX};

    for (unsigned seed : {1u, 2u, 3u}) {
        random.seed(seed);
        auto grid = makeCellGrid();
        Ramp ramp = ramps[0];
        for (Cell& cell : grid->cells) {
            if (random() % (seed * 4) == 0) ramp = ramps[random() % ramps.size()];
            cell = makeCell(random() % 5 == 0 ? levels[random() % std::size(levels)]
                                              : static_cast<ShadeLevel>(random() % 12),
                            ramp);
        }
        // Kept characters over some of them, in runs and alone, damaged levels beneath included.
        for (std::uint8_t& kept : grid->kept) {
            if (random() % (seed * 3) != 0) continue;
            do kept = static_cast<std::uint8_t>(random());
            while (!needsKeeping(kept));
        }
        EXPECT_TRUE(encodeAnsi(*grid) == referenceEncoding(*grid)) << "seed " << seed;
    }

    // Arbitrary colour values everywhere, nearly all outside the palette.
    auto grid = makeCellGrid();
    for (Cell& cell : grid->cells) {
        cell = {static_cast<ShadeLevel>(random() % 16), static_cast<std::int32_t>(random()),
                static_cast<std::int32_t>(random() & 0xFFFFFF),
                static_cast<std::int32_t>(palette[random() % 16]),
                static_cast<std::int32_t>(random() & 0xFFFFFF)};
    }
    EXPECT_TRUE(encodeAnsi(*grid) == referenceEncoding(*grid)) << "arbitrary colours";
}

TEST(AnsiExport, ExportWritesTheEncodedBytes) {
    TempFolder folder;
    const auto path = folder / "art.ans";
    writeBytes(path, Bytes(2'000'000, 0x77));  // a longer old export is replaced whole
    auto grid = makeCellGrid();
    grid->at({10, 10}) = makeCell(6, {kBlack, kBlue, kYellow, kWhite});
    const WriteResult written = writeExport(Output::file(path), *grid);
    ASSERT_TRUE(written.complete()) << written.reason;
    EXPECT_TRUE(readBytes(path) == encodeAnsi(*grid));

    const WriteResult failed =
        writeExport(Output::file(folder / "no-such-folder" / "art.ans"), *grid);
    EXPECT_EQ(failed.outcome, WriteResult::Outcome::kNotWritten);
    EXPECT_EQ(failed.reason, "No such file or directory");
}

TEST(Sauce, RecordBytesForAFixedDate) {
    const Bytes trailer = sauceTrailer({"Dawn", "ada", "telvar"}, {2026, 12, 15});
    Bytes expected = {0x1A};  // end of file, then the 128-byte record
    auto text = [&](const std::string& value, std::size_t size, char padding) {
        std::string field = value + std::string(size - value.size(), padding);
        expected.insert(expected.end(), field.begin(), field.end());
    };
    text("SAUCE00", 7, ' ');
    text("Dawn", 35, ' ');
    text("ada", 20, ' ');
    text("telvar", 20, ' ');
    text("20261215", 8, ' ');
    expected.insert(expected.end(), {
                                        0x80, 0x4F, 0x12, 0x00,  // file size 1,200,000
                                        0x01, 0x01,              // character data, ANSi
                                        0x50, 0x00,              // 80 columns
                                        0xE8, 0x03,              // 1000 lines
                                        0x00, 0x00, 0x00, 0x00,  // TInfo3, TInfo4
                                        0x00,                    // no comments
                                        0x03,  // iCE colours, 8-pixel letters, no aspect ratio
                                    });
    text("IBM VGA", 22, '\0');
    EXPECT_EQ(trailer, expected);
    EXPECT_EQ(trailer.size(), 129u);

    // Full-length fields fill their room exactly; the date keeps its leading zeros.
    const Bytes full = sauceTrailer(
        {std::string(35, 'T'), std::string(20, 'A'), std::string(20, 'G')}, {987, 1, 2});
    EXPECT_EQ(std::string(full.begin() + 8, full.begin() + 91),
              std::string(35, 'T') + std::string(20, 'A') + std::string(20, 'G') + "09870102");
}

TEST(Sauce, FieldsTakePrintableAsciiThatFits) {
    EXPECT_TRUE(checkSauceField("", 20).ok);
    EXPECT_TRUE(checkSauceField(" !~ az AZ 09", 20).ok);
    EXPECT_TRUE(checkSauceField(std::string(20, 'x'), 20).ok);
    const Status tooLong = checkSauceField(std::string(21, 'x'), 20);
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.message, "is longer than 20 characters");
    for (const std::string& bad :
         std::vector<std::string>{"\x7F", "\x1F", "\t", "\xC3\xA9", std::string(1, '\0')}) {
        const Status status = checkSauceField("a" + bad, 20);
        EXPECT_FALSE(status.ok);
        EXPECT_EQ(status.message, "has characters other than printable ASCII");
    }
}

}  // namespace
}  // namespace telvar
