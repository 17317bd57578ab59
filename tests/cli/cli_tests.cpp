// The converter end to end: golden export and render of a small hand-made project, the size
// warnings, and clean failures that leave no output behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "base/version.h"
#include "cli/convert.h"
#include "cli_program.h"
#include "formats/ansi_export.h"
#include "formats/project_file.h"
#include "io/posix_file_system.h"
#include "support/png_reader.h"
#include "support/temp_folder.h"

namespace telvar {
namespace {

namespace fs = std::filesystem;

using testing_support::readBytes;
using testing_support::writeBytes;

// Checks the converter against one small project whose bytes and pixels are worked out by hand. A
// fresh fixture per test writes it as art.ast; the test then calls the converter in process, or
// through the shell where pipes, descriptors or relative names matter, and compares exit codes,
// messages, output bytes and the names left behind. handMadeGrid, handMadeAnsi and handMadeCanvas
// describe the same cells in three forms, so a change to one needs the matching change in the
// others. Colours hold blue in the high byte and red in the low one: kRed is 0x0000AB.
constexpr Colour kBlack = 0x000000, kBlue = 0xAB0000, kRed = 0x0000AB, kDarkGrey = 0x575757,
                 kLightGrey = 0xABABAB, kLightBlue = 0xFF5757, kLightGreen = 0x57FF57,
                 kYellow = 0x57FFFF, kWhite = 0xFFFFFF;

// Stores the level as given, with no range check, so that a test can plant a damaged one such as
// -1.
void setCell(CellGrid& grid, CellPosition at, ShadeLevel level, Ramp ramp) {
    grid.at(at) = {level, static_cast<std::int32_t>(ramp[0]), static_cast<std::int32_t>(ramp[1]),
                   static_cast<std::int32_t>(ramp[2]), static_cast<std::int32_t>(ramp[3])};
}

// A few cells whose bytes and pixels are worked out by hand below; the rest stay zero.
std::unique_ptr<CellGrid> handMadeGrid() {
    auto grid = makeCellGrid();
    // Level 7 is pair 1 (7 / 4) with shade 3 (7 % 4): the second and third ramp colours, yellow
    // over light blue, in the dense shade 0xB2.
    setCell(*grid, {0, 0}, 7, {kBlue, kLightBlue, kYellow, kWhite});
    // Level 2 is pair 0, shade 2: red over black in the medium shade 0xB1.
    setCell(*grid, {1, 0}, 2, {kBlack, kRed, kWhite, kWhite});
    setCell(*grid, {2, 0}, 13, {kBlack, kBlack, kBlack, kLightGreen});  // pair 3: c4 over c4
    setCell(*grid, {3, 0}, -1, {kRed, kRed, kRed, kRed});  // damaged: keeps the pair before
    // The last shown cell, to catch an export or render that stops early. Level 4 is pair 1 with
    // shade 0, so only the dark grey background shows.
    setCell(*grid, {79, 999}, 4, {kBlack, kDarkGrey, kLightGrey, kWhite});
    setCell(*grid, {80, 0}, 11, {kWhite, kWhite, kWhite, kWhite});    // stored, never shown
    setCell(*grid, {0, 1000}, 11, {kWhite, kWhite, kWhite, kWhite});  // stored, never shown
    return grid;
}

using Record = std::array<std::uint8_t, 15>;
// One cell as ESC [ 0 ; x ; y ; 4b ; 3f m and a character byte: b at index 9 is the background
// digit, f at index 12 the foreground digit, and index 14 the character. With neither colour
// bright, x is a space and y is 0, which keeps the record at 15 bytes.
constexpr Record kBlankRecord = {0x1B, 0x5B, 0x30, 0x3B, 0x20, 0x3B, 0x30, 0x3B,
                                 0x34, 0x30, 0x3B, 0x33, 0x30, 0x6D, 0x00};

// Starts with a blank record for every shown cell, 80 x 1000 x 15 = 1,200,000 bytes with no line
// breaks, then overwrites the five cells that differ.
std::vector<std::uint8_t> handMadeAnsi() {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < kShownColumns * kShownRows; ++i) {
        bytes.insert(bytes.end(), kBlankRecord.begin(), kBlankRecord.end());
    }
    auto put = [&](int column, int row, Record record) {
        // Records have a fixed size, so a cell's place is plain arithmetic: (79, 999) is record
        // 79,999 and starts at byte 1,199,985, the last 15 bytes.
        std::copy(record.begin(), record.end(),
                  bytes.begin() + (row * kShownColumns + column) * 15);
    };
    // Both colours are bright, so x is 5 for the background and y is 1 for the foreground:
    // 5;1;44;33 is yellow over light blue.
    put(0, 0,
        {0x1B, 0x5B, 0x30, 0x3B, 0x35, 0x3B, 0x31, 0x3B, 0x34, 0x34, 0x3B, 0x33, 0x33, 0x6D, 0xB2});
    put(1, 0,
        {0x1B, 0x5B, 0x30, 0x3B, 0x20, 0x3B, 0x30, 0x3B, 0x34, 0x30, 0x3B, 0x33, 0x31, 0x6D, 0xB1});
    put(2, 0,
        {0x1B, 0x5B, 0x30, 0x3B, 0x35, 0x3B, 0x31, 0x3B, 0x34, 0x32, 0x3B, 0x33, 0x32, 0x6D, 0xB0});
    // The damaged cell's own red ramp appears nowhere: it repeats the light green pair of the cell
    // to its left, with the dense shade 0xB2.
    put(3, 0,
        {0x1B, 0x5B, 0x30, 0x3B, 0x35, 0x3B, 0x31, 0x3B, 0x34, 0x32, 0x3B, 0x33, 0x32, 0x6D, 0xB2});
    // Only the background is bright, and here the 5 stands in the second place: 0;5;40;37 is light
    // grey over dark grey.
    put(79, 999,
        {0x1B, 0x5B, 0x30, 0x3B, 0x30, 0x3B, 0x35, 0x3B, 0x34, 0x30, 0x3B, 0x33, 0x37, 0x6D, 0x00});
    return bytes;
}

// The canvas a full redraw paints for the hand-made grid, written out pixel by pixel.
std::vector<Colour> handMadeCanvas() {
    // Cells left at zero are black over black, so a black canvas is already right for all but the
    // painted cells.
    std::vector<Colour> pixels(static_cast<std::size_t>(kCanvasWidth) * kCanvasHeight, kBlack);
    // Fills one 8 x 16 letter cell. The two mask bytes take turns down the pixel rows, and a set
    // bit shows the foreground.
    auto paint = [&](int column, int row, std::array<std::uint8_t, 2> maskRows, Colour bg,
                     Colour fg) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Bit 0x80 is the leftmost pixel. 0xDD is 11011101, so on even rows pixels 2 and 6
                // keep the background; 0x77 moves the gaps to pixels 0 and 4 on odd rows.
                const bool set = maskRows[y % 2] & (0x80 >> x);
                pixels[static_cast<std::size_t>(row * 16 + y) * kCanvasWidth + column * 8 + x] =
                    set ? fg : bg;
            }
        }
    };
    paint(0, 0, {0xDD, 0x77}, kLightBlue, kYellow);
    paint(1, 0, {0x55, 0xAA}, kBlack, kRed);
    // Foreground and background are the same here and in the next cell, so the pixels cannot tell
    // a wrong mask; only the ANSI bytes show which shade was chosen.
    paint(2, 0, {0x22, 0x88}, kLightGreen, kLightGreen);
    paint(3, 0, {0xDD, 0x77}, kLightGreen, kLightGreen);
    paint(79, 999, {0x00, 0x00}, kDarkGrey, kLightGrey);
    return pixels;
}

