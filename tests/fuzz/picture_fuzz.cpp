// Arbitrary bytes as a picture file, decoded and shaded as the converter imports it. A decoded
// picture must have pixels, no more than are ever taken in, and exactly its RGBA bytes; a
// refusal must name the file. Its shading must cover 1 to 1000 rows with cells of levels 0-11
// in the ramp's colours and leave every other cell new. Any such fault, crash, sanitizer report
// or hang is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "formats/picture_file.h"
#include "formats/picture_kind.h"
#include "formats/picture_shading.h"
#include "model/palette.h"

namespace {

using namespace telvar;

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

// The fuzzer stays fast on small pictures: a header claiming more than this many pixels is
// left alone, as the decoder would allocate and clear the whole picture before it finds the
// data missing. The decoder's own limit is tried by the tests.
constexpr std::uint64_t kLargestFuzzedPixels = 1'000'000;

std::uint64_t bigEndian(const std::uint8_t* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

// The pixels the file's header claims, as far as the bytes show it without decoding: IHDR,
// which comes first in a PNG, or a JPEG's first frame header (SOF0-SOF15, not DHT, JPG or
// DAC), found by walking the markers before it. 0 when not found.
std::uint64_t claimedPixels(std::span<const std::uint8_t> bytes) {
    switch (pictureKindOf(bytes)) {
        case PictureKind::Png:
            return bytes.size() >= 24 ? bigEndian(&bytes[16], 4) * bigEndian(&bytes[20], 4) : 0;
        case PictureKind::Jpeg:
            for (std::size_t at = 2; at + 1 < bytes.size();) {
                if (bytes[at] != 0xFF) return 0;
                const std::uint8_t marker = bytes[at + 1];
                if (marker == 0xFF) {
                    ++at;  // fill byte
                    continue;
                }
                if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                    at += 2;  // no length
                    continue;
                }
                if (at + 9 >= bytes.size()) return 0;
                if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                    marker != 0xCC) {
                    return bigEndian(&bytes[at + 5], 2) * bigEndian(&bytes[at + 7], 2);
                }
                at += 2 + bigEndian(&bytes[at + 2], 2);
            }
            return 0;
        case PictureKind::None:
            return 0;
    }
    return 0;
}

// The checks are left out of the coverage the fuzzer steers by: they look at every cell.
#define TELVAR_UNGUIDED __attribute__((no_sanitize("coverage")))

TELVAR_UNGUIDED void checkShading(const PictureShading& shading, const Ramp& ramp) {
    if (!shading.grid) finding("no grid");
    if (shading.rows <= 0 || shading.rows > kShownRows) finding("rows out of 1-1000");
    if (shading.rowsLeftOut < 0) finding("a negative count of rows left out");
    if (shading.rowsLeftOut > 0 && shading.rows != kShownRows) {
        finding("rows left out of a picture that does not fill the grid");
    }
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            const Cell& cell = shading.grid->at({column, row});
            if (row >= shading.rows || column >= kShownColumns) {
                if (!(cell == Cell{})) finding("a cell outside the picture that is not new");
                continue;
            }
            if (cell.level < 0 || cell.level > 11) finding("a painted level out of 0-11");
            if (rampOf(cell) != ramp) finding("a cell in other colours than the ramp's");
        }
    }
    for (const std::uint8_t kept : shading.grid->kept) {
        if (kept != 0) finding("a kept character in a shaded picture");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (claimedPixels(bytes) > kLargestFuzzedPixels) return -1;  // not kept in the corpus
    const std::string name = "fuzz";
    // The converter's least width, so that scaled JPEG decoding is fuzzed too, on every other
    // input by the first byte after the signature.
    const std::int32_t leastWidth = size > 8 && (data[8] & 1) != 0 ? 64 : 0;
    const Result<Picture> read = decodePicture(bytes, name, {leastWidth});
    if (!read.ok()) {
        if (read.message().rfind(name + ": ", 0) != 0 || read.message().size() == name.size() + 2) {
            finding("a refusal that does not name the file and a reason");
        }
        return 0;
    }
    const Picture& picture = read.value();
    if (picture.width <= 0 || picture.height <= 0) finding("a picture with no pixels");
    const auto pixels = static_cast<std::uint64_t>(picture.width) * picture.height;
    if (pixels > static_cast<std::uint64_t>(kLargestPicturePixels)) {
        finding("a picture larger than the largest taken in");
    }
    if (picture.rgba.size() != pixels * 4) finding("RGBA bytes that do not fit the size");
    if (pictureKindOf(bytes) == PictureKind::Png) {
        if (static_cast<std::uint64_t>(picture.width) != bigEndian(&data[16], 4) ||
            static_cast<std::uint64_t>(picture.height) != bigEndian(&data[20], 4)) {
            finding("a PNG decoded to another size than its header's");
        }
    }
    if (pixels > kLargestFuzzedPixels) return 0;
    // A ramp and a dithering from the input's last bytes.
    static const Palette palette = buildPalette();
    Ramp ramp{};
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = palette[data[size - 1 - i] % 16];
    const auto dithering = static_cast<Dithering>(data[size - 5] % kDitheringNames.size());
    checkShading(shadePicture(picture, ramp, dithering), ramp);
    return 0;
}
