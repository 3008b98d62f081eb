#pragma once
// The bounded tail read of the agents' transcripts. The files belong to other programs: a path may be a FIFO, a
// device or a huge file, and none of these may hang or swamp the app.

#include <cstddef>
#include <string>

namespace quorvel {

// The last `bytes` bytes of a regular file; empty when it cannot be read.
std::string readFileTail(const std::string& path, std::size_t bytes);

} // namespace quorvel