// Every test gets its own object and so its own folder, holding just art.ast at the start. That is
// why art.ast is in each expected folder listing. The shell's error file goes to the separate log
// folder and does not disturb those listings.
class Converter : public testing::ConverterTest {
  protected:
    // A failed assertion here keeps the test body from running, so no test works on a half-written
    // project.
    void SetUp() override {
        project_ = dir_ / "art.ast";
        ASSERT_TRUE(writeProject(Output::file(project_), *handMadeGrid()).complete());
    }

    // Nothing but the listed names is left in the folder (no temporary files).
    std::vector<std::string> folderNames() const {
        // Sorted because the order of folder entries is not something to rely on; expected lists
        // must be written in the same order, where "-" comes before letters.
        std::vector<std::string> names = folder_.entries();
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path project_;
};

TEST_F(Converter, ExportWritesTheExactAnsiFile) {
    const fs::path out = dir_ / "art.ans";
    ASSERT_EQ(run({"export", project_.string(), out.string()}), kExitOk) << err_.str();
    // Equality of the whole file also proves that the white cells stored at column 80 and row 1000
    // do not leak into the export.
    EXPECT_EQ(readBytes(out), handMadeAnsi());
    EXPECT_EQ(err_.str(), "");
}

TEST_F(Converter, RenderWritesTheExactCanvasAsASmallPalettePng) {
    const fs::path out = dir_ / "art.png";
    ASSERT_EQ(run({"render", project_.string(), out.string()}), kExitOk) << err_.str();
    const auto bytes = readBytes(out);
    const testing::DecodedPng png = testing::decodePng(bytes);
    ASSERT_TRUE(png.ok);
    // 80 columns of 8 pixels; the height below is 1000 rows of 16.
    EXPECT_EQ(png.width, 640u);
    EXPECT_EQ(png.height, 16000u);
    EXPECT_EQ(png.colourType, 3);  // palette
    EXPECT_EQ(png.pixels, handMadeCanvas());
}

TEST_F(Converter, IncompleteProjectFilesConvertByTheReaderRulesWithAWarning) {
    const auto full = readBytes(project_);
    auto longer = full;
    longer.insert(longer.end(), {1, 2, 3});
    // A cell is 20 bytes, a level and four colours of 4 bytes each, so 22 bytes end two bytes into
    // the second cell's level.
    const std::vector<std::uint8_t> shortFile(full.begin(), full.begin() + 22);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> expectedAnsi;
        std::string sizeText;
    };
    // 22 bytes: cell (0,0) complete and a level cut short for (1,0): 0x0002, a medium shade
    // whose four colours read as zero (black over black).
    const auto handMade = handMadeAnsi();
    // The expected export of the short file is a blank one with two changes: the whole first
    // record, and the character byte of the second, whose colours stay black.
    auto shortAnsi = encodeAnsi(*makeCellGrid());
    std::copy(handMade.begin(), handMade.begin() + 15, shortAnsi.begin());
    shortAnsi[15 + 14] = 0xB1;
    // The long file is reported as "more than" the full size, without its real length, and its
    // three extra bytes change nothing in the output. The empty file is still a success and gives
    // a blank picture.
    for (const Case& c : {Case{"long.ast", longer, handMadeAnsi(), "more than 1,621,620 bytes"},
                          Case{"short.ast", shortFile, shortAnsi, "22 bytes"},
                          Case{"empty.ast", {}, encodeAnsi(*makeCellGrid()), "0 bytes"}}) {
        SCOPED_TRACE(c.name);
        const fs::path in = dir_ / c.name;
        const fs::path out = dir_ / (std::string(c.name) + ".ans");
        writeBytes(in, c.bytes);
        ASSERT_EQ(run({"export", in.string(), out.string()}), kExitOk);
        EXPECT_NE(err_.str().find(in.string()), std::string::npos) << err_.str();
        // The leading " is " ties the number to its start, so that "22 bytes" cannot match the end
        // of a longer number.
        EXPECT_NE(err_.str().find(" is " + c.sizeText + ", not a complete project file"),
                  std::string::npos)
            << err_.str();
        EXPECT_EQ(readBytes(out), c.expectedAnsi);
    }
}

