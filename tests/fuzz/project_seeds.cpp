// Writes whole project files as seeds for the project-file fuzz target into the folder given,
// the same bytes every run (a fixed seed): a painted project, values out of every range,
// random bytes, and a project with one byte more, so that the fuzzer starts from files of the
// full size and past it rather than having to grow them; and projects with a trailer of kept
// characters: well-formed (a few cells, every cell), cut short, and damaged in each way the
// reader checks.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "formats/project_file.h"
#include "io/file_io.h"

namespace {

using namespace telvar;

bool write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    const WriteResult result = writeFileSafely(path, bytes);
    if (!result.complete()) std::fprintf(stderr, "%s: %s\n", path.c_str(), result.reason.c_str());
    return result.holdsNewContent();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: telvar-fuzz-project-seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::mt19937 random(1621620);  // the engine's sequence is fixed by the standard
    auto pick = [&](std::uint32_t count) { return static_cast<std::int32_t>(random() % count); };
    const Palette palette = buildPalette();
    auto colour = [&] { return palette[static_cast<std::size_t>(pick(kColourCount))]; };

    auto painted = makeCellGrid();
    for (Cell& cell : painted->cells) {
        cell = makeCell(pick(12), {colour(), colour(), colour(), colour()});
    }

    // Levels and colours just inside and outside what the program paints, and the extremes.
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::int32_t levels[] = {-1, 0, 11, 12, 13, 255, 256, kMin, kMax};
    auto damaged = makeCellGrid();
    for (Cell& cell : damaged->cells) {
        auto near = [&] {
            const std::int32_t value = static_cast<std::int32_t>(colour());
            const std::int32_t nearby[] = {value, value + 1, value - 1, -1, kMin, kMax};
            return nearby[pick(6)];
        };
        cell = {levels[pick(9)], near(), near(), near(), near()};
    }

    std::vector<std::uint8_t> noise(kProjectFileSize);
    for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());

    std::vector<std::uint8_t> longer = encodeProject(*painted);
    longer.push_back(0x1A);

    // Kept characters over a few hundred cells, in runs and alone.
    auto kept = makeCellGrid();
    kept->cells = painted->cells;
    auto keepable = [&] {
        std::uint8_t character = 0;
        while (!needsKeeping(character)) character = static_cast<std::uint8_t>(random());
        return character;
    };
    for (int run = 0; run < 40; ++run) {
        const std::size_t start = static_cast<std::size_t>(pick(kShownCellCount - 10));
        for (std::size_t i = start; i < start + static_cast<std::size_t>(pick(10)) + 1; ++i) {
            kept->kept[i] = keepable();
        }
    }
    const std::vector<std::uint8_t> withKept = encodeProject(*kept);
    auto everyCell = makeCellGrid();
    everyCell->cells = damaged->cells;
    for (std::uint8_t& character : everyCell->kept) character = keepable();

    // The trailer changed by `change` (its bytes after the grid), its checksum made right again
    // unless asked not to, so that the reader meets each damage on its own.
    auto changedTrailer = [&](const std::function<void(std::vector<std::uint8_t>&)>& change,
                              bool fixChecksum = true) {
        std::vector<std::uint8_t> trailer(withKept.begin() + kProjectFileSize, withKept.end());
        change(trailer);
        if (fixChecksum && trailer.size() >= 16) {
            putLe32(trailer, trailer.size() - 4,
                    crc32(std::span(trailer).first(trailer.size() - 4)));
        }
        std::vector<std::uint8_t> bytes(withKept.begin(), withKept.begin() + kProjectFileSize);
        bytes.insert(bytes.end(), trailer.begin(), trailer.end());
        return bytes;
    };
    const std::size_t firstEntry = 12;
    struct Seed {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Seed keptSeeds[] = {
        {"kept-painted", withKept},
        {"kept-every-cell", encodeProject(*everyCell)},
        {"kept-cut-short", std::vector<std::uint8_t>(withKept.begin(), withKept.end() - 3)},
        {"kept-magic-only", changedTrailer([](auto& trailer) { trailer.resize(4); }, false)},
        {"kept-bad-checksum", changedTrailer([](auto& trailer) { trailer.back() ^= 0x40; }, false)},
        {"kept-out-of-order", changedTrailer([&](auto& trailer) {
             std::swap_ranges(trailer.begin() + firstEntry, trailer.begin() + firstEntry + 5,
                              trailer.begin() + firstEntry + 5);
         })},
        {"kept-index-80000", changedTrailer([&](auto& trailer) {
             putLe32(trailer, trailer.size() - 9, kShownCellCount);
         })},
        {"kept-shade", changedTrailer([&](auto& trailer) { trailer[firstEntry + 4] = 0xB1; })},
        {"kept-count",
         changedTrailer([](auto& trailer) { putLe32(trailer, 8, getLe32(trailer, 8) + 1); })},
        {"kept-version-2", changedTrailer([](auto& trailer) { putLe32(trailer, 4, 2); })},
    };

    bool written = write(folder / "whole-painted", encodeProject(*painted)) &&
                   write(folder / "whole-damaged", encodeProject(*damaged)) &&
                   write(folder / "whole-noise", noise) &&
                   write(folder / "whole-and-one-byte", longer);
    for (const Seed& seed : keptSeeds) written = written && write(folder / seed.name, seed.bytes);
    return written ? 0 : 1;
}
