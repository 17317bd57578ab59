#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "base/crc32.h"

#ifdef TELVAR_TEST_WITH_ZLIB
#include <zlib.h>
#endif

namespace telvar {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The values every CRC-32 of zlib's kind gives, the standard check value among them.
TEST(Crc32, KnownValues) {
    EXPECT_EQ(crc32(bytesOf("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32({}), 0u);
    EXPECT_EQ(crc32(bytesOf("a")), 0xE8B7BE43u);
    EXPECT_EQ(crc32(bytesOf("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
    EXPECT_EQ(crc32(Bytes(4, 0x00)), 0x2144DF1Cu);
    EXPECT_EQ(crc32(Bytes(4, 0xFF)), 0xFFFFFFFFu);
}

// A value continued over a second part is the value of both parts together.
TEST(Crc32, ContinuesARunningValue) {
    const Bytes all = bytesOf("TLVK kept characters, in two parts");
    for (std::size_t split = 0; split <= all.size(); ++split) {
        const std::span<const std::uint8_t> bytes(all);
        EXPECT_EQ(crc32(bytes.subspan(split), crc32(bytes.first(split))), crc32(all)) << split;
    }
}

#ifdef TELVAR_TEST_WITH_ZLIB
// The same value as zlib's crc32() for every byte value, lengths around the word sizes a faster
// implementation would work in, and a large random buffer.
TEST(Crc32, MatchesZlib) {
    std::mt19937 random(32);
    std::vector<Bytes> inputs;
    Bytes everyByte(256);
    for (std::size_t i = 0; i < everyByte.size(); ++i) everyByte[i] = static_cast<std::uint8_t>(i);
    inputs.push_back(everyByte);
    for (std::size_t length : {1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 400'016u}) {
        Bytes bytes(length);
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
        inputs.push_back(bytes);
    }
    for (const Bytes& bytes : inputs) {
        const uLong expected =
            ::crc32(::crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size()));
        EXPECT_EQ(crc32(bytes), expected) << bytes.size() << " bytes";
        EXPECT_EQ(crc32(bytes, 0x12345678u),
                  ::crc32(0x12345678uL, bytes.data(), static_cast<uInt>(bytes.size())))
            << bytes.size() << " bytes, continued";
    }
}
#endif

}  // namespace
}  // namespace telvar
