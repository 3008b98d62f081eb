/*
 * Makes, reads and writes 16-byte UUIDs. Random bytes come from the first source that can fill the
 * whole array, then two of them are stamped with the version and variant. Parsing and printing
 * share one layout, 36 characters with dashes at fixed places, so printed text parses back to the
 * same bytes.
 */
#include "QuorvelShared/Uuid.hpp"

#include "QuorvelShared/TextParsing.hpp"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace quorvel {

namespace {

bool fillFromGetrandom(std::uint8_t* out, std::size_t size)
{
    std::size_t filled = 0;
    while (filled < size) {
        // The call may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what is already filled.
        ssize_t got = getrandom(out + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

bool fillFromUrandom(std::uint8_t* out, std::size_t size)
{
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t filled = 0;
    while (filled < size) {
        ssize_t got = read(fd, out + filled, size - filled);
        if (got <= 0 && errno != EINTR)
            break;
        if (got > 0)
            filled += static_cast<std::size_t>(got);
    }
    close(fd);
    return filled == size;
}

bool isDashPosition(std::size_t i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

} // namespace

Uuid Uuid::random()
{
    Uuid uuid;
    // Each fallback starts again at the first byte, so a partial fill by the source before it is
    // overwritten.
    if (!fillFromGetrandom(uuid.bytes.data(), uuid.bytes.size()) &&
        !fillFromUrandom(uuid.bytes.data(), uuid.bytes.size())) {
        std::random_device device;
        for (auto& byte : uuid.bytes)
            byte = static_cast<std::uint8_t>(device());
    }
    // Only the top bits are replaced and the rest stay random: 0xAB becomes 0x4B here, and 0xFF
    // becomes 0xBF in the variant byte.
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40); // version 4
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuid;
}

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Uuid uuid;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (isDashPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        int high = TextParsing::hexDigit(text[i]);
        // Every group has an even number of digits and the length is 36, so `i + 1` stays inside
        // the text.
        int low = TextParsing::hexDigit(text[i + 1]);
        if (high < 0 || low < 0 || isDashPosition(i + 1))
            return std::nullopt;
        uuid.bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return uuid;
}

std::string Uuid::text() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Four bytes give eight digits, so the first dash lands at index 8, where parse expects
        // it.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

} // namespace quorvel
