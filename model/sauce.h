// The SAUCE record that follows an exported ANSI file for the scene's viewers and archives:
// title, author, group, date, the 80 x 1000 size and the flags that make bright backgrounds
// show as bright (iCE colours) instead of blinking.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace telvar {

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

// Empty when the text fits a field of that size in printable ASCII; otherwise why it does not.
std::string sauceFieldProblem(const std::string& text, std::size_t fieldSize);

// What follows the 1,200,000 bytes of the export: the end-of-file byte 0x1A and the 128-byte
// record. The texts must pass sauceFieldProblem; longer ones are cut.
std::vector<std::uint8_t> sauceTrailer(const SauceText& text, SauceDate date);

}  // namespace telvar
