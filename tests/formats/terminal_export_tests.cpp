// The export for terminals, read back through a real terminal emulator (libvterm): every cell's
// character and colours must be those the exact export gives the cell, a kept character's
// Unicode character where the cell keeps one.
#include <gtest/gtest.h>
#include <vterm.h>

#include <climits>
#include <memory>
#include <random>
#include <string>

#include "formats/ansi_export.h"
#include "formats/terminal_export.h"
#include "render/cp437_font.h"

namespace telvar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What a cell shows: its character and the ANSI indices 0-15 of its colours.
struct Shown {
    char32_t character = 0;
    int background = 0;
    int foreground = 0;
    friend bool operator==(const Shown&, const Shown&) = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << "U+" << std::hex << static_cast<std::uint32_t>(shown.character) << std::dec
               << " on " << shown.background << " in " << shown.foreground;
}

// The cell as the exact export writes it: ESC [ 0 ; P2 ; P3 ; 4 b ; 3 f m and the character,
// which the terminal shows as its Unicode character; a kept character in place of the shade.
Shown exportedCell(const CellGrid& grid, const Bytes& exported, int column, int row) {
    const std::uint8_t* record =
        &exported[static_cast<std::size_t>(row * kShownColumns + column) * kAnsiRecordSize];
    const bool brightBackground = record[4] != ' ';  // "0" "5" or "5" "1"
    const bool brightForeground = record[6] == '1';
    const std::uint8_t kept = grid.keptAt({column, row});
    return {kCp437Unicode[kept != 0 ? kept : record[14]],
            (record[9] - '0') + (brightBackground ? 8 : 0),
            (record[12] - '0') + (brightForeground ? 8 : 0)};
}

// Kept characters of every kind in about a quarter of the rows, a cell in three of those kept.
void keepSome(CellGrid& grid, std::mt19937& random) {
    for (int row = 0; row < kShownRows; ++row) {
        if (random() % 4 != 0) continue;
        for (int column = 0; column < kShownColumns; ++column) {
            const auto character = static_cast<std::uint8_t>(random());
            if (random() % 3 == 0 && needsKeeping(character)) {
                grid.kept[CellGrid::keptIndex({column, row})] = character;
            }
        }
    }
}

// A terminal of 80 columns and one row more than the text has lines, so that nothing scrolls.
class Terminal {
  public:
    explicit Terminal(int rows) : rows_(rows), terminal_(vterm_new(rows + 1, kShownColumns)) {
        vterm_set_utf8(terminal_.get(), 1);
        screen_ = vterm_obtain_screen(terminal_.get());
        vterm_screen_reset(screen_, 1);
    }

    // The text as a terminal gets it from the tty, which sends each line feed as CR LF.
    void show(const Bytes& text) {
        std::string sent;
        for (const std::uint8_t byte : text) {
            if (byte == '\n') sent.push_back('\r');
            sent.push_back(static_cast<char>(byte));
        }
        vterm_input_write(terminal_.get(), sent.data(), sent.size());
    }

    Shown cell(int column, int row, bool& plain) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        plain = cell.attrs.bold == 0 && cell.attrs.blink == 0 && cell.attrs.reverse == 0 &&
                VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg);
        return {cell.chars[0], cell.bg.indexed.idx, cell.fg.indexed.idx};
    }

    // The cursor after the text: at the start of the line after the last row.
    VTermPos cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(terminal_.get()), &position);
        return position;
    }

  private:
    struct Free {
        void operator()(VTerm* terminal) const { vterm_free(terminal); }
    };
    int rows_;
    std::unique_ptr<VTerm, Free> terminal_;
    VTermScreen* screen_ = nullptr;
};

