/*
 * Checks the ANSI art import by feeding it byte strings and comparing the grid, the kept
 * characters, the warnings and the counts that come back. Exports of generated grids must return
 * as the same bytes, hand-written art must give the listed cells, and records in the export's form
 * must read like their longhand spelling, which takes another way through the reader. The import
 * fills a grid the caller owns and starts it over, so some tests hand it a grid full of leftovers
 * or use one grid many times. Telling art from projects and the SAUCE row count are checked at the
 * end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <numeric>
#include <random>
#include <string>

#include "formats/ansi_export.h"
#include "formats/ansi_import.h"
#include "formats/project_file.h"
#include "formats/sauce.h"
#include "support/art_pieces.h"

namespace telvar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A colour that matches no palette entry, so the export has to fall back to bright white for it.
constexpr Colour kNotInPalette = 0x123456;

// Copies through iterators, so zero bytes inside the text survive. Characters above 0x7F convert
// modulo 256, so '\xDB' becomes 0xDB even where char is signed.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The cell the import makes for a character of that level in ANSI colours background and
// foreground (0-15).
Cell importedCell(ShadeLevel level, int background, int foreground) {
    // The two palettes hold the same colours in different order: ANSI 1 is red, which is entry 4
    // of the PC palette. Tests that index with importedCell use ANSI numbers, tests that index the
    // palette directly use PC numbers.
    const AnsiPalette ansi = buildAnsiPalette(buildPalette());
    const auto bg = static_cast<std::int32_t>(ansi[static_cast<std::size_t>(background)]);
    const auto fg = static_cast<std::int32_t>(ansi[static_cast<std::size_t>(foreground)]);
    // The background goes into c1 and the foreground fills the other three. Four levels make a
    // pair, so levels 0 to 3 shade c2 over c1, and level 4, the blank of the next pair, shows
    // plain c2. That is how a full block becomes level 4 in the foreground colour.
    return {level, bg, fg, fg, fg};
}

// A SAUCE record as the scene's editors write it after the text: 0x1A, comment lines (with
// their "COMNT" block), the record with the width and the iCE flag given.
Bytes sauceAfter(Bytes text, int width, bool iceColours, std::vector<std::string> comments = {}) {
    // Takes the trailer the program itself writes and changes only the fields under test, so the
    // rest of the record stays valid.
    const Bytes trailer = sauceTrailer({"Fixture", "test", ""}, {2024, 1, 2});
    // The first trailer byte is the 0x1A that ends the text. It goes in before the comment block,
    // because the comments stand between it and the record.
    text.push_back(trailer[0]);
    if (!comments.empty()) {
        const std::string block = "COMNT";
        text.insert(text.end(), block.begin(), block.end());
        for (std::string line : comments) {
            // Comment lines have a fixed length of 64 bytes with no separator, so a reader finds
            // the block by counting back from the record: two comments take 5 + 2 * 64 = 133
            // bytes.
            line.resize(64, ' ');
            text.insert(text.end(), line.begin(), line.end());
        }
    }
    // Without the leading 0x1A the offsets below count from the start of the record itself.
    Bytes record(trailer.begin() + 1, trailer.end());
    // The width is stored low byte first: 100 gives 100 and 0, while 300 would give 44 and 1.
    record[96] = static_cast<std::uint8_t>(width & 0xFF);
    record[97] = static_cast<std::uint8_t>(width >> 8);
    // This count must match the lines written above, as it is what tells a reader how far back the
    // comment block starts.
    record[104] = static_cast<std::uint8_t>(comments.size());
    // The two values differ in bit 0 alone, which is the iCE flag. Bit 1 is set in both.
    record[105] = static_cast<std::uint8_t>(iceColours ? 0x03 : 0x02);
    text.insert(text.end(), record.begin(), record.end());
    return text;
}

// The record must announce a width and an iCE flag that fit the export. With another width the
// rows would wrap elsewhere, and without iCE the bright backgrounds would come back dark.
Bytes exportWithSauce(const CellGrid& grid) {
    Bytes bytes = encodeAnsi(grid);
    const Bytes trailer = sauceTrailer({"Round trip", "", ""}, {2025, 6, 30});
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

// The export of what the import made of the bytes.
Bytes reexport(const Bytes& bytes) {
    // A fresh grid for each call, so nothing of an earlier import can make the bytes agree. The
    // empty warning is checked too: an export fills exactly the shown cells and must not be
    // reported as cut or as holding kept characters.
    auto grid = makeCellGrid();
    const AnsiImport read = importAnsi(bytes, "art.ans", *grid);
    EXPECT_EQ(read.warnings, "");
    return encodeAnsi(*grid);
}

// The export with every sequence's first parameter written "00": the same meaning, in a form
// the reader's shortcut for the export's own sequences does not take.
Bytes longhand(const Bytes& exported) {
    // Works by position, not by parsing: each 15-byte slot gets its extra '0' after the first
    // three bytes, ESC [ 0. "ESC[0; ;1;41;32m" becomes "ESC[00; ;1;41;32m". The input must
    // therefore be whole records with nothing before them, though the bytes from place 3 on may be
    // anything.
    Bytes bytes;
    // Each record grows by one byte, from 15 to 16, so the reserved size is exact.
    bytes.reserve(exported.size() / kAnsiRecordSize * (kAnsiRecordSize + 1));
    for (std::size_t at = 0; at < exported.size(); at += kAnsiRecordSize) {
        bytes.insert(bytes.end(), exported.begin() + static_cast<std::ptrdiff_t>(at),
                     exported.begin() + static_cast<std::ptrdiff_t>(at + 3));
        bytes.push_back('0');
        bytes.insert(bytes.end(), exported.begin() + static_cast<std::ptrdiff_t>(at + 3),
                     exported.begin() + static_cast<std::ptrdiff_t>(at + kAnsiRecordSize));
    }
    return bytes;
}

// Compares bytes rather than cells, since the import cannot bring back each cell as it was: a
// level 7 cell returns as level 3 with its old c2 as c1, yet exports the same. The same grid goes
// three ways: plain, followed by a record, and in the spelling that only the general reader takes.
void expectRoundTrip(const CellGrid& grid, const std::string& what) {
    const Bytes exported = encodeAnsi(grid);
    // The vectors are compared inside EXPECT_TRUE so that a failure prints the short description
    // and not over a million bytes.
    EXPECT_TRUE(reexport(exported) == exported) << what;
    EXPECT_TRUE(reexport(exportWithSauce(grid)) == exported) << what << ", with SAUCE";
    EXPECT_TRUE(reexport(longhand(exported)) == exported) << what << ", written longhand";
}

TEST(AnsiImport, ExportImportExportGivesTheSameBytesOnGridsOfEveryKind) {
    const Palette palette = buildPalette();
    // A fixed seed and plain remainders of the generator's output make the same grids with each
    // standard library. The library's distributions would not promise that.
    std::mt19937 random(8086);
    auto paletteColour = [&] { return static_cast<std::int32_t>(palette[random() % 16]); };

    // Painted grids: levels 0-11 on ramps from the palette, kept in runs as strokes make them.
    for (int seed = 0; seed < 3; ++seed) {
        // The ramp lives outside the cell loop and changes for about one cell in eight, so
        // neighbours mostly share their colours while their levels differ.
        auto grid = makeCellGrid();
        Ramp ramp{};
        for (Cell& cell : grid->cells) {
            if (random() % 8 == 0) {
                for (Colour& colour : ramp) colour = static_cast<Colour>(paletteColour());
            }
            cell = makeCell(static_cast<ShadeLevel>(random() % kLevelCount), ramp);
        }
        expectRoundTrip(*grid, "painted grid " + std::to_string(seed));
    }

    // Damaged files: any level (pairs 3 and beyond, negatives, the extremes) and colours
    // outside the palette, which export as bright white.
    const ShadeLevel damaged[] = {12, 13, 14, 15, 16, 19, 1000, -1, -4, INT_MIN, INT_MAX};
    for (int seed = 0; seed < 3; ++seed) {
        auto grid = makeCellGrid();
        for (Cell& cell : grid->cells) {
            // About a third of the levels are out of range. Level 19, for example, would be the
            // dark shade of pair 4, though a cell has only three pairs of neighbouring colours.
            cell.level = random() % 3 == 0 ? damaged[random() % std::size(damaged)]
                                           : static_cast<ShadeLevel>(random() % kLevelCount);
            for (std::int32_t* colour : {&cell.c1, &cell.c2, &cell.c3, &cell.c4}) {
                *colour = random() % 4 == 0 ? static_cast<std::int32_t>(random()) : paletteColour();
            }
        }
        grid->at({0, 0}).level = -1;  // before any pair: black on black
        expectRoundTrip(*grid, "damaged grid " + std::to_string(seed));
    }

    // Every ramp of four palette colours at every level, 65,536 ramps over ten grids.
    int ramp = 0;
    // One number codes a whole ramp, four bits for each colour, c1 lowest: 0x4321 takes entries 1,
    // 2, 3 and 4. With 12 levels to a ramp, a row of 80 holds six ramps and leaves its last eight
    // columns blank, so a grid takes 6,000 and the last one the remaining 5,536.
    while (ramp < 65536) {
        auto grid = makeCellGrid();
        for (int row = 0; row < kShownRows && ramp < 65536; ++row) {
            for (int column = 0; column + kLevelCount <= kShownColumns; column += kLevelCount) {
                for (int level = 0; level < kLevelCount; ++level) {
                    grid->at({column + level, row}) =
                        makeCell(level, {palette[ramp & 15], palette[(ramp >> 4) & 15],
                                         palette[(ramp >> 8) & 15], palette[ramp >> 12]});
                }
                // The outer conditions are tested only between rows, so the end must also be
                // caught here. At 65,536 the shift by 12 would give 16, one past the palette's
                // last entry.
                if (++ramp == 65536) break;
            }
        }
        expectRoundTrip(*grid, "ramps up to " + std::to_string(ramp));
    }
}

// The round trip alone would also pass if both directions shared a mistake, such as swapped
// colours. This test names the cells expected, so it pins down what the import makes of them.
TEST(AnsiImport, ReadsTheExportAsTheCellsItWasWrittenFrom) {
    auto grid = makeCellGrid();
    const Palette palette = buildPalette();
    grid->at({0, 0}) = makeCell(7, {palette[1], palette[9], palette[14], palette[15]});
    // This is the last cell shown, column 80 of row 1000, so it also shows that the export reaches
    // the end of the grid.
    grid->at({79, 999}) = makeCell(3, {kNotInPalette, palette[4], palette[4], palette[4]});
    // Column 80, counted from 0, is the first one past those shown. The export leaves it out, so
    // it must be blank after the import.
    grid->at({80, 5}) = makeCell(11, {palette[15], palette[15], palette[15], palette[15]});

    auto read = makeCellGrid();
    read->at({80, 0}) = makeCell(9, {1, 2, 3, 4});  // the import starts from a new grid
    read->at({3, 1000}) = makeCell(9, {1, 2, 3, 4});
    // The warnings are left unread here, since reexport already requires them to be empty for
    // exports.
    importAnsi(encodeAnsi(*grid), "art.ans", *read);
    // Level 7 is pair 1 (c2 under c3), dark shade: light blue under yellow, bright both.
    EXPECT_EQ(read->at({0, 0}), makeCell(3, {palette[9], palette[14], palette[14], palette[14]}));
    // Outside the palette is bright white; red in ANSI order is PC colour 4.
    EXPECT_EQ(read->at({79, 999}), makeCell(3, {palette[15], palette[4], palette[4], palette[4]}));
    // A blank cell is written as a space in black on black, and reads back equal to a new cell
    // because all its colours are the same.
    EXPECT_EQ(read->at({1, 0}), Cell{});
    EXPECT_EQ(read->at({80, 0}), Cell{});
    EXPECT_EQ(read->at({80, 5}), Cell{});
    EXPECT_EQ(read->at({3, 1000}), Cell{});
}

// One cell to look up after an import. The position is column first and counted from 0, while the
// sequences in the art give the row first and count from 1: "[3;5H" is {4, 2}.
struct Expected {
    CellPosition at;
    Cell cell;
    std::uint8_t kept = 0;  // the character the cell keeps, 0 for none
};

// An input with the cells worth checking, not all it writes. The warnings must match in full, so a
// case without any demands that the import says nothing.
struct ArtCase {
    const char* what;
    Bytes art;
    std::vector<Expected> cells;
    std::string warnings = "";
};

// Kept apart from the text that follows it, because a hex escape in a literal runs on over each
// hex digit after it.
const std::string kEsc = "\x1B";

// The characters as the export writes cells, each in a record of its own.
std::string whiteOnBlackRecords(const std::string& characters) {
    // Each record is ESC, "[0; ;0;40;37m" and one character, 15 bytes in all. It has the length
    // and layout of the export's records, so these cases reach the reader's shortcut as well as
    // the general reader.
    std::string records;
    for (const char character : characters) records += kEsc + "[0; ;0;40;37m" + character;
    return records;
}

// In the first case bold with 34 gives foreground 4 + 8 = 12. The block moves the cursor to column
// 1, three forward make it 4, and the skipped cells stay blank. Bold lasts over the line end, so
// 31 gives 9 until a 0 resets it to 7. A written blank and an erased cell look alike but differ:
// the blank keeps its foreground, as in importedCell(0, 4, 1), and the erased one has the
// background in all four colours, as in importedCell(0, 4, 4).
std::vector<ArtCase> artCases() {
    // The full block and the three shades are what the grid can show by level, so they are never
    // kept. Where the art needs a letter such as A right after a hex escape, the literal is split:
    // "\xDF" and "Az" in one piece would read the A as a third digit.
    const std::string block = "\xDB", light = "\xB0", medium = "\xB1", dark = "\xB2";
    return {
        {"cursor-forward runs, CR LF lines, a full block after a line ending early",
         bytesOf(kEsc + "[0;1;34m" + block + kEsc + "[3C" + dark + "\r\n" + kEsc + "[31m" + kEsc +
                 "[12C" + medium + "\r\n" + kEsc + "[0m" + light),
         {{{0, 0}, importedCell(4, 0, 12)},
          {{1, 0}, Cell{}},
          {{4, 0}, importedCell(3, 0, 12)},
          {{12, 1}, importedCell(2, 0, 9)},
          {{0, 2}, importedCell(1, 0, 7)}}},
        {"a full line wraps at column 80 with no line end",
         bytesOf(std::string(79, ' ') + kEsc + "[32m" + dark + light),
         {{{79, 0}, importedCell(3, 0, 2)}, {{0, 1}, importedCell(1, 0, 2)}}},
        {"a line feed alone starts the next line",
         bytesOf("  \n" + dark),
         {{{0, 1}, importedCell(3, 0, 7)}}},
        {"bold and blink brighten, 22 and 25 take it back, 39 and 49 are the defaults",
         bytesOf(kEsc + "[1;5;33;41m" + block + kEsc + "[22m" + block + kEsc + "[25m" + block +
                 kEsc + "[39;49m" + light),
         {{{0, 0}, importedCell(4, 9, 11)},
          {{1, 0}, importedCell(4, 9, 3)},
          {{2, 0}, importedCell(4, 1, 3)},
          {{3, 0}, importedCell(1, 0, 7)}}},
        {"90-97 and 100-107 are bright colours",
         bytesOf(kEsc + "[96;104m" + medium + kEsc + "[36;44m" + medium),
         {{{0, 0}, importedCell(2, 12, 14)}, {{1, 0}, importedCell(2, 4, 6)}}},
        {"reverse swaps background and foreground until 27",
         bytesOf(kEsc + "[1;31;42;7m" + light + kEsc + "[27m" + light),
         {{{0, 0}, importedCell(1, 9, 2)}, {{1, 0}, importedCell(1, 2, 9)}}},
        {"the export's space parameter: dark on dark, dark under bright, bright under dark",
         bytesOf(kEsc + "[0; ;0;41;32m" + light + kEsc + "[0; ;1;41;32m" + light + kEsc +
                 "[0;0;5;41;32m" + light + kEsc + "[0;5;1;41;32m" + light),
         {{{0, 0}, importedCell(1, 1, 2)},
          {{1, 0}, importedCell(1, 1, 10)},
          {{2, 0}, importedCell(1, 9, 2)},
          {{3, 0}, importedCell(1, 9, 10)}}},
        {"other terminals' colours and modes are skipped whole",
         bytesOf(kEsc + "[?7h" + kEsc + "[38;5;1;48;2;5;5;5m" + light + kEsc + "(B" + kEsc +
                 "[=1h" + kEsc + "[?33l" + kEsc + "[2 q" + medium),
         {{{0, 0}, importedCell(1, 0, 7)}, {{1, 0}, importedCell(2, 0, 7)}}},
        {"H and f place the cursor, A B C D move it and stop at the edges, s and u come back",
         bytesOf(kEsc + "[3;5H" + light + kEsc + "[s" + kEsc + "[2B" + kEsc + "[9D" + medium +
                 kEsc + "[99A" + kEsc + "[200C" + dark + kEsc + "[u" + block + kEsc + "[H" + kEsc +
                 "[f" + kEsc + "[;2f" + light),
         {{{4, 2}, importedCell(1, 0, 7)},
          {{0, 4}, importedCell(2, 0, 7)},
          {{79, 0}, importedCell(3, 0, 7)},
          {{5, 2}, importedCell(4, 0, 7)},
          {{1, 0}, importedCell(1, 0, 7)}}},
        {"erasing makes blanks of the background colour and 2J goes home",
         bytesOf(std::string(80 * 3, '\xB2') + kEsc + "[2;3H" + kEsc + "[44m" + kEsc + "[K" + kEsc +
                 "[1;1H" + kEsc + "[1K" + kEsc + "[3;40H" + kEsc + "[J" + kEsc + "[45m" + kEsc +
                 "[2J" + light),
         {{{0, 0}, importedCell(1, 5, 7)},
          {{1, 0}, Cell{0, 0xAB00AB, 0xAB00AB, 0xAB00AB, 0xAB00AB}},
          {{79, 999}, Cell{0, 0xAB00AB, 0xAB00AB, 0xAB00AB, 0xAB00AB}}}},
        {"erasing parts of the screen and of lines",
         bytesOf(std::string(80 * 3, '\xB2') + kEsc + "[2;3H" + kEsc + "[44m" + kEsc + "[K" + kEsc +
                 "[1;2H" + kEsc + "[1K" + kEsc + "[3;40H" + kEsc + "[J" + kEsc + "[3;2H" + kEsc +
                 "[2K"),
         {{{1, 0}, Cell{0, 0xAB0000, 0xAB0000, 0xAB0000, 0xAB0000}},
          {{2, 0}, importedCell(3, 0, 7)},
          {{1, 1}, importedCell(3, 0, 7)},
          {{2, 1}, Cell{0, 0xAB0000, 0xAB0000, 0xAB0000, 0xAB0000}},
          {{79, 1}, Cell{0, 0xAB0000, 0xAB0000, 0xAB0000, 0xAB0000}},
          {{0, 2}, Cell{0, 0xAB0000, 0xAB0000, 0xAB0000, 0xAB0000}},
          {{79, 999}, Cell{0, 0xAB0000, 0xAB0000, 0xAB0000, 0xAB0000}}}},
        {"erases of many rows and of single rows, in any order: the last over each cell counts",
         bytesOf(kEsc + "[41m" + kEsc + "[J" + kEsc + "[5;1H" + kEsc + "[42m" + kEsc + "[2K" +
                 kEsc + "[3;1H" + kEsc + "[44m" + kEsc + "[1J" + kEsc + "[8;1H" + light),
         {{{0, 0}, importedCell(0, 4, 4)},
          {{79, 1}, importedCell(0, 4, 4)},
          {{0, 2}, importedCell(0, 4, 4)},
          {{1, 2}, importedCell(0, 1, 1)},
          {{0, 3}, importedCell(0, 1, 1)},
          {{0, 4}, importedCell(0, 2, 2)},
          {{79, 4}, importedCell(0, 2, 2)},
          {{0, 5}, importedCell(0, 1, 1)},
          {{0, 7}, importedCell(1, 4, 7)},
          {{1, 7}, importedCell(0, 1, 1)},
          {{79, 999}, importedCell(0, 1, 1)}}},
        {"the same erase again still erases what was written in between",
         bytesOf(kEsc + "[41m" + kEsc + "[J" + light + kEsc + "[1;1H" + kEsc + "[J" + kEsc +
                 "[5;1H" + kEsc + "[42m" + kEsc + "[2K" + kEsc + "[1;1H" + kEsc + "[41m" + kEsc +
                 "[J"),
         {{{0, 0}, importedCell(0, 1, 1)},
          {{0, 4}, importedCell(0, 1, 1)},
          {{79, 999}, importedCell(0, 1, 1)}}},
        {"an erase from the start and a later one to the end overlap",
         bytesOf(kEsc + "[10;1H" + kEsc + "[41m" + kEsc + "[1J" + kEsc + "[5;1H" + kEsc + "[42m" +
                 kEsc + "[J" + kEsc + "[2;1H" + kEsc + "[44m" + kEsc + "[2K"),
         {{{0, 0}, importedCell(0, 1, 1)},
          {{0, 1}, importedCell(0, 4, 4)},
          {{0, 3}, importedCell(0, 1, 1)},
          {{0, 4}, importedCell(0, 2, 2)},
          {{0, 9}, importedCell(0, 2, 2)},
          {{79, 999}, importedCell(0, 2, 2)}}},
        {"other characters are kept over medium shades (half blocks) and blanks, in their colours",
         bytesOf(kEsc + "[31;44m\xDC\xDD\xDE\xDF" + "Az\x01\x09" + dark + " \xFF" +
                 std::string(1, '\0') + "\xDF"),
         {{{0, 0}, importedCell(2, 4, 1), 0xDC},
          {{1, 0}, importedCell(2, 4, 1), 0xDD},
          {{2, 0}, importedCell(2, 4, 1), 0xDE},
          {{3, 0}, importedCell(2, 4, 1), 0xDF},
          {{4, 0}, importedCell(0, 4, 1), 'A'},
          {{5, 0}, importedCell(0, 4, 1), 'z'},
          {{6, 0}, importedCell(0, 4, 1), 0x01},
          {{7, 0}, importedCell(0, 4, 1), 0x09},
          {{8, 0}, importedCell(3, 4, 1)},
          {{9, 0}, importedCell(0, 4, 1)},
          {{10, 0}, importedCell(0, 4, 1)},
          {{11, 0}, importedCell(0, 4, 1)},
          {{12, 0}, importedCell(2, 4, 1), 0xDF}},
         "art.ans: 9 cells kept as they are (half blocks 5, other characters 4)\n"},
        {"a character written over another counts as what it is at the end",
         bytesOf("A\xDC" + kEsc + "[D" + light + kEsc + "[1;1H\xDC"),
         {{{0, 0}, importedCell(2, 0, 7), 0xDC}, {{1, 0}, importedCell(1, 0, 7)}},
         "art.ans: 1 cell kept as it is (half blocks 1)\n"},
        {"a character the grid shows, written over a kept one in the export's records, clears it",
         bytesOf("\xDCx" + kEsc + "[1;1H" + whiteOnBlackRecords(dark + " ") + "\xC4"),
         {{{0, 0}, importedCell(3, 0, 7)},
          {{1, 0}, importedCell(0, 0, 7)},
          {{2, 0}, importedCell(0, 0, 7), 0xC4}},
         "art.ans: 1 cell kept as it is (other characters 1)\n"},
        {"other characters are kept in every row they reach, in the export's records too",
         bytesOf(whiteOnBlackRecords(std::string("A") + std::string(79, '\xB0') + "\xDC") +
                 "\n\n\n\nz"),
         {{{0, 0}, importedCell(0, 0, 7), 'A'},
          {{0, 1}, importedCell(2, 0, 7), 0xDC},
          {{0, 5}, importedCell(0, 0, 7), 'z'}},
         "art.ans: 3 cells kept as they are (half blocks 1, other characters 2)\n"},
        {"other characters erased before the end are not kept",
         bytesOf("A\xDC\n\xDCz\n\xDF" + kEsc + "[1;1H" + kEsc + "[K" + kEsc + "[2;1H" + kEsc +
                 "[2K"),
         {{{1, 0}, Cell{}},
          {{0, 1}, Cell{}},
          {{1, 1}, Cell{}},
          {{0, 2}, importedCell(2, 0, 7), 0xDF}},
         "art.ans: 1 cell kept as it is (half blocks 1)\n"},
        {"erases of parts of lines clear the kept characters of the cells they erase only",
         bytesOf(kEsc + "[44m" + "\xC9\xCD\xCD\xBB\r\n\xBA\xDC\xDF\xBA\r\n\xC8\xCD\xCD\xBC" + kEsc +
                 "[1;3H" + kEsc + "[K" + kEsc + "[2;2H" + kEsc + "[1K" + kEsc + "[3;2H" + kEsc +
                 "[J"),
         {{{0, 0}, importedCell(0, 4, 7), 0xC9},
          {{1, 0}, importedCell(0, 4, 7), 0xCD},
          {{2, 0}, importedCell(0, 4, 4)},
          {{3, 0}, importedCell(0, 4, 4)},
          {{0, 1}, importedCell(0, 4, 4)},
          {{1, 1}, importedCell(0, 4, 4)},
          {{2, 1}, importedCell(2, 4, 7), 0xDF},
          {{3, 1}, importedCell(0, 4, 7), 0xBA},
          {{0, 2}, importedCell(0, 4, 7), 0xC8},
          {{1, 2}, importedCell(0, 4, 4)},
          {{3, 2}, importedCell(0, 4, 4)}},
         "art.ans: 5 cells kept as they are (half blocks 1, other characters 4)\n"},
        {"erases of many rows clear the kept characters of every row they cover",
         bytesOf(std::string("a\xDC\r\nb\xDC\r\nc\xDC\r\nd\xDC\r\ne\xDC\r\n") + kEsc + "[2;1H" +
                 kEsc + "[J" + kEsc + "[4;1H" + dark + kEsc + "[5;2H" + kEsc + "[1J" + "\xDE" +
                 kEsc + "[7;1H" + "\xDD"),
         {{{0, 0}, Cell{}},
          {{1, 0}, Cell{}},
          {{1, 1}, Cell{}},
          {{1, 2}, Cell{}},
          {{0, 3}, Cell{}},
          {{1, 3}, Cell{}},
          {{0, 4}, Cell{}},
          {{1, 4}, importedCell(2, 0, 7), 0xDE},
          {{0, 6}, importedCell(2, 0, 7), 0xDD}},
         "art.ans: 2 cells kept as they are (half blocks 2)\n"},
        {"a row erased whole keeps what is written into it afterwards",
         bytesOf(std::string("a\xDC\r\nb\xDC\r\n") + kEsc + "[1;1H" + kEsc + "[2K" + kEsc +
                 "[2C\xFE" + kEsc + "[1K" + kEsc + "[2;1H" + kEsc + "[2K" + kEsc + "[3C\xFE"),
         {{{0, 0}, Cell{}},
          {{1, 0}, Cell{}},
          {{2, 0}, Cell{}},
          {{0, 1}, Cell{}},
          {{1, 1}, Cell{}},
          {{3, 1}, importedCell(0, 0, 7), 0xFE}},
         "art.ans: 1 cell kept as it is (other characters 1)\n"},
        {"counts are written with their thousands set apart",
         bytesOf(std::string(1010, '\xDC') + std::string(194, 'x')),
         {{{49, 12}, importedCell(2, 0, 7), 0xDC},
          {{50, 12}, importedCell(0, 0, 7), 'x'},
          {{3, 15}, importedCell(0, 0, 7), 'x'},
          {{4, 15}, Cell{}}},
         "art.ans: 1,204 cells kept as they are (half blocks 1,010, other characters 194)\n"},
        {"every shown cell may be kept, and characters past the grid are left out",
         bytesOf(std::string(80 * 1000, '\x03') + "\xDC\xDC"),
         {{{79, 999}, importedCell(0, 0, 7), 0x03}},
         "art.ans: 80,000 cells kept as they are (other characters 80,000)\n"
         "art.ans: row 1001 was left out (the grid has 1000)\n"},
        {"rows past 1000 are left out",
         bytesOf(std::string(999, '\n') + dark + "\n\nA\nB"),
         {{{0, 999}, importedCell(3, 0, 7)}},
         "art.ans: rows 1001 to 1003 were left out (the grid has 1000)\n"},
        {"the text ends at 0x1A",
         bytesOf(light + "\x1A" + dark + kEsc + "[2J"),
         {{{0, 0}, importedCell(1, 0, 7)}, {{1, 0}, Cell{}}}},
        {"cut-off and broken sequences read no further and stop nothing",
         bytesOf(kEsc + "[31" + "\r" + dark + kEsc + "[1;" + std::string(40, '9') + ";32m" + dark +
                 kEsc + "[0" + std::string(20 * 2, ';') + ";34m" + kEsc + "[1m" + dark + kEsc +
                 kEsc + "[32" + dark + kEsc + "[3"),
         {{{0, 0}, importedCell(3, 0, 7)},
          {{1, 0}, importedCell(3, 0, 10)},
          {{2, 0}, importedCell(3, 0, 15)},
          {{3, 0}, importedCell(3, 0, 15)},
          {{4, 0}, Cell{}}}},
    };
}

// A grid whose every cell holds something, and keeps a character, so that a cell the import
// fails to start over shows.
std::unique_ptr<CellGrid> usedGrid() {
    // The values are ones that no case expects, so a leftover cell or character cannot pass for a
    // right result.
    auto grid = makeCellGrid();
    for (Cell& cell : grid->cells) cell = {9, 0x1111, 0x2222, 0x3333, 0x4444};
    // 0xC5 is a character that needs keeping, so one that survives an import also upsets the
    // counts.
    grid->kept.fill(0xC5);
    return grid;
}

// The kept cells the grid holds by kind, each a character that needs keeping.
struct KeptCount {
    std::int32_t halfBlocks = 0;
    std::int32_t other = 0;
    std::int32_t needless = 0;  // characters the grid expresses itself, never kept
};
// Counts from the grid itself, independently of the import's own counters, so the two can be held
// against each other. 0 means no character is kept and is passed over.
KeptCount keptInGrid(const CellGrid& grid) {
    KeptCount count;
    for (const std::uint8_t character : grid.kept) {
        if (character == 0) continue;
        // Adds one for a character that should have been turned into a level alone. The test
        // demands that this stays 0.
        count.needless += !needsKeeping(character);
        (character >= 0xDC && character <= 0xDF ? count.halfBlocks : count.other) += 1;
    }
    return count;
}

// Runs each case on a used grid, so a cell expected to be blank proves that the import cleared it
// and did not merely leave it alone.
TEST(AnsiImport, ReadsTheConventionsOfTheScenesEditors) {
    for (const ArtCase& art : artCases()) {
        auto grid = usedGrid();
        const AnsiImport read = importAnsi(art.art, "art.ans", *grid);
        for (const Expected& expected : art.cells) {
            EXPECT_EQ(grid->at(expected.at), expected.cell)
                << art.what << ": cell " << expected.at.column << "," << expected.at.row;
            EXPECT_EQ(grid->keptAt(expected.at), expected.kept)
                << art.what << ": cell " << expected.at.column << "," << expected.at.row;
        }
        EXPECT_EQ(read.warnings, art.warnings) << art.what;
        // The import's counters have to follow characters that are later overwritten or erased. In
        // "A\xDC" with the second cell then written over by a light shade and the first by 0xDC,
        // the count ends at one half block and no others.
        const KeptCount kept = keptInGrid(*grid);
        EXPECT_EQ(kept.halfBlocks, read.keptHalfBlocks) << art.what;
        EXPECT_EQ(kept.other, read.keptOther) << art.what;
        EXPECT_EQ(kept.needless, 0) << art.what;
    }
}

// Each of the 256 characters, written by the general reader and in an export's record, in bold
// yellow on blue: the grid cell is the import's reading of it, and the cell keeps exactly the
// characters the grid cannot express. The controls (line ends, ESC, SUB) are no characters of
// a cell.
TEST(AnsiImport, KeepsEveryCharacterTheGridCannotExpress) {
    // One grid serves all the imports. Each must start it over, or a character kept in the round
    // before would show up in the next.
    auto grid = makeCellGrid();
    for (int character = 0; character < 256; ++character) {
        const auto byte = static_cast<std::uint8_t>(character);
        // These four act on the text or end it, so they would put no character into a cell and
        // shift the positions checked below.
        if (byte == '\r' || byte == '\n' || byte == 0x1B || byte == 0x1A) continue;
        const std::string text(1, static_cast<char>(byte));
        ShadeLevel level = 0;
        // 0xB0, 0xB1 and 0xB2 become levels 1, 2 and 3, because 0xAF is one below the light shade.
        if (byte >= 0xB0 && byte <= 0xB2) level = byte - 0xAF;
        // A half block has no level of its own. It is shown as a medium shade, a mix of both
        // colours, while the character itself is kept beside it.
        if (byte >= 0xDC && byte <= 0xDF) level = 2;
        if (byte == 0xDB) level = 4;
        const Cell expected = importedCell(level, 4, 11);
        // For characters the grid can express the cell must hold 0, even though the character was
        // written there.
        const std::uint8_t kept = needsKeeping(byte) ? byte : 0;
        for (const std::string& art :
             {kEsc + "[1;33;44m" + text + text,
              kEsc + "[0; ;1;44;33m" + text + kEsc + "[0; ;1;44;33m" + text}) {
            // The character is written twice to show that the first moves the cursor by exactly
            // one column and that the second reads the same. The length in the failure message
            // tells the spellings apart: 12 bytes for the general one and 30 for the records.
            const AnsiImport read = importAnsi(bytesOf(art), "art.ans", *grid);
            for (const CellPosition at : {CellPosition{0, 0}, CellPosition{1, 0}}) {
                EXPECT_EQ(grid->at(at), expected)
                    << "character " << character << " in " << art.size();
                EXPECT_EQ(grid->keptAt(at), kept) << "character " << character;
            }
            // Both copies count, so the total is 2 or 0. The import's counters and a count over
            // the grid have to agree on it.
            EXPECT_EQ(read.keptHalfBlocks + read.keptOther, kept != 0 ? 2 : 0) << character;
            EXPECT_EQ(keptCellCount(*grid), kept != 0 ? 2 : 0) << character;
        }
    }
}

// Covers three uses of the record: a width above the grid's, the iCE flag on, off and absent, and
// a width below the grid's.
TEST(AnsiImport, SauceGivesTheWidthAndWhetherBlinkIsBright) {
    // The wide line adds up to 100 characters: 79 blanks, the full block in column 79, 9 blanks,
    // the half block in column 89, 9 blanks and the light shade in column 99.
    const std::string light = "\xB0", full = "\xDB";
    // 100 columns: each line is full and wraps at 100, so column 81-100 are left out. The text
    // ends at 0x1A; what stands between it and the record's comments is not read.
    // A half block past column 80 is left out with its column, not kept.
    const std::string wideLine = kEsc + "[5;44;33m" + std::string(79, ' ') + full +
                                 std::string(9, ' ') + "\xDC" + std::string(9, ' ') + light;
    Bytes wide = sauceAfter(bytesOf(wideLine + wideLine), 100, true, {"drawn by hand", "x"});
    // Counting back from the end, 128 bytes are the record, 128 the two comment lines and 5 the
    // word COMNT. The inserted ESC[2J thus lands right after the 0x1A, and would wipe the whole
    // picture if it were read.
    wide.insert(wide.end() - 128 - 5 - 128, {0x1B, '[', '2', 'J'});
    auto grid = usedGrid();
    AnsiImport read = importAnsi(wide, "wide.ans", *grid);
    EXPECT_EQ(grid->at({79, 0}), importedCell(4, 12, 3));
    // The second line starts at row 1 only if the first wrapped at 100. Wrapping at 80 would put
    // the rest of the first line here.
    EXPECT_EQ(grid->at({0, 1}), importedCell(0, 12, 3));
    EXPECT_EQ(grid->at({79, 1}), importedCell(4, 12, 3));
    EXPECT_EQ(grid->at({0, 2}), Cell{});
    // The used grid came with a character kept in each cell, so 0 also shows that those were
    // cleared.
    EXPECT_EQ(keptCellCount(*grid), 0);
    // The message counts columns from 1, so columns 80 to 99 of the code are called 81 to 100.
    EXPECT_EQ(read.warnings, "wide.ans: columns 81 to 100 were left out (the grid has 80)\n");

    // iCE colours off: blink is a blinking dark background; bright colours stay bright.
    const Bytes art = bytesOf(kEsc + "[5;44;33m" + light + kEsc + "[0;1;104m" + light);
    // The same bytes are read under different records, so a difference in the result comes from
    // the flag. With it off, 5;44 stays colour 4. The second cell gets its bright background 12
    // from 104, which does not depend on blink.
    grid = makeCellGrid();
    read = importAnsi(sauceAfter(art, 80, false), "dark.ans", *grid);
    EXPECT_EQ(grid->at({0, 0}), importedCell(1, 4, 3));
    EXPECT_EQ(grid->at({1, 0}), importedCell(1, 12, 15));
    EXPECT_EQ(read.warnings, "");
    // Without a record, and with one that says iCE: bright.
    for (const Bytes& bright : {art, sauceAfter(art, 0, true)}) {
        grid = makeCellGrid();
        importAnsi(bright, "bright.ans", *grid);
        EXPECT_EQ(grid->at({0, 0}), importedCell(1, 12, 3));
    }

    // A record says 40 columns: lines wrap there, and the rest of the grid's row stays blank.
    for (const Bytes& narrow :
         {bytesOf(std::string(40, ' ') + light), encodeAnsi(*makeCellGrid())}) {
        // The length of 41 bytes picks out the text input, because the other is an export of
        // 80,000 records.
        const bool text = narrow.size() == 41;
        grid = usedGrid();
        importAnsi(sauceAfter(narrow, 40, true), "narrow.ans", *grid);
        EXPECT_EQ(grid->at({0, 1}), text ? importedCell(1, 0, 7) : Cell{});
        // Column 39 was written with a blank and keeps its foreground 7, while column 40 was never
        // reached and equals a new cell. This shows exactly where the line ended.
        EXPECT_EQ(grid->at({39, 0}), text ? importedCell(0, 0, 7) : Cell{});
        EXPECT_EQ(grid->at({40, 0}), Cell{});
        EXPECT_EQ(grid->at({79, 1}), Cell{});
        EXPECT_EQ(grid->at({80, 1}), Cell{});
    }
}

// The art and the same art written longhand (the general reader's way in), imported and compared
// whole. The grids are kept from call to call: thousands of inputs are read.
void expectSameAsLonghand(const Bytes& art, const Bytes& longhandArt, const std::string& what) {
    // Two separate grids are needed, as both results must exist at once to be compared. Being
    // static, they still hold the previous result at the next call, so the import has to clear
    // whatever the last input left.
    static const std::unique_ptr<CellGrid> shortcut = makeCellGrid();
    static const std::unique_ptr<CellGrid> general = makeCellGrid();
    const AnsiImport read = importAnsi(art, "art.ans", *shortcut);
    const AnsiImport expected = importAnsi(longhandArt, "art.ans", *general);
    // Compares the cells byte for byte, which also covers those outside the part that is shown. On
    // failure only the description is printed.
    EXPECT_EQ(std::memcmp(shortcut->cells.data(), general->cells.data(), sizeof shortcut->cells), 0)
        << what;
    EXPECT_TRUE(shortcut->kept == general->kept) << what;
    // What the import reports must agree as well as the picture: a shortcut could fill the cells
    // rightly and still miscount the kept characters or how far the text reached.
    EXPECT_EQ(read.warnings, expected.warnings) << what;
    EXPECT_EQ(read.keptHalfBlocks, expected.keptHalfBlocks) << what;
    EXPECT_EQ(read.keptOther, expected.keptOther) << what;
    EXPECT_EQ(read.lastColumn, expected.lastColumn) << what;
    EXPECT_EQ(read.lastRow, expected.lastRow) << what;
}

// The reader's shortcut for the export's records must read them, and whatever it must not take
// (a record with a byte of another meaning), exactly as the general reader reads the same bytes
// written longhand. A byte changed at place 3 or later keeps the longhand's meaning the same;
// one at places 0-2 makes the record no sequence at all, which the shortcut never takes.
TEST(AnsiImport, ExportRecordsReadAsTheGeneralReaderReadsThemLonghand) {
    const Palette palette = buildPalette();
    std::mt19937 random(286);
    const ShadeLevel damaged[] = {12, 13, 14, 15, 16, 19, 1000, -1, -4, INT_MIN, INT_MAX};
    // Without damage the first test in each condition stops the random draw after it, so painted
    // and damaged grids use up different amounts of the generator's output. Adding or moving a
    // draw changes all the inputs that follow it.
    auto randomGrid = [&](bool damage) {
        auto grid = makeCellGrid();
        for (Cell& cell : grid->cells) {
            cell.level = damage && random() % 3 == 0 ? damaged[random() % std::size(damaged)]
                                                     : static_cast<ShadeLevel>(random() % 12);
            for (std::int32_t* colour : {&cell.c1, &cell.c2, &cell.c3, &cell.c4}) {
                *colour = damage && random() % 4 == 0
                              ? static_cast<std::int32_t>(random())
                              : static_cast<std::int32_t>(palette[random() % 16]);
            }
        }
        return grid;
    };

    // Whole exports, painted and damaged, with records for 80, 40 and 100 columns and with iCE
    // colours on and off.
    for (const bool damage : {false, true}) {
        // The export is made once and read under six records. At width 40 a row of 80 records
        // wraps in the middle, and at 100 the rows run on past column 80, so the shortcut meets
        // row ends that do not fit the export's own rows.
        const Bytes exported = encodeAnsi(*randomGrid(damage));
        const Bytes written = longhand(exported);
        const std::string what = damage ? "damaged grid" : "painted grid";
        for (const int width : {80, 40, 100}) {
            for (const bool ice : {true, false}) {
                expectSameAsLonghand(
                    sauceAfter(exported, width, ice), sauceAfter(written, width, ice),
                    what + " at width " + std::to_string(width) + (ice ? ", iCE" : ", no iCE"));
            }
        }
    }

    // Three rows of records with one byte changed: in records at the rows' ends and the text's
    // end (which the shortcut leaves to the general reader), at every place from 3 on, to bytes
    // of every meaning there; and in one record to every byte. Characters before the records
    // start them within the row.
    const Bytes exported = encodeAnsi(*randomGrid(true));
    // Three rows are 240 records. That is enough to have a row with another before and after it,
    // and short enough to be read thousands of times.
    const Bytes rows(exported.begin(), exported.begin() + 3 * kShownColumns * kAnsiRecordSize);
    // 0 and 1 start the text, 78 to 81 surround the end of the first row, 159 ends the second, and
    // 238 and 239 end the text. 40 stands in the middle of a row, away from the edges.
    const int records[] = {0, 1, 40, 78, 79, 80, 81, 159, 238, 239};
    const std::vector<std::uint8_t> changes = {0x00, 0x1A, 0x1B, '\n', '\r', ' ',  '!',  '/',
                                               '0',  '1',  '5',  '7',  '8',  '9',  ':',  ';',
                                               '?',  '[',  'm',  0xB2, 0xDB, 0xDC, 0xFF, 'A'};
    std::vector<std::uint8_t> everyByte(256);
    // Fills the vector with 0 to 255 in order, each byte value once.
    std::iota(everyByte.begin(), everyByte.end(), 0);
    // Builds both spellings from the same changed rows, so they differ only by the added zeros.
    // The change comes before the call to longhand, which goes by position and so keeps the
    // changed byte in its slot.
    auto changeOne = [&](std::size_t lead, int record, std::size_t place, std::uint8_t change) {
        Bytes changed = rows;
        std::uint8_t& byte = changed[record * kAnsiRecordSize + place];
        // A change to the value already there would only read the unchanged rows again.
        if (byte == change) return;
        byte = change;
        // The leading characters go into both inputs as they are. They must stay out of the call
        // to longhand, which would take them for part of the first record.
        Bytes art(lead, 0xB0);
        Bytes written = art;
        art.insert(art.end(), changed.begin(), changed.end());
        const Bytes longhandRows = longhand(changed);
        written.insert(written.end(), longhandRows.begin(), longhandRows.end());
        expectSameAsLonghand(art, written,
                             "record " + std::to_string(record) + " byte " + std::to_string(place) +
                                 " made " + std::to_string(change) + " after " +
                                 std::to_string(lead) + " characters");
    };
    // Places 3 to 14 cover the rest of the record, from the first semicolon to the character
    // itself at place 14.
    for (std::size_t place = 3; place < kAnsiRecordSize; ++place) {
        // With three characters in front, each record moves three columns on, so a row now ends
        // after record 76 and not after record 79.
        for (const std::size_t lead : {0, 3}) {
            for (const int record : records) {
                for (const std::uint8_t change : changes) changeOne(lead, record, place, change);
            }
        }
        // All 256 values are tried on record 10 alone, well inside a row, where no row end
        // interferes. Doing so for each of the chosen records would multiply the running time.
        for (const std::uint8_t change : everyByte) changeOne(0, 10, place, change);
    }

    // Rows of records with a few bytes from place 3 on made random.
    for (int input = 0; input < 300; ++input) {
        Bytes art = rows;
        // One to four changes are made. Two may hit the same place or set the value it already
        // had, so an input can hold fewer real changes.
        for (int change = 1 + random() % 4; change > 0; --change) {
            const std::size_t record = random() % (art.size() / kAnsiRecordSize);
            // Starts at 3 for the same reason as above: in the first three bytes a change would
            // break the sequence, and the longhand would no longer mean the same.
            const std::size_t place = 3 + random() % (kAnsiRecordSize - 3);
            art[record * kAnsiRecordSize + place] = static_cast<std::uint8_t>(random());
        }
        expectSameAsLonghand(art, longhand(art), "random changes " + std::to_string(input));
    }
}

// Art as ANSI editors write it: its export writes every kept cell as its own character, and
// reads back to the same kept characters and the same export byte for byte.
TEST(AnsiImport, EditorsArtExportsWithItsCharactersAndReadsBackTheSame) {
    for (const testing::ArtPiece& piece : testing::artPieces()) {
        auto grid = makeCellGrid();
        const AnsiImport read = importAnsi(piece.bytes, piece.name, *grid);
        // A piece with nothing to keep would make the checks below pass without testing anything.
        // ASSERT ends the test here, so the pieces after it are not read.
        ASSERT_GT(read.keptHalfBlocks + read.keptOther, 0) << piece.name;
        const Bytes exported = encodeAnsi(*grid);
        int written = 0;
        // The kept characters and the export's records run in the same order, row by row, so one
        // index serves both. Byte 14 of a record is its character: cell 2 has its character at 2 *
        // 15 + 14 = 44.
        for (std::size_t at = 0; at < grid->kept.size(); ++at) {
            if (grid->kept[at] != 0 && exported[at * kAnsiRecordSize + 14] == grid->kept[at]) {
                ++written;
            }
        }
        // Each kept character must have been found at its own cell. A smaller number means that
        // the export wrote something else there, such as a shade.
        EXPECT_EQ(written, read.keptHalfBlocks + read.keptOther) << piece.name;

        auto again = makeCellGrid();
        const AnsiImport readAgain = importAnsi(exported, piece.name, *again);
        EXPECT_TRUE(again->kept == grid->kept) << piece.name;
        // The counts in the warnings have to come back too. An export fits the grid, so a piece
        // that loses rows or columns on the first import would fail here: the second has nothing
        // to leave out.
        EXPECT_EQ(readAgain.warnings, read.warnings) << piece.name;
        EXPECT_TRUE(encodeAnsi(*again) == exported) << piece.name;
    }
}

TEST(AnsiImport, TellsAnsiArtFromProjects) {
    const Bytes exported = encodeAnsi(*makeCellGrid());
    Bytes exportedWithSauce = exportWithSauce(*makeCellGrid());
    // Holds no escape sequence at all, so only the record at its end can tell that it is art.
    Bytes recordOnly = sauceAfter(bytesOf("plain text art"), 80, true);
    Bytes late(5000, 'x');
    late.insert(late.end(), {0x1B, '['});
    // 4,094 characters put ESC and [ at bytes 4094 and 4095, the last two of the first 4,096. This
    // fixes the limit from the inside, as the input before it does from the outside.
    Bytes edge(4094, 'x');
    edge.insert(edge.end(), {0x1B, '['});
    Bytes project = encodeProject(*makeCellGrid());
    Bytes projectWithEscape = project;
    // Overwriting two bytes leaves the size as it was. The answer must then come from the size,
    // although the file now starts just as ANSI art does.
    projectWithEscape[0] = 0x1B;
    projectWithEscape[1] = '[';

    // The bytes are held by reference, so the vectors above must outlive the table.
    struct Case {
        const char* what;
        const Bytes& bytes;
        bool ansi;
    };
    const Case cases[] = {
        {"an export", exported, true},
        {"an export with SAUCE", exportedWithSauce, true},
        {"text with a SAUCE record", recordOnly, true},
        {"ESC [ at the end of the first 4 KiB", edge, true},
        {"ESC [ only after 4 KiB", late, false},
        {"a project", project, false},
        {"a project's size, whatever it holds", projectWithEscape, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(looksLikeAnsiArt(InputStart{c.bytes, false}), c.ansi) << c.what;
    }
    // The end is looked at only when the whole file was read.
    EXPECT_FALSE(
        looksLikeAnsiArt(InputStart{Bytes(recordOnly.begin(), recordOnly.begin() + 10), true}));
    // An empty start has neither a sequence nor a record, and must be answered with false without
    // reading past its end.
    EXPECT_FALSE(looksLikeAnsiArt(InputStart{}));
}

TEST(Sauce, RecordCountsTheRowsWritten) {
    // Passes the number of rows, 12, which the record must turn into both a file size and a row
    // count.
    const Bytes trailer = sauceTrailer({}, {2026, 1, 1}, 12);
    // The trailer begins with 0x1A, so each field stands one byte later than in the record: the
    // size is at 90 there and at 91 here. It has four bytes, lowest first: 12 * 80 * 15 = 14,400 =
    // 0x3840.
    EXPECT_EQ(std::vector<int>(trailer.begin() + 91, trailer.begin() + 95),
              (std::vector<int>{0x40, 0x38, 0x00, 0x00}));  // 14,400 bytes: 12 rows of 80
    // The row count takes two bytes, low byte first, right after the width. A full grid of 1000
    // rows would need both: 0xE8 and 0x03.
    EXPECT_EQ(trailer[99], 12);
    EXPECT_EQ(trailer[100], 0);
}

}  // namespace
}  // namespace telvar
