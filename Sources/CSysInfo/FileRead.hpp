// Small reads of /proc and /sys files into caller buffers, with no allocation.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <sys/types.h>

namespace quorvel::csysinfo {

// Reads a whole small file at offset 0 from an open descriptor into buffer and NUL-terminates it.
// Returns the byte count, or -1 on failure. A file longer than the buffer is cut.
ssize_t preadText(int fd, char* buffer, size_t size);

// Opens path (O_RDONLY | O_CLOEXEC), reads it like preadText and closes it.
ssize_t readText(const char* path, char* buffer, size_t size);

// Reads a file that holds one unsigned decimal number; false when it cannot be read or parsed.
bool readNumber(const char* path, unsigned long long* value);

// Calls visit(line) with each line of an open file (NUL-terminated, newline kept, writable) until visit
// returns false, then closes the file. Line by line, so a long table is never cut to a buffer's size.
template <typename Visit> void forEachLine(FILE* file, Visit visit)
{
    char* line = nullptr;
    size_t size = 0;
    while (getline(&line, &size, file) > 0 && visit(line)) {
    }
    free(line);
    fclose(file);
}

} // namespace quorvel::csysinfo
