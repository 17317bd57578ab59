// Text and file names travel through the program as UTF-8 (requesters, messages, the command
// line); Windows speaks UTF-16. These convert between the two, and between UTF-8 text and a path.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace telvar {

// Each ill-formed part of the input (a stray byte, a sequence cut short, an overlong form, a
// surrogate, a value past U+10FFFF; in UTF-16 a lone surrogate) becomes one U+FFFD, the largest
// part that could have begun a valid sequence counting as one.
std::u16string utf16FromUtf8(std::string_view utf8);
std::string utf8FromUtf16(std::u16string_view utf16);

#ifdef _WIN32
// The same with Windows' wide characters, which are UTF-16 units.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
inline std::wstring wideFromUtf8(std::string_view utf8) {
    const std::u16string units = utf16FromUtf8(utf8);
    return std::wstring(units.begin(), units.end());
}
inline std::string utf8FromWide(std::wstring_view wide) {
    return utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}
#endif

// A path from a UTF-8 name. On Windows a path built from a plain std::string reads it in the
// system's narrow code page, which would mangle every letter outside ASCII.
inline std::filesystem::path pathFromUtf8(std::string_view name) {
#ifdef _WIN32
    return std::filesystem::path(wideFromUtf8(name));
#else
    // Names are bytes here: kept exactly as given, valid UTF-8 or not.
    return std::filesystem::path(name);
#endif
}

// The text with its control characters written out as \xNN (C0, DEL, and the C1 controls as
// their two UTF-8 bytes), so that a file name in a message cannot act on the terminal or the
// box that shows it (set a title, move the cursor, break a line).
std::string printable(std::string_view text);

// The path's name as UTF-8, for messages and requesters.
inline std::string utf8Of(const std::filesystem::path& path) {
#ifdef _WIN32
    return utf8FromWide(path.native());
#else
    return path.string();
#endif
}

}  // namespace telvar
