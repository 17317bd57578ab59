#include "io/file_read.h"

#include <algorithm>

namespace telvar {
namespace {

// Fills buffer[got...] until it is full or the file ends.
Status readUntilFullOrEnd(const ReadUpTo& read, std::span<std::uint8_t> buffer, std::size_t& got) {
    while (got < buffer.size()) {
        const ReadCall call = read(buffer.subspan(got));
        if (!call.status.ok) return call.status;
        if (call.count == 0) break;
        got += call.count;
    }
    return Status::success();
}

}  // namespace

Result<InputStart> readStart(const ReadUpTo& read, std::size_t maxBytes, std::size_t sizeHint) {
    InputStart start;
    std::vector<std::uint8_t>& buffer = start.bytes;
    std::size_t got = 0;
    // A file of the size hinted fits with a byte to spare, so that its end shows in one read.
    if (sizeHint > 0) buffer.resize(std::min(maxBytes, sizeHint + 1));
    for (;;) {
        if (got == buffer.size()) {
            buffer.resize(std::min(maxBytes, std::max<std::size_t>(buffer.size() * 2, 1 << 16)));
        }
        if (Status status = readUntilFullOrEnd(read, buffer, got); !status.ok) return status;
        if (got < buffer.size() || buffer.size() == maxBytes) break;
    }
    buffer.resize(got);
    if (got == maxBytes) {
        std::uint8_t next = 0;
        std::size_t more = 0;
        if (Status status = readUntilFullOrEnd(read, std::span(&next, 1), more); !status.ok) {
            return status;
        }
        start.goesOn = more == 1;
    }
    return start;
}

}  // namespace telvar
