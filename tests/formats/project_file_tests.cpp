#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <random>
#include <thread>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "formats/ansi_export.h"
#include "formats/ansi_import.h"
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
    // Bytes past the grid that are no trailer of kept characters (none starts with "TLVK"), even
    // as many as a trailer's, are told as today.
    const Case cases[] = {{0, 0, "0 bytes"},
                          {22, 1, "22 bytes"},
                          {kProjectFileSize + 3, kCellCount, "more than 1,621,620 bytes"},
                          {kLargestProjectFileSize, kCellCount, "more than 1,621,620 bytes"},
                          {kLargestProjectFileSize + 7, kCellCount, "more than 1,621,620 bytes"}};
    for (const Case& c : cases) {
        Bytes bytes = full;
        bytes.resize(c.size, 0x5A);
        writeBytes(path, bytes);
        const Result<ProjectRead> read = readProject(Input::file(path));
        ASSERT_TRUE(read.ok()) << read.message();
        EXPECT_EQ(readSizeText(read.value().size), c.sizeText);
        EXPECT_FALSE(read.value().complete()) << c.size;
        EXPECT_EQ(read.value().trailer, KeptTrailer::kNone) << c.size;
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

// A trailer of kept characters as the file holds it: the entries given, in their order, and the
// CRC-32 of the bytes before it (the count is the entries' unless given).
struct KeptEntry {
    std::uint32_t index;
    std::uint8_t character;
};
Bytes keptTrailerOf(const std::vector<KeptEntry>& entries, std::uint32_t version = 1,
                    std::optional<std::uint32_t> count = std::nullopt) {
    Bytes trailer{'T', 'L', 'V', 'K', 0, 0, 0, 0, 0, 0, 0, 0};
    putLe32(trailer, 4, version);
    putLe32(trailer, 8, count.value_or(static_cast<std::uint32_t>(entries.size())));
    for (const KeptEntry& entry : entries) {
        trailer.resize(trailer.size() + 5);
        putLe32(trailer, trailer.size() - 5, entry.index);
        trailer.back() = entry.character;
    }
    trailer.resize(trailer.size() + 4);
    putLe32(trailer, trailer.size() - 4, crc32(std::span(trailer).first(trailer.size() - 4)));
    return trailer;
}

Bytes concat(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

bool keepsNone(const CellGrid& grid) { return keptCellCount(grid) == 0; }

// The trailer after the grid: its layout byte for byte, and only when cells keep characters.
TEST(ProjectFile, KeptCharactersFollowTheGrid) {
    auto grid = randomGrid(11);
    grid->kept[CellGrid::keptIndex({3, 0})] = 0xDC;
    grid->kept[CellGrid::keptIndex({79, 999})] = 'A';
    const Bytes bytes = encodeProject(*grid);
    ASSERT_EQ(bytes.size(), 1'621'620u + 12 + 2 * 5 + 4);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + kProjectFileSize,
                           encodeProject(*randomGrid(11)).begin()));
    const Bytes trailer(bytes.begin() + kProjectFileSize, bytes.end());
    const Bytes head{'T', 'L', 'V', 'K', 1, 0,    0,    0,    2,    0,    0,
                     0,   3,   0,   0,   0, 0xDC, 0x7F, 0x38, 0x01, 0x00, 'A'};
    EXPECT_EQ(Bytes(trailer.begin(), trailer.end() - 4), head);
    EXPECT_EQ(getLe32(trailer, trailer.size() - 4), crc32(head));
    EXPECT_EQ(trailer, keptTrailerOf({{3, 0xDC}, {79'999, 'A'}}));

    // Painted over, the cells keep nothing: the file is the grid alone again.
    grid->kept.fill(0);
    EXPECT_EQ(encodeProject(*grid).size(), 1'621'620u);
    TempFolder folder;
    ASSERT_TRUE(writeProject(Output::file(folder / "plain.ast"), *grid).complete());
    EXPECT_EQ(readBytes(folder / "plain.ast").size(), 1'621'620u);
}

// Save, open and save again give the same bytes, for a few kept cells and for every cell kept
// (the largest project there is).
TEST(ProjectFile, KeptCharactersRoundTripByteForByte) {
    TempFolder folder;
    const auto path = folder / "kept.ast";
    std::mt19937 random(80'000);
    for (const int every : {997, 1}) {
        auto original = randomGrid(static_cast<unsigned>(every));
        for (std::size_t i = 0; i < original->kept.size(); i += static_cast<std::size_t>(every)) {
            std::uint8_t character = 0;
            while (!needsKeeping(character)) character = static_cast<std::uint8_t>(random());
            original->kept[i] = character;
        }
        ASSERT_TRUE(writeProject(Output::file(path), *original).complete());
        const Bytes saved = readBytes(path);
        EXPECT_EQ(saved, encodeProject(*original));
        if (every == 1) {
            EXPECT_EQ(saved.size(), kLargestProjectFileSize);
        }

        const Result<ProjectRead> read = readProject(Input::file(path));
        ASSERT_TRUE(read.ok()) << read.message();
        const ProjectRead& project = read.value();
        ASSERT_NE(project.grid, nullptr) << every;
        EXPECT_TRUE(project.complete()) << every;
        EXPECT_EQ(project.trailer, KeptTrailer::kRead) << every;
        EXPECT_TRUE(project.grid->cells == original->cells) << every;
        EXPECT_TRUE(project.grid->kept == original->kept) << every;
        EXPECT_EQ(encodeProject(*project.grid), saved) << every;
    }
}

// A trailer that is not well-formed leaves out every kept character and nothing else: the grid
// is read as it is, the project is whole, and the read says the trailer was damaged.
TEST(ProjectFile, DamagedTrailersAreLeftOut) {
    const auto original = randomGrid(12);
    const Bytes grid = encodeProject(*original);
    const Bytes good = keptTrailerOf({{0, 0xDC}, {81, 'x'}, {79'999, 0x01}});
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes trailer = good;
        trailer[at] = value;
        return trailer;
    };
    struct Case {
        const char* what;
        Bytes trailer;
    };
    const Case cases[] = {
        {"a bad checksum", changed(good.size() - 1, good.back() ^ 0x01)},
        {"an entry changed under the checksum", changed(16, 0xDD)},
        {"indices out of order", keptTrailerOf({{81, 'x'}, {80, 'y'}})},
        {"an index twice", keptTrailerOf({{81, 'x'}, {81, 'y'}})},
        {"index 80,000", keptTrailerOf({{5, 'x'}, {80'000, 'y'}})},
        {"index past 32 bits' sign", keptTrailerOf({{0x80000000u, 'x'}})},
        {"a medium shade, which needs no keeping", keptTrailerOf({{5, 0xB1}})},
        {"an escape", keptTrailerOf({{5, 0x1B}})},
        {"a character 0", keptTrailerOf({{5, 0x00}})},
        {"a count above the entries", keptTrailerOf({{5, 'x'}, {6, 'y'}}, 1, 3)},
        {"a count below the entries", keptTrailerOf({{5, 'x'}, {6, 'y'}}, 1, 1)},
        {"a count of 0", keptTrailerOf({}, 1, 0)},
        {"a count past 80,000", keptTrailerOf({{5, 'x'}}, 1, 80'001)},
        {"the largest count", keptTrailerOf({{5, 'x'}}, 1, 0xFFFFFFFFu)},
        {"version 2", keptTrailerOf({{5, 'x'}}, 2)},
        {"version 0", keptTrailerOf({{5, 'x'}}, 0)},
        {"cut short by one byte", Bytes(good.begin(), good.end() - 1)},
        {"one byte more", concat(good, {0})},
        {"the magic alone", Bytes{'T', 'L', 'V', 'K'}},
        {"the head alone", Bytes(good.begin(), good.begin() + 12)},
    };
    TempFolder folder;
    const auto path = folder / "damaged.ast";
    for (const Case& c : cases) {
        const Bytes bytes = concat(grid, c.trailer);
        auto decoded = makeCellGrid();
        decoded->kept.fill('k');  // decoding replaces whatever was kept
        EXPECT_EQ(decodeProject(bytes, *decoded), KeptTrailer::kDamaged) << c.what;
        EXPECT_TRUE(decoded->cells == original->cells) << c.what;
        EXPECT_TRUE(keepsNone(*decoded)) << c.what;

        writeBytes(path, bytes);
        const Result<ProjectRead> read = readProject(Input::file(path));
        ASSERT_TRUE(read.ok()) << read.message();
        const ProjectRead& project = read.value();
        ASSERT_NE(project.grid, nullptr) << c.what;
        EXPECT_EQ(project.trailer, KeptTrailer::kDamaged) << c.what;
        EXPECT_TRUE(project.complete()) << c.what;
        EXPECT_TRUE(project.grid->cells == original->cells) << c.what;
        EXPECT_TRUE(keepsNone(*project.grid)) << c.what;
    }
    EXPECT_EQ(keptCharactersDamagedText("art.ast"),
              "art.ast: its kept characters are damaged and were left out");

    // A file longer than the largest project holds no well-formed trailer, even when its first
    // 2,021,636 bytes are one.
    std::vector<KeptEntry> entries;
    for (std::uint32_t i = 0; i < kShownCellCount; ++i) entries.push_back({i, 'x'});
    const Bytes largest = concat(grid, keptTrailerOf(entries));
    ASSERT_EQ(largest.size(), kLargestProjectFileSize);
    writeBytes(path, concat(largest, {0}));
    const Result<ProjectRead> longer = readProject(Input::file(path));
    ASSERT_TRUE(longer.ok()) << longer.message();
    EXPECT_EQ(longer.value().trailer, KeptTrailer::kDamaged);
    EXPECT_TRUE(longer.value().complete());
    EXPECT_TRUE(longer.value().grid->cells == original->cells);
    EXPECT_TRUE(keepsNone(*longer.value().grid));
}

// The kept characters decide nothing about the cells: a trailer starts after the grid whatever
// its cells hold, and a grid cut short has none.
TEST(ProjectFile, OnlyBytesRightAfterTheWholeGridAreATrailer) {
    const auto original = randomGrid(13);
    const Bytes trailer = keptTrailerOf({{7, 'q'}});
    auto grid = makeCellGrid();
    // One byte short of the grid: the magic starts a byte early, and is read as cell values.
    Bytes early = encodeProject(*original);
    early.pop_back();
    EXPECT_EQ(decodeProject(concat(early, trailer), *grid), KeptTrailer::kNone);
    EXPECT_TRUE(keepsNone(*grid));
    EXPECT_FALSE(hasKeptTrailer(concat(early, trailer)));
    EXPECT_TRUE(hasKeptTrailer(concat(encodeProject(*original), trailer)));
    EXPECT_TRUE(hasKeptTrailer(concat(encodeProject(*original), {'T', 'L', 'V', 'K'})));
    EXPECT_FALSE(hasKeptTrailer(concat(encodeProject(*original), {'T', 'L', 'V'})));
    EXPECT_FALSE(hasKeptTrailer(concat(encodeProject(*original), {'t', 'l', 'v', 'k'})));
    EXPECT_FALSE(hasKeptTrailer(encodeProject(*original)));
}

// A project with a trailer is a project even when its first cells hold "ESC [": the size of
// another file would otherwise make it ANSI art, and the import refuses it as it refuses a
// project of 1,621,620 bytes.
TEST(ProjectFile, AProjectWithATrailerIsNeverAnsiArt) {
    TempFolder folder;
    const auto path = folder / "escapes.ast";
    auto original = makeCellGrid();
    original->at({0, 0}).level = 0x5B1B;  // the file starts with ESC [
    original->kept[CellGrid::keptIndex({1, 0})] = 0xDF;
    ASSERT_TRUE(writeProject(Output::file(path), *original).complete());

    const Result<ProjectRead> read = readProject(Input::file(path));
    ASSERT_TRUE(read.ok()) << read.message();
    ASSERT_NE(read.value().grid, nullptr);
    EXPECT_EQ(read.value().trailer, KeptTrailer::kRead);
    EXPECT_EQ(read.value().grid->keptAt({1, 0}), 0xDF);

    const Result<AnsiArtRead> art = readAnsiArt(Input::file(path), "escapes.ast");
    ASSERT_TRUE(art.ok()) << art.message();
    EXPECT_EQ(art.value().grid, nullptr);

    // Damaged, it is still a project.
    Bytes damaged = readBytes(path);
    damaged.back() ^= 0xFF;
    writeBytes(path, damaged);
    const Result<ProjectRead> again = readProject(Input::file(path));
    ASSERT_TRUE(again.ok()) << again.message();
    ASSERT_NE(again.value().grid, nullptr);
    EXPECT_EQ(again.value().trailer, KeptTrailer::kDamaged);
    EXPECT_EQ(readAnsiArt(Input::file(path), "escapes.ast").value().grid, nullptr);

    // Without the magic the same bytes are ANSI art, as before.
    damaged[kProjectFileSize] = 't';
    writeBytes(path, damaged);
    EXPECT_EQ(readProject(Input::file(path)).value().grid, nullptr);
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