// Every cell of the first rows on the terminal is the one the exact export writes, with no
// bold, blink or reverse, and each row's colour sequences stand only where colours change.
void expectTerminalShowsTheExport(const CellGrid& grid, int rows, const std::string& what) {
    const Bytes text = encodeTerminalText(grid, rows);
    const Bytes exported = encodeAnsi(grid);
    Terminal terminal(rows);
    terminal.show(text);
    int mismatches = 0;
    std::size_t expectedSequences = 0;
    for (int row = 0; row < rows; ++row) {
        Shown before{0, -1, -1};
        for (int column = 0; column < kShownColumns; ++column) {
            const Shown expected = exportedCell(grid, exported, column, row);
            bool plain = false;
            const Shown shown = terminal.cell(column, row, plain);
            if ((shown != expected || !plain) && ++mismatches <= 5) {
                ADD_FAILURE() << what << ": cell " << column << "," << row << " shows " << shown
                              << (plain ? "" : " with attributes or direct colours")
                              << ", the export writes " << expected;
            }
            if (expected.background != before.background ||
                expected.foreground != before.foreground) {
                ++expectedSequences;
            }
            before = expected;
        }
        ++expectedSequences;  // the row's closing reset
    }
    EXPECT_EQ(mismatches, 0) << what;
    EXPECT_EQ(terminal.cursor().row, rows) << what;
    EXPECT_EQ(terminal.cursor().col, 0) << what;
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), 0x1B)),
              expectedSequences)
        << what;
}

TEST(TerminalExport, ATerminalShowsEveryCellAsTheExportWritesIt) {
    const Palette palette = buildPalette();
    std::mt19937 random(1979);
    auto paletteColour = [&] { return static_cast<std::int32_t>(palette[random() % 16]); };

    // Painted: ramps kept in runs, so that many cells share the colours of the cell before.
    auto painted = makeCellGrid();
    Ramp ramp{};
    for (Cell& cell : painted->cells) {
        if (random() % 16 == 0) {
            for (Colour& colour : ramp) colour = static_cast<Colour>(paletteColour());
        }
        cell = makeCell(static_cast<ShadeLevel>(random() % kLevelCount), ramp);
    }
    expectTerminalShowsTheExport(*painted, kShownRows, "painted grid");
    keepSome(*painted, random);
    expectTerminalShowsTheExport(*painted, kShownRows, "painted grid, kept characters");

    // Damaged: any level, colours outside the palette (bright white, as the export writes them).
    const ShadeLevel levels[] = {0, 3, 4, 11, 12, 15, 16, 99, -1, -6, INT_MIN, INT_MAX};
    auto damaged = makeCellGrid();
    for (Cell& cell : damaged->cells) {
        cell.level = levels[random() % std::size(levels)];
        for (std::int32_t* colour : {&cell.c1, &cell.c2, &cell.c3, &cell.c4}) {
            *colour = random() % 5 == 0 ? static_cast<std::int32_t>(random()) : paletteColour();
        }
    }
    damaged->at({0, 0}).level = -1;  // before any pair: black on black
    keepSome(*damaged, random);
    expectTerminalShowsTheExport(*damaged, kShownRows, "damaged grid, kept characters");

    // Every pair of colours, each in every shade.
    auto pairs = makeCellGrid();
    for (int i = 0; i < kColourCount * kColourCount * 4; ++i) {
        pairs->at({i % kShownColumns, i / kShownColumns}) =
            makeCell(i % 4, {palette[(i / 4) % 16], palette[i / 64], 0, 0});
    }
    expectTerminalShowsTheExport(*pairs, 13, "every pair, 13 rows");

    // Every character a cell can keep, in row 0 (and on into row 1), in dark grey on blue.
    auto everyCharacter = makeCellGrid();
    int at = 0;
    for (int byte = 0; byte < 256; ++byte) {
        if (!needsKeeping(static_cast<std::uint8_t>(byte))) continue;
        const CellPosition position{at % kShownColumns, at / kShownColumns};
        everyCharacter->at(position) = makeCell(0, {palette[1], palette[8], 0, 0});
        everyCharacter->kept[CellGrid::keptIndex(position)] = static_cast<std::uint8_t>(byte);
        ++at;
    }
    expectTerminalShowsTheExport(*everyCharacter, 4, "every kept character, 4 rows");
}

