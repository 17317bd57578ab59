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
// kept, and how many counted (one more when the file goes on).
struct ReadCase {
    std::size_t size, chunk, limit, kept;
    std::uintmax_t counted;
};

// A buffer is filled across short reads; a full one is followed by one byte more, counted.
TEST(FileRead, IntoBufferCountsOneByteMoreWhenTheFileGoesOn) {
    const ReadCase cases[] = {
        {0, 7, 10, 0, 0},     // empty file
        {5, 2, 10, 5, 5},     // short file, short reads
        {10, 3, 10, 10, 10},  // exactly the buffer: the extra read finds the end
        {11, 3, 10, 10, 11},  // one byte more
        {5000, 1, 10, 10, 11},
        {3, 1, 0, 0, 1},  // an empty buffer still tells whether the file has anything
    };
    for (const ReadCase& c : cases) {
        ScriptedFile file{c.size, c.chunk};
        std::vector<std::uint8_t> buffer(c.limit, 0xEE);
        const BufferRead read = readIntoBuffer(file.reader(), buffer);
        EXPECT_TRUE(read.status.ok) << c.size;
        EXPECT_EQ(read.bytesRead, c.kept) << c.size;
        EXPECT_EQ(read.counted, c.counted) << c.size;
        const std::vector<std::uint8_t> expected = countingBytes(c.kept);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin())) << c.size;
    }
}

TEST(FileRead, StartGrowsToTheFileOrTheLimit) {
    const ReadCase cases[] = {
        {0, 4096, 1 << 20, 0, 0},
        {100, 7, 1 << 20, 100, 100},
        {200000, 4096, 1 << 20, 200000, 200000},  // past the first buffer of 64 KiB, twice
        {200000, 65536, 150000, 150000, 150001},  // cut at the limit, one more counted
        {150000, 65536, 150000, 150000, 150000},
    };
    for (const ReadCase& c : cases) {
        ScriptedFile file{c.size, c.chunk};
        const StartRead read = readStart(file.reader(), c.limit);
        EXPECT_TRUE(read.status.ok) << c.size;
        EXPECT_EQ(read.bytes, countingBytes(c.kept)) << c.size;
        EXPECT_EQ(read.counted, c.counted) << c.size;
    }
}

// A failing read stops the loop and its reason comes back; the start read keeps no bytes.
TEST(FileRead, AFailureStopsTheReadWithItsReason) {
    ScriptedFile intoFile{100, 10, 30};
    std::vector<std::uint8_t> buffer(100);
    const BufferRead into = readIntoBuffer(intoFile.reader(), buffer);
    EXPECT_FALSE(into.status.ok);
    EXPECT_EQ(into.status.message, "Input/output error");
    EXPECT_EQ(into.bytesRead, 30u);  // what arrived before the failure stays in the buffer
    EXPECT_EQ(intoFile.calls, 4);

    ScriptedFile startFile{100000, 4096, 70000};
    const StartRead start = readStart(startFile.reader(), 1 << 20);
    EXPECT_FALSE(start.status.ok);
    EXPECT_EQ(start.status.message, "Input/output error");
    EXPECT_TRUE(start.bytes.empty());

    // A failure in the read that tells whether the file goes on is a failure too.
    ScriptedFile onFile{20, 10, 10};
    std::vector<std::uint8_t> ten(10);
    const BufferRead on = readIntoBuffer(onFile.reader(), ten);
    EXPECT_FALSE(on.status.ok);
    EXPECT_EQ(on.bytesRead, 10u);
}

}  // namespace
}  // namespace telvar
