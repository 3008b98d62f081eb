#pragma once
// Conversions between SMC data bytes and numbers, by the key's four-character type code.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvel::smc_value {

// The number held in `bytes` (the first `size` data bytes of a read) for the type: "flt " (host-order float,
// size exactly 4), "fpe2" (big-endian unsigned 16-bit / 4), "sp78" (big-endian signed 16-bit / 256), "ui8 ",
// "ui16", "ui32" (big-endian unsigned). Absent for any other type or too few bytes.
std::optional<double> decode(std::string_view type, const std::uint8_t* bytes, std::uint32_t size);

// The bytes a write of `value` sends for the type: "ui8 " clamped to 0…255 and truncated, "fpe2" with two
// fraction bits (16383 and above give FF FC), "flt " in host order. Absent for any other type.
std::optional<std::vector<std::uint8_t>> encode(std::string_view type, double value);

} // namespace quorvel::smc_value
