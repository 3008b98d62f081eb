#include "CSysInfo/FileRead.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel::csysinfo {

ssize_t preadText(int fd, char* buffer, size_t size)
{
    if (size == 0)
        return -1;
    size_t filled = 0;
    // procfs answers a small file in one read, but a short read is legal: keep reading until EOF or full.
    while (filled < size - 1) {
        ssize_t got = pread(fd, buffer + filled, size - 1 - filled, static_cast<off_t>(filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    buffer[filled] = '\0';
    return static_cast<ssize_t>(filled);
}

ssize_t readText(const char* path, char* buffer, size_t size)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t got = preadText(fd, buffer, size);
    close(fd);
    return got;
}

bool readNumber(const char* path, unsigned long long* value)
{
    char text[64];
    if (readText(path, text, sizeof text) <= 0)
        return false;
    char* end = nullptr;
    errno = 0;
    // sysfs writes flags as "0x1003" and counters in decimal; a leading zero is never octal here.
    bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    unsigned long long parsed = strtoull(digits, &end, hex ? 16 : 10);
    if (end == digits || *digits == '-' || errno != 0)
        return false;
    *value = parsed;
    return true;
}

} // namespace quorvel::csysinfo
