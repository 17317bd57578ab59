// Writes whole project files as seeds for the project-file fuzz target into the folder given,
// the same bytes every run (a fixed seed): a painted project, values out of every range,
// random bytes, and a project with one byte more, so that the fuzzer starts from files of the
// full size and past it rather than having to grow them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <vector>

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

    const bool written = write(folder / "whole-painted", encodeProject(*painted)) &&
                         write(folder / "whole-damaged", encodeProject(*damaged)) &&
                         write(folder / "whole-noise", noise) &&
                         write(folder / "whole-and-one-byte", longer);
    return written ? 0 : 1;
}
