// The SAUCE record that follows an exported ANSI file for the scene's viewers and archives:
// title, author, group, date, the 80 x 1000 size and the flags that make bright backgrounds
// show as bright (iCE colours) instead of blinking.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"
#include "model/cell_grid.h"

namespace telvar {

// The DOS end-of-file byte: the art's text ends there, and a SAUCE record may follow.
inline constexpr std::uint8_t kEndOfFile = 0x1A;
inline constexpr std::size_t kSauceRecordSize = 128;
inline constexpr std::size_t kSauceTitleSize = 35;
inline constexpr std::size_t kSauceAuthorSize = 20;
inline constexpr std::size_t kSauceGroupSize = 20;

struct SauceDate {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
};

struct SauceText {
    std::string title;
    std::string author;
    std::string group;
};

// Whether the text fits a field of that size in printable ASCII; if not, why it does not.
Status checkSauceField(const std::string& text, std::size_t fieldSize);

// What follows the export's bytes: the end-of-file byte 0x1A and the 128-byte record for 80
// columns by the rows written (all 1000, or fewer for a trimmed export). The texts must pass
// checkSauceField; longer ones are cut.
std::vector<std::uint8_t> sauceTrailer(const SauceText& text, SauceDate date,
                                       std::int32_t rows = kShownRows);

// What a reader of ANSI art takes from a SAUCE record at the end of a file.
struct SauceLayout {
    std::size_t textEnd = 0;  // where the art's text ends: the comment block or the record
    std::int32_t width = kShownColumns;  // columns (TInfo1), 80 when the record says 0
    bool iceColours = false;             // blink means a bright background, not a blinking one
};

// The layout when the bytes end in a SAUCE record ("SAUCE" 128 bytes before the end), with or
// without its comment block ("COMNT" and 64 bytes a line) before it.
std::optional<SauceLayout> findSauce(std::span<const std::uint8_t> bytes);

}  // namespace telvar