// Kept characters come out of the project in the export; a damaged trailer is a warning like a
// project of another size (exit 0), and the cells are converted as they are, without it. A
// project with a trailer is no ANSI art to import.
TEST_F(Converter, KeptCharactersConvertAndADamagedTrailerIsAWarning) {
    auto grid = handMadeGrid();
    // A kept character replaces only the shade character of its cell; the colours still come from
    // the level and ramp. Here byte 29 of the export changes from 0xB1 to 0xDC.
    grid->kept[CellGrid::keptIndex({1, 0})] = 0xDC;  // over the medium shade
    grid->kept[CellGrid::keptIndex({79, 999})] = 'A';
    const fs::path kept = dir_ / "kept.ast";
    ASSERT_TRUE(writeProject(Output::file(kept), *grid).complete());
    auto keptAnsi = handMadeAnsi();
    keptAnsi[1 * 15 + 14] = 0xDC;
    keptAnsi[(999 * kShownColumns + 79) * 15 + 14] = 'A';

    ASSERT_EQ(run({"export", kept.string(), (dir_ / "kept.ans").string()}), kExitOk);
    // An intact trailer makes the file longer than a bare project, yet it must not set off the
    // size warning.
    EXPECT_EQ(err_.str(), "");
    EXPECT_EQ(readBytes(dir_ / "kept.ans"), keptAnsi);
    // Imported again, the export keeps its characters, and so does the project made of it.
    ASSERT_EQ(run({"import", (dir_ / "kept.ans").string(), (dir_ / "again.ast").string()}),
              kExitOk);
    ASSERT_EQ(run({"export", (dir_ / "again.ast").string(), (dir_ / "again.ans").string()}),
              kExitOk);
    EXPECT_EQ(err_.str(), "");
    EXPECT_EQ(readBytes(dir_ / "again.ans"), keptAnsi);

    std::vector<std::uint8_t> damaged = readBytes(kept);
    // Flipping one bit of the last byte leaves the cells and the kept characters themselves
    // intact, so just the check over them fails.
    damaged.back() ^= 0x01;  // the checksum
    const fs::path bad = dir_ / "bad.ast";
    writeBytes(bad, damaged);
    for (const char* command : {"export", "render"}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(run({command, bad.string(), (dir_ / "bad.out").string()}), kExitOk);
        EXPECT_EQ(err_.str(), "telvar-cli: warning: " + bad.string() +
                                  ": its kept characters are damaged and were left out\n");
    }
    // Exported once more because the loop's last command was render, which left a PNG in bad.out.
    ASSERT_EQ(run({"export", bad.string(), (dir_ / "bad.out").string()}), kExitOk);
    // Without the kept characters both cells fall back to their shade characters, so the result
    // equals the export of the plain grid.
    EXPECT_EQ(readBytes(dir_ / "bad.out"), handMadeAnsi());
    // Read through "-", the project has no file name, and the warning says "standard input" in its
    // place.
    ASSERT_EQ(runProgram("\"$CLI\" export - - < bad.ast > piped.ans"), kExitOk);
    EXPECT_EQ(err_.str(),
              "telvar-cli: warning: standard input: its kept characters are damaged "
              "and were left out\n");
    EXPECT_EQ(readBytes(dir_ / "piped.ans"), handMadeAnsi());

    // Import refuses the project and names the command that was probably meant; the check after it
    // makes sure that no output was created.
    EXPECT_EQ(run({"import", kept.string(), (dir_ / "x.ast").string()}), kExitFailure);
    EXPECT_EQ(err_.str(), "telvar-cli: " + kept.string() +
                              " is a project, not ANSI art: telvar-cli export " + kept.string() +
                              " OUT.ans\n");
    EXPECT_FALSE(fs::exists(dir_ / "x.ast"));
}

