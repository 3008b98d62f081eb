#pragma once
// The framing of the MCP server's input: a byte stream cut into lines ended by "\n" or "\r\n", each at most
// `limit` bytes without its line end. A longer line is reported once, as soon as it passes the limit, and
// skipped to its end, so a client that never sends a line feed cannot make the server hold its bytes.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorvel {

class MCPLineReader {
public:
    struct Line {
        // The line without its line end; empty for a line that was too long.
        std::string_view text;
        bool tooLong = false;
    };
    // Told each line; false stops the reading.
    using Receiver = std::function<bool(const Line& line)>;

    explicit MCPLineReader(std::size_t limit) : limit_(limit) {}

    // The next bytes of the stream; false when the receiver stopped.
    bool feed(std::string_view bytes, const Receiver& receiver);
    // The end of the stream: a last line without a line feed is told too.
    bool finish(const Receiver& receiver);

private:
    bool complete(const Receiver& receiver);

    std::size_t limit_;
    std::string pending_;
    bool skipping_ = false; // inside a line that went past the limit
};

} // namespace quorvel
