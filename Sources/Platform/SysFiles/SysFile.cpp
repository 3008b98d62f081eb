/*
 * Wraps POSIX calls for reading, writing and listing files, and parses the short texts found in
 * them. Path-based reads pass through openRegular, which refuses anything but a regular file, and
 * readOpened, which takes over the descriptor. read() cuts the text at its limit, while readWhole,
 * readAll and readNoFollow fail when the file is longer. Failures come back as an absent value,
 * false or, for folders, an empty list.
 */
#include "Platform/SysFiles/SysFile.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::sysfile {

// Joins with a single slash: "/sys/" and "//class" give "/sys/class". An empty root stands for
// "/", which also keeps `path` non-empty for the back() call.
std::string join(std::string_view root, std::string_view relative)
{
    std::string path(root.empty() ? std::string_view("/") : root);
    while (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    if (path.back() != '/')
        path.push_back('/');
    path.append(relative);
    return path;
}

namespace {

// Opens a file for reading only when it is a regular file: a FIFO, socket or device put in the place of a
// /proc, /sys or settings file would block the reader or never end. O_NONBLOCK keeps the open itself from
// waiting on a FIFO; it changes nothing for regular files.
int openRegular(const std::string& path, int extraFlags)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | extraFlags);
    if (fd < 0)
        return -1;
    struct stat info {};
    // Checking the open descriptor and not the path ensures that the file examined is the one that
    // will be read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        // Set after close(), which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Owns `fd` from here on and closes it on success and failure alike. Reaching `limit` counts as
// success, so callers that must notice a longer file ask for one byte more.
std::optional<std::string> readOpened(int fd, std::size_t limit)
{
    std::string text;
    char chunk[8192];
    bool failed = false;
    while (text.size() < limit) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0)
            break;
        // The last chunk is cut to fit: with a limit of 10000 and a full first chunk of 8192
        // bytes, at most 1808 bytes of the second are kept.
        text.append(chunk, std::min(static_cast<std::size_t>(got), limit - text.size()));
    }
    // Saved because close() may overwrite the reason the read failed.
    int savedErrno = errno;
    close(fd);
    if (failed) {
        errno = savedErrno;
        return std::nullopt;
    }
    return text;
}

} // namespace

std::optional<std::string> read(const std::string& path, std::size_t limit)
{
    int fd = openRegular(path, 0);
    if (fd < 0)
        return std::nullopt;
    return readOpened(fd, limit);
}

// O_NOFOLLOW refuses a symbolic link as the last part of the path; links among the parent folders
// are still followed.
std::optional<std::string> readNoFollow(const std::string& path, std::size_t limit)
{
    int fd = openRegular(path, O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> text = readOpened(fd, limit + 1);
    if (text && text->size() > limit)
        return std::nullopt;
    return text;
}

std::optional<std::string> readAll(const std::string& path)
{
    return readWhole(path, readAllLimit);
}

std::optional<std::string> readWhole(const std::string& path, std::size_t limit)
{
    // One byte more than the limit tells a file of exactly `limit` bytes from a longer one.
    std::optional<std::string> text = read(path, limit == SIZE_MAX ? limit : limit + 1);
    if (text && text->size() > limit)
        return std::nullopt;
    return text;
}

// Returns a view into `text`, valid only as long as the original characters are. NUL counts as
// blank too.
std::string_view trim(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\0'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<std::string> readTrimmed(const std::string& path)
{
    // Content beyond 65536 bytes is dropped without an error.
    std::optional<std::string> text = read(path, 65536);
    if (!text)
        return std::nullopt;
    return std::string(trim(*text));
}

std::optional<long long> readInteger(const std::string& path)
{
    std::optional<std::string> text = read(path, 256);
    if (!text)
        return std::nullopt;
    std::string_view digits = trim(*text);
    long long value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The trimmed text must be one number and nothing else: "42\n" gives 42, while "42 kB" and
    // "+42" give nothing, since from_chars accepts no plus sign. A value too large for long long
    // fails as well.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return value;
}

// Without O_CREAT the file must already exist, and O_TRUNC empties it first. The text goes out in
// a single write, and a short one counts as failure. close() is checked because it can report a
// delayed write error.
bool write(const std::string& path, std::string_view text)
{
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_TRUNC);
    if (fd < 0)
        return false;
    ssize_t put = ::write(fd, text.data(), text.size());
    bool closed = close(fd) == 0;
    return put == static_cast<ssize_t>(text.size()) && closed;
}

// Goes on after partial writes and interrupts until the text is used up. The descriptor stays open
// for the caller, and on false part of the text may already be written.
bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Orders runs of digits by their numeric value, so "cpu2" comes before "cpu10", and other
// characters by plain comparison.
bool naturalLess(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ei = i;
            std::size_t ej = j;
            while (ei < a.size() && digit(a[ei]))
                ++ei;
            while (ej < b.size() && digit(b[ej]))
                ++ej;
            std::string_view na = a.substr(i, ei - i);
            std::string_view nb = b.substr(j, ej - j);
            while (na.size() > 1 && na.front() == '0')
                na.remove_prefix(1);
            while (nb.size() > 1 && nb.front() == '0')
                nb.remove_prefix(1);
            // With leading zeros gone, the longer run is the larger number, and runs of equal
            // length compare digit by digit. Nothing is converted, so long runs cannot overflow.
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One name has run out, and the one with less left comes first. Names that differ only in
    // leading zeros, such as "a01" and "a1", count as equal.
    return a.size() - i < b.size() - j;
}

namespace {

std::vector<std::string> unsortedNames(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened looks the same to the caller as an empty one.
    if (dir == nullptr)
        return names;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

} // namespace

std::vector<std::string> list(const std::string& folder)
{
    std::vector<std::string> names = unsortedNames(folder);
    std::sort(names.begin(), names.end(), naturalLess);
    return names;
}

// Plain string order puts "cpu10" before "cpu2", unlike list().
std::vector<std::string> listInByteOrder(const std::string& folder)
{
    std::vector<std::string> names = unsortedNames(folder);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> readLink(const std::string& path)
{
    char target[PATH_MAX];
    ssize_t length = readlink(path.c_str(), target, sizeof target);
    // readlink adds no terminator and cuts a long target silently, so a completely filled buffer
    // is treated as failure.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof target)
        return std::nullopt;
    return std::string(target, static_cast<std::size_t>(length));
}

// Expands "0-3,8" to 0, 1, 2, 3, 8, keeping the order and any duplicates of the text. A blank text
// gives an empty list, while a malformed part makes the whole result absent.
std::optional<std::vector<int>> parseCPUList(std::string_view text, int limit)
{
    text = trim(text);
    std::vector<int> cpus;
    if (text.empty())
        return cpus;
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view part = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        // A part such as "-1" is taken as a range with an empty start, which number() rejects.
        std::size_t dash = part.find('-');
        int first = 0;
        int last = 0;
        auto number = [](std::string_view digits, int& value) {
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            return error == std::errc() && end == digits.data() + digits.size() && !digits.empty();
        };
        if (dash == std::string_view::npos) {
            if (!number(part, first))
                return std::nullopt;
            last = first;
        } else if (!number(part.substr(0, dash), first) || !number(part.substr(dash + 1), last) ||
                   last < first) {
            return std::nullopt;
        }
        // A damaged list ("0-2147483647") would otherwise fill memory with numbers of CPUs no kernel has.
        if (first < 0 || last >= limit)
            return std::nullopt;
        for (int cpu = first; cpu <= last; ++cpu)
            cpus.push_back(cpu);
    }
    return cpus;
}

} // namespace quorvel::sysfile