TEST_F(Converter, FailuresNameTheFileAndLeaveNoOutputBehind) {
    const fs::path missing = dir_ / "missing.ast";
    const fs::path existing = dir_ / "old.ans";
    writeBytes(existing, {'o', 'l', 'd'});
    for (const char* command : {"export", "render"}) {
        SCOPED_TRACE(command);
        // An input that cannot be opened: the existing output stays as it was.
        EXPECT_EQ(run({command, missing.string(), existing.string()}), kExitFailure);
        EXPECT_EQ(err_.str(), "telvar-cli: " + missing.string() + ": No such file or directory\n");
        EXPECT_EQ(readBytes(existing), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        // An input that is a folder.
        EXPECT_EQ(run({command, dir_.string(), (dir_ / "x.out").string()}), kExitFailure);
        // Only the start of the message is checked here, and the reason after the colon is left
        // open.
        EXPECT_NE(err_.str().find("telvar-cli: " + dir_.string() + ": "), std::string::npos);
        // An output in a folder that does not exist.
        const fs::path nowhere = dir_ / "no-such-folder" / "out";
        EXPECT_EQ(run({command, project_.string(), nowhere.string()}), kExitFailure);
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the text.
        EXPECT_EQ(err_.str().rfind("telvar-cli: " + nowhere.string() + ": ", 0), 0u) << err_.str();
        // An output that is a folder.
        EXPECT_EQ(run({command, project_.string(), dir_.string()}), kExitFailure);
        EXPECT_EQ(err_.str().rfind("telvar-cli: " + dir_.string() + ": ", 0), 0u) << err_.str();
    }
    // After all the failures neither x.out nor a temporary file may remain.
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"art.ast", "old.ans"}));
}

