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

// Opens a regular file for reading; -1 for anything else. A FIFO or device put in the place of a /proc or
// /sys file would block the reader or never end: O_NONBLOCK keeps the open from waiting, fstat refuses it.
int openRegular(const char* path);

// Opens path with openRegular, reads it like preadText and closes it.
ssize_t readText(const char* path, char* buffer, size_t size);

// A table file (/proc/net/dev, mountinfo, ...) opened with openRegular for forEachLine; null when it cannot be.
FILE* openTable(const char* path);

// forEachLine stops after this many bytes: no table of a real machine comes near it.
constexpr size_t tableLimit = 64u << 20;

// Reads a file that holds one unsigned decimal number; false when it cannot be read or parsed.
bool readNumber(const char* path, unsigned long long* value);

// Calls visit(line) with each line of an open file (NUL-terminated, newline kept, writable) until visit
// returns false, then closes the file. Line by line, so a long table is never cut to a buffer's size.
template <typename Visit> void forEachLine(FILE* file, Visit visit)
{
    char* line = nullptr;
    size_t size = 0;
    size_t total = 0;
    ssize_t got = 0;
    while (total < tableLimit && (got = getline(&line, &size, file)) > 0 && visit(line))
        total += static_cast<size_t>(got);
    free(line);
    fclose(file);
}

} // namespace quorvel::csysinfo
