#pragma once
// Frames on the helper socket: a 4-byte big-endian length, then that many bytes of UTF-8 JSON. A reader
// refuses any frame longer than its limit before reading it, so a peer cannot make the other side buffer
// more than it expects.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The frame carrying `payload`: its length in 4 big-endian bytes, then the payload.
std::string encodeFrame(std::string_view payload);

// Collects bytes as they arrive and hands out whole frames.
class FrameReader {
public:
    explicit FrameReader(std::size_t limit) : limit_(limit) {}

    // Adds bytes read from the socket. Once the reader has failed, further bytes are ignored.
    void append(const char* bytes, std::size_t count);
    // The next whole frame's payload, if one has arrived.
    std::optional<std::string> next();
    // A frame announced a length above the limit; the connection should be closed.
    bool failed() const { return failed_; }
    // Bytes held that do not yet make a whole frame.
    std::size_t buffered() const { return buffer_.size() - consumed_; }

private:
    std::size_t limit_;
    std::string buffer_;
    std::size_t consumed_ = 0;
    bool failed_ = false;
};

} // namespace quorvel