TEST_F(Converter, UsageErrorsExitTwoAndHelpAndVersionExitZero) {
    EXPECT_EQ(run({"--version"}), kExitOk);
    EXPECT_EQ(out_.str(), std::string("telvar-cli ") + kTelvarVersion + "\n");
    EXPECT_EQ(err_.str(), "");
    EXPECT_EQ(run({"--help"}), kExitOk);
    EXPECT_NE(out_.str().find("telvar-cli --version\n"), std::string::npos);
    EXPECT_NE(out_.str().find("telvar-cli export [--sauce [--title T] [--author A] [--group G]] "
                              "[--trim] PROJECT.ast OUT.ans"),
              std::string::npos);
    EXPECT_NE(out_.str().find("telvar-cli render PROJECT.ast OUT.png"), std::string::npos);
    // Each row breaks one rule: too few or too many names, an unknown command or option, --sauce
    // given to render, or --version mixed with other arguments. "export --sauce a.ast" fails
    // because the option does not count as a name.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"export"},
        {"export", "a.ast"},
        {"render", "a", "b", "c"},
        {"convert", "a", "b"},
        {"export", "--sauce", "a.ast"},
        {"render", "--sauce", "a.ast", "b.png"},
        {"export", "--frobnicate", "a.ast", "b.ans"},
        {"--version", "a.ast"},
        {"export", "--version", "a.ast", "b.ans"}};
    for (const auto& arguments : wrong) {
        EXPECT_EQ(run(arguments), kExitUsage);
        EXPECT_NE(err_.str().find("usage:"), std::string::npos);
        // Usage goes to the error stream alone, so a caller that pipes the output never receives
        // help text as data.
        EXPECT_EQ(out_.str(), "");
    }
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"art.ast"}));
}

}  // namespace
}  // namespace telvar

namespace telvar {
namespace {

TEST_F(Converter, ReadsAndWritesStreamsLikeAFilter) {
    // runProgram captures only the error stream, so the command lines below send standard output
    // to files, which are then compared.
    const auto ansi = handMadeAnsi();
    // Standard input to standard output: a whole project arrives without a warning.
    ASSERT_EQ(runProgram("cat art.ast | \"$CLI\" export - - > piped.ans"), kExitOk) << err_.str();
    EXPECT_EQ(readBytes(dir_ / "piped.ans"), ansi);
    EXPECT_EQ(err_.str(), "");

    // A named pipe as input.
    ASSERT_EQ(runProgram("mkfifo in.fifo && (cat art.ast > in.fifo &) && "
                         "\"$CLI\" export in.fifo fifo.ans && rm in.fifo"),
              kExitOk)
        << err_.str();
    // The writer had to run in the background: opening a named pipe for writing waits until a
    // reader opens it, so a cat in the foreground would never let the converter start.
    EXPECT_EQ(readBytes(dir_ / "fifo.ans"), ansi);
    EXPECT_EQ(err_.str(), "");

    // A device that never ends is read up to one byte past a project.
    ASSERT_EQ(runProgram("\"$CLI\" export /dev/zero zero.ans"), kExitOk);
    EXPECT_EQ(err_.str(),
              "telvar-cli: warning: /dev/zero is more than 1,621,620 bytes, not a complete project "
              "file (1,621,620 bytes); missing values read as zero, extra bytes are ignored\n");
    // All the values read are zero, so the export is that of an empty grid.
    EXPECT_EQ(readBytes(dir_ / "zero.ans"), encodeAnsi(*makeCellGrid()));

    // A device as output is written straight, so the PNG can go down a pipe.
    ASSERT_EQ(runProgram("\"$CLI\" render art.ast /dev/stdout | cat > piped.png"), kExitOk)
        << err_.str();
    // The exit code above is that of cat, the last command of the pipe, so it is the decoded
    // picture that shows whether render worked.
    const testing::DecodedPng png = testing::decodePng(readBytes(dir_ / "piped.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.pixels, handMadeCanvas());

    EXPECT_EQ(folderNames(), (std::vector<std::string>{"art.ast", "fifo.ans", "piped.ans",
                                                       "piped.png", "zero.ans"}));
}

TEST_F(Converter, OutputOverInputIsRefused) {
    const auto project = readBytes(project_);
    // A hard link, a symbolic link and a path with an extra "." all reach the same file under
    // different names, so comparing the path texts would miss them.
    fs::create_hard_link(project_, dir_ / "hard.ast");
    fs::create_symlink("art.ast", dir_ / "soft.ast");
    const std::vector<std::string> outputs = {project_.string(), (dir_ / "hard.ast").string(),
                                              (dir_ / "soft.ast").string(),
                                              (dir_ / "." / "art.ast").string()};
    for (const char* command : {"export", "render"}) {
        for (const std::string& output : outputs) {
            SCOPED_TRACE(output);
            EXPECT_EQ(run({command, project_.string(), output}), kExitFailure);
            EXPECT_EQ(err_.str(),
                      "telvar-cli: " + output + ": input and output are the same file\n");
        }
    }
    // Standard input that is the output file.
    EXPECT_EQ(runProgram("\"$CLI\" export - art.ast < art.ast"), kExitFailure);
    EXPECT_EQ(err_.str(), "telvar-cli: art.ast: input and output are the same file\n");
    // The refusal has to come before anything is written: the project must still hold its old
    // bytes.
    EXPECT_EQ(readBytes(project_), project);
    // Standard output that the shell opened on the input, under every name it goes by.
    struct StreamCase {
        const char* commandLine;
        const char* output;
    };
    // 1<> opens standard output for reading and writing without emptying the file. A plain > would
    // have the shell cut art.ast to nothing before the converter could compare input and output.
    const StreamCase streams[] = {
        {"\"$CLI\" export art.ast - 1<>art.ast", "standard output"},
        {"\"$CLI\" export - - < art.ast 1<>art.ast", "standard output"},
        {"\"$CLI\" render art.ast /dev/stdout 1<>art.ast", "/dev/stdout"},
        {"\"$CLI\" export art.ast /dev/fd/1 1<>art.ast", "/dev/fd/1"},
        {"\"$CLI\" export art.ast /proc/self/fd/1 1<>art.ast", "/proc/self/fd/1"},
    };
    for (const StreamCase& c : streams) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(runProgram(c.commandLine), kExitFailure);
        // The message uses the name the user gave, and "standard output" where that was "-".
        EXPECT_EQ(err_.str(), std::string("telvar-cli: ") + c.output +
                                  ": input and output are the same file\n");
        EXPECT_EQ(readBytes(project_), project);
    }
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"art.ast", "hard.ast", "soft.ast"}));
}

