// The writes from parts that the POSIX and the Windows tests both check: the ways a write's
// bytes come in parts, the kinds of output that work alike on both systems, and the check that
// every kind gets the parts whole and in order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "io/file_io.h"
#include "support/temp_folder.h"

namespace telvar::testing_support {

// One kind of output: it writes the parts in a folder of its own and gives back the bytes that
// arrived.
struct PartsOutput {
    const char* name;
    std::function<std::vector<std::uint8_t>(const TempFolder&, ByteParts)> write;
};

// No parts, one part, empty parts around one, and a large write split across a small part.
inline std::vector<std::vector<std::vector<std::uint8_t>>> partLayouts(
    const std::vector<std::uint8_t>& small) {
    using Bytes = std::vector<std::uint8_t>;
    Bytes big(300'000);
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return {
        {},
        {small},
        {Bytes{}, small, Bytes{}},
        {Bytes(big.begin(), big.begin() + 200'000), small, Bytes(big.begin() + 200'000, big.end())},
    };
}

// A new file, and a file written through the writer seam, which must be given every part.
inline std::vector<PartsOutput> filePartsOutputs() {
    return {
        {"a new file",
         [](const TempFolder& folder, ByteParts parts) {
             const WriteResult status = writeOutput(Output::file(folder / "art.ast"), parts);
             EXPECT_TRUE(status.complete()) << status.reason;
             EXPECT_EQ(folder.entries(), std::vector<std::string>{"art.ast"});
             return readBytes(folder / "art.ast");
         }},
        {"the writer seam",
         [](const TempFolder& folder, ByteParts parts) {
             std::size_t seen = 0;
             const Output output = Output::file(
                 folder / "art.ast", [&seen](const std::filesystem::path& path, ByteParts given) {
                     seen = given.size();
                     return writeFileSafely(path, given);
                 });
             const WriteResult status = writeOutput(output, parts);
             EXPECT_TRUE(status.complete()) << status.reason;
             EXPECT_EQ(seen, parts.size());
             return readBytes(folder / "art.ast");
         }},
    };
}

// Every kind of output, given each layout of the small part, holds the parts joined in order.
inline void expectEveryOutputGetsThePartsWhole(const std::vector<PartsOutput>& outputs,
                                               const std::vector<std::uint8_t>& small) {
    using Bytes = std::vector<std::uint8_t>;
    for (const std::vector<Bytes>& layout : partLayouts(small)) {
        const std::vector<std::span<const std::uint8_t>> parts(layout.begin(), layout.end());
        Bytes joined;
        for (const Bytes& part : layout) joined.insert(joined.end(), part.begin(), part.end());
        for (const PartsOutput& output : outputs) {
            SCOPED_TRACE(::testing::Message() << output.name << ", " << layout.size()
                                              << " parts of " << joined.size() << " bytes");
            const TempFolder folder;
            EXPECT_EQ(output.write(folder, parts), joined);
        }
    }
}

}  // namespace telvar::testing_support
