// The converter's ANSI art commands end to end: import and its warnings, export of ANSI art
// refused, the export for terminals, and trimmed exports.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <random>
#include <sstream>

#include "base/little_endian.h"
#include "cli/convert.h"
#include "cli_program.h"
#include "formats/ansi_export.h"
#include "formats/ansi_import.h"
#include "formats/project_file.h"
#include "formats/terminal_export.h"
#include "support/art_pieces.h"
#include "support/temp_folder.h"

namespace telvar {
namespace {

namespace fs = std::filesystem;

using testing_support::readBytes;
using testing_support::writeBytes;
using Bytes = std::vector<std::uint8_t>;

// Every kind of cell a project holds: levels 0-11 in runs of ramps, damaged levels and
// colours outside the palette, and a few rows left unpainted at the end.
std::unique_ptr<CellGrid> mixedGrid(unsigned seed, int paintedRows) {
    // The same seed gives the same grid everywhere, as the standard fixes the output of mt19937.
    const Palette palette = buildPalette();
    std::mt19937 random(seed);
    auto grid = makeCellGrid();
    Ramp ramp{};
    // The ramp outlives the cell and the row: about one cell in eight draws a new one, and the
    // cells until then share it. Rows from paintedRows on stay as makeCellGrid left them.
    for (int row = 0; row < paintedRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            if (random() % 8 == 0) {
                // About one colour in ten is an arbitrary number instead of a palette entry.
                for (Colour& colour : ramp) {
                    colour =
                        random() % 10 == 0 ? static_cast<Colour>(random()) : palette[random() % 16];
                }
            }
            // About one level in ten is a random number cut to the type's width, so it may lie
            // beyond 11; the others are 0 to 11.
            const ShadeLevel level = random() % 10 == 0 ? static_cast<ShadeLevel>(random())
                                                        : static_cast<ShadeLevel>(random() % 12);
            grid->at({column, row}) = makeCell(level, ramp);
        }
    }
    return grid;
}

// Gives each test a project file on disk and the grid it was written from, so results of the
// commands can be compared with what the encoders make of grid_ directly. Running commands, the
// temporary folder and the captured error text come from the base class.
class ArtCommands : public testing::ConverterTest {
  protected:
    void SetUp() override {
        // Pinned, so that the tests do not depend on the day they run.
        today_ = SauceDate{2026, 3, 4};
        project_ = dir_ / "art.ast";
        // 300 painted rows out of 1000; the trimming test counts on this number.
        grid_ = mixedGrid(77, 300);
        ASSERT_TRUE(writeProject(Output::file(project_), *grid_).complete());
    }

