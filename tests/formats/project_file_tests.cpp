#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <random>
#include <thread>

#include "formats/ansi_export.h"
#include "formats/project_file.h"
#include "support/temp_folder.h"

namespace telvar {
namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;
using Bytes = std::vector<std::uint8_t>;

// Every value random, negative ones and the stored-only column 80 and row 1000 included.
std::unique_ptr<CellGrid> randomGrid(unsigned seed) {
    auto grid = makeCellGrid();
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> any(INT_MIN, INT_MAX);
    for (Cell& cell : grid->cells)
        cell = {any(random), any(random), any(random), any(random), any(random)};
    return grid;
}

// A grid whose every value is non-zero, to show what decoding overwrites.
std::unique_ptr<CellGrid> filledGrid() {
    auto grid = makeCellGrid();
    std::fill(grid->cells.begin(), grid->cells.end(), Cell{7, 1, 2, 3, 4});
    return grid;
}

bool allZeroExcept(const CellGrid& grid, std::size_t keptCells) {
    return std::all_of(grid.cells.begin() + static_cast<std::ptrdiff_t>(keptCells),
                       grid.cells.end(), [](const Cell& cell) { return cell == Cell{}; });
}

TEST(ProjectFile, UnpaintedGridEncodesAsZeros) {
    const Bytes bytes = encodeProject(*makeCellGrid());
    EXPECT_EQ(bytes.size(), 1'621'620u);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(ProjectFile, WritesLittleEndianRecordsRowByRow) {
    auto grid = makeCellGrid();
    grid->at({0, 0}) = {0x01020304, -2, 0x00ABCDEF, INT_MIN, INT_MAX};
    grid->at({5, 2}) = {11, 0, 0, 0, 0x00FFFFFF};
    grid->at({80, 1000}) = {-1, 0, 0, 0, 0x12345678};
    const Bytes bytes = encodeProject(*grid);

    const Bytes first(bytes.begin(), bytes.begin() + 20);
    EXPECT_EQ(first, (Bytes{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD,
                            0xAB, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}));
    const std::size_t middle = (2 * 81 + 5) * 20;  // record n is row n / 81, column n % 81
    EXPECT_EQ(bytes[middle], 11);
    EXPECT_EQ(Bytes(bytes.begin() + middle + 16, bytes.begin() + middle + 20),
              (Bytes{0xFF, 0xFF, 0xFF, 0x00}));
    const Bytes last(bytes.end() - 20, bytes.end());
    EXPECT_EQ(last, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0,    0,    0,    0,
                           0,    0,    0,    0,    0, 0, 0x78, 0x56, 0x34, 0x12}));
}

TEST(ProjectFile, FirstRecordSetsTheFirstCell) {
    Bytes bytes(kProjectFileSize, 0);
    const Bytes record{0x0B, 0, 0,    0,    0x00, 0x00, 0x00, 0,    0x57, 0x57,
                       0x57, 0, 0xAB, 0xAB, 0xAB, 0,    0xFF, 0xFF, 0xFF, 0};
    std::copy(record.begin(), record.end(), bytes.begin());
    auto grid = filledGrid();
    decodeProject(bytes, *grid);
    EXPECT_EQ(grid->at({0, 0}), (Cell{11, 0x000000, 0x575757, 0xABABAB, 0xFFFFFF}));
    EXPECT_TRUE(allZeroExcept(*grid, 1));
}

