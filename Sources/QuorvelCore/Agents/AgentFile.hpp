#pragma once
// Bounded reads of the agents' files. The files belong to other programs: a path may be a FIFO, a device or a
// huge file, and none of these may hang or swamp the app.

#include <cstddef>
#include <optional>
#include <string>

namespace quorvel {

// The whole regular file when it holds at most `limit` bytes; absent otherwise.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit);
// The last `bytes` bytes of a regular file; empty when it cannot be read.
std::string readFileTail(const std::string& path, std::size_t bytes);

} // namespace quorvel