    fs::path project_;
    std::unique_ptr<CellGrid> grid_;
};

// The comparison is between ANSI files and not between projects, because damaged levels and
// colours outside the palette need not come back from ANSI art as they were.
TEST_F(ArtCommands, ExportImportExportGivesTheSameFile) {
    ASSERT_EQ(run({"export", project_.string(), path("art.ans")}), kExitOk) << err_.str();
    ASSERT_EQ(run({"import", path("art.ans"), path("back.ast")}), kExitOk) << err_.str();
    // The converter's own export has to import without a warning.
    EXPECT_EQ(err_.str(), "");
    ASSERT_EQ(run({"export", path("back.ast"), path("again.ans")}), kExitOk) << err_.str();
    EXPECT_TRUE(readBytes(path("again.ans")) == readBytes(path("art.ans")));

    // With a SAUCE record, through standard input and output.
    ASSERT_EQ(runProgram("\"$CLI\" export --sauce --title 'Round trip' art.ast sauce.ans && "
                         "cat sauce.ans | \"$CLI\" import - - > piped.ast && "
                         "\"$CLI\" export piped.ast piped.ans"),
              0)
        << err_.str();
    EXPECT_EQ(err_.str(), "");
    // Equal to the export without --sauce: the record is not taken for art on the way in, and the
    // title leaves no trace in the cells.
    EXPECT_TRUE(readBytes(path("piped.ans")) == readBytes(path("art.ans")));
    EXPECT_EQ(readBytes(path("piped.ast")).size(), kProjectFileSize);
}

// Art as ANSI editors write it, imported into a project and exported from it: the export writes
// every character the art had, as the export of the imported grid does, and its import exports
// again to the same bytes.
TEST_F(ArtCommands, EditorsArtKeepsItsCharactersThroughAProject) {
    for (const testing::ArtPiece& piece : testing::artPieces()) {
        SCOPED_TRACE(piece.name);
        writeBytes(path(piece.name), piece.bytes);
        ASSERT_EQ(run({"import", path(piece.name), path("piece.ast")}), kExitOk) << err_.str();
        ASSERT_EQ(run({"export", path("piece.ast"), path("piece.ans")}), kExitOk) << err_.str();
        ASSERT_EQ(run({"import", path("piece.ans"), path("again.ast")}), kExitOk) << err_.str();
        ASSERT_EQ(run({"export", path("again.ast"), path("again.ans")}), kExitOk) << err_.str();
        // A second way to the same result: the piece is imported in memory, past the commands and
        // the project file, and its encoding must equal the exported bytes.
        auto grid = makeCellGrid();
        importAnsi(piece.bytes, piece.name, *grid);
        // Without a kept character in the piece, the comparisons below would say nothing about
        // keeping them.
        ASSERT_GT(keptCellCount(*grid), 0);
        EXPECT_TRUE(readBytes(path("piece.ans")) == encodeAnsi(*grid));
        EXPECT_TRUE(readBytes(path("again.ans")) == readBytes(path("piece.ans")));
    }
}

TEST_F(ArtCommands, ImportWarnsOfWhatTheGridCannotHold) {
    // The first row holds a full block, two half blocks and two letters, which makes the four kept
    // cells of the warning. The literal is split before AB because both letters are hex digits and
    // would be read into \xDD.
    std::string art =
        "\x1B[1;33;44m\xDB\xDC\xDD"
        "AB"
        "\r\n";
    // With the row above these make 1003 rows, three more than the grid has, and each is 90
    // characters wide.
    for (int row = 0; row < 1002; ++row) art += std::string(90, '\xB1') + "\r\n";
    const Bytes bytes(art.begin(), art.end());
    Bytes wide = bytes;
    // A SAUCE record of 100 columns, with iCE colours.
    Bytes record(128, 0);
    std::copy_n("SAUCE00", 7, record.begin());
    // The width stands at offset 96 of the record. At 100 columns a row of 90 does not wrap, so
    // its last ten characters fall beyond the grid's 80 and are reported as columns instead of
    // making extra rows.
    putLe16(record, 96, 100);
    record[105] = 1;
    // The end-of-file character separates the art from the record behind it.
    wide.push_back(0x1A);
    wide.insert(wide.end(), record.begin(), record.end());
    writeBytes(path("wide.ans"), wide);
    ASSERT_EQ(run({"import", path("wide.ans"), path("wide.ast")}), kExitOk);
    const std::string name = path("wide.ans");
    EXPECT_EQ(err_.str(), "telvar-cli: warning: " + name +
                              ": 4 cells kept as they are (half blocks 2, other characters 2)\n"
                              "telvar-cli: warning: " +
                              name +
                              ": columns 81 to 90 were left out (the grid has 80)\n"
                              "telvar-cli: warning: " +
                              name + ": rows 1001 to 1003 were left out (the grid has 1000)\n");
    auto grid = makeCellGrid();
    Result<ProjectRead> read = readProject(Input::file(path("wide.ast")));
    // Both are needed before the grid is taken: a read can succeed as a call and still not be
    // complete.
    ASSERT_TRUE(read.ok() && read.value().complete());
    grid = std::move(read.value().grid);
    // A full block in bold yellow on blue: solid yellow.
    EXPECT_EQ(grid->at({0, 0}), makeCell(4, {0xAB0000, 0x57FFFF, 0x57FFFF, 0x57FFFF}));
    // The last cell the grid has, column 80 of row 1000 counted from one. Its character, B1, is
    // the medium shade, level 2.
    EXPECT_EQ(grid->at({79, 999}).level, 2);
}

TEST_F(ArtCommands, AnsiArtIsRefusedAsAProjectAndAProjectAsArt) {
    ASSERT_EQ(run({"export", project_.string(), path("art.ans")}), kExitOk);
    ASSERT_EQ(run({"export", "--sauce", project_.string(), path("sauce.ans")}), kExitOk);
    // An output that already exists, to show that a refused command leaves it as it was.
    writeBytes(path("old.png"), {'o', 'l', 'd'});
    for (const char* art : {"art.ans", "sauce.ans"}) {
        for (const char* command : {"export", "render"}) {
            SCOPED_TRACE(std::string(command) + " " + art);
            EXPECT_EQ(run({command, path(art), path("old.png")}), kExitFailure);
            EXPECT_EQ(err_.str(), "telvar-cli: " + path(art) +
                                      " is ANSI art, not a project: telvar-cli import " +
                                      path(art) + " OUT.ast\n");
            EXPECT_EQ(readBytes(path("old.png")), (Bytes{'o', 'l', 'd'}));
        }
    }
    // Standard input has no name to repeat, so the message describes it and the suggested command
    // reads from - as well.
    ASSERT_EQ(runProgram("\"$CLI\" render - out.png < 'art.ans'"), kExitFailure);
    EXPECT_EQ(err_.str(),
              "telvar-cli: standard input is ANSI art, not a project: telvar-cli import - "
              "OUT.ast\n");
    // A name a shell would split is quoted in the command it suggests.
    fs::copy_file(path("art.ans"), path("my art's.ans"));
    EXPECT_EQ(run({"export", path("my art's.ans"), path("x.ans")}), kExitFailure);
    // Inside single quotes a shell cannot take another one, so the quoting closes, adds an escaped
    // quote and opens again: 'my art'\''s.ans'.
    EXPECT_NE(err_.str().find("telvar-cli import '" + path("my art") + "'\\''s.ans' OUT.ast"),
              std::string::npos)
        << err_.str();

    // A name with control characters cannot act on the terminal: the message shows them
    // written out, and the suggested command is the shell's $'...' form of the real name.
    const std::string titleSetter = "t\x1b]0;TITLE\x07.ans";
    fs::copy_file(path("art.ans"), path(titleSetter));
    EXPECT_EQ(run({"export", path(titleSetter), path("x.ans")}), kExitFailure);
    EXPECT_EQ(err_.str(), "telvar-cli: " + path("t") + "\\x1b]0;TITLE\\x07.ans" +
                              " is ANSI art, not a project: telvar-cli import $'" + path("t") +
                              "\\x1b]0;TITLE\\x07.ans' OUT.ast\n");
    EXPECT_EQ(run({"export", path("gone\x1b[2J\x9b.ast"), path("x.ans")}), kExitFailure);
    EXPECT_EQ(err_.str(),
              "telvar-cli: " + path("gone") + "\\x1b[2J\x9b.ast: No such file or directory\n");

    // Import the wrong way round: the art is kept.
    EXPECT_EQ(run({"import", project_.string(), path("art.ans")}), kExitFailure);
    EXPECT_EQ(err_.str(), "telvar-cli: " + project_.string() +
                              " is a project, not ANSI art: telvar-cli export " +
                              project_.string() + " OUT.ans\n");
    // The refusal has to come before the output is opened, or the art named there would be lost.
    // It still equals the encoding of the grid it was exported from.
    EXPECT_TRUE(readBytes(path("art.ans")) == encodeAnsi(*grid_));
    // Named as the output of several refused exports above, and created by none of them.
    EXPECT_FALSE(fs::exists(path("x.ans")));
}

TEST_F(ArtCommands, ImportFailsAndRefusesLikeTheOtherCommands) {
    writeBytes(path("art.ans"), {0x1B, '[', '3', '1', 'm', 0xB1});
    EXPECT_EQ(run({"import", path("missing.ans"), path("out.ast")}), kExitFailure);
    EXPECT_EQ(err_.str(), "telvar-cli: " + path("missing.ans") + ": No such file or directory\n");
    EXPECT_EQ(run({"import", path("art.ans"), path("no-such-folder/out.ast")}), kExitFailure);
    // rfind with position 0 tests for a beginning; the reason after it is left open.
    EXPECT_EQ(err_.str().rfind("telvar-cli: " + path("no-such-folder/out.ast") + ": ", 0), 0u)
        << err_.str();
    // The link's target is relative to the link's own folder, so it leads to the art.ans beside
    // it. The names differ, and the command still has to see that writing the output would
    // overwrite its input.
    fs::create_symlink("art.ans", dir_ / "link.ans");
    EXPECT_EQ(run({"import", path("art.ans"), path("link.ans")}), kExitFailure);
    EXPECT_EQ(err_.str(),
              "telvar-cli: " + path("link.ans") + ": input and output are the same file\n");
    EXPECT_EQ(readBytes(path("art.ans")), (Bytes{0x1B, '[', '3', '1', 'm', 0xB1}));
    EXPECT_FALSE(fs::exists(path("out.ast")));

    // In turn: no output named, two export options given to import, two export options that
    // exclude each other, and an option render does not have.
    const std::vector<std::vector<std::string>> wrong = {
        {"import", path("art.ans")},
        {"import", "--sauce", path("art.ans"), path("out.ast")},
        {"import", "--terminal", path("art.ans"), path("out.ast")},
        {"export", "--terminal", "--sauce", project_.string(), path("out.txt")},
        {"render", "--trim", project_.string(), path("out.png")}};
    for (const auto& arguments : wrong) {
        EXPECT_EQ(run(arguments), kExitUsage) << arguments[1];
        EXPECT_NE(err_.str().find("usage:"), std::string::npos);
    }
    // err_ holds the text of the latest run, so this belongs to the last entry of the list; the
    // render case has to stay at its end.
    EXPECT_NE(err_.str().find("telvar-cli: unknown option --trim"), std::string::npos);
    // The same pair of options in the other order must be refused too.
    EXPECT_EQ(run({"export", "--sauce", "--terminal", project_.string(), path("out.txt")}),
              kExitUsage);
    EXPECT_EQ(
        err_.str().rfind("telvar-cli: --sauce goes with the ANSI file, not with --terminal\n", 0),
        0u);
    EXPECT_FALSE(fs::exists(path("out.ast")));
    EXPECT_FALSE(fs::exists(path("out.txt")));
}

TEST_F(ArtCommands, TrimmedAndTerminalExportsWriteTheRowsInUse) {
    // Painted rows 0-299 of the grid: the trimmed exports stop there.
    ASSERT_EQ(usedRows(*grid_), 300);
    const Bytes exact = encodeAnsi(*grid_);

    ASSERT_EQ(run({"export", "--terminal", project_.string(), path("full.txt")}), kExitOk);
    EXPECT_TRUE(readBytes(path("full.txt")) == encodeTerminalText(*grid_));
    ASSERT_EQ(run({"export", "--trim", "--terminal", project_.string(), path("trim.txt")}),
              kExitOk);
    EXPECT_TRUE(readBytes(path("trim.txt")) == encodeTerminalText(*grid_, 300));

    ASSERT_EQ(run({"export", "--trim", project_.string(), path("trim.ans")}), kExitOk);
    // A row takes 1200 bytes, and the trimmed file is exactly the beginning of the full one:
    // cutting rows off must not change how those before them are written.
    EXPECT_TRUE(readBytes(path("trim.ans")) == Bytes(exact.begin(), exact.begin() + 300 * 1200));

    ASSERT_EQ(run({"export", "--sauce", "--trim", project_.string(), path("trim-sauce.ans")}),
              kExitOk);
    const Bytes withSauce = readBytes(path("trim-sauce.ans"));
    // 129 is the end-of-file character and the 128-byte record: 360,000 + 129 = 360,129 bytes.
    ASSERT_EQ(withSauce.size(), 300u * 1200 + 129);
    EXPECT_TRUE(std::equal(withSauce.begin(), withSauce.begin() + 300 * 1200, exact.begin()));
    // One past the art skips the end-of-file character, so offsets count from the record's start.
    const std::span<const std::uint8_t> record(withSauce.data() + 300 * 1200 + 1, 128);
    // The size in the record is that of the art alone, 360,000, without the 129 bytes behind it.
    EXPECT_EQ(getLe32(record, 90), 300u * 1200);  // the file's size
    EXPECT_EQ(getLe16(record, 96), 80);           // columns
    EXPECT_EQ(getLe16(record, 98), 300);          // rows written

    // The trimmed file imports back to the same grid's export.
    ASSERT_EQ(run({"import", path("trim-sauce.ans"), path("back.ast")}), kExitOk);
    ASSERT_EQ(run({"export", path("back.ast"), path("back.ans")}), kExitOk);
    // This export is not trimmed, so the 700 rows missing from the trimmed file must come back as
    // unpainted rows.
    EXPECT_TRUE(readBytes(path("back.ans")) == exact);

    // A new grid keeps one row.
    ASSERT_TRUE(writeProject(Output::file(path("empty.ast")), *makeCellGrid()).complete());
    ASSERT_EQ(run({"export", "--trim", path("empty.ast"), path("empty.ans")}), kExitOk);
    // Trimming never goes down to an empty file: with no row in use, one row of 1200 bytes is
    // still written.
    EXPECT_EQ(readBytes(path("empty.ans")).size(), 1200u);
}

}  // namespace
}  // namespace telvar
