// The loops that read a file's start, written once over the one call each system supplies:
// "read up to n bytes of this open file".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/status.h"

namespace telvar {

// What one read call gave: count bytes at the start of the buffer, 0 when the file has ended;
// or a failed status. A call interrupted before it read anything is the system side's to retry.
struct ReadCall {
    Status status;
    std::size_t count = 0;
};
using ReadUpTo = std::function<ReadCall(std::span<std::uint8_t> into)>;

struct BufferRead {
    Status status;
    std::size_t bytesRead = 0;  // bytes placed at the start of the buffer
    // bytesRead, plus one when the file goes on past the buffer: what was read, not what the
    // file claims its size is (pipes and devices claim 0).
    std::uintmax_t counted = 0;
};

// Fills the buffer until it is full or the file ends; a full buffer is followed by a read of
// one byte more to tell whether the file goes on.
BufferRead readIntoBuffer(const ReadUpTo& read, std::span<std::uint8_t> buffer);

struct StartRead {
    Status status;
    std::vector<std::uint8_t> bytes;  // at most maxBytes of the file's start; empty on failure
    std::uintmax_t counted = 0;       // as BufferRead::counted
};

// Reads up to maxBytes into a buffer that grows as the data comes, so that a small file costs
// little and a pipe needs no size; then one byte more when it is full.
StartRead readStart(const ReadUpTo& read, std::size_t maxBytes);

}  // namespace telvar
