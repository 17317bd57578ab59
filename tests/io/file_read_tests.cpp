#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "io/file_read.h"

namespace telvar {
namespace {

// A file of `size` bytes (0, 1, 2, ...) handed out at most `chunk` bytes a call, the way pipes
// and devices give short reads; fails with "Input/output error" once `failAt` bytes are out.
struct ScriptedFile {
    std::size_t size = 0;
    std::size_t chunk = 1 << 20;
    std::size_t failAt = SIZE_MAX;
    std::size_t at = 0;
    int calls = 0;

    ReadUpTo reader() {
        return [this](std::span<std::uint8_t> into) {
            ++calls;
            if (at >= failAt) return ReadCall{Status::failure("Input/output error")};
            const std::size_t n = std::min({into.size(), chunk, size - at});
            for (std::size_t i = 0; i < n; ++i) into[i] = static_cast<std::uint8_t>(at + i);
            at += n;
            return ReadCall{Status::success(), n};
        };
    }
};

std::vector<std::uint8_t> countingBytes(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

// A file of `size` bytes given `chunk` at a time, read into at most `limit` bytes: how many are
// kept, and whether the file goes on past them.
struct ReadCase {
    std::size_t size, chunk, limit, kept;
    bool goesOn;
};

// The buffer grows across short reads to the file or the limit; a full one is followed by one
// byte more, which tells whether the file goes on.
TEST(FileRead, StartGrowsToTheFileOrTheLimit) {
    const ReadCase cases[] = {
        {0, 4096, 1 << 20, 0, false},
        {0, 7, 10, 0, false},    // empty file, small limit
        {5, 2, 10, 5, false},    // short file, short reads
        {10, 3, 10, 10, false},  // exactly the limit: the extra read finds the end
        {11, 3, 10, 10, true},   // one byte more
        {5000, 1, 10, 10, true},
        {3, 1, 0, 0, true},  // a limit of 0 still tells whether there is anything
        {100, 7, 1 << 20, 100, false},
        {200000, 4096, 1 << 20, 200000, false},  // past the first buffer of 64 KiB, twice
        {200000, 65536, 150000, 150000, true},   // cut at the limit
        {150000, 65536, 150000, 150000, false},
    };
    for (const ReadCase& c : cases) {
        ScriptedFile file{c.size, c.chunk};
        const Result<InputStart> read = readStart(file.reader(), c.limit);
        ASSERT_TRUE(read.ok()) << c.size;
        EXPECT_EQ(read.value().bytes, countingBytes(c.kept)) << c.size;
        EXPECT_EQ(read.value().goesOn, c.goesOn) << c.size;
    }
}

// A size known beforehand sizes the buffer at once: a file of that size ends in the first read,
// and a wrong hint (a file that grew or shrank) still reads what is there.
TEST(FileRead, ASizeHintSizesTheBufferAtOnce) {
    struct HintCase {
        std::size_t size, hint, limit, kept;
        bool goesOn;
        int calls;  // read calls, the one that finds the end included
    };
    const HintCase cases[] = {
        {200000, 200000, 1 << 20, 200000, false, 2},
        {200000, 1000, 1 << 20, 200000, false, 0},  // grew: the buffer grows as before
        {500, 200000, 1 << 20, 500, false, 2},      // shrank
        {300000, 300000, 150000, 150000, true, 2},  // past the limit: one byte more
    };
    for (const HintCase& c : cases) {
        ScriptedFile file{c.size};
        const Result<InputStart> read = readStart(file.reader(), c.limit, c.hint);
        ASSERT_TRUE(read.ok()) << c.size;
        EXPECT_EQ(read.value().bytes, countingBytes(c.kept)) << c.size;
        EXPECT_EQ(read.value().goesOn, c.goesOn) << c.size;
        if (c.calls > 0) {
            EXPECT_EQ(file.calls, c.calls) << c.size;
        }
    }
}

// A failing read stops the loop and its reason comes back, also in the read that tells whether
// the file goes on.
TEST(FileRead, AFailureStopsTheReadWithItsReason) {
    ScriptedFile startFile{100000, 4096, 70000};
    const Result<InputStart> start = readStart(startFile.reader(), 1 << 20);
    EXPECT_FALSE(start.ok());
    EXPECT_EQ(start.message(), "Input/output error");
    EXPECT_EQ(startFile.calls, 70000 / 4096 + 2);  // no call after the failing one

    ScriptedFile onFile{20, 10, 10};
    const Result<InputStart> on = readStart(onFile.reader(), 10);
    EXPECT_FALSE(on.ok());
    EXPECT_EQ(on.message(), "Input/output error");
}

}  // namespace
}  // namespace telvar
