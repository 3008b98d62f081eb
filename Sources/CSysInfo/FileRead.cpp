#include "CSysInfo/FileRead.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::csysinfo {

ssize_t preadText(int fd, char* buffer, size_t size)
{
    if (size == 0)
        return -1;
    // procfs and sysfs hand over a small file in one read, so a short read is the end: a second pread to
    // see end-of-file would double the cost of every pass.
    ssize_t got = 0;
    do {
        got = pread(fd, buffer, size - 1, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return -1;
    buffer[got] = '\0';
    return got;
}

int openRegular(const char* path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

FILE* openTable(const char* path)
{
    int fd = openRegular(path);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "r");
    if (file == nullptr)
        close(fd);
    return file;
}

ssize_t readText(const char* path, char* buffer, size_t size)
{
    int fd = openRegular(path);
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
    // A negative number would wrap to a huge unsigned one: refused, as strtoull would take it.
    const char* first = text;
    while (*first == ' ' || *first == '\t' || *first == '\n')
        ++first;
    if (*first == '-' || *first == '+')
        return false;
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
