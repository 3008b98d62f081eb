#pragma once
// Reads and writes of the small text files of /proc and /sys, below an injectable root so that readers run
// on fixture trees. One open/read/close per call; never throws.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::sysfile {

// `relative` below `root` ("/" or a fixture folder), with exactly one slash between them.
std::string join(std::string_view root, std::string_view relative);

// Every read takes regular files only (a FIFO or device in a file's place is refused, never waited on) and
// is bounded.

// The whole file, at most `limit` bytes; absent when it cannot be opened or read.
std::optional<std::string> read(const std::string& path, std::size_t limit = 1u << 20);
// Files that grow with the machine (mount tables, fixtures) are read whole up to this size.
constexpr std::size_t readAllLimit = 64u << 20;
// The whole file up to readAllLimit; absent when it cannot be read or is longer.
std::optional<std::string> readAll(const std::string& path);
// Like readWhole, but refuses a symbolic link in the last component (state files in writable folders).
std::optional<std::string> readNoFollow(const std::string& path, std::size_t limit);
// The whole file; absent when it cannot be opened or read, or holds more than `limit` bytes.
std::optional<std::string> readWhole(const std::string& path, std::size_t limit);
// The file with surrounding white space (and NULs, as device-tree strings end in one) trimmed.
std::optional<std::string> readTrimmed(const std::string& path);
// A file that holds one signed decimal integer.
std::optional<long long> readInteger(const std::string& path);
// Replaces the file's content; false on any failure.
bool write(const std::string& path, std::string_view text);
// Writes all of `text` to an open descriptor, again after short writes and interruptions; false on an error.
bool writeAll(int fd, std::string_view text);

bool exists(const std::string& path);
// Names in a folder (no "." or ".."), sorted with digit runs compared as numbers (hwmon2 before hwmon10);
// empty when the folder cannot be read.
std::vector<std::string> list(const std::string& folder);
// The same names in plain byte order (hwmon10 before hwmon2), for lists shown or compared as text.
std::vector<std::string> listInByteOrder(const std::string& folder);
// The target of a symbolic link; absent when it is not one.
std::optional<std::string> readLink(const std::string& path);

// Natural order of two names: digit runs compare as numbers.
bool naturalLess(std::string_view a, std::string_view b);
// Text without surrounding white space and NULs.
std::string_view trim(std::string_view text);
// Most CPUs a Linux kernel can be built for.
constexpr int maximumCPUs = 8192;
// "0-3,8,10-11" to the listed numbers; absent when the text is not such a list or names a CPU at or
// above `limit`.
std::optional<std::vector<int>> parseCPUList(std::string_view text, int limit = maximumCPUs);

} // namespace quorvel::sysfile
