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

// After a full buffer: whether the file goes on, by reading one byte more.
Status readsOn(const ReadUpTo& read, bool& more) {
    std::uint8_t next = 0;
    std::size_t got = 0;
    Status status = readUntilFullOrEnd(read, std::span(&next, 1), got);
    more = got == 1;
    return status;
}

}  // namespace

BufferRead readIntoBuffer(const ReadUpTo& read, std::span<std::uint8_t> buffer) {
    BufferRead result;
    result.status = readUntilFullOrEnd(read, buffer, result.bytesRead);
    bool more = false;
    if (result.status.ok && result.bytesRead == buffer.size()) result.status = readsOn(read, more);
    result.counted = result.bytesRead + (more ? 1 : 0);
    return result;
}

StartRead readStart(const ReadUpTo& read, std::size_t maxBytes) {
    StartRead result;
    std::vector<std::uint8_t>& buffer = result.bytes;
    std::size_t got = 0;
    for (;;) {
        buffer.resize(std::min(maxBytes, std::max<std::size_t>(buffer.size() * 2, 1 << 16)));
        result.status = readUntilFullOrEnd(read, buffer, got);
        if (!result.status.ok || got < buffer.size() || buffer.size() == maxBytes) break;
    }
    bool more = false;
    if (result.status.ok && got == maxBytes) result.status = readsOn(read, more);
    buffer.resize(result.status.ok ? got : 0);
    result.counted = got + (more ? 1 : 0);
    return result;
}

}  // namespace telvar
