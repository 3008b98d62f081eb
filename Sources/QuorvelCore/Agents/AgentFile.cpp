#include "QuorvelCore/Agents/AgentFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

// Opens a regular file for reading without blocking on a FIFO; -1 for anything else.
int openRegular(const std::string& path, struct stat& info)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads up to `count` bytes from `offset`; what was read before an error.
std::string readAt(int fd, off_t offset, std::size_t count)
{
    std::string data(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        ssize_t got = ::pread(fd, data.data() + filled, count - filled, offset + static_cast<off_t>(filled));
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    data.resize(filled);
    return data;
}

} // namespace

std::string readFileTail(const std::string& path, std::size_t bytes)
{
    struct stat info {};
    int fd = openRegular(path, info);
    if (fd < 0)
        return {};
    std::size_t size = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    std::size_t start = size > bytes ? size - bytes : 0;
    std::string data = readAt(fd, static_cast<off_t>(start), size - start);
    ::close(fd);
    return data;
}

} // namespace quorvel
