// The loop that reads the start of a file, written once over the one call each system
// supplies: "read up to n bytes of this open file".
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

// The start of a file, stream or device as it was read: what was there, not what the file
// claims its size is (pipes and devices claim 0).
struct InputStart {
    std::vector<std::uint8_t> bytes;  // at most the bytes asked for
    bool goesOn = false;              // the input holds more than the bytes asked for
};

// Reads up to maxBytes into a buffer that grows as the data comes, so that a small file costs
// little and a pipe needs no size; when it is full, one byte more tells whether the input goes
// on. A failed read keeps no bytes. sizeHint, when the system knows the size (a regular file),
// sizes the buffer at once.
Result<InputStart> readStart(const ReadUpTo& read, std::size_t maxBytes, std::size_t sizeHint = 0);

}  // namespace telvar
