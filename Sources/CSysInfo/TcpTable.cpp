/*
 * Turns one text line of the kernel's TCP tables into a TcpSocket and classifies its local
 * address. parseTcpLine moves a single cursor from left to right through small helpers, each of
 * which leaves it just past what it consumed, so the order of the calls has to mirror the column
 * order. The result is built in a local and copied out at the end, so a rejected line leaves the
 * caller's struct unchanged.
 */
#include "CSysInfo/TcpTable.hpp"

#include <cstring>

namespace quorvel::csysinfo {
namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads exactly count hex digits.
bool takeHex(const char** cursor, int count, uint64_t* value)
{
    // The cursor and value change after the last digit has been accepted. A line that ends early
    // stops the loop, because its terminator is not a hex digit.
    uint64_t number = 0;
    for (int i = 0; i < count; ++i) {
        int digit = hexDigit((*cursor)[i]);
        if (digit < 0)
            return false;
        number = number * 16 + static_cast<uint64_t>(digit);
    }
    *cursor += count;
    *value = number;
    return true;
}

void skipBlanks(const char** cursor)
{
    while (**cursor == ' ' || **cursor == '\t')
        ++*cursor;
}

bool skipField(const char** cursor)
{
    // Blanks before the field are consumed but those after it are not, so calls can follow one
    // another directly. False means the line ended before another field began.
    skipBlanks(cursor);
    if (**cursor == '\0' || **cursor == '\n')
        return false;
    while (**cursor != '\0' && **cursor != ' ' && **cursor != '\n')
        ++*cursor;
    return true;
}

} // namespace

bool TcpSocket::isLoopback() const
{
    if (!ipv6)
        return localAddress[0] == 127;
    // Both accepted IPv6 forms, ::1 and the IPv4-mapped one, begin with ten zero bytes.
    for (int i = 0; i < 10; ++i)
        if (localAddress[i] != 0)
            return false;
    // ::ffff:127.x.x.x is an IPv4 loopback address carried on an IPv6 socket.
    if (localAddress[10] == 0xff && localAddress[11] == 0xff)
        return localAddress[12] == 127;
    // Bytes 10 to 14 must be zero as well, leaving the last byte to tell ::1 from the unspecified
    // address ::.
    for (int i = 10; i < 15; ++i)
        if (localAddress[i] != 0)
            return false;
    return localAddress[15] == 1;
}

bool parseTcpLine(const char* line, bool ipv6, TcpSocket* out)
{
    const char* cursor = line;
    skipBlanks(&cursor);
    // "sl" is a number followed by ":"; the header line has "sl" and fails here.
    while (*cursor >= '0' && *cursor <= '9')
        ++cursor;
    if (cursor == line || *cursor != ':')
        return false;
    ++cursor;
    skipBlanks(&cursor);

    TcpSocket socket;
    socket.ipv6 = ipv6;
    int words = ipv6 ? 4 : 1;
    for (int word = 0; word < words; ++word) {
        uint64_t value = 0;
        if (!takeHex(&cursor, 8, &value))
            return false;
        uint32_t hostWord = static_cast<uint32_t>(value);
        // Copying the word's memory undoes the kernel's host-order printing. On a little-endian
        // machine "0100007F" is 0x0100007F, stored as 7F 00 00 01, which is 127.0.0.1.
        memcpy(socket.localAddress + word * 4, &hostWord, 4);
    }
    uint64_t number = 0;
    if (*cursor++ != ':' || !takeHex(&cursor, 4, &number))
        return false;
    // The port is printed as a plain number, so it needs no byte swap: "1F90" is 8080.
    socket.localPort = static_cast<uint16_t>(number);
    if (!skipField(&cursor)) // remote address
        return false;
    skipBlanks(&cursor);
    if (!takeHex(&cursor, 2, &number))
        return false;
    socket.state = static_cast<uint8_t>(number);
    // tx_queue:rx_queue, tr:tm->when, retrnsmt, uid, timeout, then the inode.
    for (int field = 0; field < 5; ++field)
        if (!skipField(&cursor))
            return false;
    skipBlanks(&cursor);
    if (*cursor < '0' || *cursor > '9')
        return false;
    uint64_t inode = 0;
    while (*cursor >= '0' && *cursor <= '9')
        inode = inode * 10 + static_cast<uint64_t>(*cursor++ - '0');
    socket.inode = inode;
    *out = socket;
    return true;
}

} // namespace quorvel::csysinfo