// A name that leads to a descriptor the shell opened is written through it, where it stands:
// appended to a log opened with >>, never replaced by name.
TEST_F(Converter, DescriptorNamesAreWrittenWhereTheShellOpenedThem) {
    for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(name);
        writeBytes(dir_ / "log.txt", {'l', 'o', 'g', '\n'});
        // The hard link made before the export tells writing in place from replacing: a new file
        // put under the name log.txt would leave same.txt with only the old line.
        ASSERT_EQ(runProgram(std::string("ln -f log.txt same.txt && \"$CLI\" export art.ast ") +
                             name + " >> log.txt"),
                  kExitOk)
            << err_.str();
        std::vector<std::uint8_t> expected = {'l', 'o', 'g', '\n'};
        const std::vector<std::uint8_t> ansi = handMadeAnsi();
        expected.insert(expected.end(), ansi.begin(), ansi.end());
        EXPECT_EQ(readBytes(dir_ / "log.txt"), expected);
        // The same file as before: its other name sees the new bytes too.
        EXPECT_EQ(readBytes(dir_ / "same.txt"), expected);
        // A leftover second name could still be the same file as log.txt in the next round, and ln
        // may refuse to link a file onto itself.
        fs::remove(dir_ / "same.txt");
    }
}

TEST_F(Converter, FoldersAsOutputAreNamedAsSuch) {
    // No folder named "sub" exists here; the trailing slash alone makes the name a folder. For
    // "art.ast/" the slash contradicts a real file, which gives the system's own error text.
    const std::pair<const char*, const char*> outputs[] = {
        {".", "is a folder"},
        {"..", "is a folder"},
        {"sub/", "is a folder"},
        {"art.ast/", "Not a directory"},  // a file, named as a folder
    };
    for (const auto& [output, reason] : outputs) {
        SCOPED_TRACE(output);
        EXPECT_EQ(runProgram(std::string("\"$CLI\" export art.ast ") + output), kExitFailure);
        EXPECT_EQ(err_.str(), std::string("telvar-cli: ") + output + ": " + reason + "\n");
    }
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"art.ast"}));
}