TEST(TerminalExport, SequencesAreFullAndRowsEndInAResetAndALineFeed) {
    auto grid = makeCellGrid();
    grid->at({0, 0}) = makeCell(7, {0, 0x575757, 0xFFFFFF, 0});   // dark grey under white
    grid->at({1, 0}) = makeCell(6, {0, 0x575757, 0xFFFFFF, 0});   // the same colours
    grid->at({2, 0}) = makeCell(1, {0xAB0000, 0x0000AB, 0, 0});   // red on blue, light
    grid->at({79, 0}) = makeCell(0, {0x123456, 0xAB0000, 0, 0});  // outside the palette
    const Bytes text = encodeTerminalText(*grid, 2);
    const std::string expected =
        "\x1B[100;97m\xE2\x96\x93\xE2\x96\x92\x1B[44;31m\xE2\x96\x91\x1B[40;30m" +
        std::string(76, ' ') + "\x1B[107;34m \x1B[0m\n\x1B[40;30m" + std::string(80, ' ') +
        "\x1B[0m\n";
    EXPECT_EQ(std::string(text.begin(), text.end()), expected);
}

TEST(TerminalExport, KeptCharactersAreWrittenAsTheirUnicodeCharactersInTheirLook) {
    auto grid = makeCellGrid();
    const Ramp ramp{0x0000AB, 0x57FFFF, 0, 0};  // yellow on red
    const std::pair<CellPosition, std::uint8_t> kept[] = {
        {{0, 0}, 0xDF}, {{1, 0}, 0xC9}, {{2, 0}, 'A'}, {{3, 0}, 0xDC}, {{4, 0}, 0x01}};
    for (const auto& [at, character] : kept) {
        grid->at(at) = makeCell(1, ramp);
        grid->kept[CellGrid::keptIndex(at)] = character;
    }
    grid->at({3, 0}).level = -5;                     // damaged: the colours of the cell before
    grid->kept[CellGrid::keptIndex({0, 1})] = 0x7F;  // on black
    const Bytes text = encodeTerminalText(*grid, 2);
    const std::string expected = "\x1B[41;93m\u2580\u2554A\u2584\u263A\x1B[40;30m" +
                                 std::string(75, ' ') + "\x1B[0m\n\x1B[40;30m\u2302" +
                                 std::string(79, ' ') + "\x1B[0m\n";
    EXPECT_EQ(std::string(text.begin(), text.end()), expected);
}

TEST(TerminalExport, UsedRowsEndAtTheLastRowThatShowsSomething) {
    struct Case {
        const char* what;
        CellPosition at;
        Cell cell;
        int rows;
        std::uint8_t kept = 0;
    };
    const Case cases[] = {
        {"a new grid", {0, 0}, Cell{}, 1},
        {"a shade in the first row", {5, 0}, Cell{1, 0, 0, 0, 0}, 1},
        {"the last cell of row 6", {79, 5}, Cell{0, 0, 0, 0, 0x575757}, 1},
        {"a coloured blank in row 6", {79, 5}, Cell{0, 0xAB0000, 0, 0, 0}, 6},
        {"a black shade in row 43", {3, 42}, Cell{3, 0, 0, 0, 0}, 43},
        {"a damaged level shows black", {3, 42}, Cell{16, 1, 2, 3, 4}, 1},
        {"the last row", {0, 999}, Cell{0, 0, 0xFFFFFF, 0, 0}, 1000},
        {"the stored column 80", {80, 500}, Cell{11, -1, -1, -1, -1}, 1},
        {"the stored row 1000", {7, 1000}, Cell{11, -1, -1, -1, -1}, 1},
        {"a kept character on black in row 43", {3, 42}, Cell{}, 43, 0xDF},
        {"a kept character on a damaged level", {79, 998}, Cell{16, 1, 2, 3, 4}, 999, 'A'},
        {"a kept character in the last row", {0, 999}, Cell{}, 1000, 0xC9},
    };
    for (const Case& c : cases) {
        auto grid = makeCellGrid();
        grid->at(c.at) = c.cell;
        if (c.kept != 0) grid->kept[CellGrid::keptIndex(c.at)] = c.kept;
        EXPECT_EQ(usedRows(*grid), c.rows) << c.what;
    }
    // A damaged level repeats the colours before it, which may show.
    auto grid = makeCellGrid();
    grid->at({79, 9}) = Cell{4, 0, 0xFFFFFF, 0, 0};
    grid->at({0, 10}) = Cell{-8, 0, 0, 0, 0};
    EXPECT_EQ(usedRows(*grid), 11);
}

}  // namespace
}  // namespace telvar
