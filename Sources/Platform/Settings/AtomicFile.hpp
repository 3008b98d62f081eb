#pragma once
// Whole-file reads and replacements that never leave a half-written file behind: the new contents go to a
// temporary file created exclusively beside the target, are flushed, and are renamed over it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::AtomicFile {

// Replaces `path` with `contents` (file mode 0600). The folder must exist. On failure the old file is
// untouched, no temporary file is left, and `error` (when given) says why.
bool write(const std::filesystem::path& path, std::string_view contents, std::string* error = nullptr);

// The whole file, or absent when it cannot be read or is larger than `limit` bytes. `error` (when given) is
// then the reason as an errno value: EFBIG for a file over the limit, EINVAL for one that is not a regular
// file (a FIFO or device is refused, never waited on).
std::optional<std::string> read(const std::filesystem::path& path, std::size_t limit = 16 * 1024 * 1024,
                                int* error = nullptr);

// The same for a file in one of our own folders, which is never read through a link in its last component.
std::optional<std::string> readNoFollow(const std::filesystem::path& path, std::size_t limit);

// Removes the temporary files that writes of `path` left behind when their process was killed, once they
// are older than `minimumAgeSeconds` (younger ones may belong to a write in progress in another program).
void removeLeftovers(const std::filesystem::path& path, int minimumAgeSeconds = 60);

} // namespace quorvel::AtomicFile