// After "--" a name may start with "-"; before it such a name is an unknown option.
TEST_F(Converter, DoubleDashEndsTheOptions) {
    // Only a relative name can start with "-", so this test runs the program inside the folder and
    // does not use full paths.
    fs::copy_file(project_, dir_ / "-art.ast");
    EXPECT_EQ(runProgram("\"$CLI\" export -art.ast -x.ans"), kExitUsage);
    EXPECT_EQ(err_.str().rfind("telvar-cli: unknown option -art.ast\nusage:", 0), 0u) << err_.str();
    // --sauce stands before "--" and still counts as an option, which the size below confirms:
    // 1,200,000 bytes of cells plus 129 for the trailer.
    ASSERT_EQ(runProgram("\"$CLI\" export --sauce -- -art.ast -x.ans"), kExitOk) << err_.str();
    EXPECT_EQ(readBytes(dir_ / "-x.ans").size(), 1'200'129u);
    // The same word after "--" is just the output name, so render, which has no such option,
    // writes a file called --sauce.
    ASSERT_EQ(runProgram("\"$CLI\" render -- -art.ast --sauce"), kExitOk) << err_.str();
    EXPECT_TRUE(testing::decodePng(readBytes(dir_ / "--sauce")).ok);
    EXPECT_EQ(folderNames(),
              (std::vector<std::string>{"--sauce", "-art.ast", "-x.ans", "art.ast"}));
}

// A write that took its name but whose folder could not be flushed is no success: the message
// says what the file holds now, and the converter exits 1.
TEST_F(Converter, AFailedFolderFlushIsSaid) {
    // Lets every call through to the real system except the flush of a folder. The file itself is
    // written and flushed as usual, so the failure comes after the content is in place.
    class FolderFlushFails : public PosixFileSystem {
        int fsync(int fd) override {
            struct stat info {};
            if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
                // The caller reads the reason from errno; EIO is what becomes "Input/output error"
                // in the expected message.
                errno = EIO;
                return -1;
            }
            return PosixFileSystem::fsync(fd);
        }
    };
    const fs::path out = dir_ / "old.ans";
    writeBytes(out, {'o', 'l', 'd'});
    const auto writeFile = [](const fs::path& path, ByteParts parts) {
        FolderFlushFails system;
        return writeFileSafely(system, path, parts);
    };
    // Called directly because run() has no way to pass another file writer.
    EXPECT_EQ(runConverter({"export", project_.string(), out.string()}, out_, err_, {2026, 1, 1},
                           writeFile),
              kExitFailure);
    EXPECT_EQ(err_.str(), "telvar-cli: " + out.string() + " was written, but " + dir_.string() +
                              " could not be flushed: Input/output error; the new content may "
                              "not survive a power cut\n");
    // Exit 1 does not mean here that the old content survived: the file already holds the complete
    // new export.
    EXPECT_EQ(readBytes(out), handMadeAnsi());
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"art.ast", "old.ans"}));
}

}  // namespace
}  // namespace telvar

namespace telvar {
namespace {

// A fixed day, so the expected record does not depend on when the test runs.
constexpr SauceDate kSauceDay{2026, 12, 15};

TEST_F(Converter, SauceFollowsTheExactAnsiData) {
    const fs::path out = dir_ / "art.ans";
    // Uses both ways to give a text, as the next argument and after "=".
    ASSERT_EQ(runConverter({"export", "--sauce", "--title", "Dawn over the bay", "--author=ada",
                            "--group", "telvar", project_.string(), out.string()},
                           out_, err_, kSauceDay),
              kExitOk)
        << err_.str();
    std::vector<std::uint8_t> expected = handMadeAnsi();
    // The expected trailer comes from the library's own sauceTrailer, so this comparison covers
    // the texts, the date and the place after the cells; the bytes of the record are looked at
    // separately below.
    const auto trailer = sauceTrailer({"Dawn over the bay", "ada", "telvar"}, kSauceDay);
    expected.insert(expected.end(), trailer.begin(), trailer.end());
    EXPECT_EQ(readBytes(out), expected);
    EXPECT_EQ(expected.size(), 1'200'129u);

    // The texts are optional: blank fields.
    const fs::path plain = dir_ / "plain.ans";
    ASSERT_EQ(runConverter({"export", "--sauce", project_.string(), plain.string()}, out_, err_,
                           kSauceDay),
              kExitOk);
    const auto plainBytes = readBytes(plain);
    ASSERT_EQ(plainBytes.size(), 1'200'129u);
    // The record starts one byte after the 1,200,000 bytes of cells. Its first 82 bytes are the 7
    // of "SAUCE00" and the blank title, author and group: 35 + 20 + 20 = 75 spaces.
    EXPECT_EQ(std::string(plainBytes.begin() + 1'200'001, plainBytes.begin() + 1'200'083),
              "SAUCE00" + std::string(75, ' '));
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"art.ans", "art.ast", "plain.ans"}));
}