TEST(ProjectFile, ShortDataFillsTheRestWithZeros) {
    const Bytes record{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0};
    struct Case {
        Bytes tail;  // bytes after the first record
        std::int32_t nextLevel;
    };
    // A value cut short keeps its bytes as the low bytes; the high bit of the last present
    // byte is not a sign.
    const Case cases[] = {
        {{}, 0},
        {{0xFF}, 0xFF},
        {{0x34, 0x12}, 0x1234},
        {{0xFF, 0xFF, 0xFF}, 0x00FFFFFF},
        {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
    };
    for (const Case& c : cases) {
        Bytes bytes = record;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        auto grid = filledGrid();
        decodeProject(bytes, *grid);
        EXPECT_EQ(grid->at({0, 0}), (Cell{1, 2, 3, 4, 5})) << bytes.size() << " bytes";
        EXPECT_EQ(grid->at({1, 0}), (Cell{c.nextLevel, 0, 0, 0, 0})) << bytes.size() << " bytes";
        EXPECT_TRUE(allZeroExcept(*grid, 2)) << bytes.size() << " bytes";
    }

    auto grid = filledGrid();
    decodeProject({}, *grid);
    EXPECT_TRUE(allZeroExcept(*grid, 0));
}

TEST(ProjectFile, BytesPastTheGridAreIgnored) {
    const auto original = randomGrid(7);
    Bytes bytes = encodeProject(*original);
    bytes.resize(bytes.size() + 100, 0xEE);
    auto grid = makeCellGrid();
    decodeProject(bytes, *grid);
    EXPECT_TRUE(grid->cells == original->cells);
}

TEST(ProjectFile, WriteThenReadRestoresEveryCell) {
    TempFolder folder;
    const auto path = folder / "work.ast";
    const auto original = randomGrid(20240601);
    writeBytes(path, Bytes(50, 0x11));  // an older, shorter project is replaced

    const WriteResult saved = writeProject(Output::file(path), *original);
    ASSERT_TRUE(saved.complete()) << saved.reason;
    EXPECT_EQ(readBytes(path), encodeProject(*original));

    const Result<ProjectRead> read = readProject(Input::file(path));
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_TRUE(read.value().complete());
    const CellGrid& grid = *read.value().grid;
    EXPECT_TRUE(grid.cells == original->cells);
    EXPECT_EQ(grid.at({80, 1000}), original->at({80, 1000}));
    EXPECT_EQ(grid.at({80, 0}), original->at({80, 0}));
}

TEST(ProjectFile, ReadReportsShortEmptyAndLongFiles) {
    TempFolder folder;
    const auto path = folder / "odd.ast";
    const auto original = randomGrid(99);
    Bytes full = encodeProject(*original);

    struct Case {
        std::size_t size;
        std::size_t cellsKept;  // cells read whole from the file
        std::string sizeText;
    };
    // A longer file is read one byte past the project, to know that it goes on.
    const Case cases[] = {{0, 0, "0 bytes"},
                          {22, 1, "22 bytes"},
                          {kProjectFileSize + 3, kCellCount, "more than 1,621,620 bytes"}};
    for (const Case& c : cases) {
        Bytes bytes = full;
        bytes.resize(c.size, 0x5A);
        writeBytes(path, bytes);
        const Result<ProjectRead> read = readProject(Input::file(path));
        ASSERT_TRUE(read.ok()) << read.message();
        EXPECT_EQ(readSizeText(read.value().size), c.sizeText);
        EXPECT_FALSE(read.value().complete()) << c.size;
        const CellGrid& grid = *read.value().grid;
        EXPECT_TRUE(std::equal(grid.cells.begin(),
                               grid.cells.begin() + static_cast<std::ptrdiff_t>(c.cellsKept),
                               original->cells.begin()))
            << c.size;
        if (c.size == 22) {  // the cut-off level of cell (1, 0) keeps its two low bytes
            EXPECT_EQ(grid.at({1, 0}), (Cell{original->at({1, 0}).level & 0xFFFF, 0, 0, 0, 0}));
            EXPECT_TRUE(allZeroExcept(grid, 2));
        }
        if (c.size == 0) {
            EXPECT_TRUE(allZeroExcept(grid, 0));
        }
    }
}

// ANSI art is told apart and not decoded as a project: the callers offer to import it.
TEST(ProjectFile, AnsiArtIsNotReadAsAProject) {
    TempFolder folder;
    const auto path = folder / "art.ans";
    writeBytes(path, encodeAnsi(*randomGrid(4)));
    const Result<ProjectRead> read = readProject(Input::file(path));
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(read.value().grid, nullptr);
    EXPECT_EQ(ansiArtNotAProjectText("art.ans"), "art.ans is ANSI art, not a project");
}

TEST(ProjectFile, ReadFailureGivesTheReason) {
    TempFolder folder;
    struct Case {
        std::filesystem::path path;
        std::string reason;
    };
#ifdef _WIN32
    const Case cases[] = {{folder / "missing.ast", "No such file or directory"},
                          {folder.path(), "is not a regular file"},
                          {"NUL", "is not a regular file"}};
#else
    // A named pipe with no writer must be refused at once, not waited on.
    ASSERT_EQ(::mkfifo((folder / "pipe.ast").c_str(), 0600), 0);
    const Case cases[] = {{folder / "missing.ast", "No such file or directory"},
                          {folder.path(), "is not a regular file"},
                          {folder / "pipe.ast", "is not a regular file"},
                          {"/dev/zero", "is not a regular file"}};
#endif
    for (const Case& c : cases) {
        const Result<ProjectRead> read = readProject(Input::file(c.path));
        EXPECT_FALSE(read.ok()) << c.path;
        EXPECT_EQ(read.message(), c.reason) << c.path;
    }
}

#ifndef _WIN32  // named pipes and /dev/zero, as the converter on POSIX systems meets them
// The converter's way: pipes and devices are read, and their size is what was read.
TEST(ProjectFile, StreamsAreReadWhenAsked) {
    TempFolder folder;
    const auto original = randomGrid(5);
    const Bytes full = encodeProject(*original);
    const auto pipe = folder / "pipe.ast";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] { writeBytes(pipe, full); });
    const Result<ProjectRead> fromPipe = readProject(Input::file(pipe, FileKinds::AnyReadable));
    writer.join();
    ASSERT_TRUE(fromPipe.ok()) << fromPipe.message();
    EXPECT_TRUE(fromPipe.value().complete());
    EXPECT_TRUE(fromPipe.value().grid->cells == original->cells);

    const Result<ProjectRead> zeros = readProject(Input::file("/dev/zero", FileKinds::AnyReadable));
    ASSERT_TRUE(zeros.ok()) << zeros.message();
    EXPECT_EQ(readSizeText(zeros.value().size), "more than 1,621,620 bytes");
    EXPECT_TRUE(allZeroExcept(*zeros.value().grid, 0));

    const Result<ProjectRead> folderRead =
        readProject(Input::file(folder.path(), FileKinds::AnyReadable));
    EXPECT_EQ(folderRead.message(), "Is a directory");
}
#endif

TEST(ProjectFile, FailedWriteKeepsTheOldProject) {
    TempFolder folder;
    const Bytes old(100, 0x42);
    writeBytes(folder / "old.ast", old);
    const WriteResult written =
        writeProject(Output::file(folder / "old.ast" / "new.ast"), *randomGrid(3));
    EXPECT_EQ(written.outcome, WriteResult::Outcome::kNotWritten);
    EXPECT_EQ(written.reason, "Not a directory");
    EXPECT_EQ(readBytes(folder / "old.ast"), old);
}

}  // namespace
}  // namespace telvar
