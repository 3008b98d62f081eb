#pragma once
// Random (version 4) UUIDs for records that need an identity of their own, written in the upper-case
// canonical form that stored files use.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    // A new version-4 UUID from the kernel's random source.
    static Uuid random();
    // The UUID written as 8-4-4-4-12 hexadecimal digits, either case; absent for anything else.
    static std::optional<Uuid> parse(std::string_view text);
    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    std::string text() const;

    auto operator<=>(const Uuid&) const = default;
};

} // namespace quorvel