TEST_F(Converter, SauceTextsThatDoNotFitAreUsageErrors) {
    const std::string in = project_.string();
    const std::string out = (dir_ / "out.ans").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The lengths are one past each limit, 36 for 35 and 21 for 20. The accented letter is two
    // bytes outside ASCII, and the tab is ASCII but not printable. The last two rows are a missing
    // text and a text without --sauce.
    const Case cases[] = {
        {{"export", "--sauce", "--title", std::string(36, 't'), in, out},
         "--title: the text is longer than 35 characters"},
        {{"export", "--sauce", "--author", std::string(21, 'a'), in, out},
         "--author: the text is longer than 20 characters"},
        {{"export", "--sauce", "--group", "caf\xC3\xA9", in, out},
         "--group: the text has characters other than printable ASCII"},
        {{"export", "--sauce", "--title=tab\there", in, out},
         "--title: the text has characters other than printable ASCII"},
        {{"export", "--sauce", in, out, "--title"}, "--title needs a text"},
        {{"export", "--title", "Dawn", in, out}, "--title goes with --sauce"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(runConverter(c.arguments, out_, err_, kSauceDay), kExitUsage);
        EXPECT_EQ(err_.str().rfind("telvar-cli: " + c.message + "\nusage:", 0), 0u) << err_.str();
        // The converter is called without run(), which would have cleared the stream; otherwise
        // the next case would find this message at the start.
        err_.str("");
    }
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"art.ast"}));
}

// The record is what an ANSI viewer goes by: with it, and no flag, bright backgrounds show as
// bright colours, as on the canvas, and the picture is 80 letters of 8 pixels wide.
TEST_F(Converter, SauceMakesAViewerShowBrightBackgrounds) {
    // The viewer is an outside program, so a machine without it skips this test and does not fail
    // it.
    if (std::system("command -v ansilove > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ansilove is not installed";
    }
    const Palette palette = buildPalette();
    auto grid = makeCellGrid();
    for (int row = 0; row < kColourCount; ++row) {
        for (int column = 0; column < kShownColumns; ++column) {
            // Level 0 shows only the first ramp colour, as background, so each row becomes a solid
            // band of one palette colour, bright ones included.
            grid->at({column, row}) = makeCell(0, {palette[row], kWhite, kWhite, kWhite});
        }
    }
    ASSERT_TRUE(writeProject(Output::file(dir_ / "colours.ast"), *grid).complete());
    ASSERT_EQ(runProgram("\"$CLI\" export --sauce colours.ast colours.ans && "
                         "ansilove -S -o colours.png colours.ans > /dev/null"),
              kExitOk)
        << err_.str();
    const testing::DecodedPng png = testing::decodePng(readBytes(dir_ / "colours.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 640u);
    // Must hold before the sampling below, which reads pixels from each of these rows; the viewer
    // may make the picture taller.
    ASSERT_GE(png.height, 16u * kColourCount);
    // The viewer's colours differ from ours by a step or two (0xAA for 0xAB, 0x55 for 0x57).
    auto near = [](Colour a, Colour b) {
        for (int shift = 0; shift < 24; shift += 8) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                         static_cast<int>((b >> shift) & 0xFF)) > 3) {
                return false;
            }
        }
        return true;
    };
    for (int row = 0; row < kColourCount; ++row) {
        const Colour shown = png.pixels[static_cast<std::size_t>(row * 16 + 8) * png.width + 300];
        EXPECT_TRUE(near(shown, palette[static_cast<std::size_t>(row)]))
            << "row " << row << ": " << std::hex << shown << " for "
            << palette[static_cast<std::size_t>(row)];
    }
}

}  // namespace
}  // namespace telvar
