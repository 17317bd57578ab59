// A fresh, uniquely named folder for one test, removed with everything in it afterwards; plus
// whole-file byte reads and writes for checking what the program wrote.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace telvar::testing_support {

class TempFolder {
  public:
    // The process id keeps parallel test programs apart, the counter keeps folders of one
    // program apart, so two folders alive at once never share a name.
    explicit TempFolder(const std::string& prefix = "telvar-test-") {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                (prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    // A test may have made the folder read-only; give the owner its rights back first so that
    // everything can go. Errors are ignored: a destructor must not throw.
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A path that also reads as the plain text name the requesters and messages carry, which a
    // path does by itself only where names are narrow strings.
    struct Name : std::filesystem::path {
        Name(std::filesystem::path path) : std::filesystem::path(std::move(path)) {}
        operator std::string() const { return string(); }
    };
    Name operator/(const std::string& name) const { return path_ / name; }

    // Names of everything in the folder, to catch temporary files left behind.
    std::vector<std::string> entries() const { return entriesOf(path_); }
    static std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    bool empty() const { return std::filesystem::is_empty(path_); }

  private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace telvar::testing_support
