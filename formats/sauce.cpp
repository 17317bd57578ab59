/*
 * Builds the bytes that close an exported ANSI file and, going the other way, finds such a record
 * at the end of a file and takes the layout from it. Writer and reader share fixed offsets counted
 * from the record's first byte, so an offset moved in one must move in the other. The writer fills
 * a zeroed buffer in place, and fields it does not touch stay 0. Texts go through checkSauceField
 * beforehand, because the writer cuts long ones without reporting it.
 */
#include "formats/sauce.h"

#include <algorithm>
#include <array>

#include "base/little_endian.h"
#include "formats/ansi_export.h"

namespace telvar {
namespace {

constexpr std::uint8_t kDataTypeCharacter = 1;
constexpr std::uint8_t kFileTypeAnsi = 1;
// Flags: bit 0 iCE colours (bright backgrounds, no blink); bits 1-2 letter spacing, 01 = 8
// pixels; bits 3-4 aspect ratio, 00 = not given.
constexpr std::uint8_t kIceColoursFlag = 0x01;
// The spacing value 01 moved into bits 1-2 is 0x02, so the whole byte is 0x03.
constexpr std::uint8_t kFlags = kIceColoursFlag | (0x01 << 1);
constexpr char kFontName[] = "IBM VGA";
constexpr std::size_t kCommentLineSize = 64;

// Fills exactly size bytes and adds no terminator; the caller makes sure that at + size stays
// inside out.
void putText(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text,
             std::size_t size, std::uint8_t padding) {
    for (std::size_t i = 0; i < size; ++i) {
        out[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : padding;
    }
}

// The date comes from the clock, not from a file: a value the field's digits cannot hold (a
// clock past the year 9999) is written as the nearest one they can, as the record's form allows.
void putDigits(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t value, int count) {
    value = std::clamp<std::int32_t>(value, 0, 9999);
    // Runs from the last digit back, so 7 in two digits becomes "07"; digits beyond count are
    // dropped.
    for (int i = count - 1; i >= 0; --i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('0' + value % 10);
        value /= 10;
    }
}

}  // namespace

Status checkSauceField(const std::string& text, std::size_t fieldSize) {
    if (text.size() > fieldSize) {
        return Status::failure("is longer than " + std::to_string(fieldSize) + " characters");
    }
    // An empty text passes.
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7E;
    });
    if (!printable) return Status::failure("has characters other than printable ASCII");
    return Status::success();
}

std::vector<std::uint8_t> sauceTrailer(const SauceText& text, SauceDate date, std::int32_t rows) {
    std::vector<std::uint8_t> out(1 + kSauceRecordSize, 0);
    out[0] = kEndOfFile;
    const std::size_t record = 1;
    putText(out, record + 0, "SAUCE00", 7, ' ');
    putText(out, record + 7, text.title, kSauceTitleSize, ' ');
    putText(out, record + 42, text.author, kSauceAuthorSize, ' ');
    putText(out, record + 62, text.group, kSauceGroupSize, ' ');
    putDigits(out, record + 82, date.year, 4);
    putDigits(out, record + 86, date.month, 2);
    putDigits(out, record + 88, date.day, 2);
    // Worked out, not measured: it holds only while the export spends kAnsiRecordSize bytes on
    // every cell. The end-of-file byte is not counted.
    putLe32(out, record + 90, static_cast<std::uint32_t>(rows) * kShownColumns * kAnsiRecordSize);
    out[record + 94] = kDataTypeCharacter;
    out[record + 95] = kFileTypeAnsi;
    putLe16(out, record + 96, kShownColumns);
    putLe16(out, record + 98, static_cast<std::uint16_t>(rows));
    // TInfo3, TInfo4 and the comment count stay 0.
    out[record + 105] = kFlags;
    // Padded with zeros, unlike the texts above; 106 + 22 ends the record at 128.
    putText(out, record + 106, kFontName, 22, 0);
    return out;
}

std::optional<SauceLayout> findSauce(std::span<const std::uint8_t> bytes) {
    // Must come first: the subtraction below would wrap around for shorter input.
    if (bytes.size() < kSauceRecordSize) return std::nullopt;
    const std::size_t record = bytes.size() - kSauceRecordSize;
    const std::span<const std::uint8_t> fields = bytes.subspan(record);
    static constexpr std::array<std::uint8_t, 5> kId{'S', 'A', 'U', 'C', 'E'};
    if (!std::equal(kId.begin(), kId.end(), fields.begin())) return std::nullopt;

    SauceLayout layout;
    layout.textEnd = record;
    const std::size_t commentLines = fields[104];
    const std::size_t commentSize = 5 + commentLines * kCommentLineSize;
    static constexpr std::array<std::uint8_t, 5> kCommentId{'C', 'O', 'M', 'N', 'T'};
    // Two lines make 5 + 2 * 64 = 133 bytes. A block that does not fit or lacks its mark is
    // ignored, and the record still counts.
    if (commentLines > 0 && commentSize <= record &&
        std::equal(kCommentId.begin(), kCommentId.end(),
                   bytes.begin() + static_cast<std::ptrdiff_t>(record - commentSize))) {
        layout.textEnd = record - commentSize;
    }
    const std::uint16_t width = getLe16(fields, 96);
    layout.width = width == 0 ? kShownColumns : width;
    layout.iceColours = (fields[105] & kIceColoursFlag) != 0;
    return layout;
}

}  // namespace telvar
