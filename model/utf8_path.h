// File names travel through the program as UTF-8 text (requesters, messages, the command line);
// these turn such a text into a path and back. On Windows a path built from a plain std::string
// reads it in the system's narrow code page, which would mangle every letter outside ASCII.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace telvar {

inline std::filesystem::path pathFromUtf8(std::string_view name) {
#ifdef _WIN32
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(name.data()), name.size()));
#else
    // Names are bytes here: kept exactly as given, valid UTF-8 or not.
    return std::filesystem::path(name);
#endif
}

inline std::string utf8Of(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

}  // namespace telvar
